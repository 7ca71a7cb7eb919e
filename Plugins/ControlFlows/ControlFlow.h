// FControlFlow: a named sequence of steps that runs one step after the other, where a step may
// wait (for a timer, a screen, a load) before the flow goes on.
//
//   TSharedRef<FControlFlow> Flow = FControlFlowStatics::Create(this, TEXT("GameFlow"));
//   Flow->QueueStep(TEXT("Wait For Players"), this, &UMyComponent::WaitForPlayers)  // void(FControlFlowNodeRef)
//       .QueueStep(TEXT("Finalize"), this, &UMyComponent::Finalize);              // void()
//   Flow->ExecuteFlow();
//
// A step that takes a node waits until ContinueFlow is called on that node (at once or any time
// later); a step without one continues at once. CancelFlow on a node stops the flow. Steps bound to
// an object that has gone are skipped. Steps queued while the flow runs are run too. Completion and
// cancellation are reported through OnFlowComplete / OnFlowCancel. A node of a step that has
// already continued, or of a flow that was reset, does nothing.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

class FControlFlow;

// The handle a waiting step continues or cancels its flow with.
class FControlFlowNode
{
public:
	FControlFlowNode(const TWeakPtr<FControlFlow>& InFlow, int32 InStepIndex, uint32 InGeneration, FString InDebugName);

	void ContinueFlow();
	void CancelFlow();
	const FString& GetDebugName() const { return DebugName; }
	bool HasCompleted() const { return bCompleted; }

private:
	TWeakPtr<FControlFlow> Flow;
	int32 StepIndex;
	uint32 Generation;
	FString DebugName;
	bool bCompleted = false;
};

using FControlFlowNodeRef = TSharedRef<FControlFlowNode>;
using FControlFlowNodePtr = TSharedPtr<FControlFlowNode>;

DECLARE_MULTICAST_DELEGATE(FControlFlowEvent);

class FControlFlow : public TSharedFromThis<FControlFlow>
{
public:
	explicit FControlFlow(const FString& InFlowId = FString());

	// A step that continues at once.
	FControlFlow& QueueStep(const FString& DebugName, TFunction<void()> Step);
	// A step that waits for its node.
	FControlFlow& QueueWait(const FString& DebugName, TFunction<void(FControlFlowNodeRef)> Step);
	// Steps bound to an object's member function (skipped once the object has gone):
	// void(FControlFlowNodeRef) waits, void() continues at once.
	template <class TOwner>
	FControlFlow& QueueStep(const FString& DebugName, TOwner* Owner, void (TOwner::*Function)(FControlFlowNodeRef))
	{
		FWeakObjectPtr WeakOwner(Owner);
		return QueueWaitInternal(DebugName, [WeakOwner, Owner, Function](FControlFlowNodeRef Node)
		{
			if (WeakOwner.IsValid())
			{
				(Owner->*Function)(Node);
			}
			else
			{
				Node->ContinueFlow();
			}
		}, true);
	}
	template <class TOwner>
	FControlFlow& QueueStep(const FString& DebugName, TOwner* Owner, void (TOwner::*Function)())
	{
		FWeakObjectPtr WeakOwner(Owner);
		return QueueStep(DebugName, [WeakOwner, Owner, Function]()
		{
			if (WeakOwner.IsValid())
			{
				(Owner->*Function)();
			}
		});
	}

	// Runs the queued steps from the first one not yet run. Running an already running flow does nothing.
	void ExecuteFlow();
	// Forgets every step and the running state; nodes handed out so far do nothing from now on.
	void Reset();
	// Stops the flow (OnFlowCancel); the remaining steps are dropped.
	void CancelFlow();

	bool IsRunning() const { return bRunning; }
	bool HasCompleted() const { return bCompleted; }
	bool WasCancelled() const { return bCancelled; }
	const FString& GetFlowId() const { return FlowId; }
	int32 NumSteps() const { return Steps.Num(); }
	// The debug name of the step being run or waited on; empty when none is.
	FString GetCurrentStepDebugName() const;

	FControlFlowEvent& OnFlowComplete() { return FlowCompleteEvent; }
	FControlFlowEvent& OnFlowCancel() { return FlowCancelEvent; }

private:
	friend class FControlFlowNode;

	struct FStep
	{
		FString DebugName;
		TFunction<void()> Immediate;
		TFunction<void(FControlFlowNodeRef)> Wait;
	};

	FControlFlow& QueueWaitInternal(const FString& DebugName, TFunction<void(FControlFlowNodeRef)> Step, bool bUnused);
	void HandleContinue(int32 StepIndex, uint32 NodeGeneration);
	void RunSteps();

	FString FlowId;
	TArray<FStep> Steps;
	int32 CurrentStep = INDEX_NONE;
	uint32 Generation = 0;
	bool bRunning = false;
	bool bWaiting = false;
	bool bInRunLoop = false;
	bool bContinueRequested = false;
	bool bCompleted = false;
	bool bCancelled = false;
	FControlFlowEvent FlowCompleteEvent;
	FControlFlowEvent FlowCancelEvent;
};

// The registry of flows, by owner and flow id. A flow lives as long as someone holds it and its
// owner lives.
class FControlFlowStatics
{
public:
	// The flow of Owner named FlowId: the existing one, reset, or a new one.
	static TSharedRef<FControlFlow> Create(const UObject* Owner, const FString& FlowId);
	// The existing flow, or null.
	static TSharedPtr<FControlFlow> Find(const UObject* Owner, const FString& FlowId);
	// Forgets the flows of owners that have gone.
	static void CollectGarbage();
	static int32 NumRegisteredFlows();
};
