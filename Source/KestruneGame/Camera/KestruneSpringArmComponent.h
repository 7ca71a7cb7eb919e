// UKestruneSpringArmComponent: the gnome's camera boom. On top of the engine spring arm it can shift the
// arm origin sideways along the view's right direction (probing that shift with its own sphere), remap
// the view pitch through a curve (lengthening the arm by the sine of the change), keeps the camera
// ProbeOffsetDistance in front of whatever blocks it, and lifts the camera to at least
// GroundDistanceTarget above the ground, easing the lift in at GroundDistanceLerpSpeed.
// One arm update sweeps at most four spheres: the side probe (only with a sideways offset), the main
// probe and up to two ground probes. "ks.camera.springarm.debug" draws the ground probes for a frame.
// The arm of a pawn that is not locally controlled does not update (its probes are the arm's whole cost).
// Game thread only.
#pragma once

#include "Engine/Camera/SpringArmComponent.h"
#include "Physics/HitResult.h"

class UCurveFloat;

class UKestruneSpringArmComponent : public USpringArmComponent
{
	KCLASS_DECLARE(UKestruneSpringArmComponent, USpringArmComponent)

public:
	UKestruneSpringArmComponent() = default;

	// Minimum height of the camera above the ground; 0 switches ground avoidance off.
	float GroundDistanceTarget = 110.f;
	float GroundProbeSize = 6.f;
	float SideProbeSize = 16.f;
	// Distance the camera keeps in front of a blocking hit.
	float ProbeOffsetDistance = 16.f;
	// Rate of easing towards the ground offset (per second).
	float GroundDistanceLerpSpeed = 20.f;
	// View pitch (degrees) to arm pitch (degrees).
	UCurveFloat* PitchRemapCurve = nullptr;
	// Arm lengthening per unit of the sine of the remapped pitch change.
	float RemappedPitchSpringArmLengthFactor = 0.25f;
	float TargetOffsetHeightModifier = 0.f;
	float TargetOffsetRelativeRightModifier = 0.f;
	bool TraceComplex = true;

	void SetTargetArmLength(float NewLength) { TargetArmLength = NewLength; }
	void SetTargetOffsetHeightModifier(float NewModifier) { TargetOffsetHeightModifier = NewModifier; }
	void SetTargetOffsetRelativeRightModifier(float NewModifier) { TargetOffsetRelativeRightModifier = NewModifier; }

	// A pawn's arm follows only where the pawn is locally controlled: nobody looks through the others.
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	float GetGroundOffsetTarget() const { return GroundOffsetTarget; }
	float GetGroundOffsetCurrent() const { return GroundOffsetCurrent; }

protected:
	void UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime) override;

	// Location moved away from the surface found along Direction until it is at least MinDistance from it
	// (stopping at whatever it meets on the way back); Location itself when nothing is within MinDistance.
	FVector CorrectLocationUsingMinDistanceToImpact(const FVector& Location, const FVector& Direction, float MinDistance, float ProbeSize);

	// Every probe of the arm goes through here: a sphere of Radius from Start to End on the probe
	// channel, ignoring the owner. True when something blocked it.
	virtual bool SweepProbe(FHitResult& OutHit, const FVector& Start, const FVector& End, float Radius, FName StatName) const;

private:
	float GroundOffsetTarget = 0.f;
	float GroundOffsetCurrent = 0.f;
};
