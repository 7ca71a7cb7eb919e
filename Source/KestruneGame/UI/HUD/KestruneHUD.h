// AKestruneHUD: the HUD of a local player. It installs the game's user-interface navigation (no tab
// navigation; keys and analog sticks navigate), follows the owning controller's possessed pawn
// (OnNewPlayerPawnSet (new, old) at every change) and raises the script event InitializeHUD once per
// possessed pawn, as soon as that pawn has a player state: at once when it has one, otherwise when a
// character's player state arrives (OnPlayerStateChange), possibly frames later on a client.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/HUD.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_CharacterBase;
class APawn;
class APlayerState;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnNewPlayerPawnSet, APawn*, NewPawn, APawn*, OldPawn);

class AKestruneHUD : public AHUD
{
	KCLASS(AKestruneHUD, AHUD)

public:
	AKestruneHUD() = default;

	FOnNewPlayerPawnSet OnNewPlayerPawnSet;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Reflected handlers of the controller's and the character's events.
	void OnPossessedPawnChanged(APawn* OldPawn, APawn* NewPawn);
	void OnPlayerStateChanged(APawn* Pawn, APlayerState* NewPlayerState);

protected:
	FOnNewPlayerPawnSet& OnNewPlayerPawnSetDelegate() { return OnNewPlayerPawnSet; }

	// Script event: the possessed pawn has its player state; build the HUD for it.
	virtual void InitializeHUD() {}

private:
	void TryInitializeHUD();
	void StopWaitingForPlayerState();

	// The character whose player state this HUD waits for, if any.
	TWeakObjectPtr<AGX_CharacterBase> CharacterAwaitingPlayerState;
};
