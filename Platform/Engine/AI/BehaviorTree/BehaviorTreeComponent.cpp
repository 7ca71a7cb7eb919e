/*
 * Drives one tree instance as a state machine around a single active task. ContinueFrom walks the
 * composites and executes tasks until one stays in progress; the task's later finish is recorded
 * as a flow update, which TickComponent picks up to resume the walk at the task's parent. Stops
 * and restarts are stored in PendingAction before the active task is aborted, so a latent abort
 * can complete them when it ends. Node memory is valid from AllocateInstanceMemory until
 * CompleteStop releases it, and the node callbacks that use it must fall in between.
 */
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"

#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BTTaskNode.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Actor.h"

#include <algorithm>

bool UBehaviorTreeComponent::StartTree(UBehaviorTree& Asset, EBTExecutionMode::Type ExecuteMode)
{
	if (!Asset.IsReadyToRun())
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("StartTree: %s was refused at load (%s); nothing runs."), *Asset.GetPathName(),
			Asset.GetLoadError().IsEmpty() ? TEXT("not initialised") : *Asset.GetLoadError());
		UE_VLOG(GetOwner(), LogBehaviorTree, Error, TEXT("%s was refused at load (%s); nothing runs."), *Asset.GetPathName(),
			Asset.GetLoadError().IsEmpty() ? TEXT("not initialised") : *Asset.GetLoadError());
		return false;
	}
	UBlackboardData* BlackboardAsset = Asset.GetBlackboardAsset();
	UBlackboardComponent* BlackboardComp = GetBlackboardComponent();
	// A tree that names no blackboard runs with whatever the AI has, even none.
	if (BlackboardAsset && (BlackboardComp == nullptr || !BlackboardComp->IsCompatibleWith(BlackboardAsset)))
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("StartTree: %s needs the blackboard %s, which %s does not have; nothing runs."), *Asset.GetPathName(),
			*BlackboardAsset->GetPathName(), GetOwner() ? *GetOwner()->GetName() : TEXT("its AI"));
		UE_VLOG(GetOwner(), LogBehaviorTree, Error, TEXT("%s needs the blackboard %s, which is not there; nothing runs."), *Asset.GetPathName(),
			*BlackboardAsset->GetPathName());
		return false;
	}
	if (bIsRunning)
	{
		StopTree(EBTStopMode::Safe);
		// Still running after a safe stop means that the abort is latent. True then says the start
		// was accepted, not that the tree runs; CompleteStop performs it. A further StartTree
		// during the wait replaces the stored tree and mode.
		if (bIsRunning)
		{
			// The active task aborts latently; start once it has.
			PendingStartTree = &Asset;
			PendingStartMode = ExecuteMode;
			return true;
		}
	}
	if (BlackboardComp)
	{
		BlackboardComp->CacheBrainComponent(*this);
	}

	TreeAsset = &Asset;
	ExecutionMode = ExecuteMode;
	AllocateInstanceMemory(Asset.GetInstanceMemorySize());
	bIsRunning = true;
	// TreeAsset, the memory and bIsRunning must be set before this loop, because GetNodeMemory
	// answers null without them.
	for (const UBTNode* Node : Asset.GetNodes())
	{
		Node->InitializeMemory(*this, GetNodeMemory(Node), EBTMemoryInit::Initialize);
	}
	bIsPaused = false;
	bRestartPending = false;
	bFlowUpdatePending = false;
	PendingAction = EPendingAction::None;
	UE_LOG(LogBehaviorTree, Verbose, TEXT("%s: started %s (%s)"), GetOwner() ? *GetOwner()->GetName() : TEXT("?"), *Asset.GetPathName(),
		ExecuteMode == EBTExecutionMode::Looped ? TEXT("looped") : TEXT("single run"));
	UE_VLOG(GetOwner(), LogBehaviorTree, Log, TEXT("Started %s (%s)."), *Asset.GetPathName(),
		ExecuteMode == EBTExecutionMode::Looped ? TEXT("looped") : TEXT("single run"));
	// Must come last: tasks that end at once can complete a whole single run, including
	// CompleteStop, before this call returns.
	RunFromRoot();
	return true;
}

void UBehaviorTreeComponent::StopTree(EBTStopMode::Type StopMode)
{
	if (!bIsRunning)
	{
		return;
	}
	// Recorded before the abort, because a latent abort ends in OnTaskAbortFinished, which looks
	// here for what to do next. It also replaces a restart that is still waiting.
	PendingAction = EPendingAction::Stop;
	if (!AbortActiveTask(StopMode))
	{
		// Stops when the task finishes its abort.
		return;
	}
	CompleteStop();
}

void UBehaviorTreeComponent::RestartTree()
{
	if (!bIsRunning)
	{
		// TreeAsset survives a stop, so restarting an idle component runs its last tree again in
		// the last mode.
		if (TreeAsset)
		{
			StartTree(*TreeAsset, ExecutionMode);
		}
		return;
	}
	// A stop that waits for its abort wins over a later restart.
	if (PendingAction == EPendingAction::Stop)
	{
		return;
	}
	PendingAction = EPendingAction::Restart;
	if (AbortActiveTask(EBTStopMode::Safe))
	{
		RunPendingAction();
	}
}

void UBehaviorTreeComponent::StartLogic()
{
	if (TreeAsset && !bIsRunning)
	{
		StartTree(*TreeAsset, ExecutionMode);
	}
}

void UBehaviorTreeComponent::StopLogic(const FString& Reason)
{
	UE_LOG(LogBehaviorTree, Verbose, TEXT("StopLogic: %s"), *Reason);
	StopTree(EBTStopMode::Safe);
}

void UBehaviorTreeComponent::PauseLogic(const FString& Reason)
{
	UE_LOG(LogBehaviorTree, Verbose, TEXT("PauseLogic: %s"), *Reason);
	// Pausing aborts nothing: the active task stays active, and TickComponent returns early until
	// the flag is cleared.
	bIsPaused = true;
}

EAILogicResuming UBehaviorTreeComponent::ResumeLogic(const FString& Reason)
{
	UE_LOG(LogBehaviorTree, Verbose, TEXT("ResumeLogic: %s"), *Reason);
	bIsPaused = false;
	// A tree that ended or was stopped has no position to resume, so it starts from the root and
	// the caller is told so.
	if (!bIsRunning && TreeAsset)
	{
		StartTree(*TreeAsset, ExecutionMode);
		return EAILogicResuming::RestartedInstead;
	}
	return EAILogicResuming::Continue;
}

uint8* UBehaviorTreeComponent::GetNodeMemory(const UBTNode* Node) const
{
	// The asset comparison matters because a node's offset has meaning only in the layout of its
	// own tree.
	if (!bIsRunning || Node == nullptr || Node->GetTreeAsset() != TreeAsset || InstanceMemory == nullptr)
	{
		return nullptr;
	}
	return NodeMemoryOf(Node);
}

uint8* UBehaviorTreeComponent::NodeMemoryOf(const UBTNode* Node) const
{
	return InstanceMemory + Node->GetMemoryOffset();
}

// Sizes up to 96 bytes use the inline buffer. Tree sizes are multiples of 8, so 104 is the first
// to go to the heap.
void UBehaviorTreeComponent::AllocateInstanceMemory(int32 Size)
{
	// Zeroed: nodes find their memory cleared before InitializeMemory.
	if (Size <= InlineMemorySize)
	{
		std::fill(std::begin(InlineMemory), std::end(InlineMemory), uint8(0));
		InstanceMemory = InlineMemory;
	}
	else
	{
		// The pointer must be taken after assign, which may move the vector's storage.
		HeapMemory.assign(static_cast<size_t>(Size), 0);
		InstanceMemory = HeapMemory.data();
	}
}

void UBehaviorTreeComponent::ReleaseInstanceMemory()
{
	// Null marks that no instance exists; GetNodeMemory, EndActiveTask and CompleteStop test for
	// it.
	InstanceMemory = nullptr;
	HeapMemory.clear();
}

EBTTaskStatus::Type UBehaviorTreeComponent::GetTaskStatus(const UBTTaskNode* TaskNode) const
{
	return TaskNode != nullptr && TaskNode == ActiveTask ? ActiveTaskStatus : EBTTaskStatus::Inactive;
}

void UBehaviorTreeComponent::RunFromRoot()
{
	ResetRun();
	// No child has run yet, so the result passed here is just a starting value.
	ContinueFrom(TreeAsset->RootNode, EBTNodeResult::Succeeded);
}

void UBehaviorTreeComponent::ResetRun()
{
	bFlowUpdatePending = false;
	// Only composite memory is reset between runs; task memory keeps its contents from one loop to
	// the next, since InitializeMemory runs in StartTree alone. Each of these offsets must hold an
	// FBTCompositeMemory.
	for (const uint16 Offset : TreeAsset->GetCompositeMemoryOffsets())
	{
		reinterpret_cast<FBTCompositeMemory*>(InstanceMemory + Offset)->CurrentChild = BTSpecialChild::NotInitialized;
	}
}

// Walks the tree in a loop instead of recursing: down into a composite child, up through
// GetParentNode when a composite is done. Climbing above the root gives null, which ends the run
// with the last result.
void UBehaviorTreeComponent::ContinueFrom(const UBTCompositeNode* Composite, EBTNodeResult::Type LastResult)
{
	while (Composite != nullptr)
	{
		FBTCompositeMemory* Memory = reinterpret_cast<FBTCompositeMemory*>(NodeMemoryOf(Composite));
		const int32 Next = Composite->GetNextChildHandler(Memory->CurrentChild, LastResult);
		if (Next == BTSpecialChild::ReturnToParent || !Composite->Children.IsValidIndex(Next))
		{
			// The composite is done; its result is its last child's.
			Memory->CurrentChild = BTSpecialChild::NotInitialized;
			Composite = Composite->GetParentNode();
			continue;
		}
		// Stored before the child runs, so that a walk resumed on a later tick knows which child
		// has just ended.
		Memory->CurrentChild = Next;
		const UBTNode* Child = Composite->Children[Next];
		if (Child->IsCompositeNode())
		{
			Composite = static_cast<const UBTCompositeNode*>(Child);
			continue;
		}
		const EBTNodeResult::Type Result = ExecuteTaskNode(static_cast<const UBTTaskNode*>(Child));
		if (Result == EBTNodeResult::InProgress || !bIsRunning)
		{
			return;
		}
		// Composites see just success or failure, so an Aborted result counts as Failed here.
		LastResult = Result == EBTNodeResult::Succeeded ? EBTNodeResult::Succeeded : EBTNodeResult::Failed;
	}
	OnRunFinished(LastResult);
}

EBTNodeResult::Type UBehaviorTreeComponent::ExecuteTaskNode(const UBTTaskNode* Task)
{
	// ActiveTask is set before the call so that the task can register message observers or finish
	// itself from inside ExecuteTask.
	ActiveTask = Task;
	ActiveTaskStatus = EBTTaskStatus::Active;
	bExecutingTask = true;
	bHasInstantResult = false;
	EBTNodeResult::Type Result = const_cast<UBTTaskNode*>(Task)->ExecuteTask(*this, NodeMemoryOf(Task));
	bExecutingTask = false;
	if (!bIsRunning || ActiveTask != Task)
	{
		// The task stopped the tree, or something else took over, from inside ExecuteTask.
		return EBTNodeResult::InProgress;
	}
	// A result reported through OnTaskFinished during ExecuteTask beats the returned one: a task
	// that reports Failed and then returns InProgress ends as Failed.
	if (bHasInstantResult)
	{
		Result = InstantResult;
	}
	if (Result == EBTNodeResult::InProgress)
	{
		return Result;
	}
	EndActiveTask(Result);
	return Result;
}

void UBehaviorTreeComponent::EndActiveTask(EBTNodeResult::Type Result)
{
	// The active state is cleared before the task is notified, so a second finish from inside its
	// OnTaskFinished no longer matches ActiveTask and is ignored. The memory must still exist
	// here, which is why CompleteStop releases it later.
	const UBTTaskNode* Task = ActiveTask;
	ActiveTask = nullptr;
	ActiveTaskStatus = EBTTaskStatus::Inactive;
	UnregisterMessageObserversFrom(Task);
	if (Task && Task->WantsTaskFinished())
	{
		const_cast<UBTTaskNode*>(Task)->OnTaskFinished(*this, InstanceMemory ? NodeMemoryOf(Task) : nullptr, Result);
	}
}

void UBehaviorTreeComponent::OnTaskFinished(const UBTTaskNode* TaskNode, EBTNodeResult::Type TaskResult)
{
	if (!bIsRunning || TaskNode == nullptr || TaskNode != ActiveTask || TaskResult == EBTNodeResult::InProgress)
	{
		return;
	}
	if (ActiveTaskStatus == EBTTaskStatus::Aborting)
	{
		// Finishing while aborting counts as the end of the abort.
		OnTaskAbortFinished(TaskNode);
		return;
	}
	if (bExecutingTask)
	{
		bHasInstantResult = true;
		InstantResult = TaskResult;
		return;
	}
	// The walk is not resumed from here but left to TickComponent, so the next task never executes
	// inside the finishing task's call. A finish from TickTask is picked up in the same tick.
	EndActiveTask(TaskResult);
	FlowComposite = TaskNode->GetParentNode();
	FlowResult = TaskResult == EBTNodeResult::Succeeded ? EBTNodeResult::Succeeded : EBTNodeResult::Failed;
	bFlowUpdatePending = true;
}

bool UBehaviorTreeComponent::AbortActiveTask(EBTStopMode::Type StopMode)
{
	if (ActiveTask == nullptr)
	{
		return true;
	}
	if (ActiveTaskStatus != EBTTaskStatus::Aborting)
	{
		// Set before AbortTask, so that a finish reported from inside it is taken as the end of
		// the abort.
		ActiveTaskStatus = EBTTaskStatus::Aborting;
		const UBTTaskNode* Task = ActiveTask;
		UE_VLOG(GetOwner(), LogBehaviorTree, Log, TEXT("Aborting %s (%s stop)."), *Task->GetNodeName(),
			StopMode == EBTStopMode::Safe ? TEXT("safe") : TEXT("forced"));
		const EBTNodeResult::Type Result = const_cast<UBTTaskNode*>(Task)->AbortTask(*this, GetNodeMemory(Task));
		if (ActiveTask != Task)
		{
			// Finished its abort from inside AbortTask.
			return true;
		}
		// A forced stop does not wait: even an InProgress answer falls through to EndActiveTask.
		if (Result == EBTNodeResult::InProgress && StopMode == EBTStopMode::Safe)
		{
			return false;
		}
	}
	else if (StopMode == EBTStopMode::Safe)
	{
		// A repeated safe request keeps waiting and does not call AbortTask again. A forced one
		// ends the latent abort below.
		return false;
	}
	EndActiveTask(EBTNodeResult::Aborted);
	return true;
}

void UBehaviorTreeComponent::OnTaskAbortFinished(const UBTTaskNode* TaskNode)
{
	if (TaskNode == nullptr || TaskNode != ActiveTask || ActiveTaskStatus != EBTTaskStatus::Aborting)
	{
		return;
	}
	EndActiveTask(EBTNodeResult::Aborted);
	if (!bExecutingTask)
	{
		RunPendingAction();
	}
}

void UBehaviorTreeComponent::RunPendingAction()
{
	// Cleared before acting, because the restarted or newly started tree may run tasks that
	// request another action.
	const EPendingAction Action = PendingAction;
	PendingAction = EPendingAction::None;
	switch (Action)
	{
	case EPendingAction::Stop:
		CompleteStop();
		break;
	case EPendingAction::Restart:
		if (bIsRunning)
		{
			RunFromRoot();
		}
		break;
	case EPendingAction::None:
		break;
	}
}

void UBehaviorTreeComponent::OnRunFinished(EBTNodeResult::Type Result)
{
	LastRunResult = Result;
	++FinishedRuns;
	UE_LOG(LogBehaviorTree, Verbose, TEXT("%s: %s finished a run: %s"), GetOwner() ? *GetOwner()->GetName() : TEXT("?"),
		TreeAsset ? *TreeAsset->GetPathName() : TEXT("?"), *LexToString(Result));
	UE_VLOG(GetOwner(), LogBehaviorTree, Log, TEXT("%s finished a run: %s."), TreeAsset ? *TreeAsset->GetPathName() : TEXT("?"), *LexToString(Result));
	if (ExecutionMode == EBTExecutionMode::Looped)
	{
		// The next loop waits for a tick. Run directly, a looped tree whose tasks all end at once
		// would never return; this way it makes one run per tick.
		bRestartPending = true;
	}
	else
	{
		CompleteStop();
	}
}

void UBehaviorTreeComponent::CompleteStop()
{
	UE_VLOG(GetOwner(), LogBehaviorTree, Log, TEXT("Stopped %s."), TreeAsset ? *TreeAsset->GetPathName() : TEXT("?"));
	if (TreeAsset && InstanceMemory)
	{
		// Must precede the release and the clearing of bIsRunning, or GetNodeMemory would hand the
		// nodes null.
		for (const UBTNode* Node : TreeAsset->GetNodes())
		{
			Node->CleanupMemory(*this, GetNodeMemory(Node), EBTMemoryClear::Destroy);
		}
	}
	ReleaseInstanceMemory();
	ActiveTask = nullptr;
	ActiveTaskStatus = EBTTaskStatus::Inactive;
	TaskMessageObservers.Reset();
	bIsRunning = false;
	bIsPaused = false;
	bRestartPending = false;
	bFlowUpdatePending = false;
	PendingAction = EPendingAction::None;
	if (UBehaviorTree* Pending = PendingStartTree)
	{
		// Cleared before the start: a single run that ends at once comes back through CompleteStop
		// and would otherwise start the same tree again without end.
		PendingStartTree = nullptr;
		StartTree(*Pending, PendingStartMode);
	}
}

void UBehaviorTreeComponent::RegisterMessageObserver(const UBTTaskNode* TaskNode, FName MessageType, FAIRequestID RequestID)
{
	// Other tasks are refused, since EndActiveTask removes observers for the task that ends and no
	// other.
	if (TaskNode && TaskNode == ActiveTask)
	{
		TaskMessageObservers.Add(FMessageObserver{TaskNode, MessageType, RequestID});
	}
}

void UBehaviorTreeComponent::UnregisterMessageObserversFrom(const UBTTaskNode* TaskNode)
{
	if (TaskMessageObservers.IsEmpty())
	{
		return;
	}
	TaskMessageObservers.RemoveAll([TaskNode](const FMessageObserver& Observer) { return Observer.TaskNode == TaskNode; });
}

void UBehaviorTreeComponent::OnMessage(const FAIMessage& Message)
{
	// Observers are tried in the order they were added, and the first match takes the message. The
	// loop must not go on after the call, because the task may change this array.
	for (const FMessageObserver& Observer : TaskMessageObservers)
	{
		if (Observer.TaskNode == ActiveTask && Observer.MessageType == Message.MessageName && Observer.RequestID.IsEquivalent(Message.RequestID))
		{
			const UBTTaskNode* Task = ActiveTask;
			const_cast<UBTTaskNode*>(Task)->OnMessage(*this, GetNodeMemory(Task), Message.MessageName, int32(Message.RequestID.GetID()),
				Message.IsSuccess());
			// One delivery per message; the task may have ended (and its observers gone) meanwhile.
			break;
		}
	}
}

void UBehaviorTreeComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	UActorComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!bIsRunning || bIsPaused)
	{
		// Messages wait while the logic is paused.
		return;
	}
	if (bMessagesPending)
	{
		// Cleared before delivery, so a message queued meanwhile sets it again for the next tick.
		bMessagesPending = false;
		ProcessPendingMessages();
	}
	// A task started by this restart gets its first TickTask on the next tick, because the two
	// branches exclude each other.
	if (bRestartPending)
	{
		bRestartPending = false;
		RunFromRoot();
	}
	else if (ActiveTask && ActiveTaskStatus == EBTTaskStatus::Active && ActiveTask->WantsTick())
	{
		const UBTTaskNode* Task = ActiveTask;
		const_cast<UBTTaskNode*>(Task)->TickTask(*this, NodeMemoryOf(Task), DeltaTime);
	}
	// Comes after messages and TickTask so that a task ended by either lets the tree go on in this
	// tick. The task may also have stopped the tree, hence the second test.
	if (bFlowUpdatePending && bIsRunning)
	{
		bFlowUpdatePending = false;
		ContinueFrom(FlowComposite, FlowResult);
	}
}

void UBehaviorTreeComponent::HandleMessage(const FAIMessage& Message)
{
	Super::HandleMessage(Message);
	bMessagesPending = true;
}

void UBehaviorTreeComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Forced, so no latent abort is left waiting and the nodes clean up before the base class ends
	// play.
	StopTree(EBTStopMode::Forced);
	Super::EndPlay(EndPlayReason);
}

FString UBehaviorTreeComponent::GetDebugInfoString() const
{
	if (!bIsRunning || TreeAsset == nullptr)
	{
		return TEXT("not running");
	}
	// The text has the form "Name (paused): description [active], value, value"; the parts after
	// the name appear only when they apply.
	FString Text = FString::Printf(TEXT("%s%s"), *TreeAsset->GetName(), bIsPaused ? TEXT(" (paused)") : TEXT(""));
	if (ActiveTask)
	{
		const TCHAR* Status = ActiveTaskStatus == EBTTaskStatus::Aborting ? TEXT("aborting") : TEXT("active");
		Text += FString::Printf(TEXT(": %s [%s]"), *ActiveTask->GetStaticDescription(), Status);
		TArray<FString> Values;
		ActiveTask->DescribeRuntimeValues(*this, GetNodeMemory(ActiveTask), EBTDescriptionVerbosity::Detailed, Values);
		for (const FString& Value : Values)
		{
			Text += TEXT(", ") + Value;
		}
	}
	return Text;
}
