// Calculations that effects name by class: UGameplayModMagnitudeCalculation (a modifier's magnitude from
// code) and UGameplayEffectExecutionCalculation (an execution: any number of base-value changes, run
// when an instant or periodic effect executes). Both are stateless; their class default objects run.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "GameplayAbilities/GameplayEffectTypes.h"
#include "Object/UObject/Object.h"

class UAbilitySystemComponent;
struct FGameplayEffectAttributeCaptureDefinition;
struct FGameplayEffectSpec;

class UGameplayModMagnitudeCalculation : public UObject
{
	KCLASS(UGameplayModMagnitudeCalculation, UObject)

public:
	UGameplayModMagnitudeCalculation() = default;

	virtual float CalculateBaseMagnitude(const FGameplayEffectSpec& Spec) const { return 0.f; }

protected:
	// A captured attribute's current value, of the effect spec's source or target (see FGameplayEffectSpec).
	bool GetCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Capture, const FGameplayEffectSpec& Spec,
		float& OutMagnitude) const;
};

struct FGameplayEffectCustomExecutionParameters
{
	FGameplayEffectCustomExecutionParameters(const FGameplayEffectSpec& InSpec, UAbilitySystemComponent* InTarget)
		: Spec(InSpec), TargetAbilitySystemComponent(InTarget)
	{
	}

	[[nodiscard]] const FGameplayEffectSpec& GetOwningSpec() const { return Spec; }
	[[nodiscard]] UAbilitySystemComponent* GetTargetAbilitySystemComponent() const { return TargetAbilitySystemComponent; }
	[[nodiscard]] UAbilitySystemComponent* GetSourceAbilitySystemComponent() const;
	bool AttemptCalculateCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Capture, float& OutMagnitude) const;

private:
	const FGameplayEffectSpec& Spec;
	UAbilitySystemComponent* TargetAbilitySystemComponent = nullptr;
};

struct FGameplayEffectCustomExecutionOutput
{
	void AddOutputModifier(const FGameplayModifierEvaluatedData& InOutputMod) { OutputModifiers.Add(InOutputMod); }
	[[nodiscard]] const TArray<FGameplayModifierEvaluatedData>& GetOutputModifiers() const { return OutputModifiers; }

private:
	TArray<FGameplayModifierEvaluatedData> OutputModifiers;
};

class UGameplayEffectExecutionCalculation : public UObject
{
	KCLASS(UGameplayEffectExecutionCalculation, UObject)

public:
	UGameplayEffectExecutionCalculation() = default;

	virtual void Execute(const FGameplayEffectCustomExecutionParameters& ExecutionParams, FGameplayEffectCustomExecutionOutput& OutExecutionOutput) const {}
};
