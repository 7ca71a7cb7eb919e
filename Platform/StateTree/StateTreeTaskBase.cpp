/*
 * Creates native tasks from factories registered by name, and adapts script tasks to the calls the
 * tree makes. A script task keeps its status in RunStatus: EnterState resets it, FinishTask
 * changes it, and Tick reports it.
 */
#include "StateTree/StateTreeTaskBase.h"

#include "Engine/GameFramework/AIController.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeExecutionContext.h"

namespace
{
	TMap<FString, FStateTreeTaskRegistry::FFactory>& Factories()
	{
		// Built on first use, so tasks may register during static initialization, whatever the
		// order of the source files.
		static TMap<FString, FStateTreeTaskRegistry::FFactory> Map;
		return Map;
	}
}

int32 FStateTreeLinker::LinkExternalData(const UStruct* Struct, EStateTreeExternalDataRequirement Requirement)
{
	return Tree.AddExternalData(Struct, Requirement);
}

void FStateTreeTaskRegistry::Register(const FString& Name, FFactory Factory)
{
	Factories().Add(Name, std::move(Factory));
}

std::unique_ptr<FStateTreeTaskBase> FStateTreeTaskRegistry::Create(const FString& Name)
{
	const FFactory* Factory = Factories().Find(Name);
	// The exact name is tried first; then "FStateTreeDelayTask" is looked up as
	// "StateTreeDelayTask".
	if (Factory == nullptr && Name.StartsWith(TEXT("F"), ESearchCase::CaseSensitive))
	{
		Factory = Factories().Find(Name.RightChop(1));
	}
	return Factory ? (*Factory)() : nullptr;
}

AAIController* FStateTreeAIActionTaskBase::GetAIController(const FStateTreeExecutionContext& Context)
{
	static const FName ControllerName(TEXT("AIController"));
	return Cast<AAIController>(Context.GetContextDataByName(ControllerName).GetObject());
}

EStateTreeRunStatus UStateTreeTaskBlueprintBase::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition)
{
	RunStatus = EStateTreeRunStatus::Running;
	CurrentOwner = Context.GetOwner();
	const EStateTreeRunStatus Entered = ReceiveEnterState(Transition);
	// A FinishTask call inside ReceiveEnterState wins over the returned value: after
	// FinishTask(false), a return of Running still gives Failed.
	if (RunStatus == EStateTreeRunStatus::Running)
	{
		RunStatus = Entered;
	}
	return RunStatus;
}

void UStateTreeTaskBlueprintBase::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition)
{
	CurrentOwner = Context.GetOwner();
	ReceiveExitState(Transition);
}

EStateTreeRunStatus UStateTreeTaskBlueprintBase::Tick(FStateTreeExecutionContext& Context, float DeltaTime)
{
	// Set again on each call, before the event, so that GetOwner works inside it.
	CurrentOwner = Context.GetOwner();
	ReceiveTick(DeltaTime);
	// ReceiveTick returns nothing, so a FinishTask made during it, or since the last call, is
	// reported here.
	return RunStatus;
}

void UStateTreeTaskBlueprintBase::FinishTask(bool bSucceeded)
{
	RunStatus = bSucceeded ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed;
}
