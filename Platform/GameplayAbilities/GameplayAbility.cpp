#include "GameplayAbilities/GameplayAbility.h"

#include "GameplayAbilities/AbilitySystemComponent.h"

#include <atomic>

FGameplayAbilitySpecHandle FGameplayAbilitySpecHandle::GenerateNewHandle()
{
	static std::atomic<int32> LastHandle{0};
	FGameplayAbilitySpecHandle NewHandle;
	NewHandle.Handle = ++LastHandle;
	return NewHandle;
}

void FGameplayAbilityActorInfo::InitFromActor(AActor* InOwnerActor, AActor* InAvatarActor, UAbilitySystemComponent* InAbilitySystemComponent)
{
	OwnerActor = InOwnerActor;
	AvatarActor = InAvatarActor;
	AbilitySystemComponent = InAbilitySystemComponent;
}

void FGameplayAbilityActorInfo::ClearActorInfo()
{
	OwnerActor = nullptr;
	AvatarActor = nullptr;
	AbilitySystemComponent = nullptr;
}

FGameplayAbilitySpec::FGameplayAbilitySpec(TSubclassOf<UGameplayAbility> InAbilityClass, int32 InLevel, int32 InInputID, UObject* InSourceObject)
	: Ability(InAbilityClass ? InAbilityClass.Get()->GetDefaultObject<UGameplayAbility>() : nullptr)
	, Level(InLevel)
	, InputID(InInputID)
	, SourceObject(InSourceObject)
{
}

bool UGameplayAbility::CanActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
	FGameplayTagContainer* OptionalRelevantTags) const
{
	if (bIsActive || !ActorInfo)
	{
		return false;
	}
	const UAbilitySystemComponent* Component = ActorInfo->AbilitySystemComponent.Get();
	if (!IsValid(Component) || !ActorInfo->AvatarActor.IsValid())
	{
		return false;
	}
	if (!Component->HasAllMatchingGameplayTags(ActivationRequiredTags) || Component->HasAnyMatchingGameplayTags(ActivationBlockedTags))
	{
		if (OptionalRelevantTags)
		{
			OptionalRelevantTags->AppendTags(ActivationRequiredTags);
			OptionalRelevantTags->AppendTags(ActivationBlockedTags);
		}
		return false;
	}
	return true;
}

void UGameplayAbility::CallActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo)
{
	bIsActive = true;
	CurrentSpecHandle = Handle;
	CurrentActorInfo = ActorInfo;
	ActivateAbility(Handle, ActorInfo);
}

void UGameplayAbility::EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled)
{
	if (!bIsActive)
	{
		return;
	}
	bIsActive = false;
	UAbilitySystemComponent* Component = ActorInfo ? ActorInfo->AbilitySystemComponent.Get() : nullptr;
	if (IsValid(Component))
	{
		Component->NotifyAbilityEnded(Handle, this, bWasCancelled);
	}
}

void UGameplayAbility::CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo)
{
	EndAbility(Handle, ActorInfo, true);
}

UAbilitySystemComponent* UGameplayAbility::GetAbilitySystemComponentFromActorInfo() const
{
	return CurrentActorInfo ? CurrentActorInfo->AbilitySystemComponent.Get() : nullptr;
}

AActor* UGameplayAbility::GetOwningActorFromActorInfo() const
{
	return CurrentActorInfo ? CurrentActorInfo->OwnerActor.Get() : nullptr;
}

AActor* UGameplayAbility::GetAvatarActorFromActorInfo() const
{
	return CurrentActorInfo ? CurrentActorInfo->AvatarActor.Get() : nullptr;
}

FGameplayAbilitySpec* UGameplayAbility::GetCurrentAbilitySpec() const
{
	UAbilitySystemComponent* Component = GetAbilitySystemComponentFromActorInfo();
	return Component ? Component->FindAbilitySpecFromHandle(CurrentSpecHandle) : nullptr;
}
