/*
 * Turns the described parameters, states and tasks of a state tree into compiled arrays that refer
 * to each other by index. PostLoad calls Link, which works in passes: parameters, state names,
 * parents, transitions and tasks, bindings, external data, and last the runtime layout. Each pass
 * relies on what the earlier ones filled in, so their order matters. The first failure goes
 * through Fail, which records the reason and ends the link; the compiled arrays may then be half
 * filled, so bReadyToRun decides whether they can be used.
 */
#include "StateTree/StateTree.h"

#include "Core/Math/MathUtility.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/Reflection/Property.h"
#include "Object/Reflection/PropertyText.h"
#include "Object/UObject/Package.h"
#include "StateTree/StateTreeMemory.h"
#include "StateTree/StateTreeSchema.h"

#include <algorithm>

using namespace StateTreeCompiled;

KCLASS_DEFINE(UStateTree, KCLASS_PACKAGE("StateTreeModule"), KPROPERTY(Schema, CPF_Edit | CPF_InstancedReference),
	KPROPERTY(Parameters, CPF_Edit), KPROPERTY(States, CPF_Edit))

namespace
{
	// Whether a value of Source can be copied into Target.
	bool ArePropertiesCompatible(const FProperty& Source, const FProperty& Target)
	{
		// Kinds must be equal, with no numeric conversion: an Int32 source is refused for an Int64
		// target.
		if (Source.GetKind() != Target.GetKind())
		{
			return false;
		}
		switch (Source.GetKind())
		{
		case EPropertyKind::Struct:
			return Source.GetStruct() == Target.GetStruct();
		case EPropertyKind::Object:
		case EPropertyKind::WeakObject:
			// The source's class must be the target's class or derive from it, so that whatever
			// the source holds fits the target. A property without a class on either side is
			// refused.
			return Source.GetPropertyClass() && Target.GetPropertyClass() && Source.GetPropertyClass()->IsChildOf(Target.GetPropertyClass());
		default:
			return true;
		}
	}

	// Looser on width than ArePropertiesCompatible: an Int parameter fits both integer sizes, and
	// Float and Double parameters each fit both floating-point sizes.
	bool IsParameterCompatible(EStateTreeParameterType Type, const FProperty& Target)
	{
		switch (Type)
		{
		case EStateTreeParameterType::Bool: return Target.GetKind() == EPropertyKind::Bool;
		case EStateTreeParameterType::Int: return Target.GetKind() == EPropertyKind::Int32 || Target.GetKind() == EPropertyKind::Int64;
		case EStateTreeParameterType::Float:
		case EStateTreeParameterType::Double: return Target.GetKind() == EPropertyKind::Float || Target.GetKind() == EPropertyKind::Double;
		case EStateTreeParameterType::Name: return Target.GetKind() == EPropertyKind::Name;
		case EStateTreeParameterType::String: return Target.GetKind() == EPropertyKind::String;
		case EStateTreeParameterType::Vector: return Target.GetKind() == EPropertyKind::Struct && Target.GetStruct() == TBaseStructure<FVector>::Get();
		case EStateTreeParameterType::Object: return Target.GetKind() == EPropertyKind::Object;
		}
		return false;
	}
}

namespace
{
	// With equal counts, finding each of A's keys in B with an equal value proves the maps the
	// same, whatever their order.
	bool SameMap(const TMap<FName, FString>& A, const TMap<FName, FString>& B)
	{
		if (A.Num() != B.Num())
		{
			return false;
		}
		for (const auto& [Key, Value] : A)
		{
			const FString* Other = B.Find(Key);
			if (Other == nullptr || !Other->Equals(Value))
			{
				return false;
			}
		}
		return true;
	}
}

bool FStateTreeTaskDesc::operator==(const FStateTreeTaskDesc& Other) const
{
	return Name == Other.Name && Type.Equals(Other.Type) && SameMap(Values, Other.Values) && SameMap(Bindings, Other.Bindings);
}

UStateTree::UStateTree() = default;
UStateTree::~UStateTree() = default;

void UStateTree::PostLoad()
{
	Super::PostLoad();
	// A refused tree still finishes loading. Link only stores its reason in LoadError, so the log
	// line has to be written here.
	if (!Link())
	{
		UE_LOG(LogStateTree, Error, TEXT("State tree %s refused: %s"), *GetPathName(), *LoadError);
	}
}

bool UStateTree::Fail(const FString& Error)
{
	// The first error wins, so a later call cannot replace the original reason. The result is
	// false in each case, which lets callers return Fail(...) directly.
	if (LoadError.IsEmpty())
	{
		LoadError = Error;
	}
	bReadyToRun = false;
	return false;
}

// Also serves as the duplicate check while Link is still naming states: entries not yet reached
// have no name, and Link refuses an empty name before it searches.
int32 UStateTree::FindStateIndex(FName StateName) const
{
	for (int32 Index = 0; Index < int32(CompiledStates.size()); ++Index)
	{
		if (CompiledStates[Index].Name == StateName)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

// Keeps one entry per struct, so a repeated request gets the first one's index. A later optional
// request does not weaken an entry that is already required.
int32 UStateTree::AddExternalData(const UStruct* Struct, EStateTreeExternalDataRequirement Requirement)
{
	for (int32 Index = 0; Index < ExternalDataDescs.Num(); ++Index)
	{
		FStateTreeExternalDataDesc& Desc = ExternalDataDescs[Index];
		if (Desc.Struct == Struct)
		{
			// Required by any task makes it required.
			if (Requirement == EStateTreeExternalDataRequirement::Required)
			{
				Desc.Requirement = Requirement;
			}
			return Index;
		}
	}
	return ExternalDataDescs.Add(FStateTreeExternalDataDesc(FName(*Struct->GetName()), Struct, FGuid(), Requirement));
}

bool UStateTree::Link()
{
	// Everything a former link produced is cleared first, so that Link can run again. Left-over
	// tasks, for instance, would make LinkTask report each name as used twice.
	bReadyToRun = false;
	LoadError.Reset();
	DefaultParameters = FStateTreeParameters();
	ExternalDataDescs.Reset();
	CompiledStates.clear();
	CompiledTasks.clear();

	if (Schema == nullptr)
	{
		return Fail(TEXT("no schema"));
	}
	// Must come before the bindings, which store an index into this list of context items.
	Schema->RefreshContextDataDescs();

	for (const FStateTreeParameterDesc& Desc : Parameters)
	{
		if (Desc.Name.IsNone() || DefaultParameters.Find(Desc.Name))
		{
			return Fail(FString::Printf(TEXT("parameter '%s' has no name or is defined twice"), *Desc.Name.ToString()));
		}
		FStateTreeParameterValue Value;
		Value.Name = Desc.Name;
		Value.Type = Desc.Type;
		// An empty id or an empty value text is accepted and leaves the default in place; only
		// text that is present has to parse.
		if (!Desc.ID.IsEmpty() && !StateTreeGuid::Parse(Desc.ID, Value.ID))
		{
			return Fail(FString::Printf(TEXT("parameter '%s': '%s' is not an id"), *Desc.Name.ToString(), *Desc.ID));
		}
		FString Error;
		if (!Desc.Value.IsEmpty() && !Value.SetFromText(Desc.Value, &Error))
		{
			return Fail(FString::Printf(TEXT("parameter '%s': %s"), *Desc.Name.ToString(), *Error));
		}
		// Added in description order, and only after the checks, so the duplicate test above sees
		// just the earlier parameters. Bindings refer to a parameter by its position here.
		DefaultParameters.GetMutableValues().Add(Value);
	}

	if (States.IsEmpty())
	{
		return Fail(TEXT("no states"));
	}
	// All states get their names before anything refers to them, so a transition may name a state
	// that is listed later.
	CompiledStates.resize(States.Num());
	for (int32 Index = 0; Index < States.Num(); ++Index)
	{
		const FStateTreeStateDesc& Desc = States[Index];
		if (Desc.Name.IsNone() || FindStateIndex(Desc.Name) != INDEX_NONE)
		{
			return Fail(FString::Printf(TEXT("state %d has no name or a name used twice ('%s')"), Index, *Desc.Name.ToString()));
		}
		CompiledStates[Index].Name = Desc.Name;
	}
	for (int32 Index = 0; Index < States.Num(); ++Index)
	{
		const FStateTreeStateDesc& Desc = States[Index];
		// The first state is the root. It gets no parent, which is what ends the upward walks in
		// BuildRuntimeLayout and IsTaskAbove.
		if (Index == 0)
		{
			if (!Desc.Parent.IsNone())
			{
				return Fail(FString::Printf(TEXT("the root state '%s' names a parent"), *Desc.Name.ToString()));
			}
			continue;
		}
		// A state that names no parent becomes a child of the root. A parent must have a lower
		// index, which rules out cycles and a state being its own parent: state 3 may name state
		// 1, but not 3 or 5.
		const int32 Parent = Desc.Parent.IsNone() ? 0 : FindStateIndex(Desc.Parent);
		if (Parent == INDEX_NONE || Parent >= Index)
		{
			return Fail(FString::Printf(TEXT("state '%s': parent '%s' is missing or listed after it"), *Desc.Name.ToString(), *Desc.Parent.ToString()));
		}
		CompiledStates[Index].Parent = Parent;
		// Children keep the order of the description, and the first one matters:
		// BuildRuntimeLayout descends into it by default.
		CompiledStates[Parent].Children.Add(Index);
	}
	for (int32 Index = 0; Index < States.Num(); ++Index)
	{
		for (const FStateTreeTransitionDesc& Desc : States[Index].Transitions)
		{
			// The target stays INDEX_NONE for transition types other than GotoState and Parent.
			FTransition Transition{Desc.Trigger, Desc.Type, INDEX_NONE};
			if (Desc.Type == EStateTreeTransitionType::GotoState)
			{
				Transition.TargetState = FindStateIndex(Desc.State);
				if (Transition.TargetState == INDEX_NONE)
				{
					return Fail(FString::Printf(TEXT("state '%s': transition to the missing state '%s'"), *States[Index].Name.ToString(),
						*Desc.State.ToString()));
				}
			}
			else if (Desc.Type == EStateTreeTransitionType::Parent)
			{
				// The parent is already resolved by the loop before, so this transition needs only
				// the stored index.
				Transition.TargetState = CompiledStates[Index].Parent;
				if (Transition.TargetState == INDEX_NONE)
				{
					return Fail(FString::Printf(TEXT("state '%s': the root has no parent to go to"), *States[Index].Name.ToString()));
				}
			}
			CompiledStates[Index].Transitions.Add(Transition);
		}
		for (const FStateTreeTaskDesc& TaskDesc : States[Index].Tasks)
		{
			FTask Task;
			if (!LinkTask(TaskDesc, Index, Task))
			{
				return false;
			}
			// The index is taken before the push, so it is the one the task is about to get.
			// LinkTask has run by then and compared the name with earlier tasks only.
			CompiledStates[Index].Tasks.Add(int32(CompiledTasks.size()));
			CompiledTasks.push_back(std::move(Task));
		}
	}
	// Bindings, once every task exists (they may name tasks of states above).
	for (int32 StateIndex = 0; StateIndex < States.Num(); ++StateIndex)
	{
		for (int32 Local = 0; Local < States[StateIndex].Tasks.Num(); ++Local)
		{
			const FStateTreeTaskDesc& Desc = States[StateIndex].Tasks[Local];
			// Each described task was compiled in order or the link failed, so Local is the same
			// position in both lists. No tasks are added from here on, which keeps this reference
			// valid.
			FTask& Task = CompiledTasks[CompiledStates[StateIndex].Tasks[Local]];
			for (const auto& [Target, Source] : Desc.Bindings)
			{
				FBinding Binding;
				if (!LinkBinding(Task, Target, Source, Binding))
				{
					return false;
				}
				// LinkBinding searches the tasks of the whole tree, so the order between source
				// and target is checked here.
				if (Binding.Source == EBindingSource::Task && !IsTaskAbove(Binding.SourceIndex, StateIndex, Local))
				{
					return Fail(FString::Printf(TEXT("task '%s': binding '%s' names a task that is not above it"), *Task.Name.ToString(), *Source));
				}
				Task.Bindings.Add(Binding);
			}
		}
	}
	FStateTreeLinker Linker(*this);
	for (FTask& Task : CompiledTasks)
	{
		// Script tasks have no node and are skipped.
		if (Task.Node && !Task.Node->Link(Linker))
		{
			return Fail(FString::Printf(TEXT("task '%s' could not link its external data"), *Task.Name.ToString()));
		}
	}
	BuildRuntimeLayout();
	bReadyToRun = true;
	return true;
}

void UStateTree::BuildRuntimeLayout()
{
	for (int32 Index = 0; Index < int32(CompiledStates.size()); ++Index)
	{
		FState& State = CompiledStates[Index];
		// The path runs from the root to the state, then on through first children to a leaf. With
		// root 0, state 1 below it, and states 2 and 3 below state 1, the path of 1 is 0, 1, 2 and
		// the path of 3 is 0, 1, 3.
		State.EntryPath.Reset();
		for (int32 Walk = Index; Walk != INDEX_NONE; Walk = CompiledStates[Walk].Parent)
		{
			State.EntryPath.Add(Walk);
		}
		// The walk above collected the states from the bottom up; the path has to start at the
		// root.
		std::reverse(State.EntryPath.begin(), State.EntryPath.end());
		for (int32 Walk = Index; !CompiledStates[Walk].Children.IsEmpty();)
		{
			Walk = CompiledStates[Walk].Children[0];
			State.EntryPath.Add(Walk);
		}
		// Keeps the order of the state's tasks while leaving out those that do not tick.
		State.TickTasks.Reset();
		for (const int32 TaskIndex : State.Tasks)
		{
			if (CompiledTasks[TaskIndex].bShouldCallTick)
			{
				State.TickTasks.Add(TaskIndex);
			}
		}
	}
	// Places the instance data of all node tasks one after another in a single block. Tasks
	// without a node or without an instance type take no room and get no offset here.
	int32 Offset = 0;
	InstanceMemoryAlignment = 16;
	for (FTask& Task : CompiledTasks)
	{
		if (Task.Node && Task.InstanceType)
		{
			// At least 1, because the rounding below divides by it.
			const int32 Alignment = FMath::Max(Task.InstanceType->GetOps().Alignment, 1);
			InstanceMemoryAlignment = FMath::Max(InstanceMemoryAlignment, Alignment);
			// Rounds up to the next multiple of the alignment: offset 20 with alignment 8 gives 27
			// / 8 * 8 = 24.
			Offset = (Offset + Alignment - 1) / Alignment * Alignment;
			Task.InstanceOffset = Offset;
			Offset += Task.InstanceType->GetStructureSize();
		}
	}
	InstanceMemorySize = Offset;
}

// Creates the task from its type name, applies the described values and copies out its flags. The
// registry is asked first, so a registered node type wins over a class of the same name.
bool UStateTree::LinkTask(const FStateTreeTaskDesc& Desc, int32 StateIndex, FTask& OutTask)
{
	OutTask.State = StateIndex;
	// An unnamed task takes its type as its name, so two unnamed tasks of one type clash, even in
	// different states.
	OutTask.Name = Desc.Name.IsNone() ? FName(*Desc.Type) : Desc.Name;
	// Names must be unique across the whole tree, because a binding names its source task without
	// naming a state.
	for (const FTask& Other : CompiledTasks)
	{
		if (Other.Name == OutTask.Name)
		{
			return Fail(FString::Printf(TEXT("two tasks are named '%s'"), *OutTask.Name.ToString()));
		}
	}
	OutTask.Node = FStateTreeTaskRegistry::Create(Desc.Type);
	// The places a described value can go: first the instance data or script object, then the node
	// itself. When both have the property, the first one gets the value.
	void* ValueContainers[2] = {nullptr, nullptr};
	const UStruct* ValueStructs[2] = {nullptr, nullptr};
	if (OutTask.Node)
	{
		OutTask.Node->Name = OutTask.Name;
		OutTask.InstanceType = OutTask.Node->GetInstanceDataType();
		if (OutTask.InstanceType)
		{
			OutTask.InstanceTemplate = StateTreeMemory::MakeStruct(OutTask.InstanceType);
			ValueContainers[0] = OutTask.InstanceTemplate.get();
			ValueStructs[0] = OutTask.InstanceType;
		}
		if (const UScriptStruct* TaskStruct = OutTask.Node->GetTaskStruct())
		{
			ValueContainers[1] = OutTask.Node.get();
			ValueStructs[1] = TaskStruct;
		}
	}
	else
	{
		UClass* Class = FindClass(Desc.Type);
		// An abstract class is refused because the template below has to be an instance of it.
		if (Class == nullptr || !Class->IsChildOf(UStateTreeTaskBlueprintBase::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
		{
			return Fail(FString::Printf(TEXT("state '%s': unknown task type '%s'"), *States[StateIndex].Name.ToString(), *Desc.Type));
		}
		OutTask.ScriptClass = Class;
		OutTask.ScriptTemplate = NewObject<UStateTreeTaskBlueprintBase>(this, Class);
		ValueContainers[0] = OutTask.ScriptTemplate;
		ValueStructs[0] = Class;
	}
	for (const auto& [PropertyName, Text] : Desc.Values)
	{
		bool bApplied = false;
		for (int32 Side = 0; Side < 2 && !bApplied; ++Side)
		{
			const FProperty* Property = ValueStructs[Side] ? ValueStructs[Side]->FindPropertyByName(PropertyName) : nullptr;
			if (Property == nullptr)
			{
				continue;
			}
			FString Error;
			if (!FPropertyText::ImportText(*Property, Text, Property->ContainerPtrToValuePtr(ValueContainers[Side]), nullptr, &Error))
			{
				// Text that does not parse fails the link at once; the second place is not tried.
				return Fail(FString::Printf(TEXT("task '%s': value of '%s': %s"), *OutTask.Name.ToString(), *PropertyName.ToString(), *Error));
			}
			bApplied = true;
		}
		// A value for an unknown property is an error rather than ignored, so a misspelled name
		// shows up at load.
		if (!bApplied)
		{
			return Fail(FString::Printf(TEXT("task '%s' has no property '%s'"), *OutTask.Name.ToString(), *PropertyName.ToString()));
		}
	}
	// Read after the values are applied, so that a value which sets one of these flags takes
	// effect. The copies let later code treat node and script tasks alike.
	if (OutTask.Node)
	{
		OutTask.bShouldCallTick = OutTask.Node->bShouldCallTick;
		OutTask.bCopyOnTick = OutTask.Node->bShouldCopyBoundPropertiesOnTick;
		OutTask.bCopyOnExit = OutTask.Node->bShouldCopyBoundPropertiesOnExitState;
	}
	else
	{
		OutTask.bShouldCallTick = OutTask.ScriptTemplate->bShouldCallTick;
		OutTask.bCopyOnTick = OutTask.ScriptTemplate->bShouldCopyBoundPropertiesOnTick;
		OutTask.bCopyOnExit = OutTask.ScriptTemplate->bShouldCopyBoundPropertiesOnExitState;
	}
	return true;
}

bool UStateTree::LinkBinding(const FTask& Task, FName TargetName, const FString& SourcePath, FBinding& OutBinding)
{
	// Bindings reach the script object or the instance data only. A property of the node itself
	// can be given a value but not a binding.
	const UStruct* TargetStruct = Task.ScriptClass ? static_cast<const UStruct*>(Task.ScriptClass) : Task.InstanceType;
	OutBinding.TargetProperty = TargetStruct ? TargetStruct->FindPropertyByName(TargetName) : nullptr;
	if (OutBinding.TargetProperty == nullptr)
	{
		return Fail(FString::Printf(TEXT("task '%s': binding to the missing property '%s'"), *Task.Name.ToString(), *TargetName.ToString()));
	}
	const int32 Dot = SourcePath.Find(TEXT("."), ESearchCase::CaseSensitive);
	// Catches a missing dot as well as an empty source such as ".Speed".
	if (Dot <= 0)
	{
		return Fail(FString::Printf(TEXT("task '%s': binding source '%s' is not of the form Source.Name"), *Task.Name.ToString(), *SourcePath));
	}
	// "Parameters.Speed" has its dot at 10, giving the scope "Parameters" and the item "Speed".
	const FString Scope = SourcePath.Left(Dot);
	const FName Item(*SourcePath.RightChop(Dot + 1));
	const FProperty& Target = *OutBinding.TargetProperty;
	const FString Where = FString::Printf(TEXT("task '%s': binding '%s' <- '%s'"), *Task.Name.ToString(), *TargetName.ToString(), *SourcePath);

	// The scopes Context and Parameters are tested before task names, so a task with either name
	// cannot be reached as a source.
	if (Scope == TEXT("Context"))
	{
		const TArray<FStateTreeExternalDataDesc>& Descs = Schema->GetContextDataDescs();
		for (int32 Index = 0; Index < Descs.Num(); ++Index)
		{
			if (Descs[Index].Name != Item)
			{
				continue;
			}
			const UStruct* Type = Descs[Index].Struct;
			const UClass* TypeClass = dynamic_cast<const UClass*>(Type);
			// A context item described by a class needs an object property of that class or a base
			// of it; one described by a plain struct needs a property of exactly that struct.
			const bool bMatch = TypeClass ? Target.GetKind() == EPropertyKind::Object && Target.GetPropertyClass() && TypeClass->IsChildOf(Target.GetPropertyClass())
										  : Target.GetKind() == EPropertyKind::Struct && Target.GetStruct() == Type;
			if (!bMatch)
			{
				return Fail(Where + TEXT(": the context item's type does not fit the property"));
			}
			OutBinding.Source = EBindingSource::Context;
			OutBinding.SourceIndex = Index;
			return true;
		}
		return Fail(Where + TEXT(": the schema has no such context item"));
	}
	if (Scope == TEXT("Parameters"))
	{
		const TArray<FStateTreeParameterValue>& Values = DefaultParameters.GetValues();
		for (int32 Index = 0; Index < Values.Num(); ++Index)
		{
			if (Values[Index].Name == Item)
			{
				if (!IsParameterCompatible(Values[Index].Type, Target))
				{
					return Fail(Where + TEXT(": the parameter's type does not fit the property"));
				}
				OutBinding.Source = EBindingSource::Parameter;
				OutBinding.SourceIndex = Index;
				return true;
			}
		}
		return Fail(Where + TEXT(": no such parameter"));
	}
	for (int32 Index = 0; Index < int32(CompiledTasks.size()); ++Index)
	{
		const FTask& Source = CompiledTasks[Index];
		if (Source.Name.ToString() != Scope)
		{
			continue;
		}
		// The source is looked up in the same place as a target: script object or instance data,
		// not the node.
		const UStruct* SourceStruct = Source.ScriptClass ? static_cast<const UStruct*>(Source.ScriptClass) : Source.InstanceType;
		OutBinding.SourceProperty = SourceStruct ? SourceStruct->FindPropertyByName(Item) : nullptr;
		if (OutBinding.SourceProperty == nullptr)
		{
			return Fail(Where + TEXT(": the source task has no such property"));
		}
		if (!ArePropertiesCompatible(*OutBinding.SourceProperty, Target))
		{
			return Fail(Where + TEXT(": the source property's type does not fit the property"));
		}
		OutBinding.Source = EBindingSource::Task;
		OutBinding.SourceIndex = Index;
		return true;
	}
	return Fail(Where + TEXT(": no such task"));
}

// A task is above another when it comes earlier in the same state or belongs to an ancestor state.
// Tasks of sibling or child states do not count.
bool UStateTree::IsTaskAbove(int32 SourceTask, int32 TargetState, int32 TargetTaskIndex) const
{
	const int32 SourceState = CompiledTasks[SourceTask].State;
	if (SourceState == TargetState)
	{
		// Strictly less, so a task cannot be its own source: the task at position 1 may read from
		// position 0, but not from 1 or 2.
		return CompiledStates[TargetState].Tasks.IndexOfByKey(SourceTask) < TargetTaskIndex;
	}
	for (int32 State = CompiledStates[TargetState].Parent; State != INDEX_NONE; State = CompiledStates[State].Parent)
	{
		if (State == SourceState)
		{
			return true;
		}
	}
	return false;
}
