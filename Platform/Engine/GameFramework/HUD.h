// AHUD: the per-player overlay actor of a local player controller (its owner). Headless, it draws
// nothing; game HUDs derive from it to follow the possessed pawn and drive the UI layer.
#pragma once

#include "Engine/GameFramework/Info.h"

class APawn;
class APlayerController;

class AHUD : public AActor
{
	KCLASS(AHUD, AActor)

public:
	AHUD();

	APlayerController* PlayerOwner = nullptr;
	bool bShowHUD = true;

	APlayerController* GetOwningPlayerController() const { return PlayerOwner; }
	APawn* GetOwningPawn() const;
	void ShowHUD() { bShowHUD = !bShowHUD; }

	void PostInitializeComponents() override;
};
