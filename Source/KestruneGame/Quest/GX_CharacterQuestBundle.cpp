/*
 * Chooses a character's dialogue by walking its entries in order and mapping each quest's state to
 * one of three dialogues. The public method checks the replication actor once, so the helper uses
 * it without a check of its own.
 */
#include "KestruneGame/Quest/GX_CharacterQuestBundle.h"

#include "Engine/World/World.h"
#include "TidewritEditorRuntime/Quest/GX_QuestReplicationActor.h"
#include "TidewritEditorRuntime/Quest/GX_QuestStateSubsystem.h"

UGX_Dialogue* UGX_CharacterQuestBundle::GetCurrentDialogue(const UObject* WorldContextObject) const
{
	if (Entries.IsEmpty() || !IsValid(WorldContextObject) || !IsValid(WorldContextObject->GetWorld()))
	{
		return nullptr;
	}
	const AGX_QuestReplicationActor* QuestReplicationActor = UGX_QuestStateSubsystem::GetQuestReplicationActor(WorldContextObject);
	if (!IsValid(QuestReplicationActor))
	{
		return nullptr;
	}
	for (const FGX_CharacterQuestBundleEntry& Entry : Entries)
	{
		UGX_Dialogue* Dialogue = GetDialogueFromEntry(Entry, QuestReplicationActor);
		// A matching state whose dialogue is unset also moves on to the next entry.
		if (IsValid(Dialogue))
		{
			return Dialogue;
		}
	}
	return nullptr;
}

UGX_Dialogue* UGX_CharacterQuestBundle::GetDialogueFromEntry(const FGX_CharacterQuestBundleEntry& Entry,
	const AGX_QuestReplicationActor* QuestReplicationActor)
{
	// An entry without a quest asset has nothing to say.
	if (!IsValid(Entry.QuestAsset))
	{
		return nullptr;
	}
	const FGameplayTag QuestTag = Entry.QuestAsset->GetQuestTag();
	if (!QuestTag.IsValid() || QuestReplicationActor->IsQuestCompleted(QuestTag))
	{
		return nullptr;
	}
	// A pending quest that cannot be activated yet is not rejected here; it goes on to the checks
	// below.
	if (QuestReplicationActor->IsQuestPendingActivation(QuestTag))
	{
		const UGX_QuestStateSubsystem* QuestState = UGX_QuestStateSubsystem::Get(QuestReplicationActor);
		if (QuestState != nullptr && QuestState->CanActivateQuest(QuestTag))
		{
			return Entry.QuestStartDialogue;
		}
	}
	// Tested before the active state, so a quest that counts as both gets its finish dialogue.
	if (QuestReplicationActor->IsQuestReadyForTurnIn(QuestTag))
	{
		return Entry.QuestFinishDialogue;
	}
	if (QuestReplicationActor->IsQuestActive(QuestTag))
	{
		return Entry.QuestActiveDialogue;
	}
	return nullptr;
}
