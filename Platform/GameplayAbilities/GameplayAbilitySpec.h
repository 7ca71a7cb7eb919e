// FGameplayAbilitySpec and FGameplayAbilitySpecContainer (the handle and the actor info are in
// GameplayAbilitySpecHandle.h): a granted ability as its ability system component keeps it: which
// ability, at what level, bound to which input id and input tags (the grant's dynamic tags), whether its
// input is held, how often it runs, the instances that run it, and whether it waits to be removed.
//
// Specs live in a fast array that replicates to the owning client only: the client learns the grants
// (handle, ability class, level, input id, source object, dynamic tags) and the replicated instances,
// and makes its own instance of an instanced-per-actor ability that does not replicate. Input state,
// run counts and the activation of the moment stay on each machine.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Templates/TypeHash.h"
#include "Engine/GameFramework/Actor.h"
#include "GameplayAbilities/GameplayAbility.h"
#include "GameplayAbilities/GameplayAbilitySpecHandle.h"
#include "GameplayAbilities/GameplayAbilityTypes.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class AController;
class APlayerController;
class UAbilitySystemComponent;
class UGameplayAbility;
class UMovementComponent;

struct FGameplayAbilitySpec : public FFastArraySerializerItem
{
	KSTRUCT_DERIVED(FGameplayAbilitySpec, FFastArraySerializerItem, KPROPERTY(Handle), KPROPERTY(AbilityClass), KPROPERTY(Level),
		KPROPERTY(InputID), KPROPERTY(SourceObject), KPROPERTY(DynamicAbilityTags), KPROPERTY(ReplicatedInstances))

	FGameplayAbilitySpec() = default;
	explicit FGameplayAbilitySpec(TSubclassOf<UGameplayAbility> InAbilityClass, int32 InLevel = 1,
		int32 InInputID = INDEX_NONE, UObject* InSourceObject = nullptr);
	// From an ability's class default object (as ability sets build them).
	explicit FGameplayAbilitySpec(UGameplayAbility* InAbility, int32 InLevel = 1, int32 InInputID = INDEX_NONE,
		UObject* InSourceObject = nullptr);

	FGameplayAbilitySpecHandle Handle;
	// The class default object of the granted ability (the instances that run are listed below).
	UGameplayAbility* Ability = nullptr;
	// Its class: what travels to the owning client, which finds the default object from it.
	TSubclassOf<UGameplayAbility> AbilityClass;
	int32 Level = 1;
	int32 InputID = INDEX_NONE;
	TWeakObjectPtr<UObject> SourceObject;
	// Tags that come with the grant; input tags select grants by these.
	FGameplayTagContainer DynamicAbilityTags;
	// Instances that replicate (ReplicateYes abilities; to the owning client only) and local ones.
	TArray<UGameplayAbility*> ReplicatedInstances;
	TArray<UGameplayAbility*> NonReplicatedInstances;
	// Whether the grant's input is down at the moment.
	bool InputPressed = false;
	// Number of activations running.
	uint8 ActiveCount = 0;
	// Cleared while abilities were being walked: removed when the walk ends (still found by handle).
	bool PendingRemove = false;
	// Given with give-and-activate-once: removed when the activation ends.
	bool RemoveAfterActivation = false;
	// The activation of the moment (non-instanced and instanced-per-actor abilities).
	FGameplayAbilityActivationInfo ActivationInfo;
	// The event a give-and-activate-once grant activates with.
	TSharedPtr<FGameplayEventData> GameplayEventData;

	bool IsActive() const { return ActiveCount > 0; }
	const FGameplayTagContainer& GetDynamicSpecSourceTags() const { return DynamicAbilityTags; }
	FGameplayTagContainer& GetDynamicSpecSourceTags() { return DynamicAbilityTags; }
	// The one instance of an instanced-per-actor ability, else null.
	UGameplayAbility* GetPrimaryInstance() const;
	// Every instance, replicated ones first.
	TArray<UGameplayAbility*> GetAbilityInstances() const;
	FString GetDebugString() const;
};

// The component's granted abilities, replicated to the owning client as a fast array.
struct FGameplayAbilitySpecContainer : public FFastArraySerializer
{
	KSTRUCT_DERIVED(FGameplayAbilitySpecContainer, FFastArraySerializer, KPROPERTY(Items))

	TArray<FGameplayAbilitySpec> Items;
	// Not replicated: the component whose list this is (set by the component).
	UAbilitySystemComponent* Owner = nullptr;

	bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms) override
	{
		return FFastArraySerializer::FastArrayDeltaSerialize<FGameplayAbilitySpec, FGameplayAbilitySpecContainer>(Items, DeltaParms, *this);
	}
	// Client: grants that arrived, went or changed.
	void PreReplicatedRemove(const TArrayView<int32> RemovedIndices, int32 FinalSize) override;
	void PostReplicatedAdd(const TArrayView<int32> AddedIndices, int32 FinalSize) override;
	void PostReplicatedChange(const TArrayView<int32> ChangedIndices, int32 FinalSize) override;

	auto begin() { return Items.begin(); }
	auto end() { return Items.end(); }
	auto begin() const { return Items.begin(); }
	auto end() const { return Items.end(); }
};
