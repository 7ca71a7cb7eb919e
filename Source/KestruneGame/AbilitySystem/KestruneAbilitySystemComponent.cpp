#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"

#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"

namespace
{
	EKestruneAbilityActivationPolicy ActivationPolicyOf(const FGameplayAbilitySpec& Spec)
	{
		const UKestruneGameplayAbility* Ability = Cast<UKestruneGameplayAbility>(Spec.Ability);
		return Ability ? Ability->GetActivationPolicy() : EKestruneAbilityActivationPolicy::OnInputTriggered;
	}
}

void UKestruneGameplayAbility::InputReleased(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo)
{
	Super::InputReleased(Handle, ActorInfo);
	if (ActivationPolicy == EKestruneAbilityActivationPolicy::WhileInputActive && IsActive())
	{
		EndAbility(Handle, ActorInfo, false);
	}
}

void UKestruneAbilitySystemComponent::AbilityInputTagPressed(const FGameplayTag& InputTag)
{
	if (!InputTag.IsValid())
	{
		return;
	}
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
	{
		if (Spec.Ability && Spec.GetDynamicSpecSourceTags().HasTagExact(InputTag))
		{
			InputPressedSpecHandles.AddUnique(Spec.Handle);
			InputHeldSpecHandles.AddUnique(Spec.Handle);
		}
	}
}

void UKestruneAbilitySystemComponent::AbilityInputTagReleased(const FGameplayTag& InputTag)
{
	if (!InputTag.IsValid())
	{
		return;
	}
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
	{
		if (Spec.Ability && Spec.GetDynamicSpecSourceTags().HasTagExact(InputTag))
		{
			InputReleasedSpecHandles.AddUnique(Spec.Handle);
			InputHeldSpecHandles.Remove(Spec.Handle);
		}
	}
}

void UKestruneAbilitySystemComponent::ProcessAbilityInput(float DeltaTime, bool bGamePaused)
{
	if (HasMatchingGameplayTag(KestruneGameplayTags::TAG_Gameplay_AbilityInputBlocked))
	{
		ClearAbilityInput();
		return;
	}

	TArray<FGameplayAbilitySpecHandle> ToActivate;
	for (const FGameplayAbilitySpecHandle& Handle : InputHeldSpecHandles)
	{
		const FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
		if (Spec && Spec->Ability && !Spec->IsActive() && ActivationPolicyOf(*Spec) == EKestruneAbilityActivationPolicy::WhileInputActive)
		{
			ToActivate.AddUnique(Handle);
		}
	}
	// Walked on copies: a running ability told of its input may collect more input.
	const TArray<FGameplayAbilitySpecHandle> Pressed = InputPressedSpecHandles;
	const TArray<FGameplayAbilitySpecHandle> Released = InputReleasedSpecHandles;
	InputPressedSpecHandles.Reset();
	InputReleasedSpecHandles.Reset();
	for (const FGameplayAbilitySpecHandle& Handle : Pressed)
	{
		FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
		if (!Spec || !Spec->Ability)
		{
			continue;
		}
		Spec->InputPressed = true;
		if (Spec->IsActive())
		{
			AbilitySpecInputPressed(*Spec);
		}
		else if (ActivationPolicyOf(*Spec) == EKestruneAbilityActivationPolicy::OnInputTriggered)
		{
			ToActivate.AddUnique(Handle);
		}
	}
	// Activated after both lists were read: an ability's activation may change the granted specs.
	for (const FGameplayAbilitySpecHandle& Handle : ToActivate)
	{
		TryActivateAbility(Handle);
	}
	for (const FGameplayAbilitySpecHandle& Handle : Released)
	{
		if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle))
		{
			// Marks the grant released and tells a running ability.
			AbilitySpecInputReleased(*Spec);
		}
	}
}

void UKestruneAbilitySystemComponent::ClearAbilityInput()
{
	InputPressedSpecHandles.Reset();
	InputReleasedSpecHandles.Reset();
	InputHeldSpecHandles.Reset();
}
