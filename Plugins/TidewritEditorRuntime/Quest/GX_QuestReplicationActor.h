// AGX_QuestReplicationActor: the world's quest states, held by the server and replicated to every client
// (always relevant). Each quest carries four independent flags: pending activation (offered, not yet
// started), active, ready for turn-in, completed. A quest without an entry has none of them.
//
// Game thread. Only the authority changes states.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/Actor.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

enum class EGX_QuestStateFlag : uint8
{
	PendingActivation = 1 << 0,
	Active = 1 << 1,
	ReadyForTurnIn = 1 << 2,
	Completed = 1 << 3,
};

struct FGX_QuestStateEntry
{
	KSTRUCT(FGX_QuestStateEntry, KPROPERTY(QuestTag), KPROPERTY(Flags))

	FGameplayTag QuestTag;
	// EGX_QuestStateFlag bits.
	uint8 Flags = 0;

	bool operator==(const FGX_QuestStateEntry& Other) const { return QuestTag == Other.QuestTag && Flags == Other.Flags; }
};

DECLARE_MULTICAST_DELEGATE_OneParam(FGX_OnQuestStateChanged, FGameplayTag /*QuestTag*/);

class AGX_QuestReplicationActor : public AActor
{
	KCLASS(AGX_QuestReplicationActor, AActor, KPROPERTY(QuestStates, CPF_Net))

public:
	AGX_QuestReplicationActor();

	bool HasQuestFlag(FGameplayTag QuestTag, EGX_QuestStateFlag Flag) const;
	bool IsQuestCompleted(FGameplayTag QuestTag) const { return HasQuestFlag(QuestTag, EGX_QuestStateFlag::Completed); }
	bool IsQuestPendingActivation(FGameplayTag QuestTag) const { return HasQuestFlag(QuestTag, EGX_QuestStateFlag::PendingActivation); }
	bool IsQuestReadyForTurnIn(FGameplayTag QuestTag) const { return HasQuestFlag(QuestTag, EGX_QuestStateFlag::ReadyForTurnIn); }
	bool IsQuestActive(FGameplayTag QuestTag) const { return HasQuestFlag(QuestTag, EGX_QuestStateFlag::Active); }

	// Authority only; an invalid tag, or a call without authority, changes nothing and answers false.
	bool SetQuestFlag(FGameplayTag QuestTag, EGX_QuestStateFlag Flag, bool bSet);

	const TArray<FGX_QuestStateEntry>& GetQuestStates() const { return QuestStates; }

	FGX_OnQuestStateChanged OnQuestStateChanged;

private:
	TArray<FGX_QuestStateEntry> QuestStates;
};
