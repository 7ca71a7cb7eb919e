/*
 * Makes the AI behaviour types known to the reflection system in one call: structs through
 * StaticStruct, classes through StaticClass and state-tree tasks through the task registry. The
 * returned type objects are dropped, because the calls are made for the registration they bring
 * about. Order carries meaning in two places: instance data structs are named ahead of the
 * state-tree tasks they are paired with, and the smart-object subsystem class has to be named
 * before the worlds that should run it are created.
 */
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"

#include "KestruneGame/AISystem/BehaviourTree/GX_AITask_MoveTo.h"
#include "KestruneGame/AISystem/BehaviourTree/GX_BTTask_BlueprintBase.h"
#include "KestruneGame/AISystem/BehaviourTree/GX_BTTask_MoveTo.h"
#include "KestruneGame/AISystem/BehaviourTree/KestruneBTTask_MoveToSkarnNav.h"
#include "KestruneGame/AISystem/Components/GX_PathFollowingComponent.h"
#include "KestruneGame/AISystem/KestruneAIFunctionLibrary.h"
#include "KestruneGame/AISystem/KestruneAISystem.h"
#include "KestruneGame/AISystem/NavAreas/KestruneNavArea.h"
#include "KestruneGame/AISystem/NavigationSystem/NavLink/GX_GnomeNavLinksProxy.h"
#include "GameplayInteractions/GameplayInteractionsTypes.h"
#include "KestruneGame/AISystem/SmartObjects/ActivityDefinitionContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityStateTreeSchema.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectSubsystem.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectValidationContextData.h"
#include "KestruneGame/AISystem/SmartObjects/GX_UseActivityDefinitionStateTree.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeTaskBlueprintBase.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_ClaimSmartObjectSlot.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_FindSlotEntranceLocation.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_MoveTo.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_SkarnFindPath.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_SkarnMoveTo.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_UseActivity.h"
#include "KestruneGame/AISystem/Traits/GX_TraitBase.h"
#include "SmartObjects/SmartObjectDefinition.h"

// Call it during start-up, ahead of world creation: a world made earlier does not get the
// subsystem class named further down.
void KestruneAIBehaviourTypes::RegisterTypes()
{
	// Instance data goes first, since the move and path tasks are registered only near the end of
	// the function.
	FMoveToOutputData::StaticStruct();
	FStateTreeGXMoveToTaskInstanceData::StaticStruct();
	FStateTreeGXRequestPathInstanceData::StaticStruct();
	FStateTreeGXSkarnMoveToInstanceData::StaticStruct();
	UKestruneAISystem::StaticClass();
	UKestruneAIFunctionLibrary::StaticClass();
	UGX_PathFollowingComponent::StaticClass();
	UGX_GnomeNavLinksProxy::StaticClass();
	UKestruneNavArea::StaticClass();
	UGX_AITask_MoveTo::StaticClass();
	UGX_BTTask_MoveTo::StaticClass();
	UGX_BTTask_BlueprintBase::StaticClass();
	UKestruneBTTask_MoveToSkarnNav::StaticClass();
	UGX_StateTreeComponent::StaticClass();
	UGX_StateTreeTaskBlueprintBase::StaticClass();
	// The gameplay interactions register their own classes through this call, which stands before
	// the game's smart-object types that follow.
	GameplayInteractions::RegisterClasses();
	FActivityRequestContext::StaticStruct();
	FActivityContextDebugData::StaticStruct();
	UGX_SmartObjectComponent::StaticClass();
	UGX_SmartObjectActivityDefinition::StaticClass();
	UGX_ActivityContext::StaticClass();
	UGX_SmartObjectDefinition::StaticClass();
	FSmartObjectValidationContextData::StaticStruct();
	// Worlds made from here on have the game's smart-object subsystem in the platform's place.
	UGX_SmartObjectSubsystem::StaticClass();
	UGX_ActivityStateTreeSchema::StaticClass();
	FActivityDefinitionContext::StaticStruct();
	UGX_UseActivityDefinitionStateTree::StaticClass();
	UGX_TraitBase::StaticClass();
	// Tasks go through FStateTreeTaskRegistry instead of a bare StaticStruct call, with the task
	// type as the template argument.
	FStateTreeTaskRegistry::Register<FStateTree_GX_MoveTo>();
	FStateTreeTaskRegistry::Register<FStateTree_GX_SkarnFindPath>();
	FStateTreeTaskRegistry::Register<FStateTree_GX_SkarnMoveTo>();
	// From here each instance data struct is named directly before its task, so keep the pair
	// together when a task is added or removed.
	FGX_StateTree_FindSlotEntranceLocation_InstanceData::StaticStruct();
	FStateTreeTaskRegistry::Register<FGX_StateTree_FindSlotEntranceLocation>();
	FGX_StateTree_ClaimSmartObjectSlot_InstanceData::StaticStruct();
	FStateTreeTaskRegistry::Register<FGX_StateTree_ClaimSmartObjectSlot>();
	FGX_StateTree_UseActivity_InstanceData::StaticStruct();
	FStateTreeTaskRegistry::Register<FGX_StateTree_UseActivity>();
}
