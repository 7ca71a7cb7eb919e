/*
 * Gives resource classes small ids in first-use order and remembers them in a static map, so a
 * class keeps its id.
 */
#include "GameplayTasks/GameplayTaskResource.h"

#include "Core/Containers/Map.h"
#include "Core/Misc/AssertionMacros.h"

FGameplayResourceSet::FResourceID UGameplayTaskResource::GetResourceID(const UClass* ResourceClass)
{
	// Game thread only, like every task operation.
	static TMap<const UClass*, FGameplayResourceSet::FResourceID> Ids;
	if (const FGameplayResourceSet::FResourceID* Found = Ids.Find(ResourceClass))
	{
		return *Found;
	}
	// The count is the next free id: with three classes known, the fourth gets 3.
	const int32 Next = Ids.Num();
	checkf(Next < FGameplayResourceSet::MaxResources, TEXT("At most %d gameplay task resources"), int32(FGameplayResourceSet::MaxResources));
	const auto Id = static_cast<FGameplayResourceSet::FResourceID>(Next);
	Ids.Add(ResourceClass, Id);
	return Id;
}
