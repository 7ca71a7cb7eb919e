// The default content's character kinds as the asset manager finds them: the gnome and the moose by
// the ids their tags give, valid, naming their content classes, with the component data their
// characters read, and the moose getting the AI controller its behaviour data names.
#include "Characters/CharacterTestTypes.h"

#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/StreamableManager.h"
#include "Engine/GameFramework/AIController.h"
#include "KestruneGame/AISystem/AIController/KestruneAIController.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavigationComponentDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneContent/KestruneContent.h"
#include "Engine/Camera/CameraComponent.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "KestruneGame/Camera/CameraComponentDataAsset.h"
#include "KestruneGame/Camera/KestruneCameraComponent.h"
#include "KestruneGame/Camera/KestruneSpringArmComponent.h"
#include "KestruneGame/Character/AbilitySystemComponentDataAsset.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "KestruneGame/Character/GX_DronePawn.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "KestruneGame/Character/GnomeMovementComponentDataAsset.h"
#include "KestruneGame/Character/KestruneWalkComponent.h"
#include "KestruneGame/Character/WalkComponentDataAsset.h"
#include "KestruneGame/Character/BehaviourComponentDataAsset.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationComponent.h"
#include "CoreFramework/Players/PlayerTestSupport.h"
#include "Engine/Camera/PlayerCameraManager.h"
#include "KestruneContent/Camera/BP_PlayerCameraManager.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
	// The default content's folders that the character kinds use, copied into the scratch project.
	class FDefaultCharacterContent
	{
	public:
		// Sets up everything on disk and in the registries that loading the characters needs. The
		// tests create this object before the running engine, so the files are there when the
		// engine starts, and they are removed only after the engine has been destroyed.
		FDefaultCharacterContent()
		{
			namespace fs = std::filesystem;
			KestruneContent::RegisterContentClasses();
			// The tags the project's tag list gives them (the scratch project has no tag config).
			for (const TCHAR* Tag : {TEXT("Character.Gnome.Vezav"), TEXT("Character.Animal.Moose"), TEXT("Input.Move"), TEXT("Input.Look"),
					 TEXT("Input.DebugMenu")})
			{
				UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Tag));
			}
			const fs::path Source = fs::path(KESTRUNE_PROJECT_DIR) / "Content";
			const fs::path Target = fs::path(std::string(*CoreFrameworkTest::ProjectDir())) / "Content";
			for (const char* Folder : {"Characters", "Input", "AISystem", "Core"})
			{
				// Overwriting lets the copy succeed when an earlier run left files behind. This
				// form of copy throws on failure, so a test does not go on with a folder that
				// could not be copied.
				fs::copy(Source / Folder, Target / Folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
				// Noted only after the copy has succeeded. The destructor removes each noted
				// folder as a whole, including files that were in the scratch folder before the
				// copy.
				Copied.push_back(Target / Folder);
			}
		}
		~FDefaultCharacterContent()
		{
			for (const std::filesystem::path& Folder : Copied)
			{
				// The overload with an error code does not throw for file system errors. An
				// exception leaving a destructor would end the whole test run, so a folder that
				// cannot be removed is left behind instead.
				std::error_code Ignored;
				std::filesystem::remove_all(Folder, Ignored);
			}
		}

	private:
		std::vector<std::filesystem::path> Copied;
	};

	// Starts the load through the asset manager and ticks the engine until it is done, because a
	// streamed load may need frames to finish. The result is asked for by id at the end, so a load
	// that failed or took too long shows up as null, which the callers assert on.
	UCharacterPrimaryDataAsset* LoadKind(CoreFrameworkTest::FRunningEngine& Engine, const FPrimaryAssetId& Id)
	{
		TSharedPtr<FStreamableHandle> Handle = UAssetManager::Get().LoadPrimaryAsset(Id);
		// The loop stops after ten frames, so a load that never completes fails the test and does
		// not hang it. An invalid handle skips the loop altogether, and the lookup below then
		// decides.
		for (int32 Frame = 0; Frame < 10 && Handle.IsValid() && !Handle->HasLoadCompleted(); ++Frame)
		{
			Engine.Tick();
		}
		return UAssetManager::Get().GetPrimaryAssetObject<UCharacterPrimaryDataAsset>(Id);
	}

	// Any result other than Invalid passes the first check, so the errors and warnings in the
	// context are checked as well. A content asset that only warns therefore fails here too.
	void ExpectValid(const UObject* Asset)
	{
		FDataValidationContext Context;
		EXPECT_NE(Asset->IsDataValid(Context), EDataValidationResult::Invalid) << *Asset->GetName();
		EXPECT_EQ(Context.GetNumErrors(), 0) << *Asset->GetName();
		EXPECT_TRUE(Context.GetWarnings().IsEmpty()) << *Asset->GetName();
	}
}

TEST(DefaultCharacterContent, TheGnomeAndTheMooseLoadThroughTheAssetManager)
{
	// The order of these three steps matters: the content is copied and the collision profiles are
	// loaded before the engine starts. Locals are destroyed in reverse, so the engine is gone
	// before the copied folders are deleted.
	FDefaultCharacterContent Content;
	ASSERT_TRUE(CoreFrameworkTest::LoadProjectCollisionProfiles());
	CoreFrameworkTest::FRunningEngine Engine;

	// The id is the character tag split at its last dot: Character.Gnome.Vezav gives the type
	// Character.Gnome and the name Vezav. The moose's tag splits the same way further down, into
	// Character.Animal and Moose.
	const FPrimaryAssetId GnomeId(FPrimaryAssetType(TEXT("Character.Gnome")), FName(TEXT("Vezav")));
	EXPECT_EQ(UAssetManager::Get().GetPrimaryAssetPath(GnomeId).ToString(), FString(TEXT("/Game/Characters/Gnome/DA_Gnome.DA_Gnome")));
	UCharacterPrimaryDataAsset* Gnome = LoadKind(Engine, GnomeId);
	ASSERT_NE(Gnome, nullptr);
	ExpectValid(Gnome);
	// The id the asset reports for itself has to be the one it was found under, or a lookup by the
	// asset's own id would miss it.
	EXPECT_EQ(Gnome->GetPrimaryAssetId(), GnomeId);
	const UAbilitySystemComponentDataAsset* GnomeAbilities =
		Cast<UAbilitySystemComponentDataAsset>(Gnome->GetDataAssetForComponent(UAbilitySystemComponentDataAsset::StaticClass()));
	ASSERT_NE(GnomeAbilities, nullptr);
	EXPECT_EQ(GnomeAbilities->InputConfigs.Num(), 1);
	// A kind without data for a component answers null, which is normal here: the gnome names no
	// behaviour data, while the moose below must.
	EXPECT_EQ(Gnome->GetDataAssetForComponent(UBehaviourComponentDataAsset::StaticClass()), nullptr);
	UClass* GnomeClass = Gnome->Character.LoadSynchronous();
	ASSERT_NE(GnomeClass, nullptr);
	EXPECT_EQ(GnomeClass->GetName(), FString(TEXT("BP_Gnome_C")));
	const AGX_CharacterBase* GnomeDefaults = Cast<AGX_CharacterBase>(GnomeClass->GetDefaultObject());
	ASSERT_NE(GnomeDefaults, nullptr);
	// The kind names the class and the class defaults name the kind. Comparing pointers shows that
	// following this circle leads back to the same loaded object and not to a second copy.
	EXPECT_EQ(GnomeDefaults->GetCharacterDataAsset(), Gnome);
	// This places the gnome 300 units along X from the spot where the moose is spawned later in
	// the same world.
	const FTransform GnomeSpawn(FVector(300.0, 0.0, 500.0));
	AGX_CharacterBase* SpawnedGnome = Cast<AGX_CharacterBase>(Engine.GetWorld()->SpawnActor(GnomeClass, &GnomeSpawn));
	ASSERT_NE(SpawnedGnome, nullptr);
	EXPECT_EQ(SpawnedGnome->GetCharacterDataAsset(), Gnome);
	EXPECT_NE(SpawnedGnome->FindComponentByClass<UGX_CharacterCustomizationComponent>(), nullptr);
	// Its walk and look input come from its walk and camera data, and its camera hangs on its spring arm.
	const UWalkComponentDataAsset* Walk = Cast<UWalkComponentDataAsset>(Gnome->GetDataAssetForComponent(UWalkComponentDataAsset::StaticClass()));
	ASSERT_NE(Walk, nullptr);
	ASSERT_NE(Walk->InputActionMove, nullptr);
	EXPECT_EQ(Walk->InputActionMove->GetName(), FString(TEXT("IA_Move")));
	const UCameraComponentDataAsset* Camera =
		Cast<UCameraComponentDataAsset>(Gnome->GetDataAssetForComponent(UCameraComponentDataAsset::StaticClass()));
	ASSERT_NE(Camera, nullptr);
	ASSERT_NE(Camera->InputActionLook, nullptr);
	EXPECT_EQ(Camera->InputActionLook->GetName(), FString(TEXT("IA_Look")));
	EXPECT_NE(SpawnedGnome->FindComponentByClass<UKestruneWalkComponent>(), nullptr);
	EXPECT_NE(SpawnedGnome->FindComponentByClass<UKestruneCameraComponent>(), nullptr);
	const UKestruneSpringArmComponent* Boom = SpawnedGnome->FindComponentByClass<UKestruneSpringArmComponent>();
	ASSERT_NE(Boom, nullptr);
	// With this flag the arm turns with the controller's rotation, so look input moves the camera
	// around the gnome.
	EXPECT_TRUE(Boom->bUsePawnControlRotation);
	const UCameraComponent* View = SpawnedGnome->FindComponentByClass<UCameraComponent>();
	ASSERT_NE(View, nullptr);
	// The camera must hang directly on the arm; a component in between would fail this check.
	EXPECT_EQ(View->GetAttachParent(), Boom);
	// It moves as a gnome, with the six mapping contexts of its movement data.
	EXPECT_NE(Cast<UGX_VezavGnomeCharacterMovementComponent>(SpawnedGnome->GetCharacterMovement()), nullptr);
	const UGnomeMovementComponentDataAsset* Movement =
		Cast<UGnomeMovementComponentDataAsset>(Gnome->GetDataAssetForComponent(UGnomeMovementComponentDataAsset::StaticClass()));
	ASSERT_NE(Movement, nullptr);
	for (const UInputMappingContext* Context : {Movement->InputMappingContextCamera, Movement->InputMappingContextWalking,
			 Movement->InputMappingContextClimbing, Movement->InputMappingContextFlight, Movement->InputMappingContextSlide,
			 Movement->InputMappingContextExternal})
	{
		EXPECT_NE(Context, nullptr);
	}
	EXPECT_FLOAT_EQ(Movement->NormalLanding_RequiredTimeInAir, 0.8f);

	// The drone names its context and its four actions.
	UClass* DroneClass = TSoftClassPtr<AGX_DronePawn>(FSoftObjectPath(TEXT("/Game/Characters/Drone/BP_Drone.BP_Drone_C"))).LoadSynchronous();
	ASSERT_NE(DroneClass, nullptr);
	// The drone is not spawned. Its context and actions are read from the class default object,
	// which holds the values that new drones start with.
	const AGX_DronePawn* Drone = Cast<AGX_DronePawn>(DroneClass->GetDefaultObject());
	ASSERT_NE(Drone, nullptr);
	EXPECT_NE(Drone->InputMappingContext, nullptr);
	EXPECT_NE(Drone->MovementInputAction, nullptr);
	EXPECT_NE(Drone->LookInputAction, nullptr);
	EXPECT_NE(Drone->EjectDroneAction, nullptr);
	EXPECT_NE(Drone->ScrollInputAction, nullptr);

	const FPrimaryAssetId MooseId(FPrimaryAssetType(TEXT("Character.Animal")), FName(TEXT("Moose")));
	UCharacterPrimaryDataAsset* Moose = LoadKind(Engine, MooseId);
	ASSERT_NE(Moose, nullptr);
	ExpectValid(Moose);
	const UBehaviourComponentDataAsset* Behaviour =
		Cast<UBehaviourComponentDataAsset>(Moose->GetDataAssetForComponent(UBehaviourComponentDataAsset::StaticClass()));
	ASSERT_NE(Behaviour, nullptr);
	EXPECT_EQ(Behaviour->AIController.Get(), AKestruneAIController::StaticClass());
	EXPECT_NE(Moose->GetDataAssetForComponent(UNavigationComponentDataAsset::StaticClass()), nullptr);
	EXPECT_NE(Behaviour->BehaviourTree, nullptr);

	// A moose in the game world: its kind's tag, and the controller its behaviour data names.
	UClass* MooseClass = Moose->Character.LoadSynchronous();
	ASSERT_NE(MooseClass, nullptr);
	const FTransform Spawn(FVector(0.0, 0.0, 500.0));
	AGX_CharacterBase* Spawned = Cast<AGX_CharacterBase>(Engine.GetWorld()->SpawnActor(MooseClass, &Spawn));
	ASSERT_NE(Spawned, nullptr);
	EXPECT_EQ(Spawned->GetCharacterTag(), Moose->CharacterTag);
	// Called explicitly, so the check does not depend on whether a spawned moose is given a
	// controller by itself.
	Spawned->SpawnDefaultController();
	ASSERT_NE(Spawned->GetController(), nullptr);
	// The classes are compared exactly, so a controller of a derived class would fail here.
	EXPECT_EQ(Spawned->GetController()->GetClass(), AKestruneAIController::StaticClass());
	EXPECT_NE(Spawned->FindComponentByClass<UKestruneNavigationComponent>(), nullptr);
}

// The shipped game mode gives its players the content's controller, whose camera manager is the
// content's: on the server and on the player's own client the view rests on the player's gnome.
TEST(DefaultCharacterContent, ThePlayersOfTheGameModeViewThroughTheContentCameraManager)
{
	FDefaultCharacterContent Content;
	ASSERT_TRUE(CoreFrameworkTest::LoadProjectCollisionProfiles());
	CoreFrameworkTest::FRunningEngine Engine;
	// The same path serves twice: it loads the class for the checks on its defaults, and it goes
	// into the session's URL, so both look at the same game mode.
	const TCHAR* const ModePath = TEXT("/Game/Core/BP_KestruneGameMode.BP_KestruneGameMode_C");
	UClass* ModeClass = TSoftClassPtr<AGameModeBase>(FSoftObjectPath(ModePath)).LoadSynchronous();
	ASSERT_NE(ModeClass, nullptr);
	// The defaults are read from the class default object, so the controller class can be checked
	// before any game mode is running.
	UClass* ControllerClass = ModeClass->GetDefaultObject<AGameModeBase>()->PlayerControllerClass.Get();
	ASSERT_NE(ControllerClass, nullptr);
	EXPECT_EQ(ControllerClass->GetPathName(), FString(TEXT("/Game/Core/BP_KestrunePlayerController.BP_KestrunePlayerController_C")));
	EXPECT_TRUE(ControllerClass->IsChildOf(AKestrunePlayerController::StaticClass()));
	EXPECT_EQ(ControllerClass->GetDefaultObject<APlayerController>()->PlayerCameraManagerClass.Get(), ABP_PlayerCameraManager::StaticClass());

	// The game option in the URL selects the mode class for the session's server. Without it the
	// joining player would get the controller of some other mode, and the class check after the
	// join could fail.
	PlayerTest::FPlayerSession Session(*(FString(TEXT("Map?game=")) + ModePath));
	PlayerTest::FLocalMachine Machine;
	// Join hands back the server's controller for the player. The client's counterpart is a
	// different object and is looked up further down with ReplicaOf.
	AKestrunePlayerController* Server = Session.Join(TEXT("Ada"), &Machine);
	ASSERT_NE(Server, nullptr);
	EXPECT_EQ(Server->GetClass(), ControllerClass);
	Session.Tick(3);
	ASSERT_NE(Server->PlayerCameraManager, nullptr);
	EXPECT_EQ(Server->PlayerCameraManager->GetViewTarget(), Server) << "no pawn yet";
	// The game mode's pawn for the player (the server's character spawning is not part of this world).
	UClass* GnomeClass = ModeClass->GetDefaultObject<AGameModeBase>()->DefaultPawnClass.Get();
	ASSERT_NE(GnomeClass, nullptr);
	EXPECT_EQ(GnomeClass->GetName(), FString(TEXT("BP_Gnome_C")));
	const FTransform Spawn(FVector(0.0, 0.0, 200.0));
	APawn* Gnome = Cast<APawn>(Session.Server->SpawnActor(GnomeClass, &Spawn));
	ASSERT_NE(Gnome, nullptr);
	// Possession happens on the server alone. The client has to learn of its pawn through
	// replication, and the ticks that follow give it time for that.
	Server->Possess(Gnome);
	Session.Tick(5);
	EXPECT_EQ(Server->PlayerCameraManager->GetClass(), ABP_PlayerCameraManager::StaticClass());
	// The manager looked at the controller before; nothing here sets the view target by hand, so
	// the change comes from the possession.
	EXPECT_EQ(Server->PlayerCameraManager->GetViewTarget(), Gnome);

	// The client's own controller: its manager picks the gnome up once the gnome's copy has arrived.
	APlayerController* Client = Session.ReplicaOf<APlayerController>(Server, 0);
	ASSERT_NE(Client, nullptr);
	EXPECT_EQ(Client->GetClass(), ControllerClass);
	ASSERT_NE(Client->PlayerCameraManager, nullptr);
	EXPECT_EQ(Client->PlayerCameraManager->GetClass(), ABP_PlayerCameraManager::StaticClass());
	// Client 0 has its own copy of the gnome. The pawn and view target checks below must compare
	// with this copy, because the server's object never appears in the client's world.
	APawn* ClientGnome = Session.ReplicaOf<APawn>(Gnome, 0);
	ASSERT_NE(ClientGnome, nullptr);
	EXPECT_EQ(Client->GetPawn(), ClientGnome);
	EXPECT_EQ(Client->PlayerCameraManager->GetViewTarget(), ClientGnome);
}
