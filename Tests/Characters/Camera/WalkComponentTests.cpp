// The walk component: its data asset, the move bindings, move input relative to the control yaw, the
// blocked movement abilities, and the projection onto tilted water.
#include "Characters/CharacterTestTypes.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "KestruneGame/Character/KestruneWalkComponent.h"
#include "KestruneGame/Character/WalkComponentDataAsset.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// The two using lines stand in the public section, so the tests can call the move handler and
	// the projection directly instead of driving them through a bound input action.
	class UTestWalkComponent : public UKestruneWalkComponent
	{
		KCLASS(UTestWalkComponent, UKestruneWalkComponent)

	public:
		using UKestruneWalkComponent::OnMoveAxisChangedWalking;
		using UKestruneWalkComponent::ProjectDirectionAccordingToMovementMode;
	};

	// One recorded AddMovementInput call. The bForce argument is not kept, so no test can check
	// it.
	struct FMoveInput
	{
		FVector Direction;
		float Scale;
	};

	// A gnome that records its movement input.
	class AWalkingGnome : public AGX_CharacterBase
	{
		KCLASS(AWalkingGnome, AGX_CharacterBase)

	public:
		AWalkingGnome()
		{
			// The tests set WaterNormal and MovementMode on this component and expect the walk
			// component's projection to follow them.
			Gnome = CreateDefaultSubobject<UGX_VezavGnomeCharacterMovementComponent>(FName(TEXT("GnomeMovement")));
			Walk = CreateDefaultSubobject<UTestWalkComponent>(FName(TEXT("Walk")));
		}
		UGX_VezavGnomeCharacterMovementComponent* Gnome = nullptr;
		UTestWalkComponent* Walk = nullptr;
		TArray<FMoveInput> Inputs;
		// The call is stored and not passed on to the base class, so the direction and scale can
		// be read exactly as the walk component sent them.
		void AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce) override { Inputs.Add({WorldDirection, ScaleValue}); }
	};

	// A world with one possessed gnome whose kind holds a single walk data asset. The tests change
	// WalkData, Controller and the gnome's components through the pointers kept here.
	struct FWalkScene
	{
		FTestWorld World;
		AWalkingGnome* Character = nullptr;
		APlayerController* Controller = nullptr;
		UWalkComponentDataAsset* WalkData = nullptr;

		FWalkScene()
		{
			UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
			WalkData = NewObject<UWalkComponentDataAsset>();
			WalkData->InputActionMove = NewObject<UInputAction>();
			WalkData->RunSpeedPercentageAt0Stamina = 0.4f;
			Kind->Components.Add(WalkData);
			Character = World->SpawnActor<AWalkingGnome>();
			// The kind is assigned after SpawnActor has returned, so code that runs during the
			// spawn does not see it yet. The tests that need the walk data call OnSetupInput
			// later, when the kind is in place.
			Character->CharacterDataAsset = Kind;
			Controller = World->SpawnActor<APlayerController>();
			Controller->Possess(Character);
			// Called by hand as the last step, when the character already has both its kind and
			// its controller.
			Character->Walk->CacheReferences(Character->Walk);
		}
	};
}

// OnSetupInput does two jobs that are checked together: it copies the values of the kind's walk
// data into the component, then binds the copied action. The second half repeats the call with a
// kind that has no walk data.
TEST(KestruneWalkComponent, BindsTheMoveActionTwiceFromItsDataAsset)
{
	FWalkScene S;
	UEnhancedInputComponent* Input = NewObject<UEnhancedInputComponent>(S.Character);
	S.Character->Walk->OnSetupInput(Input);
	EXPECT_EQ(S.Character->Walk->InputActionMove, S.WalkData->InputActionMove);
	EXPECT_FLOAT_EQ(S.Character->Walk->RunSpeedPercentageAt0Stamina, 0.4f);
	ASSERT_EQ(Input->GetActionEventBindings().Num(), 2);
	EXPECT_EQ(Input->GetActionEventBindings()[0]->GetTriggerEvent(), ETriggerEvent::Triggered);
	// Both bindings are made for the same action and differ in their trigger event, so their order
	// in the array matters to these checks.
	EXPECT_EQ(Input->GetActionEventBindings()[1]->GetTriggerEvent(), ETriggerEvent::None);
	EXPECT_EQ(Input->GetActionEventBindings()[1]->GetAction(), S.WalkData->InputActionMove);

	// A kind without walk data: the error line, and the bindings are made with no action.
	S.Character->CharacterDataAsset = NewObject<UTestCharacterKind>();
	// The first OnSetupInput left the action here. Without the reset the second call could bind
	// that old action again, and the check for a null action below would fail.
	S.Character->Walk->InputActionMove = nullptr;
	UEnhancedInputComponent* Second = NewObject<UEnhancedInputComponent>(S.Character);
	// The capture has to exist before OnSetupInput runs, since the error line is written during
	// that call.
	FScopedLogCapture Log(false);
	S.Character->Walk->OnSetupInput(Second);
	const FString Expected = FString(TEXT("UKestruneWalkComponent::InitializeFromDataAsset No UWalkComponentDataAsset found for ")) + S.Character->GetName();
	EXPECT_TRUE(Log.Contains(FName(TEXT("LogKestrune")), ELogVerbosity::Error, *Expected)) << *Log.ToString();
	ASSERT_EQ(Second->GetActionEventBindings().Num(), 2);
	EXPECT_EQ(Second->GetActionEventBindings()[0]->GetAction(), nullptr);
}

TEST(KestruneWalkComponent, MoveInputFollowsTheControlYawForwardFirst)
{
	FWalkScene S;
	// A yaw of 90 gives forward (cos 90, sin 90) = (0, 1, 0) and right (-sin 90, cos 90) = (-1, 0,
	// 0). The input's Y goes forward and its X goes right, so (0.5, 1.0) becomes (0, 1, 0) first
	// and (-0.5, 0, 0) second.
	S.Controller->SetControlRotation(FRotator(-40.0, 90.0, 10.0));
	S.Character->Walk->OnMoveAxisChangedWalking(FInputActionValue(FVector2D(0.5, 1.0)));
	ASSERT_EQ(S.Character->Inputs.Num(), 2);
	// Pitch and roll are dropped: forward is +Y, right is -X.
	EXPECT_TRUE(S.Character->Inputs[0].Direction.Equals(FVector(0.0, 1.0, 0.0), 1e-9)) << *S.Character->Inputs[0].Direction.ToString();
	EXPECT_TRUE(S.Character->Inputs[1].Direction.Equals(FVector(-0.5, 0.0, 0.0), 1e-9)) << *S.Character->Inputs[1].Direction.ToString();
	// How far the stick is pushed shows in the length of the direction, here 0.5 for the right
	// part. The scale stays 1 because the gnome is not swimming.
	EXPECT_FLOAT_EQ(S.Character->Inputs[0].Scale, 1.f);
	EXPECT_FLOAT_EQ(S.Character->Inputs[1].Scale, 1.f);

	// While the movement abilities are blocked nothing reaches the character.
	// The project's movement ability tag (the settings object is the class default, shared by the run).
	UKestruneTags* Tags = const_cast<UKestruneTags*>(UKestruneTags::Get());
	// The old tag is kept for the restore below, because a changed tag would reach later tests in
	// the same run. Only EXPECT checks stand in between: a failing ASSERT would return early and
	// skip the restore.
	const FGameplayTag OldMovementTag = Tags->TagAbilities.Movement;
	const FGameplayTag MovementTag = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Ability.Movement")));
	Tags->TagAbilities.Movement = MovementTag;
	FGameplayTagContainer Blocked;
	Blocked.AddTag(MovementTag);
	S.Character->AbilitySystemComponent->BlockAbilitiesWithTags(Blocked);
	S.Character->Walk->OnMoveAxisChangedWalking(FInputActionValue(FVector2D(1.0, 1.0)));
	EXPECT_EQ(S.Character->Inputs.Num(), 2);
	S.Character->AbilitySystemComponent->UnBlockAbilitiesWithTags(Blocked);
	// With X at zero only the forward part is sent, so the count goes from 2 to 3 and not to 4.
	S.Character->Walk->OnMoveAxisChangedWalking(FInputActionValue(FVector2D(0.0, 1.0)));
	EXPECT_EQ(S.Character->Inputs.Num(), 3);
	Tags->TagAbilities.Movement = OldMovementTag;

	// Without a controller the input is dropped.
	S.Controller->UnPossess();
	S.Character->Walk->OnMoveAxisChangedWalking(FInputActionValue(FVector2D(1.0, 1.0)));
	EXPECT_EQ(S.Character->Inputs.Num(), 3);
}

TEST(KestruneWalkComponent, SwimmingOnTiltedWaterBendsAndScalesTheDirection)
{
	FWalkScene S;
	UTestWalkComponent* Walk = S.Character->Walk;
	const double Tilt = 10.0 * 3.14159265358979 / 180.0;
	// The surface rises towards -X: its normal leans towards +X, so +X runs down the slope.
	S.Character->Gnome->WaterNormal = FVector(std::sin(Tilt), 0.0, std::cos(Tilt));

	// Not swimming: unchanged.
	float Scale = 0.7f;
	EXPECT_EQ(Walk->ProjectDirectionAccordingToMovementMode(FVector(1.0, 0.0, 0.0), Scale), FVector(1.0, 0.0, 0.0));
	EXPECT_FLOAT_EQ(Scale, 0.7f);

	S.Character->Gnome->MovementMode = MOVE_Swimming;
	struct FRow
	{
		const char* Label;
		FVector Direction;
		float ExpectedScale;
	};
	const FRow Rows[] = {
		{"down the slope", FVector(1.0, 0.0, 0.0), float((1.0 + std::cos(Tilt)) * 0.5)},
		{"up the slope", FVector(-1.0, 0.0, 0.0), float((1.0 - std::cos(Tilt)) * 0.5)},
		{"along the slope", FVector(0.0, 1.0, 0.0), 0.5f},
	};
	for (const FRow& Row : Rows)
	{
		// The projection takes Scale by reference and changes it, so each row has to start from 1
		// again.
		Scale = 1.f;
		const FVector Projected = Walk->ProjectDirectionAccordingToMovementMode(Row.Direction, Scale);
		EXPECT_NEAR(Scale, Row.ExpectedScale, 1e-5f) << Row.Label;
		// The result must lie in the water's plane. For the first row that vector is about (0.985,
		// 0, -0.174), whose dot product with the normal (0.174, 0, 0.985) is zero.
		EXPECT_NEAR(FVector::DotProduct(Projected, S.Character->Gnome->WaterNormal), 0.0, 1e-9) << Row.Label;
		// Merely dropping the part along the normal would shorten +X to 0.985, so a length of 1
		// shows that the result is normalised afterwards.
		EXPECT_NEAR(Projected.Size(), 1.0, 1e-9) << Row.Label;
	}
	// A surface all but flat: down and up the slope scale to 1 and 0.
	S.Character->Gnome->WaterNormal = FVector(0.001, 0.0, 1.0).GetSafeNormal();
	Scale = 1.f;
	Walk->ProjectDirectionAccordingToMovementMode(FVector(1.0, 0.0, 0.0), Scale);
	EXPECT_NEAR(Scale, 1.f, 1e-5f);
	Walk->ProjectDirectionAccordingToMovementMode(FVector(-1.0, 0.0, 0.0), Scale);
	EXPECT_NEAR(Scale, 0.f, 1e-5f);

	// Flat water and a zero normal leave direction and scale alone.
	for (const FVector& Normal : {FVector(0.0, 0.0, 1.0), FVector::ZeroVector})
	{
		S.Character->Gnome->WaterNormal = Normal;
		Scale = 0.3f;
		// The direction is 2 long on purpose: it has to come back with that length, so it is not
		// normalised on this path either.
		EXPECT_EQ(Walk->ProjectDirectionAccordingToMovementMode(FVector(0.0, 2.0, 0.0), Scale), FVector(0.0, 2.0, 0.0));
		EXPECT_FLOAT_EQ(Scale, 0.3f);
	}

	// Through the move input: the scale reaches the character.
	S.Character->Gnome->WaterNormal = FVector(std::sin(Tilt), 0.0, std::cos(Tilt));
	// At yaw 180 forward is -X, which is up the slope, so the expected scale is about 0.008. The
	// gnome is still swimming from the mode set earlier.
	S.Controller->SetControlRotation(FRotator(0.0, 180.0, 0.0));
	S.Character->Walk->OnMoveAxisChangedWalking(FInputActionValue(FVector2D(0.0, 1.0)));
	// The earlier checks called the projection directly and recorded nothing, so this is the first
	// input the character gets.
	ASSERT_EQ(S.Character->Inputs.Num(), 1);
	EXPECT_NEAR(S.Character->Inputs[0].Scale, (1.0 - std::cos(Tilt)) * 0.5, 1e-5);
}
