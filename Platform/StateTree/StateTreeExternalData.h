// The external data a tree asks of the actors that run it: world subsystems of their world, components
// of the actors, their pawn, their AI controller and the actor itself. Every runner of trees (the tree
// components, the interaction contexts) gathers it through Collect with the actors it has, so that all
// of them answer an item of a given type alike.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "StateTree/StateTreeTypes.h"

class AAIController;
class AActor;
class APawn;
class UWorld;

struct FStateTreeExternalDataSources
{
	UWorld* World = nullptr;
	// Searched in this order for component items; null entries are skipped.
	AActor* ComponentOwners[2] = {nullptr, nullptr};
	APawn* Pawn = nullptr;
	AAIController* AIController = nullptr;
	// What any other actor item gets.
	AActor* Actor = nullptr;
};

namespace StateTreeExternalData
{
	// Fills OutDataViews[i] for Descs[i]: a world subsystem item with World's subsystem of that class, a
	// component item with the first component of that class on the component owners, a pawn item with
	// Pawn, an AI controller item with AIController, any other actor item with Actor; each only when the
	// object is of the item's class (otherwise the view is cleared). Items of other types are left as
	// they are. False, changing nothing, when the counts of views and descriptions differ (the tree
	// hands over one view per description).
	bool Collect(const FStateTreeExternalDataSources& Sources, const TArray<FStateTreeExternalDataDesc>& Descs, TArray<FStateTreeDataView>& OutDataViews);
}
