// UAbilitySystemComponent: an actor's gameplay tags and abilities. It counts the tags the actor owns
// (loose tags added by code and the tags of running abilities, hierarchically: "A.B" counts for "A"),
// holds the granted ability specs, and activates, forwards input to and ends their abilities.
//
// Owned tags: loose tags are counted, so two adds need two removes; events per tag fire when a tag
// appears or goes (RegisterGameplayTagEvent). Abilities: GiveAbility makes the ability's instance and
// returns the grant's handle; TryActivateAbility runs it when it can; input ids and input presses
// reach the specs bound to them.
// Effects and attributes (AbilitySystemComponentEffects.cpp): spawned attribute sets, gameplay effects
// applied to self or to a target, their active list (ActiveGameplayEffectsContainer.h), attribute
// aggregators, and events. Replication modes decide who sees the active effects:
//   Full     every client gets the active effects (and their granted tags from them);
//   Mixed    the owning client gets the active effects, the other clients only the granted tags;
//   Minimal  no client gets active effects; every client gets the granted tags.
// Attribute sets replicate to every client as subobjects of the component, in every mode.
// Leaves out: gameplay cues, replication of ability specs, prediction (of abilities and of effects),
// ability tasks and montages.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Engine/Components/ActorComponent.h"
#include "GameplayAbilities/ActiveGameplayEffectsContainer.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayAbilitySpec.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayAbilities/GameplayEffectTypes.h"
#include "GameplayAbilities/MinimalReplicationTagCountMap.h"
#include "GameplayTags/Tags/GameplayTagCountContainer.h"

class UGameplayAbility;

DECLARE_MULTICAST_DELEGATE_OneParam(FGenericAbilityDelegate, UGameplayAbility*);

class UAbilitySystemComponent : public UActorComponent
{
	KCLASS(UAbilitySystemComponent, UActorComponent,
		KPROPERTY(SpawnedAttributes, CPF_Net),
		KPROPERTY(ActiveGameplayEffects, CPF_Net).Condition(COND_Dynamic),
		KPROPERTY_REPNOTIFY(MinimalReplicationTags, OnRep_MinimalReplicationTags).Condition(COND_Dynamic),
		KPROPERTY(ReplicationMode))

public:
	UAbilitySystemComponent() = default;

	// ---- Owned tags ----
	bool HasMatchingGameplayTag(FGameplayTag TagToCheck) const { return GameplayTagCountContainer.HasMatchingGameplayTag(TagToCheck); }
	bool HasAllMatchingGameplayTags(const FGameplayTagContainer& TagContainer) const { return GameplayTagCountContainer.HasAllMatchingGameplayTags(TagContainer); }
	bool HasAnyMatchingGameplayTags(const FGameplayTagContainer& TagContainer) const { return GameplayTagCountContainer.HasAnyMatchingGameplayTags(TagContainer); }
	// The explicitly owned tags (not their parents).
	const FGameplayTagContainer& GetOwnedGameplayTags() const { return GameplayTagCountContainer.GetExplicitGameplayTags(); }
	void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const;
	// Hierarchical count of the tag.
	int32 GetTagCount(FGameplayTag TagToCheck) const { return GameplayTagCountContainer.GetTagCount(TagToCheck); }

	void AddLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count = 1);
	void AddLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count = 1);
	// Counts never go below zero: removing more than was added removes the tag.
	void RemoveLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count = 1);
	void RemoveLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count = 1);
	void SetLooseGameplayTagCount(const FGameplayTag& GameplayTag, int32 NewCount);

	FOnGameplayEffectTagCountChanged& RegisterGameplayTagEvent(FGameplayTag Tag,
		EGameplayTagEventType EventType = EGameplayTagEventType::NewOrRemoved);

	// ---- Actor info ----
	// Who the abilities act for; the owner and avatar default to the component's owner on registration.
	virtual void InitAbilityActorInfo(AActor* InOwnerActor, AActor* InAvatarActor);
	const FGameplayAbilityActorInfo& GetAbilityActorInfo() const { return AbilityActorInfo; }
	AActor* GetOwnerActor() const { return AbilityActorInfo.OwnerActor.Get(); }
	AActor* GetAvatarActor() const { return AbilityActorInfo.AvatarActor.Get(); }

	// ---- Abilities ----
	// Grants the ability: an invalid handle for a grant without ability.
	FGameplayAbilitySpecHandle GiveAbility(const FGameplayAbilitySpec& AbilitySpec);
	// Ends the ability when it runs and removes the grant.
	void ClearAbility(const FGameplayAbilitySpecHandle& Handle);
	void ClearAllAbilities();

	FGameplayAbilitySpec* FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle);
	const FGameplayAbilitySpec* FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle) const;
	FGameplayAbilitySpec* FindAbilitySpecFromClass(TSubclassOf<UGameplayAbility> AbilityClass);
	TArray<FGameplayAbilitySpec>& GetActivatableAbilities() { return ActivatableAbilities; }
	const TArray<FGameplayAbilitySpec>& GetActivatableAbilities() const { return ActivatableAbilities; }

	// Activates the grant's ability when it can run; true when it was activated.
	bool TryActivateAbility(FGameplayAbilitySpecHandle AbilityToActivate);
	void CancelAbilityHandle(const FGameplayAbilitySpecHandle& AbilityHandle);
	void CancelAllAbilities();

	// The input of a grant went down / up: marks the grant and tells its running ability.
	virtual void AbilitySpecInputPressed(FGameplayAbilitySpec& Spec);
	virtual void AbilitySpecInputReleased(FGameplayAbilitySpec& Spec);
	// Input by id: every spec bound to InputID is pressed (and activated when not running) / released.
	void AbilityLocalInputPressed(int32 InputID);
	void AbilityLocalInputReleased(int32 InputID);

	// Broadcast after an ability was activated / has ended.
	FGenericAbilityDelegate AbilityActivatedCallbacks;
	FGenericAbilityDelegate AbilityEndedCallbacks;

	void OnRegister() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// ==== Gameplay effects and attributes (AbilitySystemComponentEffects.cpp) ====

	// ---- Attribute sets ----
	// Adds a set this component owns (replicated as its subobject). Null and duplicates are ignored.
	void AddSpawnedAttribute(UAttributeSet* Attribute);
	void RemoveSpawnedAttribute(UAttributeSet* Attribute);
	void RemoveAllSpawnedAttributes();
	[[nodiscard]] const TArray<UAttributeSet*>& GetSpawnedAttributes() const { return SpawnedAttributes; }
	// The spawned set of class SetClass (or derived), or null.
	[[nodiscard]] const UAttributeSet* GetAttributeSet(TSubclassOf<UAttributeSet> SetClass) const;
	template <typename T>
	[[nodiscard]] const T* GetSet() const
	{
		return static_cast<const T*>(GetAttributeSet(T::StaticClass()));
	}
	[[nodiscard]] bool HasAttributeSetForAttribute(const FGameplayAttribute& Attribute) const;

	// ---- Attribute values ----
	[[nodiscard]] float GetNumericAttribute(const FGameplayAttribute& Attribute) const;
	[[nodiscard]] float GetNumericAttributeBase(const FGameplayAttribute& Attribute) const;
	// The current value, with bSuccessfullyFoundAttribute saying whether a set has the attribute.
	[[nodiscard]] float GetGameplayAttributeValue(const FGameplayAttribute& Attribute, bool& bSuccessfullyFoundAttribute) const;
	// Sets the base value (PreAttributeBaseChange may clamp); the current value follows the aggregator.
	void SetNumericAttributeBase(const FGameplayAttribute& Attribute, float NewBaseValue);
	// Changes the base value in place by one operation (no effect is made, no execution runs), with the
	// set's PreGameplayEffectExecute / PostGameplayEffectExecute around it.
	void ApplyModToAttribute(const FGameplayAttribute& Attribute, EGameplayModOp ModifierOp, float ModifierMagnitude);
	// Fired with the old and new current value whenever it changes.
	FOnGameplayAttributeValueChange& GetGameplayAttributeValueChangeDelegate(const FGameplayAttribute& Attribute);

	// ---- Applying effects ----
	[[nodiscard]] FGameplayEffectContextHandle MakeEffectContext() const;
	// A spec of the class's default effect (invalid for a null class).
	[[nodiscard]] FGameplayEffectSpecHandle MakeOutgoingSpec(TSubclassOf<UGameplayEffect> GameplayEffectClass, float Level,
		FGameplayEffectContextHandle Context) const;
	// Applies Spec to this component; the handle of the active effect (an invalid one for instant effects,
	// and when the spec did not apply). Only with authority: elsewhere nothing happens.
	FActiveGameplayEffectHandle ApplyGameplayEffectSpecToSelf(const FGameplayEffectSpec& GameplayEffect);
	FActiveGameplayEffectHandle ApplyGameplayEffectSpecToTarget(const FGameplayEffectSpec& GameplayEffect, UAbilitySystemComponent* Target);
	FActiveGameplayEffectHandle ApplyGameplayEffectToSelf(const UGameplayEffect* GameplayEffect, float Level,
		const FGameplayEffectContextHandle& EffectContext);
	FActiveGameplayEffectHandle ApplyGameplayEffectToTarget(const UGameplayEffect* GameplayEffect, UAbilitySystemComponent* Target,
		float Level = 1.f, FGameplayEffectContextHandle Context = FGameplayEffectContextHandle());
	FActiveGameplayEffectHandle BP_ApplyGameplayEffectToSelf(TSubclassOf<UGameplayEffect> GameplayEffectClass, float Level,
		FGameplayEffectContextHandle EffectContext);

	// ---- Active effects ----
	// Removes StacksToRemove stacks (-1: all); false when no active effect has the handle.
	virtual bool RemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove = -1);
	// Removes the matching effects; how many were removed.
	int32 RemoveActiveEffects(const FGameplayEffectQuery& Query, int32 StacksToRemove = -1);
	int32 RemoveActiveEffectsWithGrantedTags(const FGameplayTagContainer& Tags);
	[[nodiscard]] const FActiveGameplayEffect* GetActiveGameplayEffect(FActiveGameplayEffectHandle Handle) const;
	[[nodiscard]] TArray<FActiveGameplayEffectHandle> GetActiveEffects(const FGameplayEffectQuery& Query) const;
	[[nodiscard]] TArray<float> GetActiveEffectsTimeRemaining(const FGameplayEffectQuery& Query) const;
	[[nodiscard]] TArray<float> GetActiveEffectsDuration(const FGameplayEffectQuery& Query) const;
	[[nodiscard]] int32 GetCurrentStackCount(FActiveGameplayEffectHandle Handle) const;
	// How many active effects (stacks counted) of that class the component has.
	[[nodiscard]] int32 GetGameplayEffectCount(TSubclassOf<UGameplayEffect> SourceGameplayEffect) const;
	[[nodiscard]] int32 GetNumActiveGameplayEffects() const { return ActiveGameplayEffects.GetNumGameplayEffects(); }
	// What the effect's modifiers currently add to the attribute (0 when they do not count).
	[[nodiscard]] float GetGameplayEffectContribution(FActiveGameplayEffectHandle Handle, const FGameplayAttribute& Attribute) const;
	[[nodiscard]] const FActiveGameplayEffectsContainer& GetActiveGameplayEffectsContainer() const { return ActiveGameplayEffects; }
	FActiveGameplayEffectsContainer& GetActiveGameplayEffectsContainer() { return ActiveGameplayEffects; }
	// The evaluation parameters of this component's aggregators: its owned tags as target tags.
	void GetAggregatorEvaluateParameters(FAggregatorEvaluateParameters& OutParameters) const;
	// Per-handle events; null when no active effect has the handle.
	FActiveGameplayEffectEvents* GetActiveEffectEventSet(FActiveGameplayEffectHandle Handle);
	// Ends expired effects and runs due periods at the world's current time (the effects' tick calls it).
	void CheckActiveEffectTimes();

	// ---- Replication mode ----
	void SetReplicationMode(EGameplayEffectReplicationMode NewReplicationMode);
	[[nodiscard]] EGameplayEffectReplicationMode GetReplicationMode() const { return ReplicationMode; }

	// ---- Events ----
	DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnGameplayEffectAppliedDelegate, UAbilitySystemComponent*, const FGameplayEffectSpec&,
		FActiveGameplayEffectHandle);
	// Every successful application to this component (instant ones included), after the effect is in place.
	FOnGameplayEffectAppliedDelegate OnGameplayEffectAppliedDelegateToSelf;
	// On the source: every successful application of its spec to a target.
	FOnGameplayEffectAppliedDelegate OnGameplayEffectAppliedDelegateToTarget;
	// A lasting effect became active (new effects only, not new stacks).
	FOnGameplayEffectAppliedDelegate OnActiveGameplayEffectAddedDelegateToSelf;
	// Executions of instant and periodic effects.
	FOnGameplayEffectAppliedDelegate OnPeriodicGameplayEffectExecuteDelegateOnSelf;
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnGivenActiveGameplayEffectRemoved, const FActiveGameplayEffect&);
	// An active effect went away (expired, removed or its last stack taken).
	FOnGivenActiveGameplayEffectRemoved OnAnyGameplayEffectRemovedDelegate;

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void PostInitProperties() override;
	void BeginDestroy() override;
	void OnRep_MinimalReplicationTags();

protected:
	// An active effect ended (after OnAnyGameplayEffectRemovedDelegate); subclasses announce it further.
	virtual void OnGameplayEffectEnded(const FActiveGameplayEffect& EndedEffect) {}
	// The value of one attribute may have changed: re-evaluates its aggregator into the current value.
	void OnAttributeAggregatorDirty(FAggregator* Aggregator, const FGameplayAttribute& Attribute);
	// Writes a base value (the set's base hooks), then the current value through the aggregator, if any.
	void SetNumericAttributeBase_Internal(const FGameplayAttribute& Attribute, float NewBaseValue, const FGameplayEffectModCallbackData* ModData);
	// Writes a current value, with the set's hooks and the change delegate.
	void SetNumericAttribute_Internal(const FGameplayAttribute& Attribute, float NewFloatValue, const FGameplayEffectModCallbackData* ModData);
	// The owner's tags changed: requirements and tag-dependent aggregators are looked at again.
	void OnOwnedTagsChangedForEffects(const FGameplayTag Tag, int32 NewCount);
	void UpdateEffectReplicationConditions();
	void EnsureEffectsTickRegistered();
	UAttributeSet* GetAttributeSubobjectForAttribute(const FGameplayAttribute& Attribute) const;

	TArray<UAttributeSet*> SpawnedAttributes;
	FActiveGameplayEffectsContainer ActiveGameplayEffects;
	FMinimalReplicationTagCountMap MinimalReplicationTags;
	EGameplayEffectReplicationMode ReplicationMode = EGameplayEffectReplicationMode::Full;

private:
	friend struct FActiveGameplayEffectsContainer;
	friend struct FActiveGameplayEffect;
	friend class UAttributeSet;
	struct FEffectsTickFunction : public FTickFunction
	{
		UAbilitySystemComponent* Target = nullptr;
		void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
		FString DiagnosticMessage() const override { return FString(TEXT("UAbilitySystemComponent effects")); }
	};
	FEffectsTickFunction EffectsTick;
	TMap<FGameplayAttribute, FOnGameplayAttributeValueChange> AttributeValueChangeDelegates;
	FDelegateHandle OwnedTagsChangedHandle;
	// Client: the minimal tag counts this copy has applied to its tags.
	FMinimalReplicationTagCountMap AppliedMinimalTags;
	// The owned tags the aggregators' last evaluation saw as target tags.
	mutable FGameplayTagContainer EvaluationTargetTags;
	// The effect modification being applied to a base value, passed on to the change listeners.
	const FGameplayEffectModCallbackData* CurrentModData = nullptr;
	bool bUpdatingEffectsForTags = false;
	// ==== end of gameplay effects and attributes ====

protected:
	// The ability of Spec ended (called by the ability).
	virtual void NotifyAbilityEnded(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability, bool bWasCancelled);

	FGameplayTagCountContainer GameplayTagCountContainer;
	FGameplayAbilityActorInfo AbilityActorInfo;
	TArray<FGameplayAbilitySpec> ActivatableAbilities;

private:
	friend class UGameplayAbility;
	// Abilities that ended while the list was being walked are removed afterwards.
	int32 AbilityScopeLockCount = 0;
	TArray<FGameplayAbilitySpecHandle> AbilityPendingRemoves;
};
