/*
 * Gives access to the configured tag groups and finds a tag by its last segment below a parent.
 * The search gathers the leaves recursively, then takes the first match in that order.
 */
#include "KestruneGame/Development/KestruneTags.h"

#include "Core/HAL/CriticalSection.h"
#include "Core/Misc/AssertionMacros.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"

const UKestruneTags* UKestruneTags::Get()
{
	const UKestruneTags* Settings = GetDefault<UKestruneTags>();
	return IsValid(Settings) ? Settings : nullptr;
}

const UKestruneTags& UKestruneTags::GetRef()
{
	const UKestruneTags* Settings = Get();
	check(Settings != nullptr);
	return *Settings;
}

void UKestruneTags::GetChildGameplayTagNodes_Recursive(TArray<TSharedPtr<FGameplayTagNode>>& OutTagArray,
	const TSharedPtr<FGameplayTagNode>& Node, bool bIncludeInnerNodes)
{
	if (!Node.IsValid())
	{
		return;
	}
	const TArray<TSharedPtr<FGameplayTagNode>>& Children = Node->GetChildTagNodes();
	if (Children.IsEmpty())
	{
		OutTagArray.Add(Node);
		return;
	}
	// Only a capacity hint; deeper levels can add more leaves than there are direct children.
	OutTagArray.Reserve(Children.Num());
	for (const TSharedPtr<FGameplayTagNode>& Child : Children)
	{
		GetChildGameplayTagNodes_Recursive(OutTagArray, Child, bIncludeInnerNodes);
	}
}

FGameplayTag UKestruneTags::GetGameplayTagFromName(FName Name, const FGameplayTag& ParentTag)
{
	UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
	// Held until return, because the walk and the comparison read nodes owned by the manager.
	FScopeLock Lock(&Manager.GetGameplayTagMapCritical());

	const TSharedPtr<FGameplayTagNode> ParentNode = Manager.FindTagNode(ParentTag);
	if (!ParentNode.IsValid())
	{
		return FGameplayTag();
	}
	TArray<TSharedPtr<FGameplayTagNode>> Leaves;
	GetChildGameplayTagNodes_Recursive(Leaves, ParentNode);
	for (const TSharedPtr<FGameplayTagNode>& Leaf : Leaves)
	{
		// Only leaves are compared: with the single branch A.B.C below A, the name C finds A.B.C,
		// while B finds nothing.
		if (Leaf->GetSimpleTagName() == Name)
		{
			return Leaf->GetCompleteTag();
		}
	}
	return FGameplayTag();
}
