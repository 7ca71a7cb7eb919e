/*
 * Touches each state-tree class once through StaticClass and adds the delay task to the native
 * task registry, so that a tree's JSON can name them when it loads.
 */
#include "StateTree/StateTreeClasses.h"

#include "StateTree/StateTree.h"
#include "StateTree/StateTreeComponent.h"
#include "StateTree/StateTreeSchema.h"
#include "StateTree/StateTreeTaskBase.h"
#include "StateTree/Tasks/StateTreeDelayTask.h"

void RegisterStateTreeClasses()
{
	UStateTree::StaticClass();
	UStateTreeSchema::StaticClass();
	UStateTreeComponentSchema::StaticClass();
	UStateTreeAIComponentSchema::StaticClass();
	UStateTreeComponent::StaticClass();
	UStateTreeTaskBlueprintBase::StaticClass();
	FStateTreeTaskRegistry::Register<FStateTreeDelayTask>();
}
