// Gameplay tag stacks: a replicated list of (tag, count) pairs, such as the stats of an item instance.
// The server changes counts; clients receive the list as a fast array and keep the tag-to-count map in
// step from its callbacks.
//
// Game thread only; the authority changes the list, clients only receive.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "GameplayTags/GameplayTagContainer.h"
#include "Net/Serialization/FastArraySerializer.h"

struct FGX_GameplayTagStackContainer;

struct FGX_GameplayTagStack : public FFastArraySerializerItem
{
	KSTRUCT_DERIVED(FGX_GameplayTagStack, FFastArraySerializerItem, KPROPERTY(Tag), KPROPERTY(StackCount))

public:
	FGX_GameplayTagStack() = default;
	FGX_GameplayTagStack(FGameplayTag InTag, int32 InStackCount) : Tag(InTag), StackCount(InStackCount) {}

	[[nodiscard]] const FGameplayTag& GetTag() const { return Tag; }
	[[nodiscard]] int32 GetStackCount() const { return StackCount; }

	bool operator==(const FGX_GameplayTagStack& Other) const = default;

private:
	friend FGX_GameplayTagStackContainer;

	FGameplayTag Tag;
	int32 StackCount = 0;
};

struct FGX_GameplayTagStackContainer : public FFastArraySerializer
{
	KSTRUCT_DERIVED(FGX_GameplayTagStackContainer, FFastArraySerializer, KPROPERTY(Stacks))

public:
	// Adds Count (which may be negative) to Tag's entry, creating it when missing. Server.
	void AddStack(FGameplayTag Tag, int32 Count);
	// Takes Count from Tag's entry; the entry goes when nothing would be left. Server.
	void RemoveStack(FGameplayTag Tag, int32 Count);

	[[nodiscard]] const TMap<FGameplayTag, int32>& GetStackMap() const { return TagToCountMap; }
	[[nodiscard]] const TArray<FGX_GameplayTagStack>& GetStacks() const { return Stacks; }

	// Fast-array callbacks (clients).
	void PreReplicatedRemove(const TArrayView<int32> RemovedIndices, int32 FinalSize);
	void PostReplicatedAdd(const TArrayView<int32> AddedIndices, int32 FinalSize);
	void PostReplicatedChange(const TArrayView<int32> ChangedIndices, int32 FinalSize);

	bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms)
	{
		return FFastArraySerializer::FastArrayDeltaSerialize<FGX_GameplayTagStack, FGX_GameplayTagStackContainer>(Stacks, DeltaParms, *this);
	}

private:
	// In insertion order, at most one entry per tag.
	TArray<FGX_GameplayTagStack> Stacks;
	// Every tag of Stacks with its count, and nothing else.
	TMap<FGameplayTag, int32> TagToCountMap;
};
