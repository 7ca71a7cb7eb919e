// UBehaviorTreeComponent: the brain that runs one behaviour tree for one AI.
//
// StartTree lays out the tree's node memory for this instance (zeroed, then InitializeMemory of every
// node) and runs from the root until a task is latent; looped trees start over on the tick after the
// root is done, single runs stop. Each tick: queued AI messages are delivered (to tasks waiting for
// them), the active task ticks when it asks to, and a finished latent task lets the tree go on.
// StopTree aborts the active task: safely (a latent abort is waited for, and the tree stops when the
// task calls FinishLatentAbort) or forced (at once); then CleanupMemory of every node. RestartTree
// aborts the same way and starts from the root. Starting a tree while another is stopping waits for
// the stop. A refused tree is logged and not started. Starts, finished runs, aborts, stops and
// refusals also go to the visual log of the owner (LogBehaviorTree) while it records.
// Leaves out: decorators, services, subtrees, parallel tasks and the debugger's execution history.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeTypes.h"
#include "Engine/AI/BrainComponent.h"

#include <vector>

class UBehaviorTree;
class UBTCompositeNode;
class UBTNode;
class UBTTaskNode;

class UBehaviorTreeComponent : public UBrainComponent
{
	KCLASS(UBehaviorTreeComponent, UBrainComponent, KCLASS_PACKAGE("AIModule"))

public:
	UBehaviorTreeComponent() = default;

	// Starts Asset (see the banner). False, with a log line, when the tree was refused at load or its
	// blackboard is not the AI's.
	bool StartTree(UBehaviorTree& Asset, EBTExecutionMode::Type ExecuteMode = EBTExecutionMode::Looped);
	void StopTree(EBTStopMode::Type StopMode = EBTStopMode::Safe);
	void RestartTree();

	// UBrainComponent
	void StartLogic() override;
	void RestartLogic() override { RestartTree(); }
	void StopLogic(const FString& Reason) override;
	void PauseLogic(const FString& Reason) override;
	EAILogicResuming ResumeLogic(const FString& Reason) override;
	void Cleanup() override { StopTree(EBTStopMode::Forced); }
	bool IsRunning() const override { return bIsRunning && !bIsPaused; }
	bool IsPaused() const override { return bIsPaused; }
	// The tree has an instance here (running, paused, or waiting for a latent abort before stopping).
	[[nodiscard]] bool TreeHasBeenStarted() const { return bIsRunning; }

	// Called by task nodes.
	void OnTaskFinished(const UBTTaskNode* TaskNode, EBTNodeResult::Type TaskResult);
	void OnTaskAbortFinished(const UBTTaskNode* TaskNode);
	void RegisterMessageObserver(const UBTTaskNode* TaskNode, FName MessageType, FAIRequestID RequestID);
	void UnregisterMessageObserversFrom(const UBTTaskNode* TaskNode);

	[[nodiscard]] UBehaviorTree* GetRootTree() const { return TreeAsset; }
	[[nodiscard]] UBehaviorTree* GetCurrentTree() const { return bIsRunning ? TreeAsset : nullptr; }
	[[nodiscard]] const UBTTaskNode* GetActiveNode() const { return ActiveTask; }
	[[nodiscard]] EBTTaskStatus::Type GetTaskStatus(const UBTTaskNode* TaskNode) const;
	// The node's memory in this instance; null while the node's tree does not run here.
	[[nodiscard]] uint8* GetNodeMemory(const UBTNode* Node) const;
	// Results of the root, and how many runs of the tree have ended.
	[[nodiscard]] EBTNodeResult::Type GetLastRunResult() const { return LastRunResult; }
	[[nodiscard]] int32 GetNumFinishedRuns() const { return FinishedRuns; }
	// The tree, the active task with its status, and the runtime values of that task.
	[[nodiscard]] FString GetDebugInfoString() const;

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	// Queues the message and notes it, so a tick without messages need not look at the queue.
	void HandleMessage(const FAIMessage& Message) override;

protected:
	void OnMessage(const FAIMessage& Message) override;

private:
	enum class EPendingAction : uint8
	{
		None,
		Stop,
		Restart,
	};
	struct FMessageObserver
	{
		const UBTTaskNode* TaskNode = nullptr;
		FName MessageType;
		FAIRequestID RequestID;
	};

	// Runs from Composite (after a child ended with LastResult) until a latent task or the end of the run.
	void ContinueFrom(const UBTCompositeNode* Composite, EBTNodeResult::Type LastResult);
	EBTNodeResult::Type ExecuteTaskNode(const UBTTaskNode* Task);
	void EndActiveTask(EBTNodeResult::Type Result);
	// Aborts the active task; false while its abort is latent.
	bool AbortActiveTask(EBTStopMode::Type StopMode);
	void OnRunFinished(EBTNodeResult::Type Result);
	void ResetRun();
	void RunFromRoot();
	void CompleteStop();
	void RunPendingAction();

	// Memory of a running node, without the checks of GetNodeMemory (the hot path knows the node is
	// part of the running tree).
	uint8* NodeMemoryOf(const UBTNode* Node) const;
	void AllocateInstanceMemory(int32 Size);
	void ReleaseInstanceMemory();

	// What a tick touches, kept together: the active task, its memory and the flow flags.
	const UBTTaskNode* ActiveTask = nullptr;
	uint8* InstanceMemory = nullptr;
	EBTTaskStatus::Type ActiveTaskStatus = EBTTaskStatus::Inactive;
	// A task that finishes itself from inside ExecuteTask answers this.
	bool bExecutingTask = false;
	bool bHasInstantResult = false;
	EBTNodeResult::Type InstantResult = EBTNodeResult::Succeeded;

	bool bIsRunning = false;
	bool bIsPaused = false;
	bool bRestartPending = false;
	bool bFlowUpdatePending = false;
	bool bMessagesPending = false;
	// Small trees keep their node memory here, beside the fields above; larger ones on the heap.
	static constexpr int32 InlineMemorySize = 96;
	alignas(16) uint8 InlineMemory[InlineMemorySize] = {};
	std::vector<uint8> HeapMemory;
	UBehaviorTree* TreeAsset = nullptr;
	EBTExecutionMode::Type ExecutionMode = EBTExecutionMode::Looped;
	const UBTCompositeNode* FlowComposite = nullptr;
	EBTNodeResult::Type FlowResult = EBTNodeResult::Succeeded;
	EPendingAction PendingAction = EPendingAction::None;
	UBehaviorTree* PendingStartTree = nullptr;
	EBTExecutionMode::Type PendingStartMode = EBTExecutionMode::Looped;

	TArray<FMessageObserver> TaskMessageObservers;
	EBTNodeResult::Type LastRunResult = EBTNodeResult::Succeeded;
	int32 FinishedRuns = 0;
};
