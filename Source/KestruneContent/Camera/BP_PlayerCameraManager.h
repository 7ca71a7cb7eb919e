// BP_PlayerCameraManager: the players' camera manager of the content. It takes its controller as owner,
// starts the default colour scale and views through the controller's pawn; while the view rests on the
// controller itself (a client whose pawn arrives after its controller, or a view target that went away)
// it moves the view to the pawn as soon as there is one. A view target set by anything else (the drone)
// is left alone.
// Game thread only.
#pragma once

#include "KestruneGame/Camera/GX_PlayerCameraManager.h"

class ABP_PlayerCameraManager : public AGX_PlayerCameraManager
{
	KCLASS_DECLARE(ABP_PlayerCameraManager, AGX_PlayerCameraManager)

public:
	ABP_PlayerCameraManager() = default;

	void UpdateCamera(float DeltaTime) override;

protected:
	void OnInitializeFor(APlayerController* PC) override;

private:
	// The controller's pawn when the view should move to it, else null.
	AActor* PawnToView() const;
};
