/*
 * Runs a flow's steps in a loop that leaves at a waiting step and is entered again when that
 * step's node continues. CurrentStep marks the position, and Generation changes on every reset or
 * cancel, which makes older nodes and a loop still on the stack stale. A static registry maps
 * owner and flow id to flows through weak pointers, so it keeps neither alive.
 */
#include "ControlFlows/ControlFlow.h"

#include "Core/Logging/Log.h"

#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogControlFlows, Log, All);

FControlFlowNode::FControlFlowNode(const TWeakPtr<FControlFlow>& InFlow, int32 InStepIndex, uint32 InGeneration, FString InDebugName)
	: Flow(InFlow)
	, StepIndex(InStepIndex)
	, Generation(InGeneration)
	, DebugName(MoveTemp(InDebugName))
{
}

void FControlFlowNode::ContinueFlow()
{
	if (bCompleted)
	{
		return;
	}
	// Set before the flow is called, because HandleContinue may run later steps before it returns.
	// Whichever of ContinueFlow and CancelFlow comes first uses up the node.
	bCompleted = true;
	if (TSharedPtr<FControlFlow> Pinned = Flow.Pin())
	{
		Pinned->HandleContinue(StepIndex, Generation);
	}
}

void FControlFlowNode::CancelFlow()
{
	if (bCompleted)
	{
		return;
	}
	bCompleted = true;
	TSharedPtr<FControlFlow> Pinned = Flow.Pin();
	// A node kept from an earlier step or generation must not cancel the step that is current now.
	if (Pinned && Pinned->Generation == Generation && Pinned->CurrentStep == StepIndex)
	{
		Pinned->CancelFlow();
	}
}

FControlFlow::FControlFlow(const FString& InFlowId)
	: FlowId(InFlowId)
{
}

FControlFlow& FControlFlow::QueueStep(const FString& DebugName, TFunction<void()> Step)
{
	FStep NewStep;
	NewStep.DebugName = DebugName;
	NewStep.Immediate = MoveTemp(Step);
	Steps.Add(MoveTemp(NewStep));
	return *this;
}

FControlFlow& FControlFlow::QueueWait(const FString& DebugName, TFunction<void(FControlFlowNodeRef)> Step)
{
	return QueueWaitInternal(DebugName, MoveTemp(Step), false);
}

FControlFlow& FControlFlow::QueueWaitInternal(const FString& DebugName, TFunction<void(FControlFlowNodeRef)> Step, bool)
{
	FStep NewStep;
	NewStep.DebugName = DebugName;
	NewStep.Wait = MoveTemp(Step);
	Steps.Add(MoveTemp(NewStep));
	return *this;
}

void FControlFlow::ExecuteFlow()
{
	if (bRunning)
	{
		return;
	}
	bRunning = true;
	bCompleted = false;
	bCancelled = false;
	bWaiting = false;
	// A completed flow keeps its position: after three steps CurrentStep is 3, so a fourth queued
	// later is the only one the next call runs.
	if (CurrentStep == INDEX_NONE)
	{
		CurrentStep = 0;
	}
	RunSteps();
}

void FControlFlow::RunSteps()
{
	// Keeps the flow alive while its steps run (a step may drop the last outside reference).
	const TSharedRef<FControlFlow> Self = AsShared();
	bInRunLoop = true;
	// If a step resets or cancels the flow, even when it then executes it again, the generation
	// differs from this copy and this loop stops without touching the new run.
	const uint32 RunGeneration = Generation;
	while (bRunning && Generation == RunGeneration && Steps.IsValidIndex(CurrentStep))
	{
		// Steps are copied out: a step may queue more steps.
		const FStep Step = Steps[CurrentStep];
		if (Step.Wait)
		{
			// Both flags must be set before the step is called, or HandleContinue would ignore a
			// node continued inside it.
			bWaiting = true;
			bContinueRequested = false;
			const FControlFlowNodeRef Node = MakeShared<FControlFlowNode>(AsWeak(), CurrentStep, Generation, Step.DebugName);
			Step.Wait(Node);
			if (!bRunning || Generation != RunGeneration)
			{
				break;
			}
			if (!bContinueRequested)
			{
				// The step waits: the node continues the flow later.
				bInRunLoop = false;
				return;
			}
			bWaiting = false;
		}
		else if (Step.Immediate)
		{
			Step.Immediate();
			if (!bRunning || Generation != RunGeneration)
			{
				break;
			}
		}
		++CurrentStep;
	}
	bInRunLoop = false;
	// Tested again because a break also leads here; only a flow that ran out of steps completes.
	// An empty flow therefore completes at once.
	if (bRunning && Generation == RunGeneration && !Steps.IsValidIndex(CurrentStep))
	{
		bRunning = false;
		bCompleted = true;
		FlowCompleteEvent.Broadcast();
	}
}

void FControlFlow::HandleContinue(int32 StepIndex, uint32 NodeGeneration)
{
	if (NodeGeneration != Generation || StepIndex != CurrentStep || !bRunning || !bWaiting)
	{
		// A node of a reset flow or of a step that is over.
		return;
	}
	if (bInRunLoop)
	{
		// Continued from inside the step itself: the run loop goes on.
		bContinueRequested = true;
		return;
	}
	bWaiting = false;
	++CurrentStep;
	RunSteps();
}

void FControlFlow::Reset()
{
	// Step indices start again at 0 after a reset, so the index alone could not tell an old node
	// of step 0 from a new one.
	++Generation;
	Steps.Reset();
	CurrentStep = INDEX_NONE;
	bRunning = false;
	bWaiting = false;
	bCompleted = false;
	bCancelled = false;
	bContinueRequested = false;
}

void FControlFlow::CancelFlow()
{
	if (!bRunning)
	{
		return;
	}
	// A cancel listener may drop the last outside reference while the broadcast runs.
	const TSharedRef<FControlFlow> Self = AsShared();
	++Generation;
	bRunning = false;
	bWaiting = false;
	bCancelled = true;
	UE_LOG(LogControlFlows, Verbose, TEXT("Flow '%s' cancelled at step %d."), *FlowId, CurrentStep);
	FlowCancelEvent.Broadcast();
}

FString FControlFlow::GetCurrentStepDebugName() const
{
	if (bRunning && Steps.IsValidIndex(CurrentStep))
	{
		return Steps[CurrentStep].DebugName;
	}
	return FString();
}

namespace
{
	// Lookup compares OwnerAddress, while the weak Owner rejects an entry whose owner is gone and
	// whose address may have been reused.
	struct FRegisteredFlow
	{
		FWeakObjectPtr Owner;
		const UObject* OwnerAddress = nullptr;
		FString FlowId;
		TWeakPtr<FControlFlow> Flow;
	};

	std::vector<FRegisteredFlow>& Registry()
	{
		static std::vector<FRegisteredFlow> Flows;
		return Flows;
	}
}

// A null Owner is not matched by Find, so each such call makes a new flow.
TSharedRef<FControlFlow> FControlFlowStatics::Create(const UObject* Owner, const FString& FlowId)
{
	CollectGarbage();
	if (TSharedPtr<FControlFlow> Existing = Find(Owner, FlowId))
	{
		Existing->Reset();
		return Existing.ToSharedRef();
	}
	TSharedRef<FControlFlow> Flow = MakeShared<FControlFlow>(FlowId);
	FRegisteredFlow Entry;
	Entry.Owner = FWeakObjectPtr(Owner);
	Entry.OwnerAddress = Owner;
	Entry.FlowId = FlowId;
	Entry.Flow = Flow;
	Registry().push_back(Entry);
	return Flow;
}

TSharedPtr<FControlFlow> FControlFlowStatics::Find(const UObject* Owner, const FString& FlowId)
{
	for (const FRegisteredFlow& Entry : Registry())
	{
		if (Entry.OwnerAddress == Owner && Entry.Owner.IsValid() && Entry.FlowId.Equals(FlowId, ESearchCase::CaseSensitive))
		{
			if (TSharedPtr<FControlFlow> Flow = Entry.Flow.Pin())
			{
				return Flow;
			}
		}
	}
	return nullptr;
}

void FControlFlowStatics::CollectGarbage()
{
	std::vector<FRegisteredFlow>& Flows = Registry();
	// An entry goes when either its owner or its flow has gone.
	std::erase_if(Flows, [](const FRegisteredFlow& Entry) { return !Entry.Owner.IsValid() || !Entry.Flow.IsValid(); });
}

int32 FControlFlowStatics::NumRegisteredFlows()
{
	CollectGarbage();
	return static_cast<int32>(Registry().size());
}
