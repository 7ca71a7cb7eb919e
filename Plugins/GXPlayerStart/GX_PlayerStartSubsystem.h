// UGX_PlayerStartSubsystem: the player starts of a world. It finds the player starts placed in the
// world and spawns new ones where the world's content generation asks for them (a generated map has
// none until its terrain exists), so that game modes can wait for the first start before a match.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Transform.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Object/UObject/WeakObjectPtr.h"

class APlayerStart;

class UGX_PlayerStartSubsystem : public UWorldSubsystem
{
	KCLASS(UGX_PlayerStartSubsystem, UWorldSubsystem)

public:
	UGX_PlayerStartSubsystem() = default;

	static UGX_PlayerStartSubsystem* Get(const UObject* WorldContextObject);

	// Whether the world has at least one player start that is not being destroyed.
	bool HasAnyPlayerStarts() const;
	// The world's player starts, in spawn order.
	TArray<APlayerStart*> GetPlayerStarts() const;
	// One of the starts that still stand, picked uniformly at random; null when there is none.
	APlayerStart* GetRandomPlayerStart() const;
	// Spawns a player start at Transform (the generated start of a map); null when the spawn fails.
	APlayerStart* GeneratePlayerStart(const FTransform& Transform);
};
