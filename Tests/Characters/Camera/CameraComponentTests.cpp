// The camera component's data asset and look input, and the camera manager that leaves its
// initialisation to script.
#include "Characters/CharacterTestTypes.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "KestruneGame/Camera/CameraComponentDataAsset.h"
#include "KestruneGame/Camera/GX_FollowCamera.h"
#include "KestruneGame/Camera/GX_PlayerCameraManager.h"
#include "KestruneGame/Camera/KestruneCameraComponent.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Lets a test call the look handler directly and count how often the data asset hook runs, so
	// that a found asset can be told from a missing one.
	class UTestCameraComponent : public UKestruneCameraComponent
	{
		KCLASS(UTestCameraComponent, UKestruneCameraComponent)

	public:
		using UKestruneCameraComponent::OnLookAxisChanged;
		int32 DataAssetEvents = 0;

	protected:
		// Replaces the hook without calling the parent's, so the count is its whole effect.
		void InitializeDataAssetBP() override { ++DataAssetEvents; }
	};

	// Records the rotation input it receives.
	class ALookingCharacter : public AGX_CharacterBase
	{
		KCLASS(ALookingCharacter, AGX_CharacterBase)

	public:
		// As a default subobject the camera exists as soon as the character is constructed, so
		// tests can use the pointer right after spawning.
		ALookingCharacter() { Camera = CreateDefaultSubobject<UTestCameraComponent>(FName(TEXT("Camera"))); }
		UTestCameraComponent* Camera = nullptr;
		TArray<float> Yaw;
		TArray<float> Pitch;
		// Both overrides store the value instead of passing it on, so the control rotation stays
		// put. The array length shows whether a call was made at all, which tells a skipped axis
		// from an added 0.
		void AddControllerYawInput(float Val) override { Yaw.Add(Val); }
		void AddControllerPitchInput(float Val) override { Pitch.Add(Val); }
	};

	// Plays the part of a script that handles the initialisation event; the parent on its own sets
	// neither owner nor view target.
	class UScriptCameraManager : public AGX_PlayerCameraManager
	{
		KCLASS(UScriptCameraManager, AGX_PlayerCameraManager)

	public:
		using AGX_PlayerCameraManager::GetPCOwner;
		using AGX_PlayerCameraManager::SetDefaultColorScale;

	protected:
		void OnInitializeFor(APlayerController* PC) override
		{
			SetPCOwner(PC);
			// A null controller leads to a null view target instead of a null dereference.
			AS_SetViewTarget(PC ? PC->GetPawn() : nullptr, FViewTargetTransitionParams());
			// A delta time of 0 runs one update at once without advancing any blend.
			AS_UpdateCamera(0.f);
		}
	};
}

TEST(KestruneCameraComponent, CopiesTheLookActionAndTurnsLookInputIntoControllerInput)
{
	FTestWorld World;
	UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
	UCameraComponentDataAsset* CameraData = NewObject<UCameraComponentDataAsset>();
	CameraData->InputActionLook = NewObject<UInputAction>();
	Kind->Components.Add(NewObject<UTestComponentData>());
	// The camera data goes in second, so a lookup that simply took the first entry would miss it.
	Kind->Components.Add(CameraData);
	ALookingCharacter* Character = World->SpawnActor<ALookingCharacter>();
	ASSERT_NE(Character, nullptr);
	// The kind has to be in place before OnSetupInput, because that call is what looks the asset
	// up and copies the look action.
	Character->CharacterDataAsset = Kind;

	UEnhancedInputComponent* Input = NewObject<UEnhancedInputComponent>(Character);
	Character->Camera->OnSetupInput(Input);
	EXPECT_EQ(Character->Camera->GetInputActionLook(), CameraData->InputActionLook);
	EXPECT_EQ(Character->Camera->DataAssetEvents, 1);
	ASSERT_EQ(Input->GetActionEventBindings().Num(), 1);
	EXPECT_EQ(Input->GetActionEventBindings()[0]->GetAction(), CameraData->InputActionLook);
	EXPECT_EQ(Input->GetActionEventBindings()[0]->GetTriggerEvent(), ETriggerEvent::Triggered);

	// The multiplier scales both axes and keeps their signs: 2.0 x 0.5 = 1.0 yaw and -1.0 x 0.5 =
	// -0.5 pitch.
	Character->Camera->SetSensMultiplier(0.5f);
	Character->Camera->OnLookAxisChanged(FInputActionValue(FVector2D(2.0, -1.0)));
	ASSERT_EQ(Character->Yaw.Num(), 1);
	EXPECT_FLOAT_EQ(Character->Yaw[0], 1.f);
	ASSERT_EQ(Character->Pitch.Num(), 1);
	EXPECT_FLOAT_EQ(Character->Pitch[0], -0.5f);
	// A zero axis adds nothing on that axis; (0, 0) adds nothing at all.
	Character->Camera->OnLookAxisChanged(FInputActionValue(FVector2D(0.0, 3.0)));
	Character->Camera->OnLookAxisChanged(FInputActionValue(FVector2D(0.0, 0.0)));
	// Yaw still holds only the entry of the first call. Pitch has gained one entry, from (0, 3),
	// and none from (0, 0).
	EXPECT_EQ(Character->Yaw.Num(), 1);
	EXPECT_EQ(Character->Pitch.Num(), 2);
}

TEST(KestruneCameraComponent, AKindWithoutCameraDataLogsAndBindsNoAction)
{
	FTestWorld World;
	ALookingCharacter* Character = World->SpawnActor<ALookingCharacter>();
	ASSERT_NE(Character, nullptr);
	// No camera data is added to this kind, so the lookup finds nothing.
	Character->CharacterDataAsset = NewObject<UTestCharacterKind>();
	UEnhancedInputComponent* Input = NewObject<UEnhancedInputComponent>(Character);
	// The capture starts after spawning, so the count at the end covers just the two setup calls.
	FScopedLogCapture Log(false);
	Character->Camera->OnSetupInput(Input);
	const FString Expected = FString(TEXT("UKestruneCameraComponent::InitializeFromDataAsset No CameraComponentDataAsset found for ")) + Character->GetName();
	EXPECT_TRUE(Log.Contains(FName(TEXT("LogKestruneCamera")), ELogVerbosity::Error, *Expected)) << *Log.ToString();
	EXPECT_EQ(Character->Camera->GetInputActionLook(), nullptr);
	// The hook is tied to a found asset: on failure it does not run, so a script cannot rely on it
	// as a general setup event.
	EXPECT_EQ(Character->Camera->DataAssetEvents, 0);
	// Setting up without an input component binds nothing and still reads the asset.
	Character->Camera->OnSetupInput(nullptr);
	// One error from each call makes 2; had the null component ended the setup early, the count
	// would have stayed at 1.
	EXPECT_EQ(Log.Count(FName(TEXT("LogKestruneCamera")), ELogVerbosity::Error, TEXT("No CameraComponentDataAsset")), 2);
}

TEST(GX_PlayerCameraManager, InitialisationIsTheScripts)
{
	FTestWorld World;
	APlayerController* PC = World->SpawnActor<APlayerController>();
	ALookingCharacter* Character = World->SpawnActor<ALookingCharacter>();
	ASSERT_NE(PC, nullptr);
	// Possession comes before InitializeFor because the scripted manager reads the controller's
	// pawn there; the other way round its view target would be null.
	PC->Possess(Character);

	// Without a script handler: no owner and no view target.
	AGX_PlayerCameraManager* Plain = World->SpawnActor<AGX_PlayerCameraManager>();
	ASSERT_NE(Plain, nullptr);
	Plain->InitializeFor(PC);
	EXPECT_EQ(Plain->GetOwningPlayerController(), nullptr);
	EXPECT_EQ(Plain->GetViewTarget(), nullptr);

	// A script that sets its owner and views through the possessed pawn.
	UScriptCameraManager* Scripted = World->SpawnActor<UScriptCameraManager>();
	Scripted->InitializeFor(PC);
	EXPECT_EQ(Scripted->GetPCOwner(), PC);
	EXPECT_EQ(Scripted->GetViewTarget(), Character);

	// The default colour scale always takes 5 seconds.
	World->GetWorldSettings()->DefaultColorScale = FVector(0.5, 0.5, 0.5);
	// The colour is read from the world settings during this call, so it has to be assigned first.
	Scripted->SetDefaultColorScale();
	EXPECT_TRUE(Scripted->bEnableColorScaleInterp);
	EXPECT_FLOAT_EQ(Scripted->ColorScaleInterpDuration, 5.f);
	EXPECT_EQ(Scripted->DesiredColorScale, FVector(0.5, 0.5, 0.5));
}

TEST(GX_FollowCamera, CarriesItsCameraAsRoot)
{
	FTestWorld World;
	AGX_FollowCamera* Camera = World->SpawnActor<AGX_FollowCamera>();
	ASSERT_NE(Camera, nullptr);
	ASSERT_NE(Camera->CameraComponent, nullptr);
	// The camera component is itself the root, so moving the actor moves the view with no offset
	// in between.
	EXPECT_EQ(Camera->GetRootComponent(), Camera->CameraComponent);
	EXPECT_EQ(Camera->CameraComponent->GetFName(), FName(TEXT("CameraComponent")));
	EXPECT_TRUE(Camera->PrimaryActorTick.bCanEverTick);
}
