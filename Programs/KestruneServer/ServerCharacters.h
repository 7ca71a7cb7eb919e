// The server's watch on its characters: every spawn and despawn that a server world's character
// subsystem announces is logged with the registry's count of that exact class.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"

#include <optional>

class AGX_CharacterBase;
class UClass;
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

	// Where creatures gather: the first player start (the world origin without one).
	FVector GetCreatureCenter(UWorld* World);

	// The terrain under (X, Y), lifted by Lift; (X, Y, FallbackZ) without terrain there.
	FVector GroundedLocation(UWorld* World, double X, double Y, double FallbackZ, double Lift);

	// The character class of a creature kind (a character data asset); null, with an error in the log,
	// when it does not load.
	UClass* LoadCreatureKind(const FString& KindPath);

	// Spawns a creature of that class at Location with the AI controller its behaviour data names, and
	// logs it; null, with an error in the log, when it cannot be spawned.
	AGX_CharacterBase* SpawnCreature(UWorld* World, UClass* CharacterClass, const FString& KindPath, const FVector& Location);
}
