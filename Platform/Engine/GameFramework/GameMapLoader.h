// FGameMapLoader: opening a map for a game instance — what the engine's LoadMap does here, where a
// map is a world named after it holding the content of its map document (Content/Maps/<Name>.json,
// see GameMapContent.h), or an empty world when it has none (its content comes from the game's own
// generation).
//
// LoadMap: the instance's previous world is cleaned up and destroyed; a new world named after the
// URL's map is created with the net mode asked for ("listen" in the URL makes a listen server),
// its game mode is set from the URL (authority only), its map content is built (authority only; a map
// document that is refused fails the load), its actors are initialised, every local
// player of the instance logs in, play begins, and the instance's OnWorldChanged and
// OnPostLoadMapWithWorld run.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Engine/Engine/EngineTypes.h"

class UGameInstance;
class UWorld;

struct FGameMapLoader
{
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnPostLoadMapWithWorld, UWorld* /*LoadedWorld*/);
	// Broadcast after every map load (the engine's post-load-map-with-world notification).
	static FOnPostLoadMapWithWorld& OnPostLoadMapWithWorld();

	// Null with OutError filled on failure (a URL without a map, a refused login of a local player
	// is only logged). NetMode NM_MAX means: standalone, or listen server when the URL has "listen".
	static UWorld* LoadMap(UGameInstance* GameInstance, const FString& URL, FString& OutError, ENetMode NetMode = NM_MAX);
	// Performs a pending server travel of World (UWorld::NextURL); true when a new map was loaded.
	static bool TickPendingTravel(UWorld* World);
};
