/*
 * Ties a character's jump to the ability's lifetime. Activation starts the jump and leaves the
 * ability active; EndAbility releases it.
 */
#include "KestruneContent/GAS/Abilities/GA_Jump.h"

#include "Engine/GameFramework/Character.h"

UGA_Jump::UGA_Jump()
{
	ActivationPolicy = EKestruneAbilityActivationPolicy::WhileInputActive;
}

bool UGA_Jump::CanActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
	const FGameplayTagContainer* SourceTags, const FGameplayTagContainer* TargetTags, FGameplayTagContainer* OptionalRelevantTags) const
{
	// ActorInfo is tested before its avatar is read below.
	if (!Super::CanActivateAbility(Handle, ActorInfo, SourceTags, TargetTags, OptionalRelevantTags) || ActorInfo == nullptr)
	{
		return false;
	}
	const ACharacter* Character = Cast<ACharacter>(ActorInfo->AvatarActor.Get());
	return IsValid(Character) && Character->CanJump();
}

void UGA_Jump::ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo)
{
	if (ACharacter* Character = Cast<ACharacter>(GetAvatarActorFromActorInfo()))
	{
		Character->Jump();
		// Returning without EndAbility keeps the ability active while the input is held; without a
		// character it ends at once as cancelled.
		return;
	}
	EndAbility(Handle, ActorInfo, true);
}

void UGA_Jump::EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled)
{
	// Checked before the base call, which clears the active state; an inactive ability leaves the
	// character's jump alone.
	if (IsActive())
	{
		if (ACharacter* Character = Cast<ACharacter>(GetAvatarActorFromActorInfo()))
		{
			Character->StopJumping();
		}
	}
	Super::EndAbility(Handle, ActorInfo, bWasCancelled);
}
