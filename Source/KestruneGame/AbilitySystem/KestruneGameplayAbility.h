// UKestruneGameplayAbility: the game's ability base. Its activation policy says how it starts: once per
// press of its input, for as long as the input is held (ended when the input is released, started again
// while it stays held), or by itself when its character spawns.
// Game thread only.
#pragma once

#include "GameplayAbilities/GameplayAbility.h"

enum class EKestruneAbilityActivationPolicy : uint8
{
	OnInputTriggered,
	WhileInputActive,
	OnSpawn,
};
KENUM(EKestruneAbilityActivationPolicy, EKestruneAbilityActivationPolicy::OnInputTriggered, EKestruneAbilityActivationPolicy::WhileInputActive,
	EKestruneAbilityActivationPolicy::OnSpawn)

class UKestruneGameplayAbility : public UGameplayAbility
{
	KCLASS(UKestruneGameplayAbility, UGameplayAbility, KPROPERTY(ActivationPolicy, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UKestruneGameplayAbility() = default;

	EKestruneAbilityActivationPolicy ActivationPolicy = EKestruneAbilityActivationPolicy::OnInputTriggered;

	EKestruneAbilityActivationPolicy GetActivationPolicy() const { return ActivationPolicy; }

	// A while-held ability ends when its input goes up.
	void InputReleased(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override;
};
