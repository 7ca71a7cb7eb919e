// The camera classes of the content.
#include "KestruneContent/Camera/BP_PlayerCameraManager.h"

#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"

KCLASS_DEFINE(ABP_PlayerCameraManager, KCLASS_CONTENT("/Game/Core/BP_PlayerCameraManager"))

void ABP_PlayerCameraManager::OnInitializeFor(APlayerController* PC)
{
	// The owner comes first because PawnToView reads it back through GetPCOwner.
	SetPCOwner(PC);
	SetDefaultColorScale();
	APawn* Pawn = PC ? PC->GetPawn() : nullptr;
	// Without a pawn the controller itself becomes the target, the state PawnToView later
	// recognises.
	AS_SetViewTarget(Pawn ? static_cast<AActor*>(Pawn) : PC, FViewTargetTransitionParams());
	AS_UpdateCamera(0.f);
}

AActor* ABP_PlayerCameraManager::PawnToView() const
{
	APlayerController* PC = GetPCOwner();
	APawn* Pawn = PC ? PC->GetPawn() : nullptr;
	if (!IsValid(Pawn))
	{
		return nullptr;
	}
	const AActor* Current = GetViewTarget();
	// A valid target other than the controller gives null, so a deliberately chosen view stays.
	return (!IsValid(Current) || Current == PC) ? Pawn : nullptr;
}

void ABP_PlayerCameraManager::UpdateCamera(float DeltaTime)
{
	if (AActor* Pawn = PawnToView())
	{
		// Switched before the base update, so this frame already views the pawn.
		AS_SetViewTarget(Pawn, FViewTargetTransitionParams());
	}
	AGX_PlayerCameraManager::UpdateCamera(DeltaTime);
}
