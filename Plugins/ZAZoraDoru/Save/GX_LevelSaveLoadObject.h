// UGX_LevelSaveLoadObject: the save object of one level (one game). Saving gathers, from the world of
// the object, every world subsystem that has saved data and every actor that carries a save-session
// component (its properties and its components'); loading puts them back. Actors are found again by
// name, or, when the name is gone, as the only other session actor of the same class. The players' data is kept
// with the level too: each player's save component stores its player's record in the "Players"
// section (see UGX_PlayerSaveComponent).
// Game thread.
#pragma once

#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"

class UWorld;

class UGX_LevelSaveLoadObject : public UGX_SaveLoadObject
{
	KCLASS(UGX_LevelSaveLoadObject, UGX_SaveLoadObject)

public:
	UGX_LevelSaveLoadObject() = default;

	// Every player save component of the world stores its player's data in this object / loads it.
	void SavePlayersData();
	void LoadPlayersData();

protected:
	void OnSave() override;
	void OnLoad() override;
};
