/*
 * Names node results for logs and binds a key selector to a blackboard. Resolving looks the key up
 * by name, tests its kind and class against the filters, and stores the ID only when both fit.
 */
#include "Engine/AI/BehaviorTree/BehaviorTreeTypes.h"

FString LexToString(EBTNodeResult::Type Result)
{
	switch (Result)
	{
	case EBTNodeResult::Succeeded: return TEXT("Succeeded");
	case EBTNodeResult::Failed: return TEXT("Failed");
	case EBTNodeResult::Aborted: return TEXT("Aborted");
	case EBTNodeResult::InProgress: return TEXT("InProgress");
	}
	return TEXT("Unknown");
}

bool FBlackboardKeySelector::ResolveSelectedKey(const UBlackboardData& Asset, FString* OutError)
{
	// Invalidated first, so a failed resolve leaves IsSet() false even if an earlier one
	// succeeded.
	SelectedKeyID = FBlackboard::InvalidKey;
	const FBlackboard::FKey KeyID = Asset.GetKeyID(SelectedKeyName);
	const FBlackboardEntry* Entry = Asset.GetKey(KeyID);
	if (Entry == nullptr || Entry->KeyType == nullptr)
	{
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("blackboard key '%s' is not in %s"), *SelectedKeyName.ToString(), *Asset.GetPathName());
		}
		return false;
	}
	const EBlackboardValueKind Kind = Entry->KeyType->GetValueKind();
	bool bAllowed = AllowedTypes.IsEmpty();
	// The filters are alternatives: one match is enough.
	for (const FAllowedType& Allowed : AllowedTypes)
	{
		if (Allowed.Kind != Kind)
		{
			continue;
		}
		const UClass* KeyBase = Entry->KeyType->GetBaseClass();
		// A filter without a class accepts any key of its kind; one with a class rejects a key
		// that has no base class.
		if (Allowed.BaseClass == nullptr || (KeyBase && KeyBase->IsChildOf(Allowed.BaseClass)))
		{
			bAllowed = true;
			break;
		}
	}
	if (!bAllowed)
	{
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("blackboard key '%s' is %s, which the node does not accept"), *SelectedKeyName.ToString(),
				*Entry->KeyType->DescribeSelf());
		}
		return false;
	}
	SelectedKeyID = KeyID;
	SelectedKeyKind = Kind;
	return true;
}
