// FGameplayAbilitySpecHandle, FGameplayAbilityActorInfo and FGameplayAbilitySpec: a granted ability as
// its ability system component keeps it: which ability, at what level, bound to which input id and
// input tags (the grant's dynamic tags), whether its input is held, and how often it runs.
// Leaves out: replication of specs (granted abilities live on the machine that granted them),
// prediction keys and gameplay-effect sources.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates/TypeHash.h"
#include "Engine/GameFramework/Actor.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UAbilitySystemComponent;
class UGameplayAbility;

struct FGameplayAbilitySpecHandle
{
	bool IsValid() const { return Handle != INDEX_NONE; }
	// A handle never handed out before in this process (thread-safe).
	static FGameplayAbilitySpecHandle GenerateNewHandle();

	bool operator==(const FGameplayAbilitySpecHandle& Other) const { return Handle == Other.Handle; }
	bool operator!=(const FGameplayAbilitySpecHandle& Other) const { return Handle != Other.Handle; }
	friend uint32 GetTypeHash(const FGameplayAbilitySpecHandle& SpecHandle) { return ::GetTypeHash(SpecHandle.Handle); }

	int32 Handle = INDEX_NONE;
};

// Who an ability system acts for: the actor that owns the component and the actor in the world that
// the abilities act through (often the same).
struct FGameplayAbilityActorInfo
{
	TWeakObjectPtr<AActor> OwnerActor;
	TWeakObjectPtr<AActor> AvatarActor;
	TWeakObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;

	void InitFromActor(AActor* InOwnerActor, AActor* InAvatarActor, UAbilitySystemComponent* InAbilitySystemComponent);
	void ClearActorInfo();
};

struct FGameplayAbilitySpec
{
	FGameplayAbilitySpec() = default;
	explicit FGameplayAbilitySpec(TSubclassOf<UGameplayAbility> InAbilityClass, int32 InLevel = 1,
		int32 InInputID = INDEX_NONE, UObject* InSourceObject = nullptr);

	FGameplayAbilitySpecHandle Handle;
	// The class default object of the granted ability (the instance that runs is GetPrimaryInstance()).
	UGameplayAbility* Ability = nullptr;
	int32 Level = 1;
	int32 InputID = INDEX_NONE;
	TWeakObjectPtr<UObject> SourceObject;
	// Tags that come with the grant; input tags select grants by these.
	FGameplayTagContainer DynamicAbilityTags;
	// Whether the grant's input is down at the moment.
	bool InputPressed = false;
	// Number of activations running.
	uint8 ActiveCount = 0;

	bool IsActive() const { return ActiveCount > 0; }
	const FGameplayTagContainer& GetDynamicSpecSourceTags() const { return DynamicAbilityTags; }
	FGameplayTagContainer& GetDynamicSpecSourceTags() { return DynamicAbilityTags; }
	UGameplayAbility* GetPrimaryInstance() const { return Instance; }

private:
	friend class UAbilitySystemComponent;
	UGameplayAbility* Instance = nullptr;
};
