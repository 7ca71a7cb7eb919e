/*
 * Supplies the damage execution, which turns a caller-set amount and the target's Armor into a
 * Health change, and the helpers that build effect objects in the transient package and give them
 * tags.
 */
#include "GameplayAbilities/Effects/EffectTestTypes.h"

#include "Object/UObject/Package.h"

void UEffectTestDamageExecution::Execute(const FGameplayEffectCustomExecutionParameters& Parameters,
	FGameplayEffectCustomExecutionOutput& Output) const
{
	float Armor = 0.f;
	Parameters.AttemptCalculateCapturedAttributeMagnitude(
		FGameplayEffectAttributeCaptureDefinition(UEffectTestAttributes::GetArmorAttribute(), EGameplayEffectAttributeCaptureSource::Target, false),
		Armor);
	const float Damage = Parameters.GetOwningSpec().GetSetByCallerMagnitude(EffectTest::Tag(TEXT("Test.Data.Damage")));
	// With 25 damage and 10 Armor the output is -(25 - 10) = -15, added to Health.
	Output.AddOutputModifier(FGameplayModifierEvaluatedData(UEffectTestAttributes::GetHealthAttribute(), EGameplayModOp::Additive,
		-(Damage - Armor)));
}

namespace EffectTest
{
	UGameplayEffect* NewEffect(EGameplayEffectDurationType Policy, float Duration)
	{
		UGameplayEffect* Effect = NewObject<UGameplayEffect>(GetTransientPackage());
		Effect->DurationPolicy = Policy;
		if (Policy == EGameplayEffectDurationType::HasDuration)
		{
			Effect->DurationMagnitude = FScalableFloat(Duration);
		}
		return Effect;
	}

	void GrantTag(UGameplayEffect* Effect, const FGameplayTag& GrantedTag)
	{
		auto& Component = Effect->FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags")));
		// Starting from the tags already configured keeps those of earlier calls; an empty
		// container would replace them.
		FInheritedTagContainer Changes = Component.GetConfiguredTargetTagChanges();
		Changes.AddTag(GrantedTag);
		Component.SetAndApplyTargetTagChanges(Changes);
	}
}
