// The server's watch on its characters: every spawn and despawn that a server world's character
// subsystem announces is logged with the registry's count of that exact class.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"

#include <optional>

class AGX_CharacterBase;
class UWorld;

namespace KestruneServer
{
	// From now on, every world that initialises logs its characters' spawn and despawn notices (client
	// worlds stay quiet). Idempotent.
	void WatchCharacterNotices();

	// Spawns the configured creatures ("CreatureKinds", character data assets, "CreaturesPerKind" of each,
	// section [/Script/KestruneServer.Server.Characters]) on the terrain around the first player start, each given the AI
	// controller its behaviour data names; with Count, that many in all, dealt over the kinds in turn.
	// A kind that cannot be loaded or spawned is an error in the log and answers false; the other kinds
	// are still spawned. The creatures spawned are added to OutCreatures when given.
	bool SpawnConfiguredCreatures(UWorld* World, std::optional<int32> Count = std::nullopt, TArray<AGX_CharacterBase*>* OutCreatures = nullptr);
}
