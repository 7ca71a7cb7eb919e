// UKestruneTags: the project's gameplay-tag groups ("Kestrune Tags" in the project settings, category
// "Kestrune"), read from the config file KestruneTags (Config/DefaultKestruneTags.ini, section
// [/Script/KestruneGame.KestruneTags]); every tag is empty until configured. Also the tag lookups
// that several subsystems share.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class FGameplayTagNode;

struct FGameplayTags_Character
{
	KSTRUCT(FGameplayTags_Character,
		KPROPERTY(CategoryCharacter, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Moose, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Gnome, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(HaslTroll, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FGameplayTag CategoryCharacter;
	FGameplayTag Moose;
	FGameplayTag Gnome;
	FGameplayTag HaslTroll;
};

struct FGameplayTags_Assets
{
	KSTRUCT(FGameplayTags_Assets,
		KPROPERTY(Climbable, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ClimbSimple, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FGameplayTag Climbable;
	FGameplayTag ClimbSimple;
};

struct FGameplayTags_Abilities
{
	KSTRUCT(FGameplayTags_Abilities,
		KPROPERTY(Interactable, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Stamina, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Movement, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(StartExternalMovement, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FGameplayTag Interactable;
	FGameplayTag Stamina;
	FGameplayTag Movement;
	FGameplayTag StartExternalMovement;
};

struct FGameplayTags_CombatStatus
{
	KSTRUCT(FGameplayTags_CombatStatus,
		KPROPERTY(OutOfBalance, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Staggered, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(KnockedOver, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FGameplayTag OutOfBalance;
	FGameplayTag Staggered;
	FGameplayTag KnockedOver;
};

struct FGameplayTags_Attack
{
	KSTRUCT(FGameplayTags_Attack,
		KPROPERTY(KnockbackForceForward, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(KnockbackForceUp, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(MomentumKnockbackFraction, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(MomentumHealthDamageFraction, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(MomentumStaminaDamageFraction, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(HealthDamage, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(StaminaDamage, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FGameplayTag KnockbackForceForward;
	FGameplayTag KnockbackForceUp;
	FGameplayTag MomentumKnockbackFraction;
	FGameplayTag MomentumHealthDamageFraction;
	FGameplayTag MomentumStaminaDamageFraction;
	FGameplayTag HealthDamage;
	FGameplayTag StaminaDamage;
};

struct FGameplayTags_GridQuery
{
	KSTRUCT(FGameplayTags_GridQuery,
		KPROPERTY(GridQuery_Pawn, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GridQuery_InstancedFoliage, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GridQuery_Interactable, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FGameplayTag GridQuery_Pawn;
	FGameplayTag GridQuery_InstancedFoliage;
	FGameplayTag GridQuery_Interactable;
};

class UKestruneTags : public UDeveloperSettings
{
	KCLASS(UKestruneTags, UDeveloperSettings, KCLASS_CONFIG(KestruneTags),
		KCLASS_META("DisplayName", "Kestrune Tags"),
		KPROPERTY(TagCharacter, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TagAssets, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TagAbilities, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TagCombatStatus, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TagAttack, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TagGridQuery, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UKestruneTags() = default;

	FGameplayTags_Character TagCharacter;
	FGameplayTags_Assets TagAssets;
	FGameplayTags_Abilities TagAbilities;
	FGameplayTags_CombatStatus TagCombatStatus;
	FGameplayTags_Attack TagAttack;
	FGameplayTags_GridQuery TagGridQuery;

	// The default object, made on first use. Can never be nullptr.
	static const UKestruneTags* Get();
	static const UKestruneTags& GetRef();

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }

	// Appends the leaf nodes below Node (Node itself when it has no children), depth first in child
	// order. bIncludeInnerNodes is never set by the game and has no other meaning here.
	static void GetChildGameplayTagNodes_Recursive(TArray<TSharedPtr<FGameplayTagNode>>& OutTagArray,
		const TSharedPtr<FGameplayTagNode>& Node, bool bIncludeInnerNodes = false);

	// The first leaf below ParentTag (ParentTag itself when it is a leaf) whose last segment equals
	// Name, ignoring case; the empty tag when there is none.
	static FGameplayTag GetGameplayTagFromName(FName Name, const FGameplayTag& ParentTag);
};
