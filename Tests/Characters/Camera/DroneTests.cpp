// The drone launched from a local player's gnome: its four bindings and context, the input stack, the
// view, moving, looking and scrolling, a second launch, and the eject.
#include "Characters/CharacterTestTypes.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "KestruneGame/Character/GX_DroneMovementComponent.h"
#include "KestruneGame/Character/GX_DronePawn.h"
#include "KestruneGame/KestruneGameTypes.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Makes the three input handlers callable, so tests can feed them values without key mappings
	// or input processing.
	class ATestDrone : public AGX_DronePawn
	{
		KCLASS(ATestDrone, AGX_DronePawn)

	public:
		using AGX_DronePawn::Look;
		using AGX_DronePawn::Move;
		using AGX_DronePawn::Scroll;
	};

	class ACameraResettingCharacter : public AGX_CharacterBase
	{
		KCLASS(ACameraResettingCharacter, AGX_CharacterBase)

	public:
		int32 Resets = 0;
		// Counts without calling the parent, so a test sees that the reset was requested while the
		// camera stays untouched.
		void ResetCamera() override { ++Resets; }
	};

	// A local player whose controller possesses a gnome, and a drone ready to launch.
	struct FDroneScene
	{
		// Declared first and therefore destroyed last: the destructor body below still needs a
		// live world to unhook the game instance.
		FTestWorld World;
		UGameInstance* GameInstance = nullptr;
		ULocalPlayer* LocalPlayer = nullptr;
		APlayerController* Controller = nullptr;
		ACameraResettingCharacter* Gnome = nullptr;
		ATestDrone* Drone = nullptr;

		FDroneScene()
		{
			KestruneGameTypes::RegisterModuleTypes();
			// Both class names must be set before the controller and the drone create their input
			// objects. With another component class the cast in DroneInput() would give null and
			// no action could be bound.
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultPlayerInputClass"),
				TEXT("/Script/EnhancedInput.EnhancedPlayerInput"), GInputIni);
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"),
				TEXT("/Script/EnhancedInput.EnhancedInputComponent"), GInputIni);
			GameInstance = NewObject<UGameInstance>();
			// The scene is a plain struct whose raw pointers the garbage collector does not see,
			// so the root set keeps the game instance alive.
			GameInstance->AddToRoot();
			World->SetGameInstance(GameInstance);
			GameInstance->SetWorld(World.Get());
			LocalPlayer = NewObject<ULocalPlayer>(GameInstance);
			GameInstance->AddLocalPlayer(LocalPlayer, 0);
			Controller = World->SpawnActor<APlayerController>();
			// The controller gets its local player before it possesses anything; the mapping
			// contexts checked later live in a subsystem of that player.
			Controller->SetPlayer(LocalPlayer);
			Gnome = World->SpawnActor<ACameraResettingCharacter>();
			Controller->Possess(Gnome);
			Drone = World->SpawnActor<ATestDrone>();
			// The context and actions are assigned before any launch, since InitializeDrone binds
			// whatever the drone holds then. Separate action objects let a test tell the bindings
			// apart.
			Drone->InputMappingContext = NewObject<UInputMappingContext>();
			Drone->MovementInputAction = NewObject<UInputAction>();
			Drone->LookInputAction = NewObject<UInputAction>();
			Drone->EjectDroneAction = NewObject<UInputAction>();
			Drone->ScrollInputAction = NewObject<UInputAction>();
		}
		~FDroneScene()
		{
			// Teardown runs against the setup: the player leaves while the instance is still
			// rooted, the world drops its pointer, and only then is the instance released for
			// collection.
			GameInstance->RemoveLocalPlayer(LocalPlayer);
			World->SetGameInstance(nullptr);
			GameInstance->RemoveFromRoot();
			GameInstance->MarkAsGarbage();
		}
		UEnhancedInputLocalPlayerSubsystem* Subsystem() const { return LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>(); }
		UEnhancedInputComponent* DroneInput() const { return Cast<UEnhancedInputComponent>(Drone->InputComponent); }
		// Needs a drone that was launched with a controller; before that the input component can
		// be null, and it is not checked here.
		int32 LiveBindings() const { return DroneInput()->GetActionEventBindings().Num(); }
	};
}

TEST(GX_DronePawn, LaunchTakesTheViewAndTopsTheInputStackWithoutPossession)
{
	FDroneScene S;
	S.Drone->InitializeDrone(S.Gnome, S.Controller);

	EXPECT_EQ(S.Drone->GetController(), S.Controller);
	// The link is one-sided: the drone knows the controller, but the controller's pawn remains the
	// gnome.
	EXPECT_EQ(S.Controller->GetPawn(), S.Gnome);
	ASSERT_NE(S.DroneInput(), nullptr);
	EXPECT_TRUE(S.Controller->IsInputComponentInStack(S.DroneInput()));
	// Starts at 0 so that the 10 can only have been written by the query.
	int32 Priority = 0;
	EXPECT_TRUE(S.Subsystem()->HasMappingContext(S.Drone->InputMappingContext, &Priority));
	EXPECT_EQ(Priority, 10);
	ASSERT_EQ(S.LiveBindings(), 4);
	EXPECT_NE(S.Drone->MovementHandle, 0u);
	EXPECT_NE(S.Drone->LookHandle, 0u);
	EXPECT_NE(S.Drone->EjectDroneHandle, 0u);
	EXPECT_NE(S.Drone->ScrollHandle, 0u);
	const auto& Bindings = S.DroneInput()->GetActionEventBindings();
	// The index relies on the order in which InitializeDrone binds, with eject third; reordering
	// the bindings there breaks this check.
	EXPECT_EQ(Bindings[2]->GetAction(), S.Drone->EjectDroneAction);
	EXPECT_EQ(Bindings[2]->GetTriggerEvent(), ETriggerEvent::Started);
	if (S.Controller->PlayerCameraManager)
	{
		EXPECT_EQ(S.Controller->PlayerCameraManager->GetViewTarget(), S.Drone);
	}

	// Launching again keeps one set of bindings.
	FScopedLogCapture Log(false);
	// Binding afresh without a guard would give 4 + 4 = 8 bindings and run each handler twice per
	// input.
	S.Drone->InitializeDrone(S.Gnome, S.Controller);
	EXPECT_EQ(S.LiveBindings(), 4);
	EXPECT_TRUE(Log.Contains(NAME_None, ELogVerbosity::Warning, TEXT("already flying")));
	EXPECT_TRUE(S.Controller->IsInputComponentInStack(S.DroneInput()));
}

TEST(GX_DronePawn, ScrollStopsAtItsFloorsAndMoveFollowsTheAxisModifiers)
{
	FDroneScene S;
	S.Drone->InitializeDrone(S.Gnome, S.Controller);
	UGX_DroneMovementComponent* Movement = Cast<UGX_DroneMovementComponent>(S.Drone->GetMovementComponent());
	ASSERT_NE(Movement, nullptr);
	EXPECT_FLOAT_EQ(Movement->MaxSpeed, 10000.f);

	// Each notch changes the modifier by 0.1, so twenty are more than enough to reach the floor
	// and push against it.
	for (int32 I = 0; I < 20; ++I)
	{
		S.Drone->Scroll(FInputActionValue(-1.f));
	}
	EXPECT_FLOAT_EQ(S.Drone->GlobalSpeedModifier, 0.1f);
	// 1100 x 0.1 = 110 is raised to 500.
	EXPECT_FLOAT_EQ(Movement->MaxSpeed, 500.f);
	for (int32 I = 0; I < 30; ++I)
	{
		S.Drone->Scroll(FInputActionValue(1.f));
	}
	// 0.1 + 30 x 0.1 = 3.1, and 1100 x 3.1 = 3410. The speed is worked out from the modifier, not
	// from the raised 500. The tolerance absorbs the rounding of thirty float additions.
	EXPECT_NEAR(S.Drone->GlobalSpeedModifier, 3.1f, 1e-4f);
	EXPECT_NEAR(Movement->MaxSpeed, 3410.f, 0.1f);

	// Looking 45 degrees up with the up axis switched off: pushing forward still climbs, pushing up does not.
	S.Drone->GlobalSpeedModifier = 1.f;
	S.Drone->AxisModifiers = FVector(1.0, 1.0, 0.0);
	S.Controller->SetControlRotation(FRotator(45.0, 0.0, 0.0));
	// The modifiers scale the input axes, not world axes: up input becomes 1 x 0 = 0, and the
	// pending vector stays empty for the next step.
	S.Drone->Move(FInputActionValue(FVector(0.0, 0.0, 1.0)));
	EXPECT_TRUE(Movement->GetPendingInputVector().IsNearlyZero(1e-6));
	S.Drone->Move(FInputActionValue(FVector(1.0, 0.0, 0.0)));
	// Forward at 45 degrees of pitch is (cos 45, 0, sin 45), about 0.7071 each, so the climb
	// survives the zeroed up axis.
	EXPECT_NEAR(Movement->GetPendingInputVector().X, 0.70710678, 1e-6);
	EXPECT_NEAR(Movement->GetPendingInputVector().Z, 0.70710678, 1e-6);
}

TEST(GX_DronePawn, EjectLeavesNothingOfTheDroneAndResetsTheGnomesCamera)
{
	FDroneScene S;
	S.Drone->InitializeDrone(S.Gnome, S.Controller);
	// The second launch shows that one eject is enough to clear up after both.
	S.Drone->InitializeDrone(S.Gnome, S.Controller);
	// Taken before the eject, so the checks below do not depend on the drone still holding its
	// component.
	UEnhancedInputComponent* Input = S.DroneInput();
	S.Drone->EjectDrone();
	EXPECT_FALSE(S.Controller->IsInputComponentInStack(Input));
	EXPECT_FALSE(S.Subsystem()->HasMappingContext(S.Drone->InputMappingContext));
	EXPECT_EQ(Input->GetActionEventBindings().Num(), 0);
	EXPECT_EQ(S.Gnome->Resets, 1);
	EXPECT_TRUE(S.Drone->IsActorBeingDestroyed());
	EXPECT_EQ(S.Controller->GetPawn(), S.Gnome);
}

TEST(GX_DronePawn, EjectFromAPawnThatIsNoGameCharacterStillDestroysTheDrone)
{
	FDroneScene S;
	// Only the launching pawn differs; the controller still possesses the gnome. Its count staying
	// at 0 shows that the reset goes to the pawn given to InitializeDrone, not to the controller's
	// pawn.
	APawn* Plain = S.World->SpawnActor<APawn>();
	S.Drone->InitializeDrone(Plain, S.Controller);
	S.Drone->EjectDrone();
	EXPECT_TRUE(S.Drone->IsActorBeingDestroyed());
	EXPECT_EQ(S.Gnome->Resets, 0);
}

TEST(GX_DronePawn, WithoutAPlayerControllerNothingIsSetUp)
{
	FDroneScene S;
	// The ensure counter is shared by all tests in the process, so it is cleared before and after
	// this one.
	FDebug::ResetEnsures();
	S.Drone->InitializeDrone(S.Gnome, nullptr);
	EXPECT_FALSE(S.Drone->IsFlying());
	EXPECT_EQ(S.Drone->InputComponent, nullptr);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	// The eject reports the missing controller and keeps the drone.
	S.Drone->EjectDrone();
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	EXPECT_FALSE(S.Drone->IsActorBeingDestroyed());
	// The gnome is remembered even when the launch is refused, so its camera is reset although the
	// drone stays.
	EXPECT_EQ(S.Gnome->Resets, 1);
	FDebug::ResetEnsures();
}
