#include "GameplayAbilities/AbilitySystemComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayAbilities/GameplayAbility.h"

void UAbilitySystemComponent::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
	TagContainer.Reset();
	TagContainer.AppendTags(GameplayTagCountContainer.GetExplicitGameplayTags());
}

void UAbilitySystemComponent::AddLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count)
{
	if (Count > 0)
	{
		GameplayTagCountContainer.UpdateTagCount(GameplayTag, Count);
	}
}

void UAbilitySystemComponent::AddLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count)
{
	if (Count > 0)
	{
		GameplayTagCountContainer.UpdateTagCount(GameplayTags, Count);
	}
}

void UAbilitySystemComponent::RemoveLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count)
{
	if (Count > 0)
	{
		GameplayTagCountContainer.UpdateTagCount(GameplayTag, -Count);
	}
}

void UAbilitySystemComponent::RemoveLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count)
{
	if (Count > 0)
	{
		GameplayTagCountContainer.UpdateTagCount(GameplayTags, -Count);
	}
}

void UAbilitySystemComponent::SetLooseGameplayTagCount(const FGameplayTag& GameplayTag, int32 NewCount)
{
	GameplayTagCountContainer.SetTagCount(GameplayTag, NewCount < 0 ? 0 : NewCount);
}

FOnGameplayEffectTagCountChanged& UAbilitySystemComponent::RegisterGameplayTagEvent(FGameplayTag Tag, EGameplayTagEventType EventType)
{
	return GameplayTagCountContainer.RegisterGameplayTagEvent(Tag, EventType);
}

void UAbilitySystemComponent::InitAbilityActorInfo(AActor* InOwnerActor, AActor* InAvatarActor)
{
	AbilityActorInfo.InitFromActor(InOwnerActor, InAvatarActor, this);
}

void UAbilitySystemComponent::OnRegister()
{
	Super::OnRegister();
	if (!AbilityActorInfo.OwnerActor.IsValid())
	{
		InitAbilityActorInfo(GetOwner(), GetOwner());
	}
}

void UAbilitySystemComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	ClearAllAbilities();
	Super::EndPlay(EndPlayReason);
}

FGameplayAbilitySpecHandle UAbilitySystemComponent::GiveAbility(const FGameplayAbilitySpec& AbilitySpec)
{
	if (!IsValid(AbilitySpec.Ability))
	{
		return FGameplayAbilitySpecHandle();
	}
	FGameplayAbilitySpec Granted = AbilitySpec;
	Granted.Handle = FGameplayAbilitySpecHandle::GenerateNewHandle();
	Granted.InputPressed = false;
	Granted.ActiveCount = 0;
	Granted.Instance = NewObject<UGameplayAbility>(this, AbilitySpec.Ability->GetClass());
	if (!Granted.Instance)
	{
		return FGameplayAbilitySpecHandle();
	}
	const FGameplayAbilitySpecHandle Handle = Granted.Handle;
	UGameplayAbility* const Instance = Granted.Instance;
	ActivatableAbilities.Add(MoveTemp(Granted));
	if (const FGameplayAbilitySpec* Added = FindAbilitySpecFromHandle(Handle))
	{
		Instance->OnGiveAbility(&AbilityActorInfo, *Added);
	}
	return Handle;
}

void UAbilitySystemComponent::ClearAbility(const FGameplayAbilitySpecHandle& Handle)
{
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
	if (!Spec)
	{
		return;
	}
	if (AbilityScopeLockCount > 0)
	{
		AbilityPendingRemoves.AddUnique(Handle);
		return;
	}
	if (UGameplayAbility* Instance = Spec->Instance)
	{
		if (Instance->IsActive())
		{
			Instance->CancelAbility(Handle, &AbilityActorInfo);
		}
		// Ending may have changed the list.
		if (FGameplayAbilitySpec* Still = FindAbilitySpecFromHandle(Handle))
		{
			Instance->OnRemoveAbility(&AbilityActorInfo, *Still);
		}
		Instance->MarkAsGarbage();
	}
	ActivatableAbilities.RemoveAll([&Handle](const FGameplayAbilitySpec& Each) { return Each.Handle == Handle; });
}

void UAbilitySystemComponent::ClearAllAbilities()
{
	TArray<FGameplayAbilitySpecHandle> Handles;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
	{
		Handles.Add(Spec.Handle);
	}
	for (const FGameplayAbilitySpecHandle& Handle : Handles)
	{
		ClearAbility(Handle);
	}
}

FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle)
{
	return ActivatableAbilities.FindByPredicate([&Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
}

const FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle) const
{
	return ActivatableAbilities.FindByPredicate([&Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
}

FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromClass(TSubclassOf<UGameplayAbility> AbilityClass)
{
	UClass* const Class = AbilityClass.Get();
	return Class ? ActivatableAbilities.FindByPredicate([Class](const FGameplayAbilitySpec& Spec) { return Spec.Ability && Spec.Ability->GetClass() == Class; })
				 : nullptr;
}

bool UAbilitySystemComponent::TryActivateAbility(FGameplayAbilitySpecHandle AbilityToActivate)
{
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(AbilityToActivate);
	UGameplayAbility* Instance = Spec ? Spec->Instance : nullptr;
	if (!IsValid(Instance) || !Instance->CanActivateAbility(AbilityToActivate, &AbilityActorInfo))
	{
		return false;
	}
	++Spec->ActiveCount;
	AddLooseGameplayTags(Instance->ActivationOwnedTags);
	++AbilityScopeLockCount;
	Instance->CallActivateAbility(AbilityToActivate, &AbilityActorInfo);
	if (Instance->IsActive())
	{
		AbilityActivatedCallbacks.Broadcast(Instance);
	}
	--AbilityScopeLockCount;
	if (AbilityScopeLockCount == 0 && !AbilityPendingRemoves.IsEmpty())
	{
		TArray<FGameplayAbilitySpecHandle> Pending = MoveTemp(AbilityPendingRemoves);
		AbilityPendingRemoves.Reset();
		for (const FGameplayAbilitySpecHandle& Handle : Pending)
		{
			ClearAbility(Handle);
		}
	}
	return true;
}

void UAbilitySystemComponent::NotifyAbilityEnded(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability, bool bWasCancelled)
{
	if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle))
	{
		if (Spec->ActiveCount > 0)
		{
			--Spec->ActiveCount;
		}
	}
	if (Ability)
	{
		RemoveLooseGameplayTags(Ability->ActivationOwnedTags);
	}
	AbilityEndedCallbacks.Broadcast(Ability);
}

void UAbilitySystemComponent::CancelAbilityHandle(const FGameplayAbilitySpecHandle& AbilityHandle)
{
	const FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(AbilityHandle);
	if (Spec && IsValid(Spec->Instance) && Spec->Instance->IsActive())
	{
		Spec->Instance->CancelAbility(AbilityHandle, &AbilityActorInfo);
	}
}

void UAbilitySystemComponent::CancelAllAbilities()
{
	TArray<FGameplayAbilitySpecHandle> Handles;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
	{
		Handles.Add(Spec.Handle);
	}
	for (const FGameplayAbilitySpecHandle& Handle : Handles)
	{
		CancelAbilityHandle(Handle);
	}
}

void UAbilitySystemComponent::AbilitySpecInputPressed(FGameplayAbilitySpec& Spec)
{
	Spec.InputPressed = true;
	if (Spec.IsActive() && IsValid(Spec.Instance))
	{
		Spec.Instance->InputPressed(Spec.Handle, &AbilityActorInfo);
	}
}

void UAbilitySystemComponent::AbilitySpecInputReleased(FGameplayAbilitySpec& Spec)
{
	Spec.InputPressed = false;
	if (Spec.IsActive() && IsValid(Spec.Instance))
	{
		Spec.Instance->InputReleased(Spec.Handle, &AbilityActorInfo);
	}
}

void UAbilitySystemComponent::AbilityLocalInputPressed(int32 InputID)
{
	if (InputID == INDEX_NONE)
	{
		return;
	}
	// Collected first: activating an ability may grant or clear others.
	TArray<FGameplayAbilitySpecHandle> Bound;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
	{
		if (Spec.InputID == InputID && Spec.Ability)
		{
			Bound.Add(Spec.Handle);
		}
	}
	for (const FGameplayAbilitySpecHandle& Handle : Bound)
	{
		FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
		if (!Spec)
		{
			continue;
		}
		if (Spec->IsActive())
		{
			AbilitySpecInputPressed(*Spec);
		}
		else
		{
			Spec->InputPressed = true;
			TryActivateAbility(Handle);
		}
	}
}

void UAbilitySystemComponent::AbilityLocalInputReleased(int32 InputID)
{
	if (InputID == INDEX_NONE)
	{
		return;
	}
	TArray<FGameplayAbilitySpecHandle> Bound;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
	{
		if (Spec.InputID == InputID)
		{
			Bound.Add(Spec.Handle);
		}
	}
	for (const FGameplayAbilitySpecHandle& Handle : Bound)
	{
		if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle))
		{
			AbilitySpecInputReleased(*Spec);
		}
	}
}
