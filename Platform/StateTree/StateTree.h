// UStateTree: a state-tree asset, as JSON under Content/:
//     { "$Class": "/Script/StateTreeModule.StateTree",
//       "Schema": { "$Class": "StateTreeAIComponentSchema", "ContextActorClass": "/Script/Engine.Pawn" },
//       "Parameters": [ { "Name": "WaitTime", "Type": "Float", "Value": "1.5", "ID": "<32 hex digits>" } ],
//       "States": [
//         { "Name": "Root" },
//         { "Name": "Wait", "Parent": "Root",
//           "Tasks": [ { "Name": "Delay", "Type": "StateTreeDelayTask", "Values": { "Duration": "2" },
//                        "Bindings": { "Duration": "Parameters.WaitTime" } } ],
//           "Transitions": [ { "Trigger": "OnStateCompleted", "Type": "GotoState", "State": "Next" } ] } ] }
// The first state is the root; a state's children are the states that name it as parent, in file
// order. A task's Type is a registered native task or a script task class; Values are instance-data
// (or task) properties in text form; Bindings copy into instance-data properties from
// "Context.<item>", "Parameters.<name>" or "<task>.<property>" of a task in a state above or earlier
// in the same state. At load the tree links: it builds its states, tasks, bindings and external-data
// list and checks them; an unknown task type, a missing or wrongly typed value or binding, a
// transition to a missing state, a binding to a context item the schema lacks, or a bad parameter
// refuses the tree (IsReadyToRun false, GetLoadError, an error naming the asset in LogStateTree).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Object/UObject/Object.h"
#include "StateTree/StateTreeTaskBase.h"
#include "StateTree/StateTreeTypes.h"

#include <memory>
#include <vector>

class FProperty;
class UStateTreeSchema;

struct FStateTreeParameterDesc
{
	KSTRUCT(FStateTreeParameterDesc, KPROPERTY(Name, CPF_Edit), KPROPERTY(Type, CPF_Edit), KPROPERTY(Value, CPF_Edit), KPROPERTY(ID, CPF_Edit))
	FName Name;
	EStateTreeParameterType Type = EStateTreeParameterType::Float;
	FString Value;
	FString ID;
	bool operator==(const FStateTreeParameterDesc& Other) const = default;
};

struct FStateTreeTaskDesc
{
	KSTRUCT(FStateTreeTaskDesc, KPROPERTY(Name, CPF_Edit), KPROPERTY(Type, CPF_Edit), KPROPERTY(Values, CPF_Edit), KPROPERTY(Bindings, CPF_Edit))
	FName Name;
	FString Type;
	TMap<FName, FString> Values;
	TMap<FName, FString> Bindings;
	bool operator==(const FStateTreeTaskDesc& Other) const;
};

struct FStateTreeTransitionDesc
{
	KSTRUCT(FStateTreeTransitionDesc, KPROPERTY(Trigger, CPF_Edit), KPROPERTY(Type, CPF_Edit), KPROPERTY(State, CPF_Edit))
	EStateTreeTransitionTrigger Trigger = EStateTreeTransitionTrigger::OnStateCompleted;
	EStateTreeTransitionType Type = EStateTreeTransitionType::GotoState;
	FName State;
	bool operator==(const FStateTreeTransitionDesc& Other) const = default;
};

struct FStateTreeStateDesc
{
	KSTRUCT(FStateTreeStateDesc, KPROPERTY(Name, CPF_Edit), KPROPERTY(Parent, CPF_Edit), KPROPERTY(Tasks, CPF_Edit),
		KPROPERTY(Transitions, CPF_Edit))
	FName Name;
	FName Parent;
	TArray<FStateTreeTaskDesc> Tasks;
	TArray<FStateTreeTransitionDesc> Transitions;
	bool operator==(const FStateTreeStateDesc& Other) const = default;
};

// The linked form, read by the execution context.
namespace StateTreeCompiled
{
	enum class EBindingSource : uint8
	{
		Context,
		Parameter,
		Task,
	};
	struct FBinding
	{
		EBindingSource Source = EBindingSource::Context;
		// Context item, parameter or task index.
		int32 SourceIndex = INDEX_NONE;
		const FProperty* SourceProperty = nullptr;
		const FProperty* TargetProperty = nullptr;
	};
	struct FTask
	{
		FName Name;
		int32 State = INDEX_NONE;
		// Native task (null for a script task).
		std::unique_ptr<FStateTreeTaskBase> Node;
		const UScriptStruct* InstanceType = nullptr;
		// Defaults of the instance data with the tree's values applied (native tasks).
		std::shared_ptr<uint8> InstanceTemplate;
		// Script task: its class and a template object holding the tree's values.
		UClass* ScriptClass = nullptr;
		UStateTreeTaskBlueprintBase* ScriptTemplate = nullptr;
		TArray<FBinding> Bindings;
		// Where its instance data lies in an instance's block of native instance data.
		int32 InstanceOffset = 0;
		bool bShouldCallTick = true;
		bool bCopyOnTick = true;
		bool bCopyOnExit = true;
	};
	struct FTransition
	{
		EStateTreeTransitionTrigger Trigger = EStateTreeTransitionTrigger::OnStateCompleted;
		EStateTreeTransitionType Type = EStateTreeTransitionType::GotoState;
		int32 TargetState = INDEX_NONE;
	};
	struct FState
	{
		FName Name;
		int32 Parent = INDEX_NONE;
		TArray<int32> Children;
		TArray<int32> Tasks;
		// Its tasks that are ticked, in order.
		TArray<int32> TickTasks;
		// The active states once this one is entered: from the root down to it, then first children
		// down to a leaf.
		TArray<int32> EntryPath;
		TArray<FTransition> Transitions;
	};
}

class UStateTree : public UObject
{
	KCLASS_DECLARE(UStateTree, UObject)

public:
	UStateTree();
	~UStateTree() override;

	UStateTreeSchema* Schema = nullptr;
	TArray<FStateTreeParameterDesc> Parameters;
	TArray<FStateTreeStateDesc> States;

	void PostLoad() override;
	// Links the tree (see the banner); PostLoad calls it, code-built trees call it when complete.
	bool Link();
	[[nodiscard]] bool IsReadyToRun() const { return bReadyToRun; }
	[[nodiscard]] const FString& GetLoadError() const { return LoadError; }

	[[nodiscard]] const UStateTreeSchema* GetSchema() const { return Schema; }
	// The parameters with their default values.
	[[nodiscard]] const FStateTreeParameters& GetDefaultParameters() const { return DefaultParameters; }
	[[nodiscard]] const TArray<FStateTreeExternalDataDesc>& GetExternalDataDescs() const { return ExternalDataDescs; }
	[[nodiscard]] const std::vector<StateTreeCompiled::FState>& GetCompiledStates() const { return CompiledStates; }
	[[nodiscard]] const std::vector<StateTreeCompiled::FTask>& GetCompiledTasks() const { return CompiledTasks; }
	[[nodiscard]] int32 FindStateIndex(FName StateName) const;
	// Size of the block that holds the instance data of every native task of one instance.
	[[nodiscard]] int32 GetInstanceMemorySize() const { return InstanceMemorySize; }
	[[nodiscard]] int32 GetInstanceMemoryAlignment() const { return InstanceMemoryAlignment; }

	// Used by FStateTreeLinker.
	int32 AddExternalData(const UStruct* Struct, EStateTreeExternalDataRequirement Requirement);

private:
	bool Fail(const FString& Error);
	bool LinkTask(const FStateTreeTaskDesc& Desc, int32 StateIndex, StateTreeCompiled::FTask& OutTask);
	bool LinkBinding(const StateTreeCompiled::FTask& Task, FName TargetName, const FString& SourcePath, StateTreeCompiled::FBinding& OutBinding);
	bool IsTaskAbove(int32 SourceTask, int32 TargetState, int32 TargetTaskIndex) const;
	// Entry paths, tick lists and the instance-data layout, once the tree is linked.
	void BuildRuntimeLayout();

	FStateTreeParameters DefaultParameters;
	TArray<FStateTreeExternalDataDesc> ExternalDataDescs;
	std::vector<StateTreeCompiled::FState> CompiledStates;
	std::vector<StateTreeCompiled::FTask> CompiledTasks;
	int32 InstanceMemorySize = 0;
	int32 InstanceMemoryAlignment = 16;
	bool bReadyToRun = false;
	FString LoadError;
};
