/*
 * Turns input tags into ability activations and grants a character's default abilities. The tag
 * methods collect spec handles in pressed, released and held lists, which ProcessAbilityInput
 * works through. Handles are stored instead of spec pointers because the granted specs may change
 * in between, so each is looked up again before use. TryGrantDefaultAbilities fills the component
 * from the owner's data asset, and ReactivateOnSpawnAbilities starts those that need no input.
 */
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySet.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "KestruneGame/Character/AbilitySystemComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"

namespace
{
	// An ability of another class has no policy and counts as OnInputTriggered, so a press can
	// still start it.
	EKestruneAbilityActivationPolicy ActivationPolicyOf(const FGameplayAbilitySpec& Spec)
	{
		const UKestruneGameplayAbility* Ability = Cast<UKestruneGameplayAbility>(Spec.Ability);
		return Ability ? Ability->GetActivationPolicy() : EKestruneAbilityActivationPolicy::OnInputTriggered;
	}
}

void UKestruneGameplayAbility::InputReleased(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo)
{
	Super::InputReleased(Handle, ActorInfo);
	// The ability may have ended by itself while the input was down; then there is nothing to end.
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
			// AddUnique makes repeated presses before the next processing count once. Several
			// specs may carry the same tag, and each is collected.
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
			// A tap within one frame leaves the handle in the pressed and released lists but not
			// in the held one. An OnInputTriggered ability then starts and hears the release,
			// while a WhileInputActive one does not start.
			InputHeldSpecHandles.Remove(Spec.Handle);
		}
	}
}

void UKestruneAbilitySystemComponent::ProcessAbilityInput(float DeltaTime, bool bGamePaused)
{
	if (HasMatchingGameplayTag(KestruneGameplayTags::TAG_Gameplay_AbilityInputBlocked))
	{
		// Held input goes too, so an input kept down through the block does nothing afterwards
		// until AbilityInputTagPressed collects it again.
		ClearAbilityInput();
		return;
	}

	TArray<FGameplayAbilitySpecHandle> ToActivate;
	for (const FGameplayAbilitySpecHandle& Handle : InputHeldSpecHandles)
	{
		const FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
		// An ability that ended while its input stayed held passes this test again and is
		// restarted on the next call.
		if (Spec && Spec->Ability && !Spec->IsActive() && ActivationPolicyOf(*Spec) == EKestruneAbilityActivationPolicy::WhileInputActive)
		{
			ToActivate.AddUnique(Handle);
		}
	}
	// Walked on copies: a running ability told of its input may collect more input.
	const TArray<FGameplayAbilitySpecHandle> Pressed = InputPressedSpecHandles;
	const TArray<FGameplayAbilitySpecHandle> Released = InputReleasedSpecHandles;
	// Emptied before any ability is called, so input collected during this pass waits for the next
	// one instead of being wiped.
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
		// A running ability is told of the press instead of being activated twice. An inactive
		// WhileInputActive ability is left to the held pass above, and a press does not start an
		// OnSpawn one.
		if (Spec->IsActive())
		{
			AbilitySpecInputPressed(*Spec);
		}
		else if (ActivationPolicyOf(*Spec) == EKestruneAbilityActivationPolicy::OnInputTriggered)
		{
			ToActivate.AddUnique(Handle);
		}
	}
	// Activated after both lists were read: an ability's activation may change the granted ability specs.
	for (const FGameplayAbilitySpecHandle& Handle : ToActivate)
	{
		TryActivateAbility(Handle);
	}
	// Comes after activation so that a tapped ability is running when its release arrives. An
	// ability removed meanwhile is no longer found and is skipped.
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

bool UKestruneAbilitySystemComponent::CacheAbilitySystemComponentDataAsset()
{
	// Only a success is remembered; after a failure the next call searches again, so calling
	// before the character has its data is allowed.
	if (AbilitySystemComponentDataAsset)
	{
		return true;
	}
	const AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(GetOwner());
	const UCharacterPrimaryDataAsset* CharacterData = IsValid(Character) && !Character->IsActorBeingDestroyed() ? Character->GetCharacterDataAsset() : nullptr;
	if (!IsValid(CharacterData))
	{
		AbilitySystemComponentDataAsset = nullptr;
		return false;
	}
	UCharacterComponentDataAsset* Found = CharacterData->GetDataAssetForComponent(UAbilitySystemComponentDataAsset::StaticClass());
	// The exact class match makes the static_cast valid; an asset of a derived class counts as not
	// found.
	AbilitySystemComponentDataAsset = Found && Found->GetClass() == UAbilitySystemComponentDataAsset::StaticClass()
		? static_cast<UAbilitySystemComponentDataAsset*>(Found)
		: nullptr;
	return AbilitySystemComponentDataAsset != nullptr;
}

bool UKestruneAbilitySystemComponent::TryGrantDefaultAbilities()
{
	const AActor* Owner = GetOwner();
	// Each of these refusals leaves the flag as it was, so a call made too early can be repeated
	// later.
	if (bHasGrantedDefaultAbilities || !Owner || !Owner->HasAuthority() || !CacheAbilitySystemComponentDataAsset())
	{
		return false;
	}
	for (const UKestruneAbilitySet* AbilitySet : AbilitySystemComponentDataAsset->AbilitySets)
	{
		// Asked again for each set, since granting one may run game code. Stopping here still
		// blocks the default tags and sets the flag below.
		if (!Owner->HasAuthority())
		{
			break;
		}
		if (IsValid(AbilitySet))
		{
			AbilitySet->GrantGameplayAbilities(this);
			AbilitySet->GrantGameplayEffects(this);
			AbilitySet->GrantAttributeSets(this);
		}
	}
	ActiveDefaultBlockTags = AbilitySystemComponentDataAsset->DefaultBlockTags;
	BlockAbilitiesWithTags(ActiveDefaultBlockTags);
	bHasGrantedDefaultAbilities = true;
	return true;
}

void UKestruneAbilitySystemComponent::ReactivateOnSpawnAbilities()
{
	// Copy the handles: an activation may grant or remove abilities.
	TArray<FGameplayAbilitySpecHandle> Handles;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
	{
		// A spec without a primary instance gives null here and is passed over.
		const UKestruneGameplayAbility* Ability = Cast<UKestruneGameplayAbility>(Spec.GetPrimaryInstance());
		if (IsValid(Ability) && Ability->GetActivationPolicy() == EKestruneAbilityActivationPolicy::OnSpawn)
		{
			Handles.Add(Spec.Handle);
		}
	}
	// The index must be signed: with no handles it starts at -1 and the loop does not run.
	for (int32 Index = Handles.Num() - 1; Index >= 0; --Index)
	{
		TryActivateAbility(Handles[Index], true);
	}
}
