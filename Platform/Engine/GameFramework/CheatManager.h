// UCheatManager: the development commands of one player controller (its outer), made by
// APlayerController::AddCheats when cheats are allowed. Game cheat managers derive from it.
#pragma once

#include "Object/UObject/Object.h"

class APlayerController;

class UCheatManager : public UObject
{
	KCLASS(UCheatManager, UObject)

public:
	UCheatManager() = default;

	// Runs once after creation; calls ReceiveInitCheatManager.
	virtual void InitCheatManager();
	virtual void ReceiveInitCheatManager() {}
	APlayerController* GetOuterAPlayerController() const;
	UWorld* GetWorld() const override;
};
