// GA_Jump: the characters' jump ability. It runs while its input is held: activating it makes the
// avatar character jump, ending it (the input released) stops the jump.
// Game thread only.
#pragma once

#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"

class UGA_Jump : public UKestruneGameplayAbility
{
	KCLASS(UGA_Jump, UKestruneGameplayAbility, KCLASS_CONTENT("/Game/GAS/Abilities/GA_Jump"))

public:
	UGA_Jump();

	bool CanActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
		const FGameplayTagContainer* SourceTags = nullptr, const FGameplayTagContainer* TargetTags = nullptr,
		FGameplayTagContainer* OptionalRelevantTags = nullptr) const override;
	void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled) override;

protected:
	void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override;
};
