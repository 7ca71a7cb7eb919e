// UAbilitySystemComponent: an actor's gameplay tags and abilities. It counts the tags the actor owns
// (loose tags added by code and the tags of running abilities, hierarchically: "A.B" counts for "A"),
// holds the granted ability specs, and activates, forwards input to and ends their abilities.
//
// Owned tags: loose tags are counted, so two adds need two removes; events per tag fire when a tag
// appears or goes (RegisterGameplayTagEvent). Abilities: GiveAbility makes the ability's instance and
// returns the grant's handle; TryActivateAbility runs it when it can; input ids and input presses
// reach the specs bound to them.
// Leaves out: gameplay effects and attributes, gameplay cues, replication of tags and specs, prediction,
// ability tasks and montages; the component works on the machine where it is used.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Engine/Components/ActorComponent.h"
#include "GameplayAbilities/GameplayAbilitySpec.h"
#include "GameplayTags/Tags/GameplayTagCountContainer.h"

class UGameplayAbility;

DECLARE_MULTICAST_DELEGATE_OneParam(FGenericAbilityDelegate, UGameplayAbility*);

class UAbilitySystemComponent : public UActorComponent
{
	KCLASS(UAbilitySystemComponent, UActorComponent)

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
