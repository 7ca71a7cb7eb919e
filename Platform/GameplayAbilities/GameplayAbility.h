// UGameplayAbility: something an actor can do (jump, attack, open a menu), granted to an ability system
// component and activated through it, by code or by input. Each grant gets its own instance (the
// engine's instanced-per-actor policy), which keeps its state while it runs.
//
// Activation: CanActivateAbility (the ability is not already running, the owner has every
// ActivationRequiredTags and none of ActivationBlockedTags), then the ActivationOwnedTags are added
// to the owner for as long as the ability runs, then ActivateAbility. The ability runs until
// EndAbility (or CancelAbility); an ability that is done at once calls EndAbility from ActivateAbility.
// Leaves out: non-instanced and per-execution instancing, costs, cooldowns, commit, gameplay events,
// ability tasks, net execution policies and prediction (abilities run on the machine that activates them).
// Game thread only.
#pragma once

#include "GameplayAbilities/GameplayAbilitySpec.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Object.h"

class AActor;
class UAbilitySystemComponent;

class UGameplayAbility : public UObject
{
	KCLASS(UGameplayAbility, UObject,
		KPROPERTY(AbilityTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ActivationOwnedTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ActivationRequiredTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ActivationBlockedTags, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGameplayAbility() = default;

	// Tags that describe the ability.
	FGameplayTagContainer AbilityTags;
	// Added to the owner while the ability runs.
	FGameplayTagContainer ActivationOwnedTags;
	// The owner needs all of these to activate the ability.
	FGameplayTagContainer ActivationRequiredTags;
	// The owner must have none of these to activate the ability.
	FGameplayTagContainer ActivationBlockedTags;

	virtual bool CanActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
		FGameplayTagContainer* OptionalRelevantTags = nullptr) const;

	// The input bound to the running ability went down or up (the component forwards it).
	virtual void InputPressed(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) {}
	virtual void InputReleased(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) {}

	// Ends the running ability: its owned tags go and the component is told. Nothing when not running.
	virtual void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled);
	void EndAbility(bool bWasCancelled = false) { EndAbility(CurrentSpecHandle, CurrentActorInfo, bWasCancelled); }
	virtual void CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo);

	bool IsActive() const { return bIsActive; }
	FGameplayAbilitySpecHandle GetCurrentAbilitySpecHandle() const { return CurrentSpecHandle; }
	const FGameplayAbilityActorInfo* GetCurrentActorInfo() const { return CurrentActorInfo; }
	UAbilitySystemComponent* GetAbilitySystemComponentFromActorInfo() const;
	AActor* GetOwningActorFromActorInfo() const;
	AActor* GetAvatarActorFromActorInfo() const;
	// The grant this instance runs for, or null.
	FGameplayAbilitySpec* GetCurrentAbilitySpec() const;

protected:
	// The ability starts; the default does nothing more, so the ability runs until it is ended.
	virtual void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) {}
	// The ability was granted (on its instance) / is about to be removed.
	virtual void OnGiveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec) {}
	virtual void OnRemoveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec) {}

private:
	friend class UAbilitySystemComponent;
	void CallActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo);

	FGameplayAbilitySpecHandle CurrentSpecHandle;
	const FGameplayAbilityActorInfo* CurrentActorInfo = nullptr;
	bool bIsActive = false;
};
