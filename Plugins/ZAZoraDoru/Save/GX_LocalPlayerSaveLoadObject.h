// UGX_LocalPlayerSaveLoadObject: the save object of one player on this machine: the saved state of
// the player's actor (set by the player's save component), in the section "LocalPlayer". Subclasses
// add their own files beside it (side files in its save folder).
// Game thread.
#pragma once

#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"

class AActor;

class UGX_LocalPlayerSaveLoadObject : public UGX_SaveLoadObject
{
	KCLASS(UGX_LocalPlayerSaveLoadObject, UGX_SaveLoadObject)

public:
	UGX_LocalPlayerSaveLoadObject() = default;

	void SetPlayerActor(AActor* InPlayerActor);
	AActor* GetPlayerActor() const;

protected:
	void OnSave() override;
	void OnLoad() override;

private:
	TWeakObjectPtr<AActor> PlayerActor;
};
