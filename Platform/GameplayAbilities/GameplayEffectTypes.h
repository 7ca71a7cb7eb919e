// The small shared types of gameplay effects: modifier operations and evaluation channels, active-effect
// handles, tag requirements, inherited tag containers, effect contexts, evaluated modifier data and the
// change records attribute listeners receive.
//
// EGameplayModOp keeps the engine's values (add = 0, multiply = 1, divide = 2, override = 3): content and
// cheats name them by number. An FActiveGameplayEffectHandle of -1 is invalid; handles are handed out
// once per process and never reused.
// Leaves out: prediction keys on handles (effects are not predicted), gameplay cue parameters, hit results
// and target data inside effect contexts.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Logging/Log.h"
#include "Core/Templates/SharedPointer.h"
#include "GameplayAbilities/AbilitySystemLog.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UAbilitySystemComponent;
class UObject;
struct FGameplayEffectSpec;


enum class EGameplayModOp : uint8
{
	Additive = 0,
	Multiplicitive = 1,
	Division = 2,
	Override = 3,
	Max = 4,
};
KENUM(EGameplayModOp, EGameplayModOp::Additive, EGameplayModOp::Multiplicitive, EGameplayModOp::Division,
	EGameplayModOp::Override)

// Channels evaluate in order; each channel's result is the next one's base.
enum class EGameplayModEvaluationChannel : uint8
{
	Channel0 = 0,
	Channel1,
	Channel2,
	Channel3,
	Channel4,
	Channel5,
	Channel6,
	Channel7,
	Channel8,
	Channel9,
	Channel_MAX,
};
KENUM(EGameplayModEvaluationChannel, EGameplayModEvaluationChannel::Channel0, EGameplayModEvaluationChannel::Channel1,
	EGameplayModEvaluationChannel::Channel2, EGameplayModEvaluationChannel::Channel3, EGameplayModEvaluationChannel::Channel4,
	EGameplayModEvaluationChannel::Channel5, EGameplayModEvaluationChannel::Channel6, EGameplayModEvaluationChannel::Channel7,
	EGameplayModEvaluationChannel::Channel8, EGameplayModEvaluationChannel::Channel9)

struct FGameplayModEvaluationChannelSettings
{
	KSTRUCT(FGameplayModEvaluationChannelSettings, KPROPERTY(Channel, CPF_Edit))
	EGameplayModEvaluationChannel Channel = EGameplayModEvaluationChannel::Channel0;
	[[nodiscard]] EGameplayModEvaluationChannel GetEvaluationChannel() const { return Channel; }
	bool operator==(const FGameplayModEvaluationChannelSettings& Other) const = default;
};

// Who sees an ability system component's active effects (see UAbilitySystemComponent).
enum class EGameplayEffectReplicationMode : uint8
{
	// Effects reach no client; granted tags reach every client.
	Minimal,
	// Effects reach the owning client; the others get granted tags.
	Mixed,
	// Effects reach every client.
	Full,
};
KENUM(EGameplayEffectReplicationMode, EGameplayEffectReplicationMode::Minimal, EGameplayEffectReplicationMode::Mixed,
	EGameplayEffectReplicationMode::Full)

struct FActiveGameplayEffectHandle
{
	KSTRUCT(FActiveGameplayEffectHandle, KPROPERTY(Handle))

	FActiveGameplayEffectHandle() = default;
	explicit FActiveGameplayEffectHandle(int32 InHandle) : Handle(InHandle) {}

	// A handle never handed out before in this process.
	static FActiveGameplayEffectHandle GenerateNewHandle();

	[[nodiscard]] bool IsValid() const { return Handle != INDEX_NONE; }
	void Invalidate() { Handle = INDEX_NONE; }
	[[nodiscard]] int32 GetHandle() const { return Handle; }
	[[nodiscard]] FString ToString() const { return FString::Printf(TEXT("%d"), Handle); }

	bool operator==(const FActiveGameplayEffectHandle& Other) const { return Handle == Other.Handle; }
	bool operator!=(const FActiveGameplayEffectHandle& Other) const { return Handle != Other.Handle; }
	friend uint32 GetTypeHash(const FActiveGameplayEffectHandle& InHandle) { return ::GetTypeHash(InHandle.Handle); }

	int32 Handle = INDEX_NONE;
};

// Tags a container must have all of (RequireTags) and none of (IgnoreTags); hierarchical matching.
struct FGameplayTagRequirements
{
	KSTRUCT(FGameplayTagRequirements, KPROPERTY(RequireTags, CPF_Edit), KPROPERTY(IgnoreTags, CPF_Edit))

	FGameplayTagContainer RequireTags;
	FGameplayTagContainer IgnoreTags;

	[[nodiscard]] bool RequirementsMet(const FGameplayTagContainer& Container) const;
	[[nodiscard]] bool IsEmpty() const { return RequireTags.IsEmpty() && IgnoreTags.IsEmpty(); }
	bool operator==(const FGameplayTagRequirements& Other) const = default;
};

// Tags of a content class on top of its parent's: CombinedTags = the parent's combined tags, plus Added,
// minus Removed. A tag both added and removed ends up removed.
struct FInheritedTagContainer
{
	KSTRUCT(FInheritedTagContainer, KPROPERTY(CombinedTags, CPF_EditConst), KPROPERTY(Added, CPF_Edit), KPROPERTY(Removed, CPF_Edit))

	FGameplayTagContainer CombinedTags;
	FGameplayTagContainer Added;
	FGameplayTagContainer Removed;

	// Recomputes CombinedTags over Parent's (none: over nothing).
	void UpdateInheritedTagProperties(const FInheritedTagContainer* Parent);
	// Adds to Added (and takes it off Removed); CombinedTags follows at once.
	void AddTag(const FGameplayTag& TagToAdd);
	// Adds to Removed (and takes it off Added); CombinedTags follows at once.
	void RemoveTag(const FGameplayTag& TagToRemove);
	// Appends CombinedTags to Container.
	void ApplyTo(FGameplayTagContainer& Container) const { Container.AppendTags(CombinedTags); }

	bool operator==(const FInheritedTagContainer& Other) const = default;
};

// Where an effect comes from: who started it (instigator), what in the world caused it (causer), the
// object it came through (an ability, an item), and the instigator's ability system.
struct FGameplayEffectContext
{
	virtual ~FGameplayEffectContext() = default;

	void AddInstigator(AActor* InInstigator, AActor* InEffectCauser);
	void SetAbilitySystemComponent(UAbilitySystemComponent* InAbilitySystemComponent);
	void AddSourceObject(const UObject* NewSourceObject) { SourceObject = const_cast<UObject*>(NewSourceObject); }

	[[nodiscard]] AActor* GetInstigator() const;
	[[nodiscard]] AActor* GetEffectCauser() const;
	[[nodiscard]] AActor* GetOriginalInstigator() const { return GetInstigator(); }
	[[nodiscard]] UObject* GetSourceObject() const { return SourceObject.Get(); }
	[[nodiscard]] UAbilitySystemComponent* GetInstigatorAbilitySystemComponent() const;
	[[nodiscard]] UAbilitySystemComponent* GetOriginalInstigatorAbilitySystemComponent() const { return GetInstigatorAbilitySystemComponent(); }
	[[nodiscard]] virtual TSharedPtr<FGameplayEffectContext> Duplicate() const { return MakeShared<FGameplayEffectContext>(*this); }

protected:
	TWeakObjectPtr<AActor> Instigator;
	TWeakObjectPtr<AActor> EffectCauser;
	TWeakObjectPtr<UObject> SourceObject;
	TWeakObjectPtr<UAbilitySystemComponent> InstigatorAbilitySystemComponent;
};

// A shared context: the effect specs of one application (and their copies) point at the same context.
struct FGameplayEffectContextHandle
{
	FGameplayEffectContextHandle() = default;
	explicit FGameplayEffectContextHandle(FGameplayEffectContext* DataPtr) : Data(DataPtr) {}

	[[nodiscard]] bool IsValid() const { return Data.IsValid(); }
	[[nodiscard]] FGameplayEffectContext* Get() const { return Data.Get(); }
	[[nodiscard]] AActor* GetInstigator() const { return Data ? Data->GetInstigator() : nullptr; }
	[[nodiscard]] AActor* GetEffectCauser() const { return Data ? Data->GetEffectCauser() : nullptr; }
	[[nodiscard]] UObject* GetSourceObject() const { return Data ? Data->GetSourceObject() : nullptr; }
	[[nodiscard]] UAbilitySystemComponent* GetInstigatorAbilitySystemComponent() const
	{
		return Data ? Data->GetInstigatorAbilitySystemComponent() : nullptr;
	}
	[[nodiscard]] UAbilitySystemComponent* GetOriginalInstigatorAbilitySystemComponent() const
	{
		return GetInstigatorAbilitySystemComponent();
	}
	void AddInstigator(AActor* InInstigator, AActor* InEffectCauser)
	{
		if (Data)
		{
			Data->AddInstigator(InInstigator, InEffectCauser);
		}
	}
	void AddSourceObject(const UObject* NewSourceObject)
	{
		if (Data)
		{
			Data->AddSourceObject(NewSourceObject);
		}
	}
	[[nodiscard]] FGameplayEffectContextHandle Duplicate() const;

	bool operator==(const FGameplayEffectContextHandle& Other) const { return Data.Get() == Other.Data.Get(); }

private:
	TSharedPtr<FGameplayEffectContext> Data;
};

// One modifier as it reaches an attribute's base value: instant effects, periodic executions,
// executions' outputs and ApplyModToAttribute.
struct FGameplayModifierEvaluatedData
{
	FGameplayModifierEvaluatedData() = default;
	FGameplayModifierEvaluatedData(const FGameplayAttribute& InAttribute, EGameplayModOp InModOp, float InMagnitude,
		FActiveGameplayEffectHandle InHandle = FActiveGameplayEffectHandle())
		: Attribute(InAttribute), ModifierOp(InModOp), Magnitude(InMagnitude), Handle(InHandle), IsValid(true)
	{
	}

	FGameplayAttribute Attribute;
	EGameplayModOp ModifierOp = EGameplayModOp::Additive;
	float Magnitude = 0.f;
	// The active effect the change came from (periodic effects); invalid for instant effects.
	FActiveGameplayEffectHandle Handle;
	bool IsValid = false;
};

// What an attribute set's PreGameplayEffectExecute / PostGameplayEffectExecute receive.
struct FGameplayEffectModCallbackData
{
	FGameplayEffectModCallbackData(const FGameplayEffectSpec& InEffectSpec, FGameplayModifierEvaluatedData& InEvaluatedData,
		UAbilitySystemComponent& InTarget)
		: EffectSpec(InEffectSpec), EvaluatedData(InEvaluatedData), Target(InTarget)
	{
	}

	const FGameplayEffectSpec& EffectSpec;
	FGameplayModifierEvaluatedData& EvaluatedData;
	UAbilitySystemComponent& Target;
};

// What attribute value-change listeners receive.
struct FOnAttributeChangeData
{
	FGameplayAttribute Attribute;
	float NewValue = 0.f;
	float OldValue = 0.f;
	// The effect modification that caused the change, when one did (null for aggregator updates and
	// direct base changes).
	const FGameplayEffectModCallbackData* GEModData = nullptr;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnGameplayAttributeValueChange, const FOnAttributeChangeData&);
