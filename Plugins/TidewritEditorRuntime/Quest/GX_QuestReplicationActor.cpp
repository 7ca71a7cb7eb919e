/*
 * Stores quest flags as bits in one entry per quest tag. SetQuestFlag adds an entry with the first
 * flag and drops it with the last, so a stored entry has at least one bit set.
 */
#include "TidewritEditorRuntime/Quest/GX_QuestReplicationActor.h"

AGX_QuestReplicationActor::AGX_QuestReplicationActor()
{
	bReplicates = true;
	bAlwaysRelevant = true;
}

bool AGX_QuestReplicationActor::HasQuestFlag(FGameplayTag QuestTag, EGX_QuestStateFlag Flag) const
{
	if (!QuestTag.IsValid())
	{
		return false;
	}
	const FGX_QuestStateEntry* Entry =
		QuestStates.FindByPredicate([&QuestTag](const FGX_QuestStateEntry& Candidate) { return Candidate.QuestTag == QuestTag; });
	return Entry != nullptr && (Entry->Flags & static_cast<uint8>(Flag)) != 0;
}

bool AGX_QuestReplicationActor::SetQuestFlag(FGameplayTag QuestTag, EGX_QuestStateFlag Flag, bool bSet)
{
	if (!QuestTag.IsValid() || !HasAuthority())
	{
		return false;
	}
	int32 Index = QuestStates.IndexOfByPredicate([&QuestTag](const FGX_QuestStateEntry& Candidate) { return Candidate.QuestTag == QuestTag; });
	if (Index == INDEX_NONE)
	{
		if (!bSet)
		{
			// Clearing a flag of a quest without an entry succeeds without a broadcast, as nothing
			// changes.
			return true;
		}
		FGX_QuestStateEntry NewEntry;
		NewEntry.QuestTag = QuestTag;
		Index = QuestStates.Add(NewEntry);
	}
	uint8& Flags = QuestStates[Index].Flags;
	// With Active (2) and Completed (8) set, Flags is 10; clearing Active leaves 8.
	Flags = bSet ? uint8(Flags | static_cast<uint8>(Flag)) : uint8(Flags & ~static_cast<uint8>(Flag));
	if (Flags == 0)
	{
		// Flags refers into the array, so it must not be used after this removal.
		QuestStates.RemoveAt(Index);
	}
	OnQuestStateChanged.Broadcast(QuestTag);
	return true;
}
