// USpringArmComponent: a boom that holds its children (a camera) TargetArmLength behind its origin.
// Each tick it takes the target rotation (its own, or the owning pawn's view rotation with
// bUsePawnControlRotation, keeping relative axes it does not inherit), lags rotation and location
// behind their targets when asked (optionally in sub-steps of at most CameraLagMaxTimeStep, the location
// lag never further than CameraLagMaxDistance), pulls the end back along the rotation, adds the socket
// offset, and with bDoCollisionTest sweeps a sphere of ProbeSize on ProbeChannel from the origin to the
// end so that the end stops at whatever blocks it. The end is the socket "SpringEndpoint"; children
// attached to that socket follow it.
// Leaves out: lag debug drawing, absolute-rotation flags, editor visualisation.
//
// Game thread only.
#pragma once

#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/SceneComponent.h"
#include "Physics/CollisionTypes.h"

class USpringArmComponent : public USceneComponent
{
	KCLASS(USpringArmComponent, USceneComponent, KPROPERTY(TargetArmLength), KPROPERTY(SocketOffset), KPROPERTY(TargetOffset),
		KPROPERTY(ProbeSize), KPROPERTY(bDoCollisionTest), KPROPERTY(bUsePawnControlRotation), KPROPERTY(bInheritPitch),
		KPROPERTY(bInheritYaw), KPROPERTY(bInheritRoll), KPROPERTY(bEnableCameraLag), KPROPERTY(bEnableCameraRotationLag),
		KPROPERTY(bUseCameraLagSubstepping), KPROPERTY(CameraLagSpeed), KPROPERTY(CameraRotationLagSpeed),
		KPROPERTY(CameraLagMaxTimeStep), KPROPERTY(CameraLagMaxDistance), KPROPERTY(bClampToMaxPhysicsDeltaTime))

public:
	USpringArmComponent();

	static const FName SocketName;

	float TargetArmLength = 300.f;
	// Offset of the end, in the arm's rotated space.
	FVector SocketOffset = FVector::ZeroVector;
	// Offset of the origin, in world space.
	FVector TargetOffset = FVector::ZeroVector;
	float ProbeSize = 12.f;
	ECollisionChannel ProbeChannel = ECC_Camera;
	bool bDoCollisionTest = true;
	bool bUsePawnControlRotation = false;
	bool bInheritPitch = true;
	bool bInheritYaw = true;
	bool bInheritRoll = true;
	bool bEnableCameraLag = false;
	bool bEnableCameraRotationLag = false;
	bool bUseCameraLagSubstepping = true;
	bool bDrawDebugLagMarkers = false;
	float CameraLagSpeed = 10.f;
	float CameraRotationLagSpeed = 10.f;
	float CameraLagMaxTimeStep = 1.f / 60.f;
	// 0: no limit.
	float CameraLagMaxDistance = 0.f;
	// Lag uses at most the physics settings' MaxPhysicsDeltaTime per frame.
	bool bClampToMaxPhysicsDeltaTime = false;

	// The rotation the arm wants this frame, before lag.
	FRotator GetTargetRotation() const;
	// Whether the last update pulled the end in because something blocked it.
	bool IsCollisionFixApplied() const { return bIsCameraFixed; }
	// Where the end would be without the collision test.
	FVector GetUnfixedCameraPosition() const { return UnfixedCameraPosition; }

	bool DoesSocketExist(FName InSocketName) const override { return InSocketName == SocketName; }
	// The end's world transform for SocketName, else the component's.
	FTransform GetSocketTransform(FName InSocketName) const override;

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// The end's location and rotation relative to the component.
	FVector RelativeSocketLocation = FVector::ZeroVector;
	FQuat RelativeSocketRotation = FQuat::Identity;

protected:
	void OnRegister() override;

	// One arm update: target rotation, lag, pull-back, collision, socket and children.
	virtual void UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime);
	// Where the end goes given the sweep (the hit location when something blocked it).
	virtual FVector BlendLocations(const FVector& DesiredArmLocation, const FVector& TraceHitLocation, bool bHitSomething, float DeltaTime);

	// The lag steps of UpdateDesiredArmLocation, for arms that compose their own update.
	float ClampLagDeltaTime(float DeltaTime) const;
	FRotator ApplyRotationLag(const FRotator& DesiredRot, float DeltaTime);
	FVector ApplyLocationLag(const FVector& ArmOrigin, float DeltaTime);
	// Stores the end (world rotation and location) as the socket and moves the children with it.
	void SetSocketFromWorld(const FRotator& DesiredRot, const FVector& ResultLoc);

	FVector PreviousDesiredLoc = FVector::ZeroVector;
	FVector PreviousArmOrigin = FVector::ZeroVector;
	FRotator PreviousDesiredRot = FRotator::ZeroRotator;
	bool bIsCameraFixed = false;
	FVector UnfixedCameraPosition = FVector::ZeroVector;
};
