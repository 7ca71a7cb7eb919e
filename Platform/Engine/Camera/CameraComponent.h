// UCameraComponent: a point of view in the world. A view target that carries an active camera
// component is seen through it: the component's world location and rotation, its field of view and,
// when constrained, its aspect ratio. With bUsePawnControlRotation the component first turns to the
// owning pawn's control rotation.
// Leaves out: projection modes, the editor frustum and proxy mesh, camera shakes, additive offsets and
// XR head tracking (nothing is drawn).
//
// Game thread only.
#pragma once

#include "Engine/Camera/CameraTypes.h"
#include "Engine/Components/SceneComponent.h"

class UCameraComponent : public USceneComponent
{
	KCLASS(UCameraComponent, USceneComponent, KPROPERTY(FieldOfView), KPROPERTY(AspectRatio), KPROPERTY(bConstrainAspectRatio),
		KPROPERTY(bUsePawnControlRotation), KPROPERTY(PostProcessBlendWeight))

public:
	UCameraComponent();

	// Horizontal field of view in degrees.
	float FieldOfView = 90.f;
	float AspectRatio = 1.777778f;
	bool bConstrainAspectRatio = false;
	bool bUsePawnControlRotation = false;
	float PostProcessBlendWeight = 1.f;

	void SetFieldOfView(float InFieldOfView) { FieldOfView = InFieldOfView; }
	void SetAspectRatio(float InAspectRatio) { AspectRatio = InAspectRatio; }
	void SetConstraintAspectRatio(bool bInConstrainAspectRatio) { bConstrainAspectRatio = bInConstrainAspectRatio; }
	void SetUsePawnControlRotation(bool bInUsePawnControlRotation) { bUsePawnControlRotation = bInUsePawnControlRotation; }

	// The view through this camera this frame.
	virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView);
};
