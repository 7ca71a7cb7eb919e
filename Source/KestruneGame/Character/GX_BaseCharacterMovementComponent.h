// UGX_BaseCharacterMovementComponent: the movement base of the game's characters. On top of the
// platform's character movement it
// - measures how long the character has been descending (from the apex of a jump or fall, not from
//   leaving the ground) and turns it into a landing severity, CurrentLandingMode, replicated to every
//   machine; ForceCriticalLandingModeUntilLanded makes the coming landing critical whatever the time;
// - scales ground friction and braking while walking by a curve of the speed relative to
//   HighVelocityThreshold (ground control);
// - multiplies the maximum speed and the rotation rate by script events;
// - adds ExtraRootMotionVelocity to root-motion velocity;
// - walks branches with a temporary walkable floor angle.
// The walkable floor angle, ground friction and air control are captured at every restart: branch
// walking, ground control and landing restore to those values.
// Game thread only.
#pragma once

#include "Core/Math/Vector.h"
#include "Core/Containers/Optional.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "KestruneGame/Character/GX_CharacterActorComponentInterface.h"

class UCurveFloat;

enum class ELandingMode : uint8
{
	NoLanding,
	NormalLanding,
	HardLanding,
	CriticalLanding,
};
KENUM(ELandingMode, ELandingMode::NoLanding, ELandingMode::NormalLanding, ELandingMode::HardLanding, ELandingMode::CriticalLanding)

class UGX_BaseCharacterMovementComponent : public UCharacterMovementComponent, public IGX_CharacterActorComponentInterface
{
	KCLASS_DECLARE(UGX_BaseCharacterMovementComponent, UCharacterMovementComponent)

public:
	UGX_BaseCharacterMovementComponent();

	// "Not descending" in StartedFallingTimestamp.
	static constexpr float NotDescending = 3.4028235e38f;

	// Normalised speed (speed / HighVelocityThreshold) to ground-control factor.
	UCurveFloat* HighVelocityNormalizedWalkingControl = nullptr;
	// Speed of normalised speed 1; 0 or less switches ground control off.
	float HighVelocityThreshold = 700.f;
	// Ground friction at a control factor of 0.
	float GroundFrictionNoControl = 0.1f;
	ELandingMode CurrentLandingMode = ELandingMode::NoLanding;
	float NormalLanding_RequiredTimeInAir = 0.25f;
	float HardLanding_RequiredTimeInAir = 1.3f;
	float CriticalLanding_RequiredTimeInAir = 1.7f;
	TOptional<FVector> LastNonZeroAccelerationVector;

	ELandingMode GetCurrentLandingMode() const { return bForceCriticalLanding ? ELandingMode::CriticalLanding : CurrentLandingMode; }
	bool GetIsFallingFast() const
	{
		return bForceCriticalLanding || CurrentLandingMode == ELandingMode::HardLanding || CurrentLandingMode == ELandingMode::CriticalLanding;
	}
	void ForceCriticalLandingModeUntilLanded() { bForceCriticalLanding = true; }
	void ResetCriticalLandingModeUntilLanded() { bForceCriticalLanding = false; }
	// Ends the descent: the landing mode is worked out again for no time in the air.
	void ResetFallingFast();
	float GetStartedFallingTimeStamp() const { return StartedFallingTimestamp; }
	float GetWalkableFloorAngleBase() const { return WalkableFloorAngleBase; }
	void StartBranchWalking(float BranchWalkableFloorAngle);
	void EndBranchWalking();
	FVector GetExtraRootMotionVelocity() const { return ExtraRootMotionVelocity; }
	void SetExtraRootMotionVelocity(const FVector& ExtraVelocity) { ExtraRootMotionVelocity = ExtraVelocity; }
	float GetJumpZVelocity() const { return JumpZVelocity; }
	void SetJumpZVelocity(float NewZVelocity) { JumpZVelocity = NewZVelocity; }
	float GetMinTickTime() const { return MIN_TICK_TIME; }
	bool GetHasAnimRootMotion() const { return HasAnimRootMotion(); }
	bool GetCurrentRootMotionHasOverrideVelocity() const { return CurrentRootMotion.HasOverrideVelocity(); }
	virtual bool IsClimbing() const { return false; }
	// The floor search from the updated component's location into CurrentFloor.
	void UpdateCurrentFloor(bool bCanUseCachedLocation);
	void ScriptRequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed) { RequestDirectMove(MoveVelocity, bForceMaxSpeed); }

	// 1 unless walking with a ground-control curve: the curve at the speed over HighVelocityThreshold.
	virtual float GetGroundControlFactor() const;
	// Between GroundFrictionNoControl (factor 0) and the captured ground friction (factor 1).
	virtual float GetCurrentGroundFriction() const;

	void OnRestart() override;

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	float GetMaxSpeed() const override;
	float GetMaxBrakingDeceleration() const override;
	FRotator GetDeltaRotation(float DeltaTime) const override;
	FVector ConstrainAnimRootMotionVelocity(const FVector& RootMotionVelocity, const FVector& CurrentVelocity) const override;
	void StartNewPhysics(float DeltaTime, int32 Iterations) override;

protected:
	// Script events with their native defaults.
	virtual float GetRotationRateMultiplier() const { return 1.f; }
	virtual float GetMoveSpeedMultiplier() const { return 1.f; }
	// Script event "Restart", at the end of OnRestart.
	virtual void ReceiveRestart() {}

	void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode) override;
	void PhysFalling(float DeltaTime, int32 Iterations) override;
	void OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity) override;

	// The landing mode of TimeInAir seconds of descent.
	ELandingMode LandingModeForTimeInAir(float TimeInAir) const;
	float GetWorldTimeSeconds() const;

	FVector ExtraRootMotionVelocity = FVector::ZeroVector;
	float WalkableFloorAngleBase = 0.f;
	float GroundFrictionBase = 0.f;
	float AirControlBase = 0.f;
	float StartedFallingTimestamp = 0.f;
	bool bForceCriticalLanding = false;
};
