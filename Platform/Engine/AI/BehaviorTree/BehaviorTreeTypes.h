// Behaviour-tree vocabulary: node results, run and stop modes, node-memory initialisation, the status of
// the active task, and FBlackboardKeySelector (a node property naming a blackboard key, limited to the
// kinds and classes the node accepts, resolved against the tree's blackboard at load).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Engine/AI/BehaviorTree/BlackboardData.h"
#include "Object/UObject/Object.h"

namespace EBTNodeResult
{
	enum Type : uint8
	{
		Succeeded,
		Failed,
		Aborted,
		InProgress,
	};
}
FString LexToString(EBTNodeResult::Type Result);

namespace EBTExecutionMode
{
	enum Type : uint8
	{
		SingleRun,
		Looped,
	};
}

namespace EBTStopMode
{
	enum Type : uint8
	{
		// Aborts the active task and waits for a latent abort to finish.
		Safe,
		// Aborts the active task and stops at once.
		Forced,
	};
}

namespace EBTMemoryInit
{
	enum Type : uint8
	{
		Initialize,
		RestoreSubtree,
	};
}

namespace EBTMemoryClear
{
	enum Type : uint8
	{
		Destroy,
		StoreSubtree,
	};
}

namespace EBTTaskStatus
{
	enum Type : uint8
	{
		Active,
		Aborting,
		Inactive,
	};
}

namespace EBTDescriptionVerbosity
{
	enum Type : uint8
	{
		Basic,
		Detailed,
	};
}

class UBlackboardData;

struct FBlackboardKeySelector
{
	KSTRUCT(FBlackboardKeySelector, KPROPERTY(SelectedKeyName, CPF_Edit))

	struct FAllowedType
	{
		EBlackboardValueKind Kind = EBlackboardValueKind::Object;
		// For object and class keys: the key's base class must be this class or a subclass of it.
		UClass* BaseClass = nullptr;
	};

	FName SelectedKeyName;
	// Filled by the node's constructor; empty accepts every key.
	TArray<FAllowedType> AllowedTypes;

	void AddObjectFilter(UClass* AllowedClass) { AllowedTypes.Add({EBlackboardValueKind::Object, AllowedClass}); }
	void AddClassFilter(UClass* AllowedClass) { AllowedTypes.Add({EBlackboardValueKind::Class, AllowedClass}); }
	void AddVectorFilter() { AllowedTypes.Add({EBlackboardValueKind::Vector, nullptr}); }
	void AddBoolFilter() { AllowedTypes.Add({EBlackboardValueKind::Bool, nullptr}); }
	void AddIntFilter() { AllowedTypes.Add({EBlackboardValueKind::Int, nullptr}); }
	void AddFloatFilter() { AllowedTypes.Add({EBlackboardValueKind::Float, nullptr}); }

	// Finds the key in Asset and checks it against the allowed types. False, with OutError filled, when
	// the key is missing or of a kind (or class) the node does not accept.
	bool ResolveSelectedKey(const UBlackboardData& Asset, FString* OutError = nullptr);
	[[nodiscard]] FBlackboard::FKey GetSelectedKeyID() const { return SelectedKeyID; }
	[[nodiscard]] EBlackboardValueKind GetSelectedKeyKind() const { return SelectedKeyKind; }
	[[nodiscard]] bool IsSet() const { return SelectedKeyID != FBlackboard::InvalidKey; }
	void InvalidateResolvedKey() { SelectedKeyID = FBlackboard::InvalidKey; }

	bool operator==(const FBlackboardKeySelector& Other) const { return SelectedKeyName == Other.SelectedKeyName; }

private:
	FBlackboard::FKey SelectedKeyID = FBlackboard::InvalidKey;
	EBlackboardValueKind SelectedKeyKind = EBlackboardValueKind::Object;
};
