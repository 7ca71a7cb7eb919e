// UKestruneAbilitySystemComponent: the game's ability system component. Besides the base's tags and
// abilities it collects the player's ability input of a frame by input tag (the tags a grant puts on
// its ability spec) and handles it once per frame from the player controller's post-input step.
//
// ProcessAbilityInput: while the owner has "Gameplay.AbilityInputBlocked" the collected input is
// dropped. Otherwise held inputs (re)activate their abilities that run while the input is held, then
// pressed inputs reach running abilities or activate the others, then released inputs reach running
// abilities; the pressed and released lists are emptied, the held ones stay until released.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "GameplayAbilities/AbilitySystemComponent.h"

class UAbilitySystemComponentDataAsset;

class UKestruneAbilitySystemComponent : public UAbilitySystemComponent
{
	KCLASS(UKestruneAbilitySystemComponent, UAbilitySystemComponent)

public:
	UKestruneAbilitySystemComponent() = default;

	// Input by tag: every granted ability spec carrying InputTag (exactly) among its dynamic tags.
	void AbilityInputTagPressed(const FGameplayTag& InputTag);
	void AbilityInputTagReleased(const FGameplayTag& InputTag);

	void ProcessAbilityInput(float DeltaTime, bool bGamePaused);
	// Drops the pressed, released and held input collected so far.
	void ClearAbilityInput();

	const TArray<FGameplayAbilitySpecHandle>& GetInputPressedSpecHandles() const { return InputPressedSpecHandles; }
	const TArray<FGameplayAbilitySpecHandle>& GetInputReleasedSpecHandles() const { return InputReleasedSpecHandles; }
	const TArray<FGameplayAbilitySpecHandle>& GetInputHeldSpecHandles() const { return InputHeldSpecHandles; }

	// Once and on the authority only: grants every ability set of the owner character's ability-system
	// data asset and blocks abilities with its default block tags. True only when it granted now (false
	// when it had granted before, away from the authority, or without a data asset).
	bool TryGrantDefaultAbilities();
	// Tries to activate every granted ability whose activation policy is OnSpawn (last granted first).
	void ReactivateOnSpawnAbilities();
	bool HasGrantedDefaultAbilities() const { return bHasGrantedDefaultAbilities; }
	UAbilitySystemComponentDataAsset* GetAbilitySystemComponentDataAsset() const { return AbilitySystemComponentDataAsset; }

protected:
	// Finds the owner character's UAbilitySystemComponentDataAsset once; whether it is known now.
	bool CacheAbilitySystemComponentDataAsset();

	UAbilitySystemComponentDataAsset* AbilitySystemComponentDataAsset = nullptr;
	bool bHasGrantedDefaultAbilities = false;
	// The copy of the data asset's default block tags that was blocked.
	FGameplayTagContainer ActiveDefaultBlockTags;

	TArray<FGameplayAbilitySpecHandle> InputPressedSpecHandles;
	TArray<FGameplayAbilitySpecHandle> InputReleasedSpecHandles;
	TArray<FGameplayAbilitySpecHandle> InputHeldSpecHandles;
};
