// Attribute sets, calculations and effect classes shared by the effect tests.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/Actor.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilitySystemInterface.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayAbilities/GameplayEffectCalculation.h"
#include "GameplayAbilities/GameplayEffectComponent.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"

#include <vector>

// Health, Armor and Speed; Armor is clamped at zero and above, every hook is recorded.
class UEffectTestAttributes : public UAttributeSet
{
	KCLASS(UEffectTestAttributes, UAttributeSet, KPROPERTY(Health, CPF_Net), KPROPERTY(Armor, CPF_Net), KPROPERTY(Speed, CPF_Net))

public:
	UEffectTestAttributes() : Health(100.f), Armor(10.f), Speed(600.f) {}

	ATTRIBUTE_ACCESSORS(UEffectTestAttributes, Health)
	ATTRIBUTE_ACCESSORS(UEffectTestAttributes, Armor)
	ATTRIBUTE_ACCESSORS(UEffectTestAttributes, Speed)

	FGameplayAttributeData Health;
	FGameplayAttributeData Armor;
	FGameplayAttributeData Speed;

	mutable std::vector<FString> Hooks;
	// PreGameplayEffectExecute answers this.
	bool bAcceptExecutes = true;

	void PreAttributeChange(const FGameplayAttribute& Attribute, float& NewValue) override
	{
		if (Attribute == GetArmorAttribute() && NewValue < 0.f)
		{
			NewValue = 0.f;
		}
	}
	bool PreGameplayEffectExecute(FGameplayEffectModCallbackData& Data) override
	{
		Hooks.push_back(FString::Printf(TEXT("pre %s %g"), *Data.EvaluatedData.Attribute.GetName(), double(Data.EvaluatedData.Magnitude)));
		return bAcceptExecutes;
	}
	void PostGameplayEffectExecute(const FGameplayEffectModCallbackData& Data) override
	{
		Hooks.push_back(FString::Printf(TEXT("post %s"), *Data.EvaluatedData.Attribute.GetName()));
	}
};

// Inherits the three above and adds Mana.
class UEffectTestMoreAttributes : public UEffectTestAttributes
{
	KCLASS(UEffectTestMoreAttributes, UEffectTestAttributes, KPROPERTY(Mana, CPF_Net), KPROPERTY(NotAnAttribute))

public:
	UEffectTestMoreAttributes() : Mana(50.f) {}
	ATTRIBUTE_ACCESSORS(UEffectTestMoreAttributes, Mana)
	FGameplayAttributeData Mana;
	float NotAnAttribute = 0.f;
};

// Half the source's Armor.
class UEffectTestHalfArmorCalculation : public UGameplayModMagnitudeCalculation
{
	KCLASS(UEffectTestHalfArmorCalculation, UGameplayModMagnitudeCalculation)

public:
	float CalculateBaseMagnitude(const FGameplayEffectSpec& Spec) const override
	{
		float Armor = 0.f;
		GetCapturedAttributeMagnitude(FGameplayEffectAttributeCaptureDefinition(UEffectTestAttributes::GetArmorAttribute(),
										  EGameplayEffectAttributeCaptureSource::Source, false),
			Spec, Armor);
		return Armor * 0.5f;
	}
};

// Damage = the set-by-caller "Test.Data.Damage" minus the target's Armor, taken from Health.
class UEffectTestDamageExecution : public UGameplayEffectExecutionCalculation
{
	KCLASS(UEffectTestDamageExecution, UGameplayEffectExecutionCalculation)

public:
	void Execute(const FGameplayEffectCustomExecutionParameters& Parameters, FGameplayEffectCustomExecutionOutput& Output) const override;
};

// An actor with an ability system component, replicated.
class AEffectTestPawn : public AActor, public IAbilitySystemInterface
{
	KCLASS(AEffectTestPawn, AActor)

public:
	AEffectTestPawn()
	{
		SetReplicates(true);
		AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(FName(TEXT("AbilitySystem")));
	}
	UAbilitySystemComponent* GetAbilitySystemComponent() const override { return AbilitySystem; }

	// Adds a fresh attribute set of class T.
	template <typename T = UEffectTestAttributes>
	T* AddAttributes()
	{
		T* Set = NewObject<T>(this);
		AbilitySystem->AddSpawnedAttribute(Set);
		return Set;
	}

	UAbilitySystemComponent* AbilitySystem = nullptr;
};

namespace EffectTest
{
	inline FGameplayTag Tag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	inline FGameplayModifierInfo Modifier(const FGameplayAttribute& Attribute, EGameplayModOp Op, FGameplayEffectModifierMagnitude Magnitude)
	{
		FGameplayModifierInfo Info;
		Info.Attribute = Attribute;
		Info.ModifierOp = Op;
		Info.ModifierMagnitude = Magnitude;
		return Info;
	}

	// A fresh effect object (its own definition) of the given duration policy.
	UGameplayEffect* NewEffect(EGameplayEffectDurationType Policy, float Duration = 0.f);
	// Adds a target-tags component granting Tag.
	void GrantTag(UGameplayEffect* Effect, const FGameplayTag& Tag);
}
