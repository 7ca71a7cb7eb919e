/*
 * Ties a task's selected key to the tree's blackboard when the tree is loaded, reporting failures
 * to the tree asset as node errors.
 */
#include "Engine/AI/BehaviorTree/Tasks/BTTask_BlackboardBase.h"

#include "Engine/AI/BehaviorTree/BehaviorTree.h"

void UBTTask_BlackboardBase::InitializeFromAsset(UBehaviorTree& Asset)
{
	// The base class is initialized first, then the key is resolved.
	Super::InitializeFromAsset(Asset);
	const UBlackboardData* Blackboard = Asset.GetBlackboardAsset();
	if (Blackboard == nullptr)
	{
		Asset.ReportNodeError(*this, FString::Printf(TEXT("uses blackboard key '%s' but the tree has no blackboard"),
			*BlackboardKey.SelectedKeyName.ToString()));
		// Without a blackboard there is nothing to resolve the key against.
		return;
	}
	FString Error;
	if (!BlackboardKey.ResolveSelectedKey(*Blackboard, &Error))
	{
		Asset.ReportNodeError(*this, Error);
	}
}

FString UBTTask_BlackboardBase::GetStaticDescription() const
{
	return FString::Printf(TEXT("%s: %s"), *Super::GetStaticDescription(),
		BlackboardKey.IsSet() ? *BlackboardKey.SelectedKeyName.ToString() : TEXT("invalid"));
}
