/*
 * Times a character's descent and scales its walking friction around the base class's physics.
 * OnRestart captures the baseline values that the other methods read, so it has to run before
 * movement starts; until then those baselines are 0. During a fall, the mode-change and
 * movement-update hooks maintain StartedFallingTimestamp, and PhysFalling turns it into
 * CurrentLandingMode. Before each physics step StartNewPhysics writes a fresh GroundFriction from
 * the ground-control factor, which braking also uses.
 */
#include "KestruneGame/Character/GX_BaseCharacterMovementComponent.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/Curves/CurveFloat.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Net/UnrealNetwork.h"

KCLASS_DEFINE(UGX_BaseCharacterMovementComponent, KCLASS_META("ClassGroupNames", "Custom"), KCLASS_META("BlueprintSpawnableComponent", "true"),
	KPROPERTY(HighVelocityNormalizedWalkingControl, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(HighVelocityThreshold, CPF_Edit | CPF_DisableEditOnInstance), KPROPERTY(GroundFrictionNoControl, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(CurrentLandingMode, CPF_Net),
	KPROPERTY(NormalLanding_RequiredTimeInAir, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(HardLanding_RequiredTimeInAir, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CriticalLanding_RequiredTimeInAir, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

UGX_BaseCharacterMovementComponent::UGX_BaseCharacterMovementComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void UGX_BaseCharacterMovementComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UGX_BaseCharacterMovementComponent, CurrentLandingMode);
}

float UGX_BaseCharacterMovementComponent::GetWorldTimeSeconds() const
{
	const UWorld* World = GetWorld();
	return World ? float(World->GetTimeSeconds()) : 0.f;
}

ELandingMode UGX_BaseCharacterMovementComponent::LandingModeForTimeInAir(float TimeInAir) const
{
	// The longest time is tested first, so the three thresholds must rise from normal to critical.
	// Limits are inclusive: with the defaults, 1.5 s misses 1.7 but reaches 1.3 and gives
	// HardLanding, while 0.2 s gives NoLanding.
	if (TimeInAir >= CriticalLanding_RequiredTimeInAir)
	{
		return ELandingMode::CriticalLanding;
	}
	if (TimeInAir >= HardLanding_RequiredTimeInAir)
	{
		return ELandingMode::HardLanding;
	}
	if (TimeInAir >= NormalLanding_RequiredTimeInAir)
	{
		return ELandingMode::NormalLanding;
	}
	return ELandingMode::NoLanding;
}

void UGX_BaseCharacterMovementComponent::ResetFallingFast()
{
	// If the character is already moving down, timing does not resume by itself: OnMovementUpdated
	// needs a new change from non-negative to negative vertical speed, or falling must be entered
	// again. A forced critical landing is not cancelled here.
	StartedFallingTimestamp = NotDescending;
	CurrentLandingMode = LandingModeForTimeInAir(0.f);
}

void UGX_BaseCharacterMovementComponent::StartBranchWalking(float BranchWalkableFloorAngle)
{
	SetWalkableFloorAngle(BranchWalkableFloorAngle);
	bCanWalkOffLedges = false;
}

void UGX_BaseCharacterMovementComponent::EndBranchWalking()
{
	SetWalkableFloorAngle(WalkableFloorAngleBase);
	// Walking off ledges is switched on unconditionally, not returned to a saved setting.
	bCanWalkOffLedges = true;
}

void UGX_BaseCharacterMovementComponent::UpdateCurrentFloor(bool bCanUseCachedLocation)
{
	if (!UpdatedComponent)
	{
		return;
	}
	FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, bCanUseCachedLocation, nullptr);
}

float UGX_BaseCharacterMovementComponent::GetGroundControlFactor() const
{
	const bool bWalking = MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking;
	// The threshold test also protects the division below from zero.
	if (!bWalking || !IsValid(HighVelocityNormalizedWalkingControl) || HighVelocityThreshold <= 0.f)
	{
		return 1.f;
	}
	const APawn* Owner = GetPawnOwner();
	const double Speed = Owner ? Owner->GetVelocity().Size() : Velocity.Size();
	// A speed of 350 with a threshold of 700 reads the curve at 0.5. Speeds above the threshold
	// are not clamped here, so 1400 reads it at 2.
	return HighVelocityNormalizedWalkingControl->GetFloatValue(float(Speed * (1.0 / double(HighVelocityThreshold))));
}

float UGX_BaseCharacterMovementComponent::GetCurrentGroundFriction() const
{
	// Linear blend: with 0.1 for no control, a captured friction of 8 and a factor of 0.5, the
	// result is 0.1 + 7.9 * 0.5 = 4.05. A curve value outside 0 to 1 goes past the two ends.
	return GroundFrictionNoControl + (GroundFrictionBase - GroundFrictionNoControl) * GetGroundControlFactor();
}

void UGX_BaseCharacterMovementComponent::StartNewPhysics(float DeltaTime, int32 Iterations)
{
	// Must precede the base call, which runs the step with this value. Anything written to
	// GroundFriction elsewhere is overwritten here; the blend starts from GroundFrictionBase.
	GroundFriction = GetCurrentGroundFriction();
	Super::StartNewPhysics(DeltaTime, Iterations);
}

float UGX_BaseCharacterMovementComponent::GetMaxBrakingDeceleration() const
{
	return GetGroundControlFactor() * Super::GetMaxBrakingDeceleration();
}

float UGX_BaseCharacterMovementComponent::GetMaxSpeed() const
{
	return Super::GetMaxSpeed() * GetMoveSpeedMultiplier();
}

FRotator UGX_BaseCharacterMovementComponent::GetDeltaRotation(float DeltaTime) const
{
	return Super::GetDeltaRotation(DeltaTime) * double(GetRotationRateMultiplier());
}

FVector UGX_BaseCharacterMovementComponent::ConstrainAnimRootMotionVelocity(const FVector& RootMotionVelocity, const FVector& CurrentVelocity) const
{
	// The extra velocity is added on every call and stays in force until
	// SetExtraRootMotionVelocity replaces it.
	return Super::ConstrainAnimRootMotionVelocity(RootMotionVelocity, CurrentVelocity) + ExtraRootMotionVelocity;
}

void UGX_BaseCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
	LastNonZeroAccelerationVector.Reset();
	// Cleared before the base call, so whatever that call notifies already sees NoLanding. Code
	// that needs the severity of a landing has to read it before the mode changes.
	CurrentLandingMode = ELandingMode::NoLanding;
	if (MovementMode == MOVE_Falling)
	{
		// Entering the fall already moving down starts the clock at once; a jump starts it only at
		// the apex, in OnMovementUpdated.
		StartedFallingTimestamp = Velocity.Z < 0.0 ? GetWorldTimeSeconds() : NotDescending;
	}
	else if (PreviousMovementMode == MOVE_Falling)
	{
		// Air control changed during the fall lasts only until the fall ends.
		AirControl = AirControlBase;
		bForceCriticalLanding = false;
	}
	Super::OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
}

void UGX_BaseCharacterMovementComponent::OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity)
{
	Super::OnMovementUpdated(DeltaSeconds, OldLocation, OldVelocity);
	if (Acceleration.Size() > 0.0)
	{
		// Zero acceleration leaves the last direction in place; only a change of movement mode
		// empties it.
		LastNonZeroAccelerationVector = Acceleration;
	}
	if (MovementMode == MOVE_Falling)
	{
		if (Velocity.Z < 0.0 && !(OldVelocity.Z < 0.0))
		{
			// The apex: the descent starts now.
			StartedFallingTimestamp = GetWorldTimeSeconds();
		}
		else if (Velocity.Z >= 0.0)
		{
			// Being pushed upwards in mid-fall discards the time so far, so the next descent
			// counts from zero.
			StartedFallingTimestamp = NotDescending;
		}
	}
}

void UGX_BaseCharacterMovementComponent::PhysFalling(float DeltaTime, int32 Iterations)
{
	// Not descending gives a large negative time: no landing.
	const float TimeInAir = GetWorldTimeSeconds() - StartedFallingTimestamp;
	// Worked out before the base step, so a landing found during that step sees the current
	// severity.
	CurrentLandingMode = LandingModeForTimeInAir(TimeInAir);
	Super::PhysFalling(DeltaTime, Iterations);
}

void UGX_BaseCharacterMovementComponent::OnRestart()
{
	// The captures come before ReceiveRestart, so values a script changes in that event do not
	// become the baselines.
	WalkableFloorAngleBase = GetWalkableFloorAngle();
	GroundFrictionBase = GroundFriction;
	AirControlBase = AirControl;
	ReceiveRestart();
}
