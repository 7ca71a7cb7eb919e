#include "GameplayAbilities/AngelscriptAbilitySystemComponent.h"

void UAngelscriptAbilitySystemComponent::OnGiveAbility(FGameplayAbilitySpec& AbilitySpec)
{
	Super::OnGiveAbility(AbilitySpec);
	// A copy: a listener may give or clear abilities, which moves the grant list.
	const FGameplayAbilitySpec Given = AbilitySpec;
	OnAbilityGiven.Broadcast(Given);
}
