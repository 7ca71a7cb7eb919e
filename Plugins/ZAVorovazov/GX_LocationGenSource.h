// UGX_LocationGenSource: marks its owner as a place around which the world generates locations. A
// source counts while it is active and its owner plays; a controller's source stands where its pawn
// stands, any other owner's where the owner stands.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/ActorComponent.h"

class UWorld;

class UGX_LocationGenSource : public UActorComponent
{
	KCLASS(UGX_LocationGenSource, UActorComponent)

public:
	UGX_LocationGenSource();

	// Where generation centres on this source: the controlled pawn's location for a controller
	// (false while it has none), the owner's location otherwise; false without an owner.
	bool GetSourceLocation(FVector& OutLocation) const;

	// The active sources of the world's playing actors, in actor order; empty for a null world.
	static TArray<UGX_LocationGenSource*> GetActiveSources(const UWorld* World);
};
