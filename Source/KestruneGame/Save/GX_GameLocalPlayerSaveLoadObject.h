// UGX_GameLocalPlayerSaveLoadObject: a local player's save object, which also keeps the world's
// fog of war as "FogOfWar.png" in its save folder.
// Game thread only.
#pragma once

#include "ZAZoraDoru/Save/GX_LocalPlayerSaveLoadObject.h"

class UGX_GameLocalPlayerSaveLoadObject : public UGX_LocalPlayerSaveLoadObject
{
	KCLASS(UGX_GameLocalPlayerSaveLoadObject, UGX_LocalPlayerSaveLoadObject)

public:
	UGX_GameLocalPlayerSaveLoadObject() = default;

	// The image file in the save folder; empty when the object's names are invalid.
	FString GetFogOfWarPath() const;

protected:
	void OnSave() override;
	void OnLoad() override;

private:
	void LoadFogOfWar();
	void SaveFogOfWar() const;
};
