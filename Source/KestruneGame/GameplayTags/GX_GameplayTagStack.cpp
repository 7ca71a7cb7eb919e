/*
 * Stores tag counts twice: as a replicated array and as a map for quick lookup. AddStack and
 * RemoveStack update both on the authority and mark what changed for replication; on clients the
 * fast-array callbacks repeat the same changes in the map.
 */
#include "KestruneGame/GameplayTags/GX_GameplayTagStack.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"

// Messages a script caller sees for a bad call, as the script VM reports them.
DEFINE_LOG_CATEGORY_STATIC(LogScript, Log, All);

void FGX_GameplayTagStackContainer::AddStack(FGameplayTag Tag, int32 Count)
{
	if (!Tag.IsValid())
	{
		UE_LOG(LogScript, Warning, TEXT("An invalid tag was passed to AddStack"));
		return;
	}
	if (Count == 0)
	{
		return;
	}
	for (FGX_GameplayTagStack& Stack : Stacks)
	{
		if (Stack.Tag == Tag)
		{
			Stack.StackCount += Count;
			int32* MapCount = TagToCountMap.Find(Tag);
			// Each array entry has a map entry, so a miss means the two have drifted apart.
			check(MapCount);
			*MapCount = Stack.StackCount;
			// The fast array sends only items marked dirty; without this, clients would keep the
			// old count.
			MarkItemDirty(Stack);
			return;
		}
	}
	FGX_GameplayTagStack& NewStack = Stacks.Emplace_GetRef(Tag, Count);
	MarkItemDirty(NewStack);
	TagToCountMap.Add(Tag, Count);
}

void FGX_GameplayTagStackContainer::RemoveStack(FGameplayTag Tag, int32 Count)
{
	if (!Tag.IsValid())
	{
		UE_LOG(LogScript, Warning, TEXT("An invalid tag was passed to RemoveStack"));
		return;
	}
	if (Count == 0)
	{
		return;
	}
	const int32 Index = Stacks.IndexOfByPredicate([&Tag](const FGX_GameplayTagStack& Stack) { return Stack.Tag == Tag; });
	if (Index == INDEX_NONE)
	{
		return;
	}
	FGX_GameplayTagStack& Stack = Stacks[Index];
	// With 5 stacked, removing 5 or 7 drops the entry, while removing 2 leaves 3.
	if (Stack.StackCount <= Count)
	{
		Stacks.RemoveAt(Index);
		TagToCountMap.Remove(Tag);
		// The removed item can no longer be marked itself, so the array is marked instead.
		MarkArrayDirty();
		return;
	}
	Stack.StackCount -= Count;
	int32* MapCount = TagToCountMap.Find(Tag);
	check(MapCount);
	*MapCount = Stack.StackCount;
	MarkItemDirty(Stack);
}

void FGX_GameplayTagStackContainer::PreReplicatedRemove(const TArrayView<int32> RemovedIndices, int32 FinalSize)
{
	// Runs before the items leave the array, so the indices still reach their tags.
	for (int32 Index : RemovedIndices)
	{
		TagToCountMap.Remove(Stacks[Index].Tag);
	}
}

void FGX_GameplayTagStackContainer::PostReplicatedAdd(const TArrayView<int32> AddedIndices, int32 FinalSize)
{
	for (int32 Index : AddedIndices)
	{
		const FGX_GameplayTagStack& Stack = Stacks[Index];
		TagToCountMap.Add(Stack.Tag, Stack.StackCount);
	}
}

void FGX_GameplayTagStackContainer::PostReplicatedChange(const TArrayView<int32> ChangedIndices, int32 FinalSize)
{
	for (int32 Index : ChangedIndices)
	{
		const FGX_GameplayTagStack& Stack = Stacks[Index];
		int32* MapCount = TagToCountMap.Find(Stack.Tag);
		check(MapCount);
		*MapCount = Stack.StackCount;
	}
}
