/*
 * Answers questions about a tag's place in the tag tree by finding its node in the tags manager,
 * under the manager's tag map lock.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_GameplayTagMixinLibrary.h"

#include "Core/HAL/CriticalSection.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Development/KestruneTags.h"

FName UGX_GameplayTagMixinLibrary::GetSimpleName(const FGameplayTag& InTag)
{
	UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
	FScopeLock Lock(&Manager.GetGameplayTagMapCritical());
	const TSharedPtr<FGameplayTagNode> Node = Manager.FindTagNode(InTag);
	return Node.IsValid() ? Node->GetSimpleTagName() : NAME_None;
}

FGameplayTagContainer UGX_GameplayTagMixinLibrary::GetSubTags(const FGameplayTag& InTagCategory)
{
	FGameplayTagContainer Result;
	UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
	// The lock is held until return, because the walk below reads child nodes and their tags, not
	// just the one found here.
	FScopeLock Lock(&Manager.GetGameplayTagMapCritical());
	const TSharedPtr<FGameplayTagNode> Node = Manager.FindTagNode(InTagCategory);
	if (!Node.IsValid())
	{
		return Result;
	}
	TArray<TSharedPtr<FGameplayTagNode>> Leaves;
	UKestruneTags::GetChildGameplayTagNodes_Recursive(Leaves, Node);
	for (const TSharedPtr<FGameplayTagNode>& Leaf : Leaves)
	{
		Result.AddTag(Leaf->GetCompleteTag());
	}
	return Result;
}
