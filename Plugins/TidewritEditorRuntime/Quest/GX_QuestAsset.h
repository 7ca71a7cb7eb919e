// UGX_QuestAsset: one quest, named by its gameplay tag, with the quests that must be completed before it
// may be started.
#pragma once

#include "Engine/Assets/PrimaryDataAsset.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class UGX_QuestAsset : public UPrimaryDataAsset
{
	KCLASS(UGX_QuestAsset, UPrimaryDataAsset, KPROPERTY(QuestTag, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(RequiredQuests, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_QuestAsset() = default;

	FGameplayTag GetQuestTag() const { return QuestTag; }
	const FGameplayTagContainer& GetRequiredQuests() const { return RequiredQuests; }

	FGameplayTag QuestTag;
	FGameplayTagContainer RequiredQuests;
};
