// AGX_PlayerCameraManager: the game's camera manager. Its initialisation is entirely the script's
// (OnInitializeFor): InitializeFor sets no owner and picks no view target by itself. The AS_* functions
// and the owner accessors give a script subclass the engine camera operations it drives the camera with.
// Game thread only.
#pragma once

#include "Engine/Camera/PlayerCameraManager.h"

class AGX_PlayerCameraManager : public APlayerCameraManager
{
	KCLASS(AGX_PlayerCameraManager, APlayerCameraManager)

public:
	AGX_PlayerCameraManager() = default;

	// Hands PC to OnInitializeFor and does nothing else.
	void InitializeFor(APlayerController* PC) override { OnInitializeFor(PC); }

protected:
	// Script event: the manager's whole initialisation.
	virtual void OnInitializeFor(APlayerController* PC) {}

	APlayerController* GetPCOwner() const { return PCOwner; }
	void SetPCOwner(APlayerController* NewPCOwner) { PCOwner = NewPCOwner; }
	// Interpolates the colour scale to the world settings' default over 5 seconds.
	void SetDefaultColorScale();
	const FMinimalViewInfo& AS_GetCameraCacheView() const { return GetCameraCacheView(); }
	void AS_SetCameraCachePOV(const FMinimalViewInfo& InPOV) { SetCameraCachePOV(InPOV); }
	void AS_SetViewTarget(AActor* NewTarget, FViewTargetTransitionParams TransitionParams) { SetViewTarget(NewTarget, TransitionParams); }
	void AS_UpdateCamera(float DeltaTime) { UpdateCamera(DeltaTime); }
};
