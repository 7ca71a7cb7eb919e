// UAbilitySystemComponent: an actor's gameplay tags and abilities. It counts the tags the actor owns
// (loose tags added by code and the tags of running abilities, hierarchically: "A.B" counts for "A"),
// counts the ability tags that are blocked the same way, holds the granted ability specs, and
// activates, forwards input to, cancels and ends their abilities, on one machine or across the network.
//
// Owned tags: loose tags are counted, so two adds need two removes; events per tag fire when a tag
// appears or goes, or on any change of its count (RegisterGameplayTagEvent; UnregisterGameplayTagEvent
// removes one listener by its handle). Replicated loose tags also reach the owning client.
//
// Abilities: GiveAbility makes the instance an instanced-per-actor ability needs and returns the
// grant's handle; TryActivateAbility runs the ability where its net execution policy says (see
// EGameplayAbilityNetExecutionPolicy): a locally predicted ability starts on the owning client at once
// under a new prediction key and the server confirms or rejects it (a rejected activation ends on the
// client); a server-initiated one starts on the server and then on the owning client; a server-only
// one asks the server when called on a client. HandleGameplayEvent activates the abilities triggered
// by the event's tag (or a parent of it) and tells the event's listeners. Abilities that fail to
// activate are reported with the tags that stopped them (AbilityFailedCallbacks).
//
// Trust: every server call from a client is checked before it runs: the connection must own the
// component's actor (the net driver's check), the ability spec must be granted on this component, a
// prediction key must be newer than every one the client used before, and target data must read
// whole within its size bound; anything else is dropped with a line in LogAbilitySystemComponent.
//
// Ability tasks are ticked by the component (it is their gameplay tasks component); simulated tasks
// replicate to the clients that do not own the component.
//
// Effects and attributes (AbilitySystemComponentEffects.cpp): spawned attribute sets, gameplay effects
// applied to self or to a target, their active list (ActiveGameplayEffectsContainer.h), attribute
// aggregators, and events. Replication modes decide who sees the active effects:
//   Full     every client gets the active effects (and their granted tags from them);
//   Mixed    the owning client gets the active effects, the other clients only the granted tags;
//   Minimal  no client gets active effects; every client gets the granted tags.
// Attribute sets replicate to every client as subobjects of the component, in every mode.
// Leaves out: gameplay cues, montages, prediction of effects.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "GameplayAbilities/ActiveGameplayEffectsContainer.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayAbilitySpec.h"
#include "GameplayAbilities/GameplayAbilityTargetTypes.h"
#include "GameplayAbilities/GameplayAbilityTypes.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayAbilities/GameplayEffectTypes.h"
#include "GameplayAbilities/GameplayPrediction.h"
#include "GameplayAbilities/MinimalReplicationTagCountMap.h"
#include "GameplayTags/Tags/GameplayTagCountContainer.h"
#include "GameplayTasks/GameplayTask.h"
#include "GameplayTasks/GameplayTasksComponent.h"
#include "Net/UnrealNetwork.h"

class UGameplayAbility;
class UGameplayTask;

DECLARE_MULTICAST_DELEGATE_OneParam(FGenericAbilityDelegate, UGameplayAbility*);
DECLARE_MULTICAST_DELEGATE_TwoParams(FAbilityFailedDelegate, const UGameplayAbility*, const FGameplayTagContainer&);
DECLARE_MULTICAST_DELEGATE_OneParam(FAbilityGivenDelegate, const FGameplayAbilitySpec&);
DECLARE_MULTICAST_DELEGATE_OneParam(FGameplayEventMulticastDelegate, const FGameplayEventData*);
DECLARE_MULTICAST_DELEGATE(FAbilityReplicatedEventDelegate);
DECLARE_MULTICAST_DELEGATE_TwoParams(FAbilityTargetDataSetDelegate, const FGameplayAbilityTargetDataHandle&, FGameplayTag);

// One tag's count as it replicates to the owning client.
struct FReplicatedLooseTagCount
{
	KSTRUCT(FReplicatedLooseTagCount, KPROPERTY(Tag), KPROPERTY(Count))
	FGameplayTag Tag;
	int32 Count = 0;
	bool operator==(const FReplicatedLooseTagCount& Other) const = default;
};

// What the server has of a client's replicated data for one (ability spec, activation prediction key): the
// generic events that arrived, the target data and its tag, each consumed once.
struct FAbilityReplicatedDataCache
{
	struct FGenericEvent
	{
		bool bTriggered = false;
		FAbilityReplicatedEventDelegate Delegate;
	};
	FGenericEvent GenericEvents[int32(EAbilityGenericReplicatedEvent::MAX)];
	FGameplayAbilityTargetDataHandle TargetData;
	FGameplayTag ApplicationTag;
	bool bTargetConfirmed = false;
	bool bTargetCancelled = false;
	FAbilityTargetDataSetDelegate TargetSetDelegate;
	FAbilityReplicatedEventDelegate TargetCancelledDelegate;
	FPredictionKey PredictionKey;

	void Reset();
};

class UAbilitySystemComponent : public UGameplayTasksComponent
{
	KCLASS(UAbilitySystemComponent, UGameplayTasksComponent,
		KPROPERTY(SpawnedAttributes, CPF_Net),
		KPROPERTY(ActiveGameplayEffects, CPF_Net).Condition(COND_Dynamic),
		KPROPERTY_REPNOTIFY(MinimalReplicationTags, OnRep_MinimalReplicationTags).Condition(COND_Dynamic),
		KPROPERTY(ReplicationMode),
		KPROPERTY(ActivatableAbilities, CPF_Net),
		KPROPERTY_REPNOTIFY(ReplicatedLooseTags, OnRep_ReplicatedLooseTags),
		KPROPERTY_REPNOTIFY(ReplicatedPredictionKey, OnRep_ReplicatedPredictionKey),
		KPROPERTY_REPNOTIFY(SimulatedTasks, OnRep_SimulatedTasks))

public:
	UAbilitySystemComponent();

	// ==== Owned tags ====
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

	// Loose tags that also reach the owning client (call on the authority; the client's own counts
	// follow what the server replicates).
	void AddReplicatedLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count = 1);
	void AddReplicatedLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count = 1);
	void RemoveReplicatedLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count = 1);
	void RemoveReplicatedLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count = 1);
	void SetReplicatedLooseGameplayTagCount(const FGameplayTag& GameplayTag, int32 NewCount);

	FOnGameplayEffectTagCountChanged& RegisterGameplayTagEvent(FGameplayTag Tag,
		EGameplayTagEventType EventType = EGameplayTagEventType::NewOrRemoved);
	// Registers Delegate for Tag and calls it at once with the current count; returns its handle.
	FDelegateHandle RegisterAndCallGameplayTagEvent(FGameplayTag Tag, FOnGameplayEffectTagCountChanged::FDelegate Delegate,
		EGameplayTagEventType EventType = EGameplayTagEventType::NewOrRemoved);
	// Removes the one listener with that handle from Tag's event of that type; true when it was there.
	bool UnregisterGameplayTagEvent(FDelegateHandle DelegateHandle, FGameplayTag Tag,
		EGameplayTagEventType EventType = EGameplayTagEventType::NewOrRemoved);
	// Fires (tag, new count) whenever any tag appears or goes.
	FOnGameplayEffectTagCountChanged& RegisterGenericGameplayTagEvent() { return GameplayTagCountContainer.RegisterGenericGameplayEvent(); }

	// ==== Blocked ability tags ====
	// Counted like owned tags (blocking "A.B" counts for "A.B" and "A"); abilities whose tags match a
	// blocked tag (the tag or a child of it) cannot activate.
	void BlockAbilitiesWithTags(const FGameplayTagContainer& Tags);
	void UnBlockAbilitiesWithTags(const FGameplayTagContainer& Tags);
	// Whether an ability with these tags is blocked: one of them is, or is a child of, a blocked tag.
	bool AreAbilityTagsBlocked(const FGameplayTagContainer& Tags) const;
	const FGameplayTagCountContainer& GetBlockedAbilityTags() const { return BlockedAbilityTags; }

	// ==== Actor info ====
	// Who the abilities act for; the owner and avatar default to the component's owner on registration.
	virtual void InitAbilityActorInfo(AActor* InOwnerActor, AActor* InAvatarActor);
	virtual void ClearActorInfo();
	// Refreshes the controller and movement component (after a possession).
	void RefreshAbilityActorInfo();
	const FGameplayAbilityActorInfo& GetAbilityActorInfo() const { return AbilityActorInfo; }
	AActor* GetOwnerActor() const { return AbilityActorInfo.OwnerActor.Get(); }
	AActor* GetAvatarActor() const { return AbilityActorInfo.AvatarActor.Get(); }
	bool IsOwnerActorAuthoritative() const;

	// ==== Abilities ====
	// Grants the ability (on the authority): an invalid handle for a grant without ability or away from
	// the authority.
	FGameplayAbilitySpecHandle GiveAbility(const FGameplayAbilitySpec& AbilitySpec);
	// Grants and activates at once; the grant goes when that activation ends. Invalid handle (and no
	// grant) when it cannot activate.
	FGameplayAbilitySpecHandle GiveAbilityAndActivateOnce(FGameplayAbilitySpec& AbilitySpec, const FGameplayEventData* GameplayEventData = nullptr);
	// Ends the ability when it runs and removes the grant; while abilities are being walked the grant is
	// marked pending removal (still found by handle) and removed afterwards.
	void ClearAbility(const FGameplayAbilitySpecHandle& Handle);
	void ClearAllAbilities();
	// Removes the grant once no activation of it runs.
	void SetRemoveAbilityOnEnd(FGameplayAbilitySpecHandle AbilitySpecHandle);

	FGameplayAbilitySpec* FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle);
	const FGameplayAbilitySpec* FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle) const;
	FGameplayAbilitySpec* FindAbilitySpecFromClass(TSubclassOf<UGameplayAbility> AbilityClass);
	FGameplayAbilitySpec* FindAbilitySpecFromInputID(int32 InputID);
	TArray<FGameplayAbilitySpec>& GetActivatableAbilities() { return ActivatableAbilities.Items; }
	const TArray<FGameplayAbilitySpec>& GetActivatableAbilities() const { return ActivatableAbilities.Items; }
	void GetAllAbilities(TArray<FGameplayAbilitySpecHandle>& OutAbilityHandles) const;
	// The ability spec changed on the authority: it replicates again.
	void MarkAbilitySpecDirty(FGameplayAbilitySpec& Spec);

	// Activates the grant's ability where its net execution policy says. With bAllowRemoteActivation a
	// call on the wrong machine is forwarded (to the server, or to the owning client); true when the
	// ability was activated here or the request was sent.
	bool TryActivateAbility(FGameplayAbilitySpecHandle AbilityToActivate, bool bAllowRemoteActivation = true);
	// Every grant whose ability has all of these tags (and is not running or pending removal).
	bool TryActivateAbilitiesByTag(const FGameplayTagContainer& GameplayTagContainer, bool bAllowRemoteActivation = true);
	bool TryActivateAbilityByClass(TSubclassOf<UGameplayAbility> InAbilityToActivate, bool bAllowRemoteActivation = true);
	// Activates here, with the given key (the server running a client's prediction) or event.
	bool InternalTryActivateAbility(FGameplayAbilitySpecHandle AbilityToActivate, FPredictionKey InPredictionKey = FPredictionKey(),
		UGameplayAbility** OutInstancedAbility = nullptr, const FGameplayEventData* TriggerEventData = nullptr);

	// Activates the abilities triggered by EventTag (or one of its parents) and tells the event's
	// listeners; returns how many abilities were activated.
	int32 HandleGameplayEvent(FGameplayTag EventTag, const FGameplayEventData* Payload);
	// Activates one grant from an event (the event's tag and payload reach the ability).
	bool TriggerAbilityFromGameplayEvent(FGameplayAbilitySpecHandle AbilityToTrigger, FGameplayTag EventTag, const FGameplayEventData* Payload);
	// Listeners of gameplay events with that tag (exactly).
	TMap<FGameplayTag, FGameplayEventMulticastDelegate> GenericGameplayEventCallbacks;

	// Cancels the running abilities whose tags have any of WithTags and none of WithoutTags (a null
	// container does not filter), except Ignore.
	void CancelAbilities(const FGameplayTagContainer* WithTags = nullptr, const FGameplayTagContainer* WithoutTags = nullptr,
		UGameplayAbility* Ignore = nullptr);
	void CancelAbility(UGameplayAbility* Ability);
	void CancelAbilityHandle(const FGameplayAbilitySpecHandle& AbilityHandle);
	void CancelAllAbilities(UGameplayAbility* Ignore = nullptr);
	// Cancels every running instance of the grant, except Ignore.
	void CancelAbilitySpec(FGameplayAbilitySpec& Spec, UGameplayAbility* Ignore);

	// The input of a grant went down / up: marks the grant and tells its running ability; the server
	// hears of it when the ability asks for direct input replication.
	virtual void AbilitySpecInputPressed(FGameplayAbilitySpec& Spec);
	virtual void AbilitySpecInputReleased(FGameplayAbilitySpec& Spec);
	// Input by id: every ability spec bound to InputID is pressed (and activated when not running) / released;
	// a running activation also gets the replicated input event (which reaches the server).
	void AbilityLocalInputPressed(int32 InputID);
	void AbilityLocalInputReleased(int32 InputID);

	// Broadcast after an ability was activated / has ended / failed to activate (with the tags that
	// stopped it).
	FGenericAbilityDelegate AbilityActivatedCallbacks;
	FGenericAbilityDelegate AbilityEndedCallbacks;
	FAbilityFailedDelegate AbilityFailedCallbacks;
	// Broadcast on every machine that learns of a grant (the server, and the owning client).
	FAbilityGivenDelegate AbilityGivenCallbacks;

	// ==== Prediction and replicated data ====
	// The key of the prediction window open now (invalid outside one).
	const FPredictionKey& GetPredictionKeyForNewAction() const { return ScopedPredictionKey; }
	// Whether this machine may predict for this component (an owning client, not the authority).
	bool CanPredict() const;
	bool IsNetSimulating() const;
	// Client: a new key after the current one.
	FPredictionKey CreatePredictionKey();

	// Generic events of a running activation: the client reports them to the server (and the server to
	// the client); listeners of (ability spec, key) hear them once they arrived.
	void InvokeReplicatedEvent(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey = FPredictionKey());
	FAbilityReplicatedEventDelegate& AbilityReplicatedEventDelegate(EAbilityGenericReplicatedEvent EventType,
		FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey);
	// Whether the event arrived (and was not consumed) for (ability spec, key).
	bool WasReplicatedEventTriggered(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey) const;
	// Calls the delegate now when the event already arrived; true then.
	bool CallReplicatedEventDelegateIfSet(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey);
	void ConsumeGenericReplicatedEvent(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey);

	// Target data for (ability spec, activation key): set on the server by the client's call, heard by the
	// target-data-set delegate, and consumed once.
	FAbilityTargetDataSetDelegate& AbilityTargetDataSetDelegate(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey);
	FAbilityReplicatedEventDelegate& AbilityTargetDataCancelledDelegate(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey);
	// Calls the target-data-set delegate now when data is waiting; true then.
	bool CallReplicatedTargetDataDelegatesIfSet(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey);
	// Forgets the data of (ability spec, key); the next data for it is new.
	void ConsumeClientReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey);
	// The data waiting for (ability spec, key), or null.
	const FAbilityReplicatedDataCache* FindReplicatedDataCache(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey) const;

	// The ability half of the replicated properties (GetLifetimeReplicatedProps lists both halves).
	void GetAbilityLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const;

	// ---- Server calls (from the owning client) ----
	void ServerTryActivateAbility(FGameplayAbilitySpecHandle AbilityToActivate, bool InputPressed, FPredictionKey PredictionKey);
	void ServerTryActivateAbility_Implementation(FGameplayAbilitySpecHandle AbilityToActivate, bool InputPressed, FPredictionKey PredictionKey);
	void ServerTryActivateAbilityWithEventData(FGameplayAbilitySpecHandle AbilityToActivate, bool InputPressed, FPredictionKey PredictionKey,
		const FGameplayEventData& TriggerEventData);
	void ServerTryActivateAbilityWithEventData_Implementation(FGameplayAbilitySpecHandle AbilityToActivate, bool InputPressed,
		FPredictionKey PredictionKey, const FGameplayEventData& TriggerEventData);
	void ServerEndAbility(FGameplayAbilitySpecHandle AbilityToEnd, FPredictionKey PredictionKey);
	void ServerEndAbility_Implementation(FGameplayAbilitySpecHandle AbilityToEnd, FPredictionKey PredictionKey);
	void ServerCancelAbility(FGameplayAbilitySpecHandle AbilityToCancel, FPredictionKey PredictionKey);
	void ServerCancelAbility_Implementation(FGameplayAbilitySpecHandle AbilityToCancel, FPredictionKey PredictionKey);
	void ServerSetInputPressed(FGameplayAbilitySpecHandle AbilityHandle);
	void ServerSetInputPressed_Implementation(FGameplayAbilitySpecHandle AbilityHandle);
	void ServerSetInputReleased(FGameplayAbilitySpecHandle AbilityHandle);
	void ServerSetInputReleased_Implementation(FGameplayAbilitySpecHandle AbilityHandle);
	void ServerSetReplicatedEvent(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey);
	void ServerSetReplicatedEvent_Implementation(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey);
	bool ServerSetReplicatedEvent_Validate(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey);
	void ServerSetReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey,
		const FGameplayAbilityTargetDataHandle& ReplicatedTargetDataHandle, FGameplayTag ApplicationTag, FPredictionKey CurrentPredictionKey);
	void ServerSetReplicatedTargetData_Implementation(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey,
		const FGameplayAbilityTargetDataHandle& ReplicatedTargetDataHandle, FGameplayTag ApplicationTag, FPredictionKey CurrentPredictionKey);
	void ServerSetReplicatedTargetDataCancelled(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey,
		FPredictionKey CurrentPredictionKey);
	void ServerSetReplicatedTargetDataCancelled_Implementation(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey,
		FPredictionKey CurrentPredictionKey);

	// ---- Client calls (to the owning client) ----
	void ClientActivateAbilitySucceed(FGameplayAbilitySpecHandle AbilityToActivate, FPredictionKey PredictionKey);
	void ClientActivateAbilitySucceed_Implementation(FGameplayAbilitySpecHandle AbilityToActivate, FPredictionKey PredictionKey);
	void ClientActivateAbilityFailed(FGameplayAbilitySpecHandle AbilityToActivate, int16 PredictionKey);
	void ClientActivateAbilityFailed_Implementation(FGameplayAbilitySpecHandle AbilityToActivate, int16 PredictionKey);
	void ClientTryActivateAbility(FGameplayAbilitySpecHandle AbilityToActivate);
	void ClientTryActivateAbility_Implementation(FGameplayAbilitySpecHandle AbilityToActivate);
	void ClientEndAbility(FGameplayAbilitySpecHandle AbilityToEnd, FPredictionKey PredictionKey);
	void ClientEndAbility_Implementation(FGameplayAbilitySpecHandle AbilityToEnd, FPredictionKey PredictionKey);
	void ClientCancelAbility(FGameplayAbilitySpecHandle AbilityToCancel, FPredictionKey PredictionKey);
	void ClientCancelAbility_Implementation(FGameplayAbilitySpecHandle AbilityToCancel, FPredictionKey PredictionKey);
	void ClientSetReplicatedEvent(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey);
	void ClientSetReplicatedEvent_Implementation(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
		FPredictionKey AbilityOriginalPredictionKey);

	// ==== Ability tasks ====
	// Simulated tasks replicate to the clients that do not own the component.
	void AddSimulatedTask(UGameplayTask* Task);
	void RemoveSimulatedTask(UGameplayTask* Task);
	const TArray<UGameplayTask*>& GetSimulatedTasks() const { return SimulatedTasks; }

	void OnRegister() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// ---- Script-visible hooks ----
	// A grant arrived on this machine (after its instance was made).
	virtual void OnGiveAbility(FGameplayAbilitySpec& AbilitySpec);
	// A grant is about to go on this machine.
	virtual void OnRemoveAbility(FGameplayAbilitySpec& AbilitySpec);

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
	// An effect spec of the class's default effect (invalid for a null class).
	[[nodiscard]] FGameplayEffectSpecHandle MakeOutgoingSpec(TSubclassOf<UGameplayEffect> GameplayEffectClass, float Level,
		FGameplayEffectContextHandle Context) const;
	// Applies Spec to this component; the handle of the active effect (an invalid one for instant effects,
	// and when the effect spec did not apply). Only with authority: elsewhere nothing happens.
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
	// On the source: every successful application of its effect spec to a target.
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
	virtual void NotifyAbilityActivated(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability);
	virtual void NotifyAbilityFailed(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability, const FGameplayTagContainer& FailureReason);

	void OnRep_ReplicatedLooseTags();
	void OnRep_ReplicatedPredictionKey();
	void OnRep_SimulatedTasks();

	FGameplayTagCountContainer GameplayTagCountContainer;
	FGameplayTagCountContainer BlockedAbilityTags;
	FGameplayAbilityActorInfo AbilityActorInfo;
	FGameplayAbilitySpecContainer ActivatableAbilities;
	// The authority's replicated loose tags (owner only); the client applies them to its counts.
	TArray<FReplicatedLooseTagCount> ReplicatedLooseTags;
	// The newest client key the server has handled (owner only).
	FPredictionKey ReplicatedPredictionKey;
	TArray<UGameplayTask*> SimulatedTasks;

private:
	friend class UGameplayAbility;
	friend struct FGameplayAbilitySpecContainer;
	friend class FScopedPredictionWindow;

	void CallServerTryActivateAbility(FGameplayAbilitySpecHandle Handle, bool bInputPressed, const FPredictionKey& PredictionKey,
		const FGameplayEventData* TriggerEventData);
	void InternalServerTryActivateAbility(FGameplayAbilitySpecHandle Handle, bool bInputPressed, const FPredictionKey& PredictionKey,
		const FGameplayEventData* TriggerEventData);
	// Replicates an end or a cancel to the other side of an ability that runs on both.
	void ReplicateEndOrCancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActivationInfo& ActivationInfo,
		UGameplayAbility* Ability, bool bWasCanceled);
	void RemoteEndOrCancelAbility(FGameplayAbilitySpecHandle Handle, const FPredictionKey& PredictionKey, bool bWasCanceled);
	// Server: the client's call names an ability spec of this component and, when it carries a key, a new one.
	bool CheckClientSpec(FGameplayAbilitySpecHandle Handle, const TCHAR* Call) const;
	bool AcceptClientPredictionKey(const FPredictionKey& Key, const TCHAR* Call);
	// The activation key of the grant's running activation (its primary instance's, else the ability spec's).
	FPredictionKey ActivationKeyOf(const FGameplayAbilitySpec& Spec) const;
	FAbilityReplicatedDataCache& FindOrAddReplicatedDataCache(FGameplayAbilitySpecHandle Handle, const FPredictionKey& Key);

	UGameplayAbility* CreateInstanceForSpec(FGameplayAbilitySpec& Spec, bool bReplicated);
	void RemoveInstanceFromSpec(FGameplayAbilitySpec& Spec, UGameplayAbility* Instance);
	void ApplyAbilityBlockAndCancelTags(const FGameplayTagContainer& AbilityTags, UGameplayAbility* RequestingAbility, bool bEnableBlockTags,
		const FGameplayTagContainer& BlockTags, bool bExecuteCancelTags, const FGameplayTagContainer& CancelTags);
	void OnGiveAbilityTriggers(FGameplayAbilitySpec& Spec);
	void OnRemoveAbilityTriggers(FGameplayAbilitySpec& Spec);
	void MonitoredTagChanged(const FGameplayTag Tag, int32 NewCount);
	void RemoveGrantNow(FGameplayAbilitySpecHandle Handle);
	void IncrementAbilityListLock() { ++AbilityScopeLockCount; }
	void DecrementAbilityListLock();
	void UpdateReplicatedLooseTag(const FGameplayTag& Tag, int32 NewCount);

	int32 AbilityScopeLockCount = 0;
	TArray<FGameplayAbilitySpecHandle> AbilityPendingRemoves;
	TMap<FGameplayTag, TArray<FGameplayAbilitySpecHandle>> GameplayEventTriggeredAbilities;
	TMap<FGameplayTag, TArray<FGameplayAbilitySpecHandle>> OwnedTagTriggeredAbilities;
	TMap<FGameplayTag, FDelegateHandle> MonitoredTagHandles;
	// The server's authoritative replicated loose tag counts.
	TMap<FGameplayTag, int32> ReplicatedLooseTagCounts;
	// Client: what the replicated loose tags last added to the counts.
	TMap<FGameplayTag, int32> AppliedReplicatedLooseTags;
	FPredictionKey ScopedPredictionKey;
	FPredictionKey::KeyType LastLocalPredictionKey = 0;
	// Server: the newest key this component's owning client used.
	FPredictionKey::KeyType LastClientPredictionKey = 0;
	struct FReplicatedDataKey
	{
		FGameplayAbilitySpecHandle Handle;
		FPredictionKey::KeyType Key = 0;
		bool operator==(const FReplicatedDataKey& Other) const = default;
		friend uint32 GetTypeHash(const FReplicatedDataKey& Value) { return HashCombine(GetTypeHash(Value.Handle), ::GetTypeHash(int32(Value.Key))); }
	};
	TMap<FReplicatedDataKey, TSharedPtr<FAbilityReplicatedDataCache>> AbilityTargetDataMap;
	// Client: simulated tasks already set up.
	TArray<TWeakObjectPtr<UGameplayTask>> InitializedSimulatedTasks;
};
