/*
 * Calls StaticClass on the AI settings, resources, tasks, controller, blackboard and
 * behaviour-tree classes and drops the results, because the calls are made for their side effect
 * of registering the class. A class that config or content must name, and that nothing else
 * registers, needs its own line here.
 */
#include "Engine/AI/AIModuleClasses.h"

#include "Engine/AI/AIResources.h"
#include "Engine/AI/AISystem.h"
#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardData.h"
#include "Engine/AI/BehaviorTree/Tasks/BTTask_BlueprintBase.h"
#include "Engine/AI/BehaviorTree/Tasks/BTTask_Wait.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/AI/Tasks/AITask_MoveTo.h"
#include "Engine/GameFramework/AIController.h"
#include "GameplayTasks/GameplayTasksClasses.h"

void RegisterAIModuleClasses()
{
	// Goes first because the AI resources below derive from a gameplay-task class.
	RegisterGameplayTasksClasses();
	UAISystem::StaticClass();
	UAIResource_Movement::StaticClass();
	UAIResource_Logic::StaticClass();
	UAITask::StaticClass();
	UAITask_MoveTo::StaticClass();
	UPathFollowingComponent::StaticClass();
	AAIController::StaticClass();
	UBehaviorTree::StaticClass();
	UBehaviorTreeComponent::StaticClass();
	UBlackboardData::StaticClass();
	UBlackboardComponent::StaticClass();
	UBlackboardKeyType_Object::StaticClass();
	UBlackboardKeyType_Class::StaticClass();
	UBlackboardKeyType_Vector::StaticClass();
	UBlackboardKeyType_Bool::StaticClass();
	UBlackboardKeyType_Int::StaticClass();
	UBlackboardKeyType_Float::StaticClass();
	UBlackboardKeyType_Name::StaticClass();
	UBlackboardKeyType_String::StaticClass();
	// Tree assets pick their nodes by class name, so the concrete node types are listed here.
	UBTComposite_Sequence::StaticClass();
	UBTComposite_Selector::StaticClass();
	UBTTask_BlueprintBase::StaticClass();
	UBTTask_Wait::StaticClass();
}
