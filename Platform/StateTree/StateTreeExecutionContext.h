// FStateTreeInstanceData: the state of one run of a tree (active states, run status, parameters,
// each task's instance data). FStateTreeExecutionContext: runs a tree for an owner over an instance,
// with the context data set by name and the external data gathered by a callback.
//
// Start enters the root and, state by state, the first child down to a leaf; entering a state gives
// its tasks fresh instance data (the tree's defaults and values), copies their bindings and calls
// EnterState, parents first. Tick ticks the tasks of every active state whose flags ask for it
// (copying bindings first when their flags say so); the first task that ends completes its state
// (failure over success). A completed state takes the first of its transitions, or of its parents'
// (from the deepest up), whose trigger fits: to a state (the states left exit, leaf first, the new
// ones enter), to the parent of its state (entered again), or to the end of the tree with success or
// failure. A completion no transition takes ends the tree with its status. Stop exits every active
// state and ends the run with the given status.
// All calls check first that the tree is ready to run and that every required context and external
// data view is valid; otherwise they log (LogStateTree) and change nothing.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeTypes.h"

#include <memory>
#include <new>
#include <vector>

class FStateTreeExecutionContext;
class UStateTree;
class UStateTreeTaskBlueprintBase;
class UWorld;
struct FStateTreeExternalDataHandle;
struct FStateTreeTaskBase;

// (Context, tree, descriptions, out views) -> false when the data could not be gathered.
DECLARE_DELEGATE_RetVal_FourParams(bool, FOnCollectStateTreeExternalData, const FStateTreeExecutionContext&, const UStateTree*,
	const TArray<FStateTreeExternalDataDesc>&, TArray<FStateTreeDataView>&);

namespace StateTreeMemory
{
	// Frees memory taken with an alignment.
	struct FAlignedDelete
	{
		std::align_val_t Alignment{16};
		void operator()(uint8* Memory) const { ::operator delete(Memory, Alignment); }
	};
}

class FStateTreeInstanceData
{
public:
	FStateTreeInstanceData() = default;
	~FStateTreeInstanceData();
	FStateTreeInstanceData(const FStateTreeInstanceData&) = delete;
	FStateTreeInstanceData& operator=(const FStateTreeInstanceData&) = delete;
	FStateTreeInstanceData(FStateTreeInstanceData&&) noexcept = default;
	FStateTreeInstanceData& operator=(FStateTreeInstanceData&&) noexcept = default;

	[[nodiscard]] EStateTreeRunStatus GetRunStatus() const { return RunStatus; }
	// Names of the active states, root first.
	[[nodiscard]] TArray<FName> GetActiveStateNames() const;
	[[nodiscard]] const FStateTreeParameters& GetParameters() const { return Parameters; }
	[[nodiscard]] int32 GetRandomSeed() const { return RandomSeed; }
	// The instance data of the task named TaskName (null while it is not allocated).
	[[nodiscard]] void* GetTaskInstanceMemory(FName TaskName) const;
	void Reset();

private:
	friend class FStateTreeExecutionContext;
	struct FTaskInstance
	{
		// The instance data: in TaskMemory for a native task, the object for a script task.
		void* Container = nullptr;
		UStateTreeTaskBlueprintBase* Object = nullptr;
		// The type of a native task's instance data (destroyed with it).
		const UScriptStruct* Struct = nullptr;
	};
	// What a tick reads, first.
	const UStateTree* Tree = nullptr;
	EStateTreeRunStatus RunStatus = EStateTreeRunStatus::Unset;
	// A completion reported by EnterState, handled at the next tick: status and state.
	EStateTreeRunStatus PendingCompletion = EStateTreeRunStatus::Running;
	int32 PendingState = INDEX_NONE;
	TArray<int32> ActiveStates;
	// The tasks a tick calls, in order: those of the active states that ask for ticks (kept as the
	// active states change, so a tick walks one short list).
	struct FTickEntry
	{
		const FStateTreeTaskBase* Node = nullptr;
		UStateTreeTaskBlueprintBase* Object = nullptr;
		void* Container = nullptr;
		int32 TaskIndex = INDEX_NONE;
		int32 State = INDEX_NONE;
		int32 Depth = 0;
		bool bCopyBindings = false;
	};
	std::vector<FTickEntry> TickEntries;
	std::vector<FTaskInstance> Tasks;
	// The instance data of every native task, in one block laid out by the tree.
	std::unique_ptr<uint8, StateTreeMemory::FAlignedDelete> TaskMemory;
	FStateTreeParameters Parameters;
	int32 RandomSeed = 0;
	// Where the contexts of this instance gather its external data: kept between ticks, so a tick
	// does not allocate; taken by one context at a time (a context made while another holds it has
	// its own).
	TArray<FStateTreeDataView> ExternalViewStorage;
	bool bExternalViewStorageTaken = false;
};

class FStateTreeExecutionContext
{
public:
	FStateTreeExecutionContext(UObject& InOwner, const UStateTree& InStateTree, FStateTreeInstanceData& InInstanceData);
	~FStateTreeExecutionContext();
	FStateTreeExecutionContext(const FStateTreeExecutionContext&) = delete;
	FStateTreeExecutionContext& operator=(const FStateTreeExecutionContext&) = delete;

	[[nodiscard]] bool IsValid() const { return StateTree->IsReadyToRun(); }
	[[nodiscard]] UObject* GetOwner() const { return Owner; }
	[[nodiscard]] UWorld* GetWorld() const;
	[[nodiscard]] const UStateTree* GetStateTree() const { return StateTree; }
	[[nodiscard]] FStateTreeInstanceData& GetInstanceData() const { return InstanceData; }

	// False (logged) when the schema has no item of that name or the view's type does not fit it.
	bool SetContextDataByName(FName Name, FStateTreeDataView View)
	{
		for (int32 Index = 0; Index < NumContextViews; ++Index)
		{
			const FStateTreeExternalDataDesc& Desc = ContextDescData[Index];
			if (Desc.Name == Name)
			{
				if (View.IsValid() && (View.Struct == nullptr || (View.Struct != Desc.Struct && !View.Struct->IsChildOf(Desc.Struct))))
				{
					return RefuseContextData(Name, View, &Desc);
				}
				ContextViews[Index] = View;
				return true;
			}
		}
		return RefuseContextData(Name, View, nullptr);
	}
	[[nodiscard]] FStateTreeDataView GetContextDataByName(FName Name) const;
	[[nodiscard]] bool AreContextDataViewsValid() const
	{
		if (ContextDescs == nullptr)
		{
			return false;
		}
		for (int32 Index = 0; Index < NumContextViews; ++Index)
		{
			if (ContextDescData[Index].IsRequired() && !ContextViews[Index].IsValid())
			{
				return false;
			}
		}
		return true;
	}
	void SetCollectExternalDataCallback(FOnCollectStateTreeExternalData Callback) { CollectExternalData = std::move(Callback); }
	// Gathers the external data through the callback; true when every required view is valid.
	bool CollectAndValidateExternalData() { return ExternalViews->IsEmpty() || CollectAndValidateExternalDataSlow(); }
	[[nodiscard]] bool AreExternalDataViewsValid() const;
	// Context and external data together (gathers the external data).
	bool AreAllDataViewsValid();

	// Parameters: the values given override the tree's defaults (matched by id, else by name).
	EStateTreeRunStatus Start(const FStateTreeParameters* InitialParameters = nullptr, int32 RandomSeed = -1);
	EStateTreeRunStatus Tick(float DeltaTime);
	EStateTreeRunStatus Stop(EStateTreeRunStatus CompletionStatus = EStateTreeRunStatus::Stopped);
	[[nodiscard]] EStateTreeRunStatus GetStateTreeRunStatus() const { return InstanceData.RunStatus; }

	// Inside a task call: that task's instance data.
	template <class T>
	T& GetInstanceData(const FStateTreeTaskBase& Task) const
	{
		return *static_cast<T*>(CurrentInstanceMemory);
	}
	template <class T>
	T& GetExternalData(const FStateTreeExternalDataHandle& Handle) const
	{
		return *GetExternalDataPtr<T>(Handle);
	}
	template <class T>
	T* GetExternalDataPtr(const FStateTreeExternalDataHandle& Handle) const;
	[[nodiscard]] FStateTreeDataView GetExternalDataView(const FStateTreeExternalDataHandle& Handle) const;

private:
	[[nodiscard]] bool RefuseContextData(FName Name, const FStateTreeDataView& View, const FStateTreeExternalDataDesc* Desc) const;
	bool CollectAndValidateExternalDataSlow();
	// Whether the tree can run with the data given (logged as from Caller when not).
	bool CheckRunnable(const TCHAR* Caller)
	{
		return (IsValid() && AreContextDataViewsValid() && CollectAndValidateExternalData()) || ReportNotRunnable(Caller);
	}
	bool ReportNotRunnable(const TCHAR* Caller) const;
	void EnterStates(const TArray<int32>& NewPath, int32 FirstToEnter, EStateTreeRunStatus PreviousStatus);
	void ExitStates(int32 KeepCount, EStateTreeRunStatus Status);
	void CopyBindings(int32 TaskIndex);
	FORCEINLINE EStateTreeRunStatus TickTasks(float DeltaTime, int32& OutCompletedState);
	void HandleCompletion(EStateTreeRunStatus Completion, int32 CompletedState);

	UObject* Owner;
	const UStateTree* StateTree;
	FStateTreeInstanceData& InstanceData;
	// The schema's context data items, and their views: a context is made for every tick, so schemas
	// of a few items need no heap (and only the views in use are cleared).
	const TArray<FStateTreeExternalDataDesc>* ContextDescs = nullptr;
	const FStateTreeExternalDataDesc* ContextDescData = nullptr;
	static constexpr int32 InlineContextViews = 8;
	int32 NumContextViews = 0;
	FStateTreeDataView* ContextViews;
	TArray<FStateTreeDataView> HeapContextViews;
	// Raw storage: only the views in use are made (clearing the whole array costs more than a tick).
	alignas(FStateTreeDataView) unsigned char InlineViewStorage[InlineContextViews * sizeof(FStateTreeDataView)];
	// The instance's external-view storage, or OwnExternalViews while another context holds that.
	TArray<FStateTreeDataView>* ExternalViews = &OwnExternalViews;
	TArray<FStateTreeDataView> OwnExternalViews;
	bool bHoldsExternalViewStorage = false;
	FOnCollectStateTreeExternalData CollectExternalData;
	void* CurrentInstanceMemory = nullptr;
};

template <class T>
T* FStateTreeExecutionContext::GetExternalDataPtr(const FStateTreeExternalDataHandle& Handle) const
{
	const FStateTreeDataView View = GetExternalDataView(Handle);
	if constexpr (std::is_base_of_v<UObject, T>)
	{
		return Cast<T>(View.GetObject());
	}
	else
	{
		return static_cast<T*>(View.Memory);
	}
}
