// UGameplayAbility: something an actor can do (jump, attack, open a menu), granted to an ability system
// component and activated through it: by code, by input, by a gameplay event or by an owned tag.
//
// Instancing: a non-instanced ability runs through its class default object and keeps no state; an
// instanced-per-actor one (the default) has one instance per grant that keeps its state between runs;
// an instanced-per-execution one gets a new instance for every activation, dropped when it ends.
// Net execution: see EGameplayAbilityNetExecutionPolicy; instances of a ReplicateYes ability replicate
// to the owning client.
//
// Activation: CanActivateAbility (not already running for an instanced-per-actor ability, the avatar
// alive, the ability's tags not blocked by the component, the owner has every ActivationRequiredTags
// and none of ActivationBlockedTags, the source and target tags, when given, fit the Source... and
// Target... containers); then, for as long as the ability runs, its ActivationOwnedTags are added to
// the owner and abilities with BlockAbilitiesWithTag are blocked; abilities with CancelAbilitiesWithTag
// are cancelled; then ActivateAbility. The ability runs until EndAbility (or CancelAbility); an ability
// that is done at once calls EndAbility from ActivateAbility. OnGameplayAbilityEnded fires as it ends.
// Leaves out: costs, cooldowns and commit (there are no effects here yet), montages, gameplay cues.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "GameplayAbilities/GameplayAbilitySpecHandle.h"
#include "GameplayAbilities/GameplayAbilityTypes.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "Object/UObject/Object.h"

class AActor;
class UAbilitySystemComponent;
class UGameplayAbility;
class UGameplayTask;
class UGameplayTasksComponent;
struct FGameplayAbilitySpec;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnGameplayAbilityEnded, UGameplayAbility*);
DECLARE_MULTICAST_DELEGATE(FOnGameplayAbilityCancelled);

class UGameplayAbility : public UObject, public IGameplayTaskOwnerInterface
{
	KCLASS(UGameplayAbility, UObject,
		KPROPERTY(AbilityTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(CancelAbilitiesWithTag, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(BlockAbilitiesWithTag, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ActivationOwnedTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ActivationRequiredTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ActivationBlockedTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(SourceRequiredTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(SourceBlockedTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TargetRequiredTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TargetBlockedTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(AbilityTriggers, CPF_Edit),
		KPROPERTY(InstancingPolicy, CPF_Edit),
		KPROPERTY(NetExecutionPolicy, CPF_Edit),
		KPROPERTY(ReplicationPolicy, CPF_Edit),
		KPROPERTY(bRetriggerInstancedAbility, CPF_Edit),
		KPROPERTY(bServerRespectsRemoteAbilityCancellation, CPF_Edit),
		KPROPERTY(bReplicateInputDirectly, CPF_Edit))

public:
	UGameplayAbility() = default;

	// Tags that describe the ability (its asset tags).
	FGameplayTagContainer AbilityTags;
	// Running abilities with any of these tags are cancelled when this one activates.
	FGameplayTagContainer CancelAbilitiesWithTag;
	// Abilities with any of these tags cannot activate while this one runs.
	FGameplayTagContainer BlockAbilitiesWithTag;
	// Added to the owner while the ability runs.
	FGameplayTagContainer ActivationOwnedTags;
	// The owner needs all of these to activate the ability.
	FGameplayTagContainer ActivationRequiredTags;
	// The owner must have none of these to activate the ability.
	FGameplayTagContainer ActivationBlockedTags;
	// The source (an event's instigator) needs all of / none of these.
	FGameplayTagContainer SourceRequiredTags;
	FGameplayTagContainer SourceBlockedTags;
	// The target (an event's target) needs all of / none of these.
	FGameplayTagContainer TargetRequiredTags;
	FGameplayTagContainer TargetBlockedTags;
	// Events and owned tags that activate the ability.
	TArray<FAbilityTriggerData> AbilityTriggers;

	EGameplayAbilityInstancingPolicy InstancingPolicy = EGameplayAbilityInstancingPolicy::InstancedPerActor;
	EGameplayAbilityNetExecutionPolicy NetExecutionPolicy = EGameplayAbilityNetExecutionPolicy::LocalPredicted;
	EGameplayAbilityReplicationPolicy ReplicationPolicy = EGameplayAbilityReplicationPolicy::ReplicateNo;
	// An instanced-per-actor ability activated while it runs ends and starts again (else it refuses).
	bool bRetriggerInstancedAbility = false;
	// The server ends or cancels the ability when the owning client ended or cancelled it.
	bool bServerRespectsRemoteAbilityCancellation = true;
	// Input presses and releases of a running ability go to the server as server calls.
	bool bReplicateInputDirectly = false;

	// Fires when the ability ends (cancelled or not), after its tags were removed.
	FOnGameplayAbilityEnded OnGameplayAbilityEnded;
	// Fires when the ability is cancelled, before it ends.
	FOnGameplayAbilityCancelled OnGameplayAbilityCancelled;

	EGameplayAbilityInstancingPolicy GetInstancingPolicy() const { return InstancingPolicy; }
	EGameplayAbilityNetExecutionPolicy GetNetExecutionPolicy() const { return NetExecutionPolicy; }
	EGameplayAbilityReplicationPolicy GetReplicationPolicy() const { return ReplicationPolicy; }
	const FGameplayTagContainer& GetAssetTags() const { return AbilityTags; }
	bool IsInstantiated() const;
	bool IsSupportedForNetworking() const override;

	// SourceTags and TargetTags (the event's instigator and target tags) are checked when given; the
	// tags that stopped the activation are added to OptionalRelevantTags.
	virtual bool CanActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
		const FGameplayTagContainer* SourceTags = nullptr, const FGameplayTagContainer* TargetTags = nullptr,
		FGameplayTagContainer* OptionalRelevantTags = nullptr) const;
	// The tag part of CanActivateAbility.
	virtual bool DoesAbilitySatisfyTagRequirements(const UAbilitySystemComponent& AbilitySystemComponent, const FGameplayTagContainer* SourceTags,
		const FGameplayTagContainer* TargetTags, FGameplayTagContainer* OptionalRelevantTags) const;
	// Whether a gameplay event with this payload should trigger the ability (true by default).
	virtual bool ShouldAbilityRespondToEvent(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayEventData* Payload) const { return true; }

	// The input bound to the running ability went down or up (the component forwards it).
	virtual void InputPressed(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) {}
	virtual void InputReleased(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) {}

	// Ends the running ability: its tasks end, its tags go, OnGameplayAbilityEnded fires and the
	// component is told (which replicates the end where the ability also runs on the other side).
	// Nothing when it is not running.
	virtual void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled);
	void EndAbility(bool bWasCancelled = false) { EndAbility(CurrentSpecHandle, CurrentActorInfo, bWasCancelled); }
	virtual void CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo);
	// Whether EndAbility would do anything now.
	virtual bool IsEndAbilityValid(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) const;
	// Ends here only (the other side is not told): a rejected prediction, an end replicated from the other side.
	void EndAbilityLocally(bool bWasCancelled);
	bool CanBeCanceled() const { return true; }

	bool IsActive() const;
	bool IsPredictingClient() const;
	FGameplayAbilitySpecHandle GetCurrentAbilitySpecHandle() const { return CurrentSpecHandle; }
	const FGameplayAbilityActorInfo* GetCurrentActorInfo() const { return CurrentActorInfo; }
	const FGameplayAbilityActivationInfo& GetCurrentActivationInfo() const { return CurrentActivationInfo; }
	FGameplayAbilityActivationInfo& GetCurrentActivationInfoRef() { return CurrentActivationInfo; }
	// The event that activated the running ability, or null.
	const FGameplayEventData* GetCurrentEventData() const { return bHasCurrentEventData ? &CurrentEventData : nullptr; }
	UAbilitySystemComponent* GetAbilitySystemComponentFromActorInfo() const;
	AActor* GetOwningActorFromActorInfo() const;
	AActor* GetAvatarActorFromActorInfo() const;
	bool IsLocallyControlled() const;
	bool HasAuthority() const;
	// The grant this instance runs for, or null.
	FGameplayAbilitySpec* GetCurrentAbilitySpec() const;

	// ---- Ability tasks ----
	// The tasks of this instance that have not ended.
	const TArray<UGameplayTask*>& GetActiveTasks() const { return ActiveTasks; }
	// IGameplayTaskOwnerInterface: tasks run on the owner's ability system component.
	UGameplayTasksComponent* GetGameplayTasksComponent(const UGameplayTask& Task) const override;
	AActor* GetGameplayTaskOwner(const UGameplayTask* Task) const override;
	AActor* GetGameplayTaskAvatar(const UGameplayTask* Task) const override;
	void OnGameplayTaskInitialized(UGameplayTask& Task) override;
	void OnGameplayTaskActivated(UGameplayTask& Task) override;
	void OnGameplayTaskDeactivated(UGameplayTask& Task) override;

protected:
	// The ability starts; the default does nothing more, so the ability runs until it is ended.
	virtual void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) {}
	// The ability was granted (on its instance, or on the class default object when non-instanced) / is
	// about to be removed.
	virtual void OnGiveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec);
	virtual void OnRemoveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec) {}

private:
	friend class UAbilitySystemComponent;
	friend struct FGameplayAbilitySpecContainer;
	void CallActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
		const FGameplayAbilityActivationInfo& ActivationInfo, const FGameplayEventData* TriggerEventData);
	void EndAbilityInternal(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled, bool bReplicateEnd);

	FGameplayAbilitySpecHandle CurrentSpecHandle;
	const FGameplayAbilityActorInfo* CurrentActorInfo = nullptr;
	FGameplayAbilityActivationInfo CurrentActivationInfo;
	FGameplayEventData CurrentEventData;
	bool bHasCurrentEventData = false;
	bool bIsActive = false;
	bool bIsCancelling = false;
	// Set while an end that came from the other side (or a rejected prediction) runs: it is not sent back.
	bool bEndWithoutReplication = false;
	TArray<UGameplayTask*> ActiveTasks;
};
