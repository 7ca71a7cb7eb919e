/*
 * Drives one instance of a linked state tree: it enters, ticks and exits states and follows their
 * transitions. The context holds only views and pointers for the current call, while active
 * states, task memory, parameters and any pending completion live in FStateTreeInstanceData. Start
 * creates the task instances and enters the root's entry path; Tick either handles a completion
 * left over from entry or ticks the tasks, and HandleCompletion then picks a transition or ends
 * the tree. Compiled tasks and task instances share the same indices, so both arrays must keep the
 * same order and size. Context data has to be set before Start or Tick.
 */
#include "StateTree/StateTreeExecutionContext.h"

#include "Core/Math/MathUtility.h"

#include <algorithm>
#include "Object/Reflection/Property.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeMemory.h"
#include "StateTree/StateTreeSchema.h"
#include "StateTree/StateTreeTaskBase.h"

using namespace StateTreeCompiled;

namespace
{
	void CopyScriptProperties(const UClass* Class, UObject* Dest, const UObject* Source)
	{
		for (const FProperty* Property : Class->GetProperties())
		{
			Property->CopyValue(Property->ContainerPtrToValuePtr(Dest), Property->ContainerPtrToValuePtr(Source));
		}
	}

	bool IsCompletion(EStateTreeRunStatus Status) { return Status == EStateTreeRunStatus::Succeeded || Status == EStateTreeRunStatus::Failed; }

	// Failure wins over success.
	EStateTreeRunStatus Combine(EStateTreeRunStatus Current, EStateTreeRunStatus Reported)
	{
		if (Reported == EStateTreeRunStatus::Failed || Current == EStateTreeRunStatus::Failed)
		{
			return EStateTreeRunStatus::Failed;
		}
		// A report that is no completion leaves the earlier result alone: Succeeded followed by
		// Running stays Succeeded. One completed task is thus enough to complete its state, even
		// while its other tasks still run.
		return IsCompletion(Reported) ? Reported : Current;
	}
}

FStateTreeInstanceData::~FStateTreeInstanceData()
{
	Reset();
}

// Instance structs are destroyed in place before TaskMemory is released, because they live inside
// that block. Script task objects are marked as garbage instead. Parameters and RandomSeed are
// left as they are, and Start overwrites both straight after calling this.
void FStateTreeInstanceData::Reset()
{
	for (FTaskInstance& Task : Tasks)
	{
		if (IsValid(Task.Object))
		{
			Task.Object->MarkAsGarbage();
		}
		else if (Task.Struct)
		{
			Task.Struct->DestroyStruct(Task.Container);
		}
	}
	Tasks.clear();
	TaskMemory.reset();
	ActiveStates.Reset();
	TickEntries.clear();
	Tree = nullptr;
	RunStatus = EStateTreeRunStatus::Unset;
	PendingCompletion = EStateTreeRunStatus::Running;
	PendingState = INDEX_NONE;
}

TArray<FName> FStateTreeInstanceData::GetActiveStateNames() const
{
	TArray<FName> Names;
	if (Tree)
	{
		for (const int32 State : ActiveStates)
		{
			Names.Add(Tree->GetCompiledStates()[State].Name);
		}
	}
	return Names;
}

void* FStateTreeInstanceData::GetTaskInstanceMemory(FName TaskName) const
{
	if (Tree == nullptr)
	{
		return nullptr;
	}
	const std::vector<FTask>& Compiled = Tree->GetCompiledTasks();
	// The second bound covers an instance whose task array is shorter than the tree's. If several
	// tasks share a name, the first one in compiled order is returned.
	for (size_t Index = 0; Index < Compiled.size() && Index < Tasks.size(); ++Index)
	{
		if (Compiled[Index].Name == TaskName)
		{
			return Tasks[Index].Container;
		}
	}
	return nullptr;
}

FStateTreeExecutionContext::FStateTreeExecutionContext(UObject& InOwner, const UStateTree& InStateTree, FStateTreeInstanceData& InInstanceData)
	: Owner(&InOwner), StateTree(&InStateTree), InstanceData(InInstanceData), ContextViews(reinterpret_cast<FStateTreeDataView*>(InlineViewStorage))
{
	static_assert(std::is_trivially_destructible_v<FStateTreeDataView>);
	if (const UStateTreeSchema* Schema = StateTree->GetSchema())
	{
		ContextDescs = &Schema->GetContextDataDescs();
		ContextDescData = ContextDescs->GetData();
		NumContextViews = ContextDescs->Num();
		// Few views fit in the raw inline storage and avoid a heap allocation. They are built with
		// placement new and never destroyed, which is why the view type must stay trivially
		// destructible.
		if (NumContextViews > InlineContextViews)
		{
			HeapContextViews.SetNum(NumContextViews);
			ContextViews = HeapContextViews.GetData();
		}
		else
		{
			for (int32 Index = 0; Index < NumContextViews; ++Index)
			{
				new (&ContextViews[Index]) FStateTreeDataView();
			}
		}
	}
	if (const int32 NumExternal = StateTree->GetExternalDataDescs().Num(); NumExternal > 0)
	{
		// Only one context at a time may borrow the instance's view array. A task that stops the
		// tree through its component creates a second context while the ticking one is still
		// alive; that one keeps to its own array, so the outer context's views are not cleared
		// under it.
		if (!InstanceData.bExternalViewStorageTaken)
		{
			InstanceData.bExternalViewStorageTaken = true;
			bHoldsExternalViewStorage = true;
			ExternalViews = &InstanceData.ExternalViewStorage;
		}
		ExternalViews->SetNum(NumExternal);
		// The borrowed array still holds the views of the previous context, and SetNum keeps
		// existing elements, so each one is cleared to avoid passing on stale pointers.
		for (FStateTreeDataView& View : *ExternalViews)
		{
			View = FStateTreeDataView();
		}
	}
}

FStateTreeExecutionContext::~FStateTreeExecutionContext()
{
	if (bHoldsExternalViewStorage)
	{
		InstanceData.bExternalViewStorageTaken = false;
	}
}

UWorld* FStateTreeExecutionContext::GetWorld() const
{
	return Owner ? Owner->GetWorld() : nullptr;
}

bool FStateTreeExecutionContext::RefuseContextData(FName Name, const FStateTreeDataView& View, const FStateTreeExternalDataDesc* Desc) const
{
	if (Desc)
	{
		UE_LOG(LogStateTree, Error, TEXT("SetContextDataByName: '%s' of %s needs a %s, got a %s"), *Name.ToString(), *StateTree->GetPathName(),
			*Desc->Struct->GetName(), View.Struct ? *View.Struct->GetName() : TEXT("value of no type"));
	}
	else
	{
		UE_LOG(LogStateTree, Error, TEXT("SetContextDataByName: the schema of %s has no context data '%s'"), *StateTree->GetPathName(), *Name.ToString());
	}
	return false;
}

FStateTreeDataView FStateTreeExecutionContext::GetContextDataByName(FName Name) const
{
	for (int32 Index = 0; Index < NumContextViews; ++Index)
	{
		if (ContextDescData[Index].Name == Name)
		{
			return ContextViews[Index];
		}
	}
	return FStateTreeDataView();
}

bool FStateTreeExecutionContext::CollectAndValidateExternalDataSlow()
{
	// Without a bound callback the views stay empty, and validation then passes only if no
	// external item is required.
	if (CollectExternalData.IsBound() && !CollectExternalData.Execute(*this, StateTree, StateTree->GetExternalDataDescs(), *ExternalViews))
	{
		return false;
	}
	return AreExternalDataViewsValid();
}

bool FStateTreeExecutionContext::AreExternalDataViewsValid() const
{
	const TArray<FStateTreeExternalDataDesc>& Descs = StateTree->GetExternalDataDescs();
	for (int32 Index = 0; Index < Descs.Num(); ++Index)
	{
		const FStateTreeDataView& View = (*ExternalViews)[Index];
		if (Descs[Index].IsRequired() && !View.IsValid())
		{
			return false;
		}
		// An optional item may be absent, but one that was supplied must still be of the described
		// type or a child of it.
		if (View.IsValid() && View.Struct && !View.Struct->IsChildOf(Descs[Index].Struct))
		{
			return false;
		}
	}
	return true;
}

bool FStateTreeExecutionContext::AreAllDataViewsValid()
{
	// The external data is gathered only once the context data has passed, so the callback does
	// not run for a context that is already unusable.
	return AreContextDataViewsValid() && CollectAndValidateExternalData();
}

FStateTreeDataView FStateTreeExecutionContext::GetExternalDataView(const FStateTreeExternalDataHandle& Handle) const
{
	return ExternalViews->IsValidIndex(Handle.DataIndex) ? (*ExternalViews)[Handle.DataIndex] : FStateTreeDataView();
}

bool FStateTreeExecutionContext::ReportNotRunnable(const TCHAR* Caller) const
{
	// In the order CheckRunnable tests (the external data was gathered already).
	if (!IsValid())
	{
		UE_LOG(LogStateTree, Error, TEXT("%s: %s was refused at load (%s); nothing runs."), Caller, *StateTree->GetPathName(),
			StateTree->GetLoadError().IsEmpty() ? TEXT("not linked") : *StateTree->GetLoadError());
	}
	else if (!AreContextDataViewsValid())
	{
		UE_LOG(LogStateTree, Error, TEXT("%s: %s is missing required context data."), Caller, *StateTree->GetPathName());
	}
	else
	{
		UE_LOG(LogStateTree, Error, TEXT("%s: %s is missing required external data."), Caller, *StateTree->GetPathName());
	}
	return false;
}

EStateTreeRunStatus FStateTreeExecutionContext::Start(const FStateTreeParameters* InitialParameters, int32 RandomSeed)
{
	if (!CheckRunnable(TEXT("Start")))
	{
		return EStateTreeRunStatus::Failed;
	}
	// Starting a running instance of this tree again first exits its states, so tasks can clean up
	// before Reset destroys their data.
	if (InstanceData.RunStatus == EStateTreeRunStatus::Running && InstanceData.Tree == StateTree)
	{
		Stop(EStateTreeRunStatus::Stopped);
	}
	InstanceData.Reset();
	InstanceData.Tree = StateTree;
	InstanceData.Parameters = StateTree->GetDefaultParameters();
	if (InitialParameters)
	{
		for (FStateTreeParameterValue& Value : InstanceData.Parameters.GetMutableValues())
		{
			// A given value is matched by ID first and by name second, so an override survives a
			// renamed parameter. If the types differ, for example a Float given for an Int32, the
			// tree's default stays.
			const FStateTreeParameterValue* Given = Value.ID.IsValid() ? InitialParameters->FindByID(Value.ID) : nullptr;
			if (Given == nullptr)
			{
				Given = InitialParameters->Find(Value.Name);
			}
			if (Given && Given->Type == Value.Type)
			{
				// A value found by name may carry another ID, so the tree's own ID is put back
				// after the copy.
				const FGuid ID = Value.ID;
				Value = *Given;
				Value.ID = ID;
			}
		}
	}
	InstanceData.RandomSeed = RandomSeed == -1 ? FMath::Rand() : RandomSeed;
	const std::vector<FTask>& Tasks = StateTree->GetCompiledTasks();
	InstanceData.Tasks.resize(Tasks.size());
	if (StateTree->GetInstanceMemorySize() > 0)
	{
		const std::align_val_t Alignment{size_t(StateTree->GetInstanceMemoryAlignment())};
		// The block comes from aligned operator new, so its deleter has to carry the same
		// alignment.
		InstanceData.TaskMemory = std::unique_ptr<uint8, StateTreeMemory::FAlignedDelete>(
			static_cast<uint8*>(::operator new(size_t(StateTree->GetInstanceMemorySize()), Alignment)), StateTreeMemory::FAlignedDelete{Alignment});
	}
	for (size_t Index = 0; Index < Tasks.size(); ++Index)
	{
		FStateTreeInstanceData::FTaskInstance& Instance = InstanceData.Tasks[Index];
		if (Tasks[Index].ScriptClass)
		{
			Instance.Object = NewObject<UStateTreeTaskBlueprintBase>(Owner, Tasks[Index].ScriptClass);
			Instance.Container = Instance.Object;
		}
		else if (Tasks[Index].InstanceType)
		{
			Instance.Container = InstanceData.TaskMemory.get() + Tasks[Index].InstanceOffset;
			// The struct is constructed once here. Each later entry assigns the template over it,
			// and Reset destroys it, so both rely on a live object at this address.
			Tasks[Index].InstanceType->InitializeStruct(Instance.Container);
			Instance.Struct = Tasks[Index].InstanceType;
		}
	}
	InstanceData.RunStatus = EStateTreeRunStatus::Running;
	// State 0 is the root, and its entry path leads on through first children to a leaf.
	// FirstToEnter is 0 because nothing is active yet.
	EnterStates(StateTree->GetCompiledStates()[0].EntryPath, 0, EStateTreeRunStatus::Running);
	return InstanceData.RunStatus;
}

EStateTreeRunStatus FStateTreeExecutionContext::Tick(float DeltaTime)
{
	if (InstanceData.RunStatus != EStateTreeRunStatus::Running || InstanceData.Tree != StateTree)
	{
		return InstanceData.RunStatus;
	}
	if (!CheckRunnable(TEXT("Tick")))
	{
		return InstanceData.RunStatus;
	}
	// A completion recorded during entry uses up this tick: the transition is made and no task is
	// ticked. Newly entered states get their first Tick on a later call.
	if (InstanceData.PendingCompletion != EStateTreeRunStatus::Running)
	{
		const EStateTreeRunStatus Completion = InstanceData.PendingCompletion;
		const int32 State = InstanceData.PendingState;
		// The pending fields are cleared before HandleCompletion, because the states it enters may
		// complete at once and record a new pending completion, which clearing afterwards would
		// lose.
		InstanceData.PendingCompletion = EStateTreeRunStatus::Running;
		InstanceData.PendingState = INDEX_NONE;
		HandleCompletion(Completion, State);
		return InstanceData.RunStatus;
	}
	int32 CompletedState = INDEX_NONE;
	const EStateTreeRunStatus Completion = TickTasks(DeltaTime, CompletedState);
	if (Completion != EStateTreeRunStatus::Running)
	{
		HandleCompletion(Completion, CompletedState);
	}
	return InstanceData.RunStatus;
}

EStateTreeRunStatus FStateTreeExecutionContext::Stop(EStateTreeRunStatus CompletionStatus)
{
	if (InstanceData.Tree != StateTree)
	{
		return InstanceData.RunStatus;
	}
	// A tree that has already ended has no active states, so stopping it changes nothing and its
	// Succeeded or Failed result stays readable.
	if (InstanceData.RunStatus == EStateTreeRunStatus::Running || !InstanceData.ActiveStates.IsEmpty())
	{
		// Bindings may read context data while the states exit.
		AreAllDataViewsValid();
		ExitStates(0, CompletionStatus);
		InstanceData.RunStatus = CompletionStatus;
		// A completion still waiting from entry is dropped, since its state has just been exited.
		InstanceData.PendingCompletion = EStateTreeRunStatus::Running;
	}
	return InstanceData.RunStatus;
}

// Refreshes the bound properties of one task before it is entered and, where its flags ask for it,
// before each Tick and before ExitState. The copy goes one way, from the source into the task's
// instance data, so a task that changes a bound property does not change the source.
void FStateTreeExecutionContext::CopyBindings(int32 TaskIndex)
{
	const FTask& Task = StateTree->GetCompiledTasks()[TaskIndex];
	void* Container = InstanceData.Tasks[TaskIndex].Container;
	if (Container == nullptr)
	{
		return;
	}
	for (const FBinding& Binding : Task.Bindings)
	{
		const FProperty& Target = *Binding.TargetProperty;
		void* TargetValue = Target.ContainerPtrToValuePtr(Container);
		switch (Binding.Source)
		{
		case EBindingSource::Context:
		{
			const FStateTreeDataView& View = ContextViews[Binding.SourceIndex];
			if (Target.GetKind() == EPropertyKind::Object)
			{
				// An object property holds a pointer, so the address of a local pointer is passed
				// as the source value. Other kinds are copied straight from the view's memory, and
				// keep their present value if the view is empty.
				UObject* Object = View.GetObject();
				Target.CopyValue(TargetValue, &Object);
			}
			else if (View.IsValid())
			{
				Target.CopyValue(TargetValue, View.Memory);
			}
			break;
		}
		case EBindingSource::Parameter:
		{
			const FStateTreeParameterValue& Value = InstanceData.Parameters.GetValues()[Binding.SourceIndex];
			// The target's kind selects the stored field, so the link step must have matched
			// parameter and property types. Struct targets are written as FVector, which means no
			// other struct type may be bound to a parameter.
			switch (Target.GetKind())
			{
			case EPropertyKind::Bool: *static_cast<bool*>(TargetValue) = Value.bValue; break;
			case EPropertyKind::Int32: *static_cast<int32*>(TargetValue) = static_cast<int32>(Value.IntValue); break;
			case EPropertyKind::Int64: *static_cast<int64*>(TargetValue) = Value.IntValue; break;
			case EPropertyKind::Float: *static_cast<float*>(TargetValue) = static_cast<float>(Value.NumberValue); break;
			case EPropertyKind::Double: *static_cast<double*>(TargetValue) = Value.NumberValue; break;
			case EPropertyKind::Name: *static_cast<FName*>(TargetValue) = Value.NameValue; break;
			case EPropertyKind::String: *static_cast<FString*>(TargetValue) = Value.StringValue; break;
			case EPropertyKind::Struct: *static_cast<FVector*>(TargetValue) = Value.VectorValue; break;
			case EPropertyKind::Object:
			{
				UObject* Object = Value.ObjectValue.Get();
				Target.CopyValue(TargetValue, &Object);
				break;
			}
			default: break;
			}
			break;
		}
		case EBindingSource::Task:
		{
			const void* SourceContainer = InstanceData.Tasks[Binding.SourceIndex].Container;
			if (SourceContainer)
			{
				Target.CopyValue(TargetValue, Binding.SourceProperty->ContainerPtrToValuePtr(SourceContainer));
			}
			break;
		}
		}
	}
}

// Makes NewPath the active path, keeping its first FirstToEnter states untouched. The active list
// and the tick entries are built for the whole path before the first EnterState call, so a task
// being entered already finds the deeper states listed as active.
void FStateTreeExecutionContext::EnterStates(const TArray<int32>& NewPath, int32 FirstToEnter, EStateTreeRunStatus PreviousStatus)
{
	// Raw access on these paths: they run on every state change.
	const FState* const States = StateTree->GetCompiledStates().data();
	const FTask* const Tasks = StateTree->GetCompiledTasks().data();
	FStateTreeInstanceData::FTaskInstance* const Instances = InstanceData.Tasks.data();
	const int32* const Path = NewPath.GetData();
	const int32 PathNum = NewPath.Num();
	// The states kept are the first FirstToEnter of NewPath already.
	TArray<int32>& Active = InstanceData.ActiveStates;
	Active.SetNum(FirstToEnter);
	std::vector<FStateTreeInstanceData::FTickEntry>& TickEntries = InstanceData.TickEntries;
	while (!TickEntries.empty() && TickEntries.back().Depth >= FirstToEnter)
	{
		TickEntries.pop_back();
	}
	for (int32 Depth = FirstToEnter; Depth < PathNum; ++Depth)
	{
		Active.Add(Path[Depth]);
		const TArray<int32>& TickTaskList = States[Path[Depth]].TickTasks;
		for (int32 Local = 0; Local < TickTaskList.Num(); ++Local)
		{
			const int32 TaskIndex = TickTaskList.GetData()[Local];
			const FTask& Task = Tasks[TaskIndex];
			const FStateTreeInstanceData::FTaskInstance& Instance = Instances[TaskIndex];
			// Each entry caches raw pointers into the tree and the task instances, so neither may
			// be rebuilt while entries exist. The copy flag is false for a task without bindings,
			// which saves the call on every tick.
			TickEntries.push_back(FStateTreeInstanceData::FTickEntry{Task.Node.get(), Instance.Object, Instance.Container, TaskIndex,
				Path[Depth], Depth, Task.bCopyOnTick && !Task.Bindings.IsEmpty()});
		}
	}
	for (int32 Depth = FirstToEnter; Depth < PathNum; ++Depth)
	{
		const FState& State = States[Path[Depth]];
		const FStateTreeTransitionResult Transition{State.Name, PreviousStatus};
		bool bStateFailed = false;
		const int32* const StateTasks = State.Tasks.GetData();
		const int32 NumStateTasks = State.Tasks.Num();
		for (int32 Local = 0; Local < NumStateTasks; ++Local)
		{
			const int32 TaskIndex = StateTasks[Local];
			const FTask& Task = Tasks[TaskIndex];
			FStateTreeInstanceData::FTaskInstance& Instance = Instances[TaskIndex];
			// Fresh instance data on every entry.
			if (Instance.Object)
			{
				CopyScriptProperties(Task.ScriptClass, Instance.Object, Task.ScriptTemplate);
			}
			else if (Instance.Struct)
			{
				Instance.Struct->CopyScriptStruct(Instance.Container, Task.InstanceTemplate.get());
			}
			// Bindings are copied after the template, which would otherwise overwrite the bound
			// values with defaults.
			if (!Task.Bindings.IsEmpty())
			{
				CopyBindings(TaskIndex);
			}
			CurrentInstanceMemory = Instance.Container;
			const EStateTreeRunStatus Result =
				Task.Node ? Task.Node->EnterState(*this, Transition) : Instance.Object->EnterState(*this, Transition);
			CurrentInstanceMemory = nullptr;
			// A completion during entry is only noted, together with the state that reported it.
			// Handling it here would start another state change while this path is still being
			// entered.
			if (IsCompletion(Result) && InstanceData.PendingCompletion == EStateTreeRunStatus::Running)
			{
				InstanceData.PendingCompletion = Result;
				InstanceData.PendingState = Path[Depth];
			}
			// The remaining tasks of a failed state are still entered. ExitStates calls ExitState
			// on every task of an active state, so each one needs its EnterState first.
			bStateFailed |= Result == EStateTreeRunStatus::Failed;
		}
		if (bStateFailed)
		{
			// A state that failed on entry is not entered any deeper: its child states' tasks would start
			// from data the failed task never provided (a goal it did not pick). The failure is handled
			// on the next tick, from this state.
			Active.SetNum(Depth + 1);
			// The first loop had already queued tick entries for the whole path. If path 0, 1, 2
			// fails at depth 1, states 0 and 1 stay active and the entries of depth 2 are removed
			// here.
			while (!TickEntries.empty() && TickEntries.back().Depth > Depth)
			{
				TickEntries.pop_back();
			}
			break;
		}
	}
}

// Exits states from the deepest up until KeepCount of them remain; 0 exits the whole tree. The
// active list is shortened only after the last ExitState call, so tasks still see the full path
// while they exit.
void FStateTreeExecutionContext::ExitStates(int32 KeepCount, EStateTreeRunStatus Status)
{
	const FState* const States = StateTree->GetCompiledStates().data();
	const FTask* const Tasks = StateTree->GetCompiledTasks().data();
	FStateTreeInstanceData::FTaskInstance* const Instances = InstanceData.Tasks.data();
	for (int32 Depth = InstanceData.ActiveStates.Num() - 1; Depth >= KeepCount; --Depth)
	{
		const FState& State = States[InstanceData.ActiveStates.GetData()[Depth]];
		const FStateTreeTransitionResult Transition{State.Name, Status};
		const int32* const StateTasks = State.Tasks.GetData();
		// Tasks exit in reverse order of entry. A binding reads from a state above or an earlier
		// task, so the source has not yet exited when the task that depends on it copies its
		// value.
		for (int32 Local = State.Tasks.Num() - 1; Local >= 0; --Local)
		{
			const int32 TaskIndex = StateTasks[Local];
			const FTask& Task = Tasks[TaskIndex];
			FStateTreeInstanceData::FTaskInstance& Instance = Instances[TaskIndex];
			if (Task.bCopyOnExit && !Task.Bindings.IsEmpty())
			{
				CopyBindings(TaskIndex);
			}
			CurrentInstanceMemory = Instance.Container;
			if (Task.Node)
			{
				Task.Node->ExitState(*this, Transition);
			}
			else
			{
				Instance.Object->ExitState(*this, Transition);
			}
			CurrentInstanceMemory = nullptr;
		}
	}
	// The test keeps SetNum from lengthening the list when it already holds KeepCount states or
	// fewer.
	if (KeepCount < InstanceData.ActiveStates.Num())
	{
		InstanceData.ActiveStates.SetNum(KeepCount);
	}
	std::vector<FStateTreeInstanceData::FTickEntry>& TickEntries = InstanceData.TickEntries;
	// Entries are stored in order of depth, so removing them from the back is enough.
	while (!TickEntries.empty() && TickEntries.back().Depth >= KeepCount)
	{
		TickEntries.pop_back();
	}
}

EStateTreeRunStatus FStateTreeExecutionContext::TickTasks(float DeltaTime, int32& OutCompletedState)
{
	EStateTreeRunStatus Completion = EStateTreeRunStatus::Running;
	OutCompletedState = INDEX_NONE;
	// Entries are grouped by state, root first; a state's result combines its tasks'. A task that
	// changes the active states from its Tick (by stopping the tree) ends the walk.
	const std::vector<FStateTreeInstanceData::FTickEntry>& Entries = InstanceData.TickEntries;
	// Size and buffer address are remembered so that a change to the entries made by a task can be
	// noticed after its Tick returns.
	const size_t Count = Entries.size();
	const FStateTreeInstanceData::FTickEntry* const Data = Entries.data();
	size_t Index = 0;
	while (Index < Count)
	{
		const int32 StateIndex = Data[Index].State;
		EStateTreeRunStatus StateResult = EStateTreeRunStatus::Running;
		for (; Index < Count && Data[Index].State == StateIndex; ++Index)
		{
			const FStateTreeInstanceData::FTickEntry& Entry = Data[Index];
			if (Entry.bCopyBindings)
			{
				CopyBindings(Entry.TaskIndex);
			}
			CurrentInstanceMemory = Entry.Container;
			const EStateTreeRunStatus Result = Entry.Node ? Entry.Node->Tick(*this, DeltaTime) : Entry.Object->Tick(*this, DeltaTime);
			StateResult = Combine(StateResult, Result);
			// This must be tested before the next entry is read, because Data may point to freed
			// or removed entries by then.
			if (Entries.size() != Count || Entries.data() != Data)
			{
				// Nothing is left to complete: the change has been made.
				CurrentInstanceMemory = nullptr;
				return EStateTreeRunStatus::Running;
			}
		}
		CurrentInstanceMemory = nullptr;
		if (StateResult != EStateTreeRunStatus::Running)
		{
			// The deepest completed state decides.
			Completion = StateResult;
			// States are visited root first and a later result replaces an earlier one. If the
			// root succeeds and the leaf fails in the same tick, the leaf's failure is what
			// HandleCompletion receives.
			OutCompletedState = StateIndex;
		}
	}
	return Completion;
}

// Looks for a transition from the completed state up through its parents. The nearest state wins,
// and within a state the first matching transition in its list, so a parent can catch completions
// its children do not handle. If nothing matches, the tree ends with the completion's own status.
void FStateTreeExecutionContext::HandleCompletion(EStateTreeRunStatus Completion, int32 CompletedState)
{
	const std::vector<FState>& States = StateTree->GetCompiledStates();
	for (int32 StateIndex = CompletedState; StateIndex != INDEX_NONE; StateIndex = States[StateIndex].Parent)
	{
		for (const FTransition& Transition : States[StateIndex].Transitions)
		{
			const bool bMatches = Transition.Trigger == EStateTreeTransitionTrigger::OnStateCompleted
				|| (Transition.Trigger == EStateTreeTransitionTrigger::OnStateSucceeded && Completion == EStateTreeRunStatus::Succeeded)
				|| (Transition.Trigger == EStateTreeTransitionTrigger::OnStateFailed && Completion == EStateTreeRunStatus::Failed);
			if (!bMatches)
			{
				continue;
			}
			if (Transition.Type == EStateTreeTransitionType::Succeeded || Transition.Type == EStateTreeTransitionType::Failed)
			{
				const EStateTreeRunStatus End =
					Transition.Type == EStateTreeTransitionType::Succeeded ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed;
				// RunStatus changes only after the states have exited, so tasks still see a
				// running tree during ExitState.
				ExitStates(0, End);
				InstanceData.RunStatus = End;
				return;
			}
			const TArray<int32>& NewPath = States[Transition.TargetState].EntryPath;
			const int32* const Active = InstanceData.ActiveStates.GetData();
			const int32* const Path = NewPath.GetData();
			const int32 Shared = FMath::Min(InstanceData.ActiveStates.Num(), NewPath.Num());
			int32 Common = 0;
			// Counts the leading states both paths share, but stops at the target so that it is
			// entered afresh even when already active. With 0, 1, 2 active and target 1 on path 0,
			// 1, 2, Common is 1: states 2 and 1 exit, then 1 and 2 are entered again. With path 0,
			// 3 and target 3, only the root is kept.
			while (Common < Shared && Active[Common] == Path[Common] && Path[Common] != Transition.TargetState)
			{
				++Common;
			}
			ExitStates(Common, Completion);
			EnterStates(NewPath, Common, Completion);
			return;
		}
	}
	ExitStates(0, Completion);
	InstanceData.RunStatus = Completion;
}
