// The active gameplay effects of one ability system component, and the aggregators of its attributes.
//
// An active effect is a lasting effect (infinite or with a duration) applied to the component: its effect spec,
// its handle, its stack count, and when it started, on the world's clock. The component's tick ends
// effects whose duration has run out on the first frame whose world time reaches start + duration, and
// executes periodic effects at start + k × period (several times in one long frame when it must).
// Stacking effects (see EGameplayEffectStackingType) add to the count of the one active effect, which keeps
// its handle; removing some stacks lowers the count, removing the last removes the effect.
//
// Removal during a walk: while the container is locked (FScopedActiveGameplayEffectLock, taken by every
// walk the component makes), a removed effect is only marked pending removal, skipped by walks and
// queries, and taken out when the last lock is released; effects added meanwhile join the list then.
//
// Each lasting, uninhibited effect puts one aggregator modifier per modifier of its definition on the
// attribute's aggregator, with magnitude × stack count; the component turns aggregator changes into
// current values. Instant and periodic effects change base values instead (their modifiers and
// executions, through the attribute set's PreGameplayEffectExecute / PostGameplayEffectExecute).
//
// Replication: the list is a fast array. On clients the replicated effects carry their class, level,
// stack count, duration, period, granted tags and start time (on the server's clock); a client adds
// their granted tags to its component's tags. Clients do not evaluate aggregators: attribute values
// arrive as the server computed them.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Templates/SharedPointer.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayAbilities/GameplayEffectAggregator.h"
#include "Net/Serialization/FastArraySerializer.h"

class UAbilitySystemComponent;
struct FGameplayEffectQuery;

struct FGameplayEffectRemovalInfo
{
	bool bPrematureRemoval = false;
	int32 StackCount = 0;
	FGameplayEffectContextHandle EffectContext;
	const struct FActiveGameplayEffect* ActiveEffect = nullptr;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnActiveGameplayEffectRemoved_Info, const FGameplayEffectRemovalInfo&);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnActiveGameplayEffectStackChange, FActiveGameplayEffectHandle, int32, int32);

// Per-handle events (see UAbilitySystemComponent::GetActiveEffectEventSet).
struct FActiveGameplayEffectEvents
{
	FOnActiveGameplayEffectRemoved_Info OnEffectRemoved;
	// (handle, new stack count, previous stack count)
	FOnActiveGameplayEffectStackChange OnStackChanged;
};

struct FActiveGameplayEffect : public FFastArraySerializerItem
{
	KSTRUCT_DERIVED(FActiveGameplayEffect, FFastArraySerializerItem, KPROPERTY(Handle), KPROPERTY(EffectClass), KPROPERTY(Level),
		KPROPERTY(StackCount), KPROPERTY(Duration), KPROPERTY(Period), KPROPERTY(StartServerWorldTime), KPROPERTY(GrantedTags),
		KPROPERTY(bIsInhibited))

	FActiveGameplayEffect() = default;

	[[nodiscard]] float GetTimeRemaining(double WorldTime) const;
	[[nodiscard]] double GetEndTime() const { return Duration < 0.f ? -1.0 : StartWorldTime + Duration; }
	[[nodiscard]] const UGameplayEffect* GetDefinition() const { return Spec.Def; }

	// Replicated.
	FActiveGameplayEffectHandle Handle;
	TSubclassOf<UGameplayEffect> EffectClass;
	float Level = 1.f;
	int32 StackCount = 1;
	// Seconds; -1 for infinite.
	float Duration = -1.f;
	float Period = 0.f;
	double StartServerWorldTime = 0.0;
	// What the effect grants the target while not inhibited.
	FGameplayTagContainer GrantedTags;
	bool bIsInhibited = false;

	// Local only.
	FGameplayEffectSpec Spec;
	double StartWorldTime = 0.0;
	double NextPeriodTime = 0.0;
	bool IsPendingRemove = false;
	// Whether its modifiers and tags are on the target at the moment.
	bool bAppliedToTarget = false;
	TSharedPtr<FActiveGameplayEffectEvents> EventSet;

	bool operator==(const FActiveGameplayEffect& Other) const { return Handle == Other.Handle; }

	void PreReplicatedRemove(const struct FActiveGameplayEffectsContainer& InArray);
	void PostReplicatedAdd(const struct FActiveGameplayEffectsContainer& InArray);
	void PostReplicatedChange(const struct FActiveGameplayEffectsContainer& InArray);
};

struct FActiveGameplayEffectsContainer : public FFastArraySerializer
{
	KSTRUCT_DERIVED(FActiveGameplayEffectsContainer, FFastArraySerializer, KPROPERTY(GameplayEffects_Internal))

	FActiveGameplayEffectsContainer() = default;
	// Copies keep their own owner and aggregators: only the replicated list is copied.
	FActiveGameplayEffectsContainer(const FActiveGameplayEffectsContainer& Other);
	FActiveGameplayEffectsContainer& operator=(const FActiveGameplayEffectsContainer& Other);

	void RegisterWithOwner(UAbilitySystemComponent* InOwner) { Owner = InOwner; }
	[[nodiscard]] UAbilitySystemComponent* GetOwner() const { return Owner; }

	// ---- Server / local side ----
	// Adds Spec as an active effect (or a stack of an existing one, setting bFoundExisting); its handle.
	// Spec must be of a lasting effect with its magnitudes computed.
	FActiveGameplayEffectHandle ApplyGameplayEffectSpec(const FGameplayEffectSpec& Spec, bool& bFoundExisting);
	// Removes StacksToRemove stacks (-1: all). False when no active effect has the handle.
	bool RemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove);
	// Changes base values by Spec's modifiers and executions (instant effects, periodic executions).
	void ExecuteActiveEffectsFrom(FGameplayEffectSpec& Spec, FActiveGameplayEffectHandle SourceHandle = FActiveGameplayEffectHandle());
	// One execution of a periodic effect (not while it is inhibited).
	void ExecutePeriodicEffect(FActiveGameplayEffectHandle Handle);
	// One base-value change through the attribute set's hooks (Spec is what the hooks are told).
	void ApplyModToBase(FGameplayModifierEvaluatedData& ModEvalData, const FGameplayEffectSpec& Spec);
	// Ends expired effects and runs due periods, at world time Now.
	void CheckTimes(double Now);
	// Re-tests the tag requirements of active effects after the owner's tags changed.
	void OnOwnerTagsChanged();
	// The earliest time CheckTimes has work to do, or a negative value when nothing is timed.
	[[nodiscard]] double GetNextTimedEventTime() const;

	[[nodiscard]] FActiveGameplayEffect* GetActiveGameplayEffect(FActiveGameplayEffectHandle Handle);
	[[nodiscard]] const FActiveGameplayEffect* GetActiveGameplayEffect(FActiveGameplayEffectHandle Handle) const;
	[[nodiscard]] int32 GetNumGameplayEffects() const;
	[[nodiscard]] TArray<FActiveGameplayEffectHandle> GetActiveEffects(const FGameplayEffectQuery& Query) const;
	// Adds the granted tags of every uninhibited effect.
	void GetActiveGameplayEffectsGrantedTags(FGameplayTagContainer& OutTags) const;
	[[nodiscard]] float GetEffectContribution(const FAggregatorEvaluateParameters& Parameters, FActiveGameplayEffectHandle ActiveHandle,
		const FGameplayAttribute& Attribute) const;

	// The attribute's aggregator, created (and announced to its set) on first use.
	FAggregator* FindOrCreateAttributeAggregator(const FGameplayAttribute& Attribute);
	[[nodiscard]] FAggregator* FindAttributeAggregator(const FGameplayAttribute& Attribute) const;
	[[nodiscard]] const TMap<FGameplayAttribute, TSharedPtr<FAggregator>>& GetAggregators() const { return AttributeAggregatorMap; }

	// Walks (skipping effects pending removal). Lock the container around walks that may remove.
	template <typename FunctionType>
	void ForEachActiveEffect(FunctionType&& Visit) const
	{
		for (const FActiveGameplayEffect& Effect : GameplayEffects_Internal)
		{
			if (!Effect.IsPendingRemove)
			{
				Visit(Effect);
			}
		}
	}
	[[nodiscard]] const TArray<FActiveGameplayEffect>& GetAllEffects() const { return GameplayEffects_Internal; }

	void IncrementLock() { ++ScopedLockCount; }
	void DecrementLock();
	[[nodiscard]] bool IsLocked() const { return ScopedLockCount > 0; }

	// Removes everything without events (the component is going away).
	void Reset();

	// ---- Replication ----
	bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms)
	{
		return FFastArraySerializer::FastArrayDeltaSerialize<FActiveGameplayEffect, FActiveGameplayEffectsContainer>(
			GameplayEffects_Internal, DeltaParms, *this);
	}

	TArray<FActiveGameplayEffect> GameplayEffects_Internal;

private:
	friend struct FActiveGameplayEffect;

	// Puts the effect's modifiers and granted tags on the target (or takes them off).
	void AddActiveGameplayEffectGrantedTagsAndModifiers(FActiveGameplayEffect& Effect);
	void RemoveActiveGameplayEffectGrantedTagsAndModifiers(FActiveGameplayEffect& Effect);
	// Recomputes the effect's aggregator modifiers after its stack count changed.
	void RefreshModifiers(FActiveGameplayEffect& Effect);
	void InternalRemoveActiveGameplayEffect(int32 Index, int32 StacksToRemove, bool bPrematureRemoval);
	void FinishRemoval(int32 Index);
	// Client side of replication.
	void ClientApplyTags(const FActiveGameplayEffect& Effect);
	void ClientRemoveTags(int32 Handle);
	bool IsNetAuthority() const;

	UAbilitySystemComponent* Owner = nullptr;
	TMap<FGameplayAttribute, TSharedPtr<FAggregator>> AttributeAggregatorMap;
	int32 ScopedLockCount = 0;
	int32 PendingRemoves = 0;
	TArray<FActiveGameplayEffect> PendingAdds;
	// Client: the granted tags each replicated effect (by handle) put on the owner.
	TMap<int32, FGameplayTagContainer> ClientAppliedTags;
};

struct FScopedActiveGameplayEffectLock
{
	explicit FScopedActiveGameplayEffectLock(FActiveGameplayEffectsContainer& InContainer) : Container(InContainer)
	{
		Container.IncrementLock();
	}
	~FScopedActiveGameplayEffectLock() { Container.DecrementLock(); }
	FScopedActiveGameplayEffectLock(const FScopedActiveGameplayEffectLock&) = delete;
	FScopedActiveGameplayEffectLock& operator=(const FScopedActiveGameplayEffectLock&) = delete;

private:
	FActiveGameplayEffectsContainer& Container;
};

// Which active effects a query selects: all of the set conditions must hold.
struct FGameplayEffectQuery
{
	FGameplayEffectQuery() = default;

	// Tests against the effect's granted tags (the tags it gives its owner).
	FGameplayTagQuery OwningTagQuery;
	// Tests against the effect's asset tags and the effect spec's dynamic asset tags.
	FGameplayTagQuery EffectTagQuery;
	// Only effects modifying this attribute.
	FGameplayAttribute ModifyingAttribute;
	// Only effects of this class.
	TSubclassOf<UGameplayEffect> EffectDefinition;
	// Only effects whose context's instigator component is this one.
	TWeakObjectPtr<UAbilitySystemComponent> EffectSource;
	TArray<FActiveGameplayEffectHandle> IgnoreHandles;
	// Any further test.
	TFunction<bool(const FActiveGameplayEffect&)> CustomMatch;

	[[nodiscard]] bool Matches(const FActiveGameplayEffect& Effect) const;

	static FGameplayEffectQuery MakeQuery_MatchAnyOwningTags(const FGameplayTagContainer& InTags);
	static FGameplayEffectQuery MakeQuery_MatchAllOwningTags(const FGameplayTagContainer& InTags);
	static FGameplayEffectQuery MakeQuery_MatchNoOwningTags(const FGameplayTagContainer& InTags);
	static FGameplayEffectQuery MakeQuery_MatchAnyEffectTags(const FGameplayTagContainer& InTags);
};
