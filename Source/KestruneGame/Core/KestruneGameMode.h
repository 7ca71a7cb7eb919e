// AKestruneGameMode: the server-side game mode of the game's maps. A match starts only once the map
// has a player start; the whole game autosaves every 150 s of game time into the outermost save
// object (a fresh "AutoSave_<local time>" one for a new game); one player's data is saved on request;
// ReplicateLevelStreaming pushes the streamed-level status to every player.
// The game's module also routes the engine player controller's client calls (HUD, restart, streamed-level
// status) over the network, from this file.
// Server only, game thread only.
#pragma once

#include "Core/String/String.h"
#include "Engine/GameFramework/ModularGameMode.h"

class AController;
class UGX_GameSaveLoadObject;

class AKestruneGameMode : public AModularGameMode
{
	KCLASS_DECLARE(AKestruneGameMode, AModularGameMode)

public:
	AKestruneGameMode();

	static constexpr float AutoSaveIntervalSeconds = 150.f;

	bool ReadyToStartMatch_Implementation() override;
	void GenericPlayerInitialization(AController* C) override;

	// Arms the autosave once per game mode (see the header comment).
	void StartAutoSave();
	// Saves the server-side data of the controller's player into the outermost save object.
	void ExecuteSave(const AController* Controller) const;

	// Sends the streamed-level status to every player controller of the world, in the world's order
	// (called when a streamed level changes).
	void ReplicateLevelStreaming();

	UGX_GameSaveLoadObject* GetAutoSaveSaveLoadObject() const { return AutoSaveSaveLoadObject; }

	// "AutoSave_" and the local time as "%Y%m%d-%H%M%S".
	static FString MakeAutoSaveName();

private:
	UGX_GameSaveLoadObject* AutoSaveSaveLoadObject = nullptr;
};
