// State-tree vocabulary: run status, transition triggers and types, data views, the descriptions of
// context and external data, typed parameters (FStateTreeParameters) and the tree reference a
// component holds (FStateTreeReference), and FIntervalCountdown.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Logging/Log.h"
#include "Core/Math/Vector.h"
#include "Core/Misc/Guid.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/Object.h"

DECLARE_LOG_CATEGORY_EXTERN(LogStateTree, Log, All);

class UStateTree;

enum class EStateTreeRunStatus : uint8
{
	Running,
	Stopped,
	Succeeded,
	Failed,
	Unset,
};
KENUM(EStateTreeRunStatus, EStateTreeRunStatus::Running, EStateTreeRunStatus::Stopped, EStateTreeRunStatus::Succeeded,
	EStateTreeRunStatus::Failed, EStateTreeRunStatus::Unset)
FString LexToString(EStateTreeRunStatus Status);

// When a transition is taken: its state completed (either way), succeeded, or failed.
enum class EStateTreeTransitionTrigger : uint8
{
	OnStateCompleted,
	OnStateSucceeded,
	OnStateFailed,
};
KENUM(EStateTreeTransitionTrigger, EStateTreeTransitionTrigger::OnStateCompleted, EStateTreeTransitionTrigger::OnStateSucceeded,
	EStateTreeTransitionTrigger::OnStateFailed)

// Where a transition goes: a named state, the parent of its state (entered again), or the end of the
// tree with success or failure.
enum class EStateTreeTransitionType : uint8
{
	GotoState,
	Parent,
	Succeeded,
	Failed,
};
KENUM(EStateTreeTransitionType, EStateTreeTransitionType::GotoState, EStateTreeTransitionType::Parent, EStateTreeTransitionType::Succeeded,
	EStateTreeTransitionType::Failed)

enum class EStateTreeExternalDataRequirement : uint8
{
	Required,
	Optional,
};

// A typed pointer to data: an object (Struct is its class) or a struct value.
struct FStateTreeDataView
{
	const UStruct* Struct = nullptr;
	void* Memory = nullptr;

	FStateTreeDataView() = default;
	FStateTreeDataView(const UStruct* InStruct, void* InMemory) : Struct(InStruct), Memory(InMemory) {}
	explicit FStateTreeDataView(UObject* Object) : Struct(Object ? Object->GetClass() : nullptr), Memory(Object) {}

	[[nodiscard]] bool IsValid() const { return Memory != nullptr; }
	[[nodiscard]] UObject* GetObject() const;
	template <class T>
	T* GetMutablePtr() const
	{
		if constexpr (std::is_base_of_v<UObject, T>)
		{
			return Cast<T>(GetObject());
		}
		else
		{
			return Struct && Struct == T::StaticStruct() ? static_cast<T*>(Memory) : nullptr;
		}
	}
};

// One item of context data (named by the schema) or external data (asked for by a task).
struct FStateTreeExternalDataDesc
{
	FName Name;
	// A UClass (objects) or a UScriptStruct.
	const UStruct* Struct = nullptr;
	EStateTreeExternalDataRequirement Requirement = EStateTreeExternalDataRequirement::Required;
	// Trees saved against a schema bind its items by this id; the all-zero id is allowed.
	FGuid ID;

	FStateTreeExternalDataDesc() = default;
	FStateTreeExternalDataDesc(FName InName, const UStruct* InStruct, FGuid InID,
		EStateTreeExternalDataRequirement InRequirement = EStateTreeExternalDataRequirement::Required)
		: Name(InName), Struct(InStruct), Requirement(InRequirement), ID(InID)
	{
	}
	[[nodiscard]] bool IsRequired() const { return Requirement == EStateTreeExternalDataRequirement::Required; }
};

// What a state change hands to EnterState and ExitState.
struct FStateTreeTransitionResult
{
	// The state being entered or left.
	FName TargetState;
	// The status the tree had before the change.
	EStateTreeRunStatus CurrentRunStatus = EStateTreeRunStatus::Running;
};

enum class EStateTreeParameterType : uint8
{
	Bool,
	Int,
	Float,
	Double,
	Name,
	String,
	Vector,
	Object,
};
KENUM(EStateTreeParameterType, EStateTreeParameterType::Bool, EStateTreeParameterType::Int, EStateTreeParameterType::Float,
	EStateTreeParameterType::Double, EStateTreeParameterType::Name, EStateTreeParameterType::String, EStateTreeParameterType::Vector,
	EStateTreeParameterType::Object)

// One typed parameter value.
struct FStateTreeParameterValue
{
	FName Name;
	FGuid ID;
	EStateTreeParameterType Type = EStateTreeParameterType::Float;
	bool bValue = false;
	int64 IntValue = 0;
	double NumberValue = 0.0;
	FName NameValue;
	FString StringValue;
	FVector VectorValue = FVector::ZeroVector;
	TWeakObjectPtr<UObject> ObjectValue;

	// Reads Text in the form of Type ("true", "3", "2.5", "(X=1,Y=2,Z=3)", ...). False on bad text.
	bool SetFromText(const FString& Text, FString* OutError = nullptr);
	[[nodiscard]] FString ToText() const;
	bool operator==(const FStateTreeParameterValue& Other) const;
};

// A set of named, typed parameter values.
class FStateTreeParameters
{
public:
	[[nodiscard]] const TArray<FStateTreeParameterValue>& GetValues() const { return Values; }
	TArray<FStateTreeParameterValue>& GetMutableValues() { return Values; }
	[[nodiscard]] const FStateTreeParameterValue* Find(FName Name) const;
	FStateTreeParameterValue* Find(FName Name);
	[[nodiscard]] const FStateTreeParameterValue* FindByID(const FGuid& ID) const;
	[[nodiscard]] int32 Num() const { return Values.Num(); }

	// False when there is no such parameter or it is of another type.
	bool SetBool(FName Name, bool Value);
	bool SetInt(FName Name, int64 Value);
	bool SetFloat(FName Name, double Value);
	bool SetName(FName Name, FName Value);
	bool SetString(FName Name, const FString& Value);
	bool SetVector(FName Name, const FVector& Value);
	bool SetObject(FName Name, UObject* Value);
	[[nodiscard]] double GetFloat(FName Name) const;
	[[nodiscard]] int64 GetInt(FName Name) const;

private:
	TArray<FStateTreeParameterValue> Values;
};

// The tree a component runs, the parameter values it runs it with, and which of those values it
// overrides (by parameter id); the others follow the tree's defaults on SyncParameters.
struct FStateTreeReference
{
	UStateTree* StateTree = nullptr;
	FStateTreeParameters Parameters;
	TArray<FGuid> PropertyOverrides;

	[[nodiscard]] bool IsValid() const { return StateTree != nullptr; }
	[[nodiscard]] UStateTree* GetStateTree() const { return StateTree; }
	void SetStateTree(UStateTree* InTree);
	// Makes Parameters the tree's list: overridden values kept (when of the same type), the rest the
	// tree's defaults, parameters the tree no longer has dropped.
	void SyncParameters();
	void SetPropertyOverridden(const FGuid& ID, bool bOverridden);
	[[nodiscard]] bool IsPropertyOverridden(const FGuid& ID) const { return PropertyOverrides.Contains(ID); }
	[[nodiscard]] const FStateTreeParameters& GetParameters() const { return Parameters; }
	FStateTreeParameters& GetMutableParameters() { return Parameters; }
};

// A countdown that fires every Interval seconds; an Interval at or below 0 fires every tick.
struct FIntervalCountdown
{
	KSTRUCT(FIntervalCountdown, KPROPERTY(Interval, CPF_Edit), KPROPERTY(TimeLeft, CPF_Edit))

	float Interval = -1.f;
	float TimeLeft = 0.f;

	FIntervalCountdown() = default;
	explicit FIntervalCountdown(float InInterval) : Interval(InInterval) {}

	// Counts DeltaTime down; true when the time is up, and then the countdown starts over from
	// Interval (an overshoot is not carried over).
	bool Tick(float DeltaTime);
	void Reset() { TimeLeft = Interval > 0.f ? Interval : 0.f; }
	bool operator==(const FIntervalCountdown& Other) const = default;
};

namespace StateTreeGuid
{
	// 32 hexadecimal digits (dashes and braces allowed); false otherwise.
	bool Parse(const FString& Text, FGuid& OutGuid);
}
