// UGX_CharacterQuestBundle: for one character, which dialogue to play depending on the state of its
// quests, read against the world's replicated quest state. Entries are tried in order; the first that
// gives a dialogue wins.
#pragma once

#include "Core/Containers/Array.h"
#include "DOZiridori/Dialogue/GX_Dialogue.h"
#include "Engine/Assets/DataAsset.h"
#include "TidewritEditorRuntime/Quest/GX_QuestAsset.h"

class AGX_QuestReplicationActor;

struct FGX_CharacterQuestBundleEntry
{
	KSTRUCT(FGX_CharacterQuestBundleEntry, KPROPERTY(QuestAsset, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(QuestStartDialogue, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(QuestActiveDialogue, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(QuestFinishDialogue, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	// Category "Quest".
	UGX_QuestAsset* QuestAsset = nullptr;
	// Category "Dialogue".
	UGX_Dialogue* QuestStartDialogue = nullptr;
	UGX_Dialogue* QuestActiveDialogue = nullptr;
	UGX_Dialogue* QuestFinishDialogue = nullptr;

	bool operator==(const FGX_CharacterQuestBundleEntry& Other) const = default;
};

class UGX_CharacterQuestBundle : public UDataAsset
{
	KCLASS(UGX_CharacterQuestBundle, UDataAsset, KPROPERTY(Entries, CPF_Edit))

public:
	UGX_CharacterQuestBundle() = default;

	// The dialogue of the first entry that has one for its quest's state; null without entries, without a
	// valid world or without the world's quest replication actor.
	UGX_Dialogue* GetCurrentDialogue(const UObject* WorldContextObject) const;

	// Category "Bundle".
	TArray<FGX_CharacterQuestBundleEntry> Entries;

private:
	static UGX_Dialogue* GetDialogueFromEntry(const FGX_CharacterQuestBundleEntry& Entry, const AGX_QuestReplicationActor* QuestReplicationActor);
};
