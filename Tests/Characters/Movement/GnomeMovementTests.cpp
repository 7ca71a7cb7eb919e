// The gnome movement: speed and acceleration by wish and mode, the mapping contexts across mode
// changes, sprint ending a crouch locally and through the server call of a remote client, the custom
// modes' delegates, the climbing-faster effect, jumping and crouching rules and the data asset.
#include "Characters/CharacterTestTypes.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "CoreFramework/Players/PlayerTestSupport.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/GnomeMovementComponentDataAsset.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "KestruneGame/KestruneGameTypes.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Test double for the movement component. It writes the wish flags straight into their fields
	// instead of going through setters such as SetWantToSprint, so a test can combine wishes
	// without side effects like ending a crouch.
	class UTestGnomeMovement : public UGX_VezavGnomeCharacterMovementComponent
	{
		KCLASS(UTestGnomeMovement, UGX_VezavGnomeCharacterMovementComponent)

	public:
		// Returned by GetMoveSpeedMultiplier. At 1 it hides whether a speed is scaled, so the
		// speed tests set it to 0.5.
		float Multiplier = 1.f;
		// Overwrites all four flags on each call, so no wish from an earlier call is left over.
		void SetWishes(bool bSprint, bool bSlowWalk, bool bClimb, bool bFly)
		{
			WantsToSprint = bSprint;
			WantsToSlowWalk = bSlowWalk;
			WantsToClimb = bClimb;
			WantsToFly = bFly;
		}

	protected:
		float GetMoveSpeedMultiplier() const override { return Multiplier; }
	};

	// Hands the test movement class to the base constructor, which is what makes the static_cast
	// in Gnome() valid. Crouching is enabled in the constructor, so the server's character and its
	// client replica both have it.
	class ATestGnome : public AGX_CharacterBase
	{
		KCLASS(ATestGnome, AGX_CharacterBase)

	public:
		ATestGnome() : AGX_CharacterBase(UTestGnomeMovement::StaticClass()) { GetCharacterMovement()->MovementProperties.bCanCrouch = true; }
		UTestGnomeMovement* Gnome() const { return static_cast<UTestGnomeMovement*>(GetCharacterMovement()); }
	};

	// Receives the four custom-mode delegates. Each handler appends its own name, so Calls shows
	// which delegate ran and in what order. It is a UObject because AddDynamic binds to one.
	class UPhysRecorder : public UObject
	{
		KCLASS(UPhysRecorder, UObject)

	public:
		TArray<FString> Calls;
		void Climbing(float DeltaTime, int32 Iterations) { Calls.Add(TEXT("Climbing")); }
		void Flight(float DeltaTime, int32 Iterations) { Calls.Add(TEXT("Flight")); }
		void Slide(float DeltaTime, int32 Iterations) { Calls.Add(TEXT("Slide")); }
		void External(float DeltaTime, int32 Iterations) { Calls.Add(TEXT("External")); }
	};

	// Infinite, so that once applied it stays among the active effects; an instant effect would
	// run and leave nothing to find.
	class UTestClimbFaster : public UGameplayEffect
	{
		KCLASS(UTestClimbFaster, UGameplayEffect)

	public:
		UTestClimbFaster() { DurationPolicy = EGameplayEffectDurationType::Infinite; }
	};

	// World must stay declared before Scene: members are initialized in declaration order, and
	// Scene is built from World.Get().
	struct FGnomeScene
	{
		FTestWorld World;
		FTestSceneBuilder Scene{World.Get()};
		ATestGnome* Character = nullptr;
		UTestGnomeMovement* Gnome = nullptr;

		FGnomeScene()
		{
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(2000.0, 2000.0));
			const FTransform Start(FVector(0.0, 0.0, 100.0));
			Character = Cast<ATestGnome>(World->SpawnActor(ATestGnome::StaticClass(), &Start));
			Gnome = Character->Gnome();
			// The limits are kept apart so that a wrong choice shows in the result. The walk pair
			// set here, 100 and 1000, is what the slow walk uses; ordinary walking uses
			// MaxWalkSpeed, 400, with MaxAcceleration, 2048.
			Gnome->SetMaxWalkSpeedAndAcceleration(100.f, 1000.f);
			Gnome->SetMaxSprintSpeedAndAcceleration(900.f, 9000.f);
			Gnome->SetMaxClimbingSpeedAndAcceleration(200.f, 2000.f);
			Gnome->SetMaxSlideSpeedAndAcceleration(700.f, 7000.f);
			Gnome->SetMaxFlightSpeed(1500.f);
			Gnome->SetMaxFlightAcceleration(15000.f);
			Gnome->MaxWalkSpeed = 400.f;
			Gnome->MaxWalkSpeedCrouched = 150.f;
			Gnome->MaxSwimSpeed = 128.f;
			Gnome->MaxFlySpeed = 600.f;
			Gnome->MaxCustomMovementSpeed = 333.f;
			Gnome->MaxAcceleration = 2048.f;
		}
	};
}

TEST(GX_VezavGnomeMovement, SpeedAndAccelerationFollowWishesAndModes)
{
	FGnomeScene S;
	// Half speed separates scaled limits from unscaled ones: walking gives 400 * 0.5 = 200 and
	// sprinting 900 * 0.5 = 450, while swimming stays at 128 and flight at 1500.
	S.Gnome->Multiplier = 0.5f;
	struct FRow
	{
		const char* Label;
		EMovementMode Mode;
		uint8 Custom;
		bool bSprint, bSlowWalk, bClimb, bFly;
		float Speed, Acceleration;
	};
	// The rows also fix which wish wins. Sprint counts only on the ground, so in the air speed
	// falls back to 400 * 0.5 = 200. With fly and sprint both wished on the ground, speed comes
	// from flight (1500) but acceleration from sprint (9000), so the two getters rank wishes
	// differently. Slow walk beats climb: 100 * 0.5 = 50. Sprint overrides the slide's 700 with
	// 900 * 0.5 = 450.
	const FRow Rows[] = {
		{"walking", MOVE_Walking, 0, false, false, false, false, 200.f, 2048.f},
		{"sprint on the ground", MOVE_Walking, 0, true, false, false, false, 450.f, 9000.f},
		{"sprint in the air", MOVE_Falling, 0, true, false, false, false, 200.f, 2048.f},
		{"slow walk", MOVE_Walking, 0, false, true, false, false, 50.f, 1000.f},
		{"climb", MOVE_Custom, CMOVE_Climbing, false, false, true, false, 100.f, 2000.f},
		{"fly and sprint on the ground", MOVE_Walking, 0, true, false, false, true, 1500.f, 9000.f},
		{"fly in the air", MOVE_Falling, 0, false, false, false, true, 1500.f, 15000.f},
		{"slow walk before climb", MOVE_Walking, 0, false, true, true, false, 50.f, 1000.f},
		{"swimming", MOVE_Swimming, 0, false, false, false, false, 128.f, 2048.f},
		{"engine flying", MOVE_Flying, 0, false, false, false, false, 600.f, 2048.f},
		{"sliding", MOVE_Custom, CMOVE_Sliding, false, false, false, false, 700.f, 7000.f},
		{"sliding and sprinting", MOVE_Custom, CMOVE_Sliding, true, false, false, false, 450.f, 9000.f},
		{"external", MOVE_Custom, CMOVE_External, false, false, false, false, 333.f, 2048.f},
		{"none", MOVE_None, 0, false, false, false, false, 0.f, 2048.f},
	};
	for (const FRow& Row : Rows)
	{
		// The mode goes first because a mode change can alter wishes; entering flight, for one,
		// clears sprint. Setting the wishes afterwards makes the row's flags the ones measured.
		S.Gnome->SetMovementMode(Row.Mode, Row.Custom);
		S.Gnome->SetWishes(Row.bSprint, Row.bSlowWalk, Row.bClimb, Row.bFly);
		EXPECT_FLOAT_EQ(S.Gnome->GetMaxSpeed(), Row.Speed) << Row.Label;
		EXPECT_FLOAT_EQ(S.Gnome->GetMaxAcceleration(), Row.Acceleration) << Row.Label;
	}
	// Only custom flight is flying.
	S.Gnome->SetMovementMode(MOVE_Flying);
	EXPECT_FALSE(S.Gnome->IsFlying());
	S.Gnome->SetMovementMode(MOVE_Custom, CMOVE_Flight);
	EXPECT_TRUE(S.Gnome->IsFlying());
	S.Gnome->SetMovementMode(MOVE_Custom, CMOVE_Sliding);
	// Sliding counts as ground movement, which is why the sprint wish takes effect in the sliding
	// row above.
	EXPECT_TRUE(S.Gnome->IsMovingOnGround());
}

TEST(GX_VezavGnomeMovement, ClimbingFasterComesFromTheOwnersAbilitySystem)
{
	FGnomeScene S;
	UKestruneGameplayEffectsSettings* Settings = UKestruneGameplayEffectsSettings::Get();
	// The settings object is shared beyond this test, so the old effect is kept and put back on
	// the last line. The checks in between are EXPECTs, which let a failing test still reach that
	// line.
	const auto OldEffect = Settings->GEClimbingFaster;
	Settings->GEClimbingFaster = TSoftClassPtr<UGameplayEffect>(UTestClimbFaster::StaticClass());
	S.Gnome->Multiplier = 0.5f;
	S.Gnome->SetMovementMode(MOVE_Custom, CMOVE_Climbing);
	S.Gnome->SetWishes(false, false, true, false);
	UKestruneAbilitySystemComponent* Abilities = S.Character->GetKestruneAbilitySystemComponent();
	// Applied before the movement component holds an ability system, so the first checks show that
	// an active effect alone changes nothing: the climb stays at 200 * 0.5 = 100.
	Abilities->ApplyGameplayEffectToSelf(GetDefault<UTestClimbFaster>(), 1.f, Abilities->MakeEffectContext());
	// Nothing set the ability system yet.
	EXPECT_EQ(S.Gnome->KestruneAbilitySystemComponent, nullptr);
	EXPECT_FALSE(S.Gnome->IsClimbingFaster());
	EXPECT_FLOAT_EQ(S.Gnome->GetMaxSpeed(), 100.f);
	// A restart takes it from the owner: the effect makes the climb ignore the multiplier.
	S.Gnome->OnRestart();
	EXPECT_EQ(S.Gnome->KestruneAbilitySystemComponent, Abilities);
	EXPECT_TRUE(S.Gnome->IsClimbingFaster());
	// The full climbing speed of 200, with the 0.5 multiplier left out.
	EXPECT_FLOAT_EQ(S.Gnome->GetMaxSpeed(), 200.f);
	// Not climbing: never faster.
	S.Gnome->SetMovementMode(MOVE_Walking);
	// The effect is still active and the ability system still set; the mode alone turns the answer
	// to false.
	EXPECT_FALSE(S.Gnome->IsClimbingFaster());
	// Without the setting: never faster.
	S.Gnome->SetMovementMode(MOVE_Custom, CMOVE_Climbing);
	Settings->GEClimbingFaster = TSoftClassPtr<UGameplayEffect>();
	EXPECT_FALSE(S.Gnome->IsClimbingFaster());
	Settings->GEClimbingFaster = OldEffect;
}

TEST(GX_VezavGnomeMovement, CustomModesRunTheirDelegatesAndJumpCrouchRules)
{
	FGnomeScene S;
	UPhysRecorder* Recorder = NewObject<UPhysRecorder>();
	S.Gnome->PhysClimbingDelegate.AddDynamic(Recorder, &UPhysRecorder::Climbing);
	S.Gnome->PhysFlightDelegate.AddDynamic(Recorder, &UPhysRecorder::Flight);
	S.Gnome->PhysSlideDelegate.AddDynamic(Recorder, &UPhysRecorder::Slide);
	S.Gnome->PhysExternalDelegate.AddDynamic(Recorder, &UPhysRecorder::External);
	S.World.Tick(1.f / 60.f);
	// One tick per mode gives each delegate a chance to run before the next mode replaces it.
	for (const uint8 Mode : {uint8(CMOVE_Climbing), uint8(CMOVE_Flight), uint8(CMOVE_Sliding), uint8(CMOVE_External)})
	{
		S.Gnome->SetMovementMode(MOVE_Custom, Mode);
		S.World.Tick(1.f / 60.f);
	}
	// At least four rather than exactly four, because one tick may call a handler more than once.
	// AddUnique below drops the repeats and keeps the order of first appearance, which must match
	// the order of the modes.
	ASSERT_GE(Recorder->Calls.Num(), 4);
	TArray<FString> Distinct;
	for (const FString& Call : Recorder->Calls)
	{
		Distinct.AddUnique(Call);
	}
	EXPECT_EQ(Distinct, (TArray<FString>{TEXT("Climbing"), TEXT("Flight"), TEXT("Slide"), TEXT("External")}));

	// External movement stops the gnome at once; leaving it outside the mode still lands on the floor.
	S.Gnome->Velocity = FVector(300.0, 0.0, 0.0);
	S.Gnome->StartExternalMovement();
	EXPECT_TRUE(S.Gnome->Velocity.IsZero());
	// Falling is neither sliding nor external, so both End calls below run outside their own mode.
	// They differ: EndSlide leaves falling alone, while EndExternalMovement switches to walking
	// anyway.
	S.Gnome->SetMovementMode(MOVE_Falling);
	S.Gnome->EndSlide();
	EXPECT_TRUE(S.Gnome->IsFalling()) << "EndSlide outside sliding does nothing";
	S.Gnome->EndExternalMovement();
	EXPECT_EQ(S.Gnome->MovementMode, MOVE_Walking);

	// Jumping: sliding, half out of the water, and on the ground.
	S.Gnome->SetMovementMode(MOVE_Swimming);
	// Swimming allows a jump only when the gnome is not too deep: a depth of 1 refuses it and 0.6
	// allows it. The exact limit between the two is not tested.
	S.Gnome->SetSwimImmersionDepth(1.f);
	EXPECT_FALSE(S.Gnome->CanAttemptJump());
	S.Gnome->SetSwimImmersionDepth(0.6f);
	EXPECT_TRUE(S.Gnome->CanAttemptJump());
	// Called while still swimming, so the jump check that follows depends on the slide having
	// replaced that mode.
	S.Gnome->StartSlide();
	EXPECT_TRUE(S.Gnome->CanAttemptJump());
	EXPECT_TRUE(S.Gnome->bCrouchMaintainsBaseLocation);
	// With crouching enabled, the two checks below depend on the mode alone: sliding permits a
	// crouch, swimming refuses it.
	S.Gnome->MovementProperties.bCanCrouch = true;
	EXPECT_TRUE(S.Gnome->CanCrouchInCurrentState());
	S.Gnome->SetMovementMode(MOVE_Swimming);
	EXPECT_FALSE(S.Gnome->CanCrouchInCurrentState());
}

TEST(GX_VezavGnomeMovement, SprintEndsACrouchLocallyAndTheDataAssetIsCopiedAtInputSetup)
{
	FGnomeScene S;
	S.Gnome->StartCrouch();
	EXPECT_TRUE(S.Gnome->bWantsToCrouch);
	// No tick runs between the calls, so the crouch wish has to be cleared inside SetWantToSprint
	// itself.
	S.Gnome->SetWantToSprint(true);
	EXPECT_FALSE(S.Gnome->bWantsToCrouch);
	EXPECT_TRUE(S.Gnome->GetWantsToSprint());

	// No data asset: the error line and the values stay.
	S.Character->CharacterDataAsset = NewObject<UTestCharacterKind>();
	{
		FScopedLogCapture Log(false);
		S.Gnome->OnSetupInput(nullptr);
		const FString Expected =
			FString(TEXT("UGX_VezavGnomeCharacterMovementComponent::InitializeFromDataAsset No VezavGnomeCharacterMovementComponent found for ")) +
			S.Character->GetName();
		EXPECT_TRUE(Log.Contains(FName(TEXT("LogCharacterMovement")), ELogVerbosity::Error, *Expected)) << *Log.ToString();
		EXPECT_FLOAT_EQ(S.Gnome->MaxWalkSpeed, 400.f);
	}
	UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
	UGnomeMovementComponentDataAsset* Data = NewObject<UGnomeMovementComponentDataAsset>();
	Data->MaxWalkSpeed = 333.f;
	Data->WalkableFloorAngle = 60.f;
	Data->CrouchedHalfHeight = 30.f;
	Kind->Components.Add(Data);
	S.Character->CharacterDataAsset = Kind;
	// A value found in neither asset nor scene, so the 333 checked below can only have been copied
	// by this second OnSetupInput.
	S.Gnome->MaxWalkSpeed = 999.f;
	S.Gnome->OnSetupInput(nullptr);
	EXPECT_FLOAT_EQ(S.Gnome->MaxWalkSpeed, 333.f);
	EXPECT_FLOAT_EQ(S.Gnome->GetWalkableFloorAngle(), 60.f);
	// The walkable Z is the cosine of the floor angle: cos 60° = 0.5. It has to change together
	// with the angle, or the two would describe different slopes.
	EXPECT_NEAR(S.Gnome->GetWalkableFloorZ(), 0.5f, 1e-5f);
	EXPECT_FLOAT_EQ(S.Gnome->GetCrouchedHalfHeight(), 30.f);
	// The test never assigns this value or the next three checks' values, so they pin defaults;
	// changing a default means changing them here.
	EXPECT_FLOAT_EQ(S.Gnome->MaxStepHeight, 5.f);
	EXPECT_FLOAT_EQ(S.Gnome->NormalLanding_RequiredTimeInAir, 0.8f);
	EXPECT_TRUE(S.Gnome->bOrientRotationToMovement);
	EXPECT_NEAR(S.Gnome->RotationRate.Yaw, 900.0, 1e-9);
	// Input setup also fetches the owner's ability system, as OnRestart does in the climbing test.
	EXPECT_EQ(S.Gnome->KestruneAbilitySystemComponent, S.Character->GetKestruneAbilitySystemComponent());
}

namespace
{
	// A local player whose controller possesses the gnome, for the mapping contexts.
	struct FLocalGnome
	{
		FGnomeScene S;
		UGameInstance* GameInstance = nullptr;
		ULocalPlayer* LocalPlayer = nullptr;
		APlayerController* Controller = nullptr;
		UGnomeMovementComponentDataAsset* Data = nullptr;

		// The order matters. The Enhanced Input classes go into the config before the controller
		// is spawned and given its player, so input objects created from then on use them. The
		// data asset is on the character before Possess, so anything possession starts can already
		// find the contexts.
		FLocalGnome()
		{
			KestruneGameTypes::RegisterModuleTypes();
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultPlayerInputClass"),
				TEXT("/Script/EnhancedInput.EnhancedPlayerInput"), GInputIni);
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"),
				TEXT("/Script/EnhancedInput.EnhancedInputComponent"), GInputIni);
			GameInstance = NewObject<UGameInstance>();
			// Rooted so that garbage collection cannot take it while the fixture is in use; the
			// destructor undoes this.
			GameInstance->AddToRoot();
			S.World->SetGameInstance(GameInstance);
			GameInstance->SetWorld(S.World.Get());
			LocalPlayer = NewObject<ULocalPlayer>(GameInstance);
			GameInstance->AddLocalPlayer(LocalPlayer, 0);
			Controller = S.World->SpawnActor<APlayerController>();
			// Makes this a local player's controller. Without a local player no mapping context is
			// applied, as the verbose-line test shows.
			Controller->SetPlayer(LocalPlayer);
			UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
			Data = NewObject<UGnomeMovementComponentDataAsset>();
			// A separate context object for each role, so that Priority can tell exactly which
			// ones are applied.
			Data->InputMappingContextCamera = NewObject<UInputMappingContext>();
			Data->InputMappingContextWalking = NewObject<UInputMappingContext>();
			Data->InputMappingContextClimbing = NewObject<UInputMappingContext>();
			Data->InputMappingContextFlight = NewObject<UInputMappingContext>();
			Data->InputMappingContextSlide = NewObject<UInputMappingContext>();
			Data->InputMappingContextExternal = NewObject<UInputMappingContext>();
			Kind->Components.Add(Data);
			S.Character->CharacterDataAsset = Kind;
			Controller->Possess(S.Character);
		}
		// Undoes the setup while everything is still alive: the player leaves the game instance,
		// the world lets go of the instance, and only then is it unrooted and marked as garbage.
		// The world itself goes later, since members are destroyed after this body.
		~FLocalGnome()
		{
			GameInstance->RemoveLocalPlayer(LocalPlayer);
			S.World->SetGameInstance(nullptr);
			GameInstance->RemoveFromRoot();
			GameInstance->MarkAsGarbage();
		}
		// The subsystem belongs to the local player, not to the pawn or controller, so it can
		// still be queried after the controller has given up the gnome.
		UEnhancedInputLocalPlayerSubsystem* Subsystem() const { return LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>(); }
		// The context's priority, or none when it is not applied.
		TOptional<int32> Priority(const UInputMappingContext* Context) const
		{
			// An optional is needed because -1 is a real priority here and could not stand for a
			// missing context.
			int32 Found = 0;
			return Subsystem()->HasMappingContext(Context, &Found) ? TOptional<int32>(Found) : TOptional<int32>();
		}
	};
}

TEST(GX_VezavGnomeMovement, MappingContextsFollowTheModes)
{
	FLocalGnome L;
	UTestGnomeMovement* Gnome = L.S.Gnome;
	Gnome->OnSetupInput(nullptr);
	// Walking and camera sit at -1, below the mode contexts at 1, so a mode's mappings are
	// considered before them.
	EXPECT_EQ(L.Priority(L.Data->InputMappingContextWalking), TOptional<int32>(-1));
	EXPECT_EQ(L.Priority(L.Data->InputMappingContextCamera), TOptional<int32>(-1));

	Gnome->StartSlide();
	EXPECT_EQ(L.Priority(L.Data->InputMappingContextSlide), TOptional<int32>(1));
	// The slide is left without EndSlide, so it is the mode change itself that must remove the old
	// context.
	Gnome->SetMovementMode(MOVE_Custom, CMOVE_Climbing);
	EXPECT_FALSE(L.Priority(L.Data->InputMappingContextSlide).IsSet());
	EXPECT_EQ(L.Priority(L.Data->InputMappingContextClimbing), TOptional<int32>(1));

	// Flight clears sprint; leaving climbing stands the gnome up.
	L.S.Character->GetRootComponent()->SetWorldRotation(FRotator(30.0, 45.0, 10.0));
	// Set directly, after the climb has begun, so that a sprint wish exists for flight to clear.
	Gnome->SetWishes(true, false, false, false);
	Gnome->SetMovementMode(MOVE_Custom, CMOVE_Flight);
	EXPECT_FALSE(Gnome->GetWantsToSprint());
	EXPECT_FALSE(L.Priority(L.Data->InputMappingContextClimbing).IsSet());
	EXPECT_EQ(L.Priority(L.Data->InputMappingContextFlight), TOptional<int32>(1));
	const FRotator Stood = L.S.Character->GetRootComponent()->GetComponentRotation();
	EXPECT_NEAR(Stood.Pitch, 0.0, 1e-6);
	EXPECT_NEAR(Stood.Roll, 0.0, 1e-6);
	EXPECT_NEAR(Stood.Yaw, 45.0, 1e-6);

	// External movement swaps the walking context for its own, and back at -1.
	Gnome->StartExternalMovement();
	EXPECT_FALSE(L.Priority(L.Data->InputMappingContextFlight).IsSet());
	EXPECT_FALSE(L.Priority(L.Data->InputMappingContextWalking).IsSet());
	EXPECT_EQ(L.Priority(L.Data->InputMappingContextExternal), TOptional<int32>(1));
	Gnome->EndExternalMovement();
	EXPECT_FALSE(L.Priority(L.Data->InputMappingContextExternal).IsSet());
	EXPECT_EQ(L.Priority(L.Data->InputMappingContextWalking), TOptional<int32>(-1));
}

TEST(GX_VezavGnomeMovement, EachContextAddedIsNamedInAVerboseLine)
{
	FLocalGnome L;
	UTestGnomeMovement* Gnome = L.S.Gnome;
	// A kind without a slide context.
	L.Data->InputMappingContextSlide = nullptr;
	// The log category is global, so its verbosity is kept and restored near the end. It has to be
	// raised before the first call, or the Verbose lines would be filtered out.
	const ELogVerbosity::Type OldVerbosity = LogCharacterMovement.GetVerbosity();
	LogCharacterMovement.SetVerbosity(ELogVerbosity::Verbose);
	FScopedLogCapture Log(false);
	const FName Category(TEXT("LogCharacterMovement"));
	const FString Owner = L.S.Character->GetName();
	const auto Added = [&](const UInputMappingContext* Context)
	{
		return FString::Printf(TEXT("UGX_VezavGnomeCharacterMovementComponent::AddMappingContext Trying to add InputMappingContext %s to player %s"),
			*Context->GetName(), *Owner);
	};

	Gnome->OnSetupInput(nullptr);
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Verbose, *Added(L.Data->InputMappingContextWalking)), 1) << *Log.ToString();
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Verbose, *Added(L.Data->InputMappingContextCamera)), 1) << *Log.ToString();

	// Restarts the counts. The log is not cleared again until the remote controller takes over, so
	// the later counts cover slide, climb, flight and external movement together.
	Log.Clear();
	Gnome->StartSlide();
	// With the slide context null, the attempt is still logged, but by a line that has no context
	// name to give.
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Verbose,
				  *FString::Printf(TEXT("UGX_VezavGnomeCharacterMovementComponent::AddMappingContext Trying to add an InputMappingContext that is nullptr to player %s"),
					  *Owner)),
		1)
		<< *Log.ToString();
	Gnome->SetMovementMode(MOVE_Custom, CMOVE_Climbing);
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Verbose, *Added(L.Data->InputMappingContextClimbing)), 1) << *Log.ToString();
	Gnome->SetMovementMode(MOVE_Custom, CMOVE_Flight);
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Verbose, *Added(L.Data->InputMappingContextFlight)), 1) << *Log.ToString();
	// Starting adds the external context and ending restores the walking one. The walking count of
	// 1 also shows that the slide, climb and flight before this did not add it again.
	Gnome->StartExternalMovement();
	Gnome->EndExternalMovement();
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Verbose, *Added(L.Data->InputMappingContextExternal)), 1) << *Log.ToString();
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Verbose, *Added(L.Data->InputMappingContextWalking)), 1) << *Log.ToString();

	// A controller without a local player (a remote player's, on the server) says so and adds nothing.
	L.Controller->UnPossess();
	// Never given a player through SetPlayer, which is what sets it apart from the fixture's
	// controller.
	APlayerController* Remote = L.S.World->SpawnActor<APlayerController>();
	Remote->Possess(L.S.Character);
	Log.Clear();
	Gnome->SetMovementMode(MOVE_Custom, CMOVE_Climbing);
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Verbose,
				  TEXT("UGX_VezavGnomeCharacterMovementComponent::AddMappingContext Trying to apply InputMappingContext to a PlayerController that isn't a local player controller")),
		1)
		<< *Log.ToString();
	// Looks at the first player's subsystem: the refused context must not end up there either.
	EXPECT_FALSE(L.Priority(L.Data->InputMappingContextClimbing).IsSet());

	// At the category's default verbosity none of it shows.
	LogCharacterMovement.SetVerbosity(OldVerbosity);
	Log.Clear();
	// Another mode change under the remote controller, the same kind of step that logged a line at
	// Verbose a moment ago.
	Gnome->SetMovementMode(MOVE_Custom, CMOVE_Flight);
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::NoLogging, TEXT("InputMappingContext")), 0) << *Log.ToString();
}

// Character is the server's gnome and AdasGnome the client's replica of it. Wishes are set on one
// side and checked on the other, with ticks in between to carry them across.
TEST(GX_VezavGnomeMovement, ARemoteClientsSprintEndsItsCrouchOnTheServer)
{
	PlayerTest::FPlayerSession Session;
	AKestrunePlayerController* Ada = Session.Join(TEXT("Ada"));
	ASSERT_NE(Ada, nullptr);
	Session.Tick(3);
	ATestGnome* Character = Session.Server->SpawnActor<ATestGnome>();
	ASSERT_NE(Character, nullptr);
	Ada->Possess(Character);
	Session.Tick(5);
	ATestGnome* AdasGnome = Session.ReplicaOf<ATestGnome>(Character, 0);
	ASSERT_NE(AdasGnome, nullptr);
	// Required for the rest: a server call is only sent by the client that owns the actor, so
	// without local control no wish would arrive.
	ASSERT_TRUE(AdasGnome->IsLocallyControlled());

	AdasGnome->Gnome()->StartCrouch();
	Session.Tick(3);
	// The crouch must be seen on the server first; otherwise the later check that it ended there
	// would pass without proving anything.
	EXPECT_TRUE(Character->Gnome()->bWantsToCrouch);
	AdasGnome->Gnome()->SetWantToSprint(true);
	// Checked before any tick: the client ends its own crouch at once and does not wait for the
	// server.
	EXPECT_FALSE(AdasGnome->Gnome()->bWantsToCrouch);
	Session.Tick(3);
	EXPECT_TRUE(Character->Gnome()->GetWantsToSprint());
	EXPECT_FALSE(Character->Gnome()->bWantsToCrouch);
	// The server's wishes replicate to the client.
	Character->Gnome()->SetWantToFlyTrue();
	Character->Gnome()->SetWantToClimb(true);
	Session.Tick(3);
	EXPECT_TRUE(AdasGnome->Gnome()->GetWantsToFly());
	EXPECT_TRUE(AdasGnome->Gnome()->GetWantsToClimb());
	// Back in the other direction, from client to server. SetWantToWalk is what raises the slow
	// walk wish.
	AdasGnome->Gnome()->SetWantToWalk(true);
	Session.Tick(3);
	EXPECT_TRUE(Character->Gnome()->GetWantsToSlowWalk());
}
