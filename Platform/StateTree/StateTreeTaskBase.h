// State-tree tasks.
//
// A native task is a struct derived from FStateTreeTaskBase, registered by name
// (FStateTreeTaskRegistry::Register<T>()), with an instance-data struct (GetInstanceDataType) that
// holds its per-run values: a tree names the task by its struct name and gives instance-data values
// and bindings. Its flags say whether Tick is called and whether bound properties are copied before
// Tick and ExitState (they are always copied before EnterState). Tasks ask for external data (world
// subsystems, components, actors) through handles linked when the tree loads (Link).
// FStateTreeAIActionTaskBase is the base of tasks that act for an AI controller, taken from the
// context data "AIController".
// UStateTreeTaskBlueprintBase is the base of tasks written as content classes: the object is its own
// instance data (one copy per run), with EnterState, ExitState and a virtual Tick, and FinishTask.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/String/Name.h"
#include "Object/UObject/Object.h"
#include "StateTree/StateTreeTypes.h"

#include <functional>
#include <memory>

class AAIController;
class FStateTreeExecutionContext;
class UStateTree;

// Index of one external data item of a tree.
struct FStateTreeExternalDataHandle
{
	int32 DataIndex = INDEX_NONE;
	EStateTreeExternalDataRequirement Requirement = EStateTreeExternalDataRequirement::Required;
	[[nodiscard]] bool IsValid() const { return DataIndex != INDEX_NONE; }
};

template <class T, EStateTreeExternalDataRequirement Req = EStateTreeExternalDataRequirement::Required>
struct TStateTreeExternalDataHandle : FStateTreeExternalDataHandle
{
	using DataType = T;
	TStateTreeExternalDataHandle() { Requirement = Req; }
};

// Collects what a tree's tasks ask for while the tree links.
class FStateTreeLinker
{
public:
	explicit FStateTreeLinker(UStateTree& InTree) : Tree(InTree) {}

	template <class T, EStateTreeExternalDataRequirement Req>
	void LinkExternalData(TStateTreeExternalDataHandle<T, Req>& Handle)
	{
		const UStruct* Struct;
		if constexpr (std::is_base_of_v<UObject, T>)
		{
			Struct = T::StaticClass();
		}
		else
		{
			Struct = T::StaticStruct();
		}
		Handle.DataIndex = LinkExternalData(Struct, Req);
	}
	int32 LinkExternalData(const UStruct* Struct, EStateTreeExternalDataRequirement Requirement);

private:
	UStateTree& Tree;
};

struct FStateTreeTaskBase
{
	virtual ~FStateTreeTaskBase() = default;

	// The struct of the per-run values; null for a task without any.
	[[nodiscard]] virtual const UScriptStruct* GetInstanceDataType() const { return nullptr; }
	// The task's own settings struct (its properties can be set from the tree too); null for none.
	[[nodiscard]] virtual const UScriptStruct* GetTaskStruct() const { return nullptr; }
	virtual bool Link(FStateTreeLinker& Linker) { return true; }
	virtual EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
	{
		return EStateTreeRunStatus::Running;
	}
	virtual void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const {}
	virtual EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const { return EStateTreeRunStatus::Running; }

	// The task's name in its tree (bindings name tasks by it).
	FName Name;
	bool bShouldCallTick = true;
	bool bShouldCopyBoundPropertiesOnTick = true;
	bool bShouldCopyBoundPropertiesOnExitState = true;
};

// Native task types by name ("StateTreeDelayTask" or "FStateTreeDelayTask").
class FStateTreeTaskRegistry
{
public:
	using FFactory = std::function<std::unique_ptr<FStateTreeTaskBase>()>;

	template <class T>
	static void Register()
	{
		Register(T::StaticStruct()->GetName(), [] { return std::make_unique<T>(); });
	}
	static void Register(const FString& Name, FFactory Factory);
	// A new task of that type; null when the name is unknown.
	static std::unique_ptr<FStateTreeTaskBase> Create(const FString& Name);
};

// A task acting for an AI controller.
struct FStateTreeAIActionTaskBase : FStateTreeTaskBase
{
	// The context's "AIController"; null when the tree runs without one.
	static AAIController* GetAIController(const FStateTreeExecutionContext& Context);
};

class UStateTreeTaskBlueprintBase : public UObject
{
	KCLASS(UStateTreeTaskBlueprintBase, UObject, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("StateTreeModule"))

public:
	UStateTreeTaskBlueprintBase() = default;

	// Script events.
	virtual EStateTreeRunStatus ReceiveEnterState(const FStateTreeTransitionResult& Transition) { return EStateTreeRunStatus::Running; }
	virtual void ReceiveExitState(const FStateTreeTransitionResult& Transition) {}
	virtual void ReceiveTick(float DeltaTime) {}

	// Driven by the tree: EnterState resets the status and raises ReceiveEnterState; Tick raises
	// ReceiveTick (subclasses may change how often) and answers the status FinishTask set.
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition);
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition);
	virtual EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime);

	// Ends the task with success or failure at its next report.
	void FinishTask(bool bSucceeded = true);
	[[nodiscard]] EStateTreeRunStatus GetCurrentRunStatus() const { return RunStatus; }
	// The owner of the running tree (valid inside the events).
	[[nodiscard]] UObject* GetOwner() const { return CurrentOwner; }

	bool bShouldCallTick = true;
	bool bShouldCopyBoundPropertiesOnTick = true;
	bool bShouldCopyBoundPropertiesOnExitState = true;

protected:
	EStateTreeRunStatus RunStatus = EStateTreeRunStatus::Running;
	UObject* CurrentOwner = nullptr;
};
