// UGameplayEffect and what it is made of: how long it lasts (instant, infinite or a duration), its period,
// its modifiers (attribute, operation, magnitude, tag requirements), its executions, its stacking limit
// and its effect components (GameplayEffectComponent.h: granted and asset tags, requirements, UI data).
// FGameplayEffectSpec is one application of an effect: the definition at a level, with its context, its
// set-by-caller values, its computed magnitudes and duration, and extra granted tags.
//
// Effects are classes: native subclasses set their defaults in the constructor, content classes in
// their JSON (the class default object is the definition every effect spec points at). A definition is
// checked when it is loaded: a modifier without a valid attribute, or a magnitude whose kind has no value
// (a scalable float never given, a set-by-caller without a tag or name, a custom calculation without a
// class, an attribute-based magnitude without its attribute), is an error, and the content is refused.
//
// Magnitudes, by kind:
//   ScalableFloat            Value (curves by level are not kept: the value holds at every level)
//   AttributeBased           Coefficient × (captured + PreMultiplyAdditiveValue) + PostMultiplyAdditiveValue,
//                            captured = the source's or the target's attribute (current value, base value,
//                            or current minus base)
//   CustomCalculationClass   Coefficient × (calculation + PreMultiplyAdditiveValue) + PostMultiplyAdditiveValue
//   SetByCaller              the effect spec's value for DataTag (or DataName); a missing value is an error in
//                            the log and counts as 0
// Magnitudes are computed when the effect spec is applied (the source's attributes as they are then).
// Leaves out: stacking policies beyond a count per target (or per source), gameplay cues, conditional
// effects, immunity, level curves, and prediction of effects.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayEffectCalculation.h"
#include "GameplayAbilities/GameplayEffectTypes.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

class UAbilitySystemComponent;
class UGameplayEffectComponent;
struct FGameplayEffectSpec;

enum class EGameplayEffectDurationType : uint8
{
	Instant,
	Infinite,
	HasDuration,
};
KENUM(EGameplayEffectDurationType, EGameplayEffectDurationType::Instant, EGameplayEffectDurationType::Infinite,
	EGameplayEffectDurationType::HasDuration)

enum class EGameplayEffectMagnitudeCalculation : uint8
{
	ScalableFloat,
	AttributeBased,
	CustomCalculationClass,
	SetByCaller,
};
KENUM(EGameplayEffectMagnitudeCalculation, EGameplayEffectMagnitudeCalculation::ScalableFloat,
	EGameplayEffectMagnitudeCalculation::AttributeBased, EGameplayEffectMagnitudeCalculation::CustomCalculationClass,
	EGameplayEffectMagnitudeCalculation::SetByCaller)

enum class EGameplayEffectAttributeCaptureSource : uint8
{
	Source,
	Target,
};
KENUM(EGameplayEffectAttributeCaptureSource, EGameplayEffectAttributeCaptureSource::Source, EGameplayEffectAttributeCaptureSource::Target)

enum class EAttributeBasedFloatCalculationType : uint8
{
	AttributeMagnitude,
	AttributeBaseValue,
	AttributeBonusMagnitude,
};
KENUM(EAttributeBasedFloatCalculationType, EAttributeBasedFloatCalculationType::AttributeMagnitude,
	EAttributeBasedFloatCalculationType::AttributeBaseValue, EAttributeBasedFloatCalculationType::AttributeBonusMagnitude)

// Applying an effect that is already active on the target: None adds another active effect; the other
// kinds add a stack to the one of the same class (per target, or per source and target), up to
// StackLimitCount, and restart its duration.
enum class EGameplayEffectStackingType : uint8
{
	None,
	AggregateBySource,
	AggregateByTarget,
};
KENUM(EGameplayEffectStackingType, EGameplayEffectStackingType::None, EGameplayEffectStackingType::AggregateBySource,
	EGameplayEffectStackingType::AggregateByTarget)

// A constant. In content: a number, or {"Value": number}.
struct FScalableFloat
{
	KSTRUCT(FScalableFloat, KPROPERTY(Value, CPF_Edit),
		KSTRUCT_CODECS(&FScalableFloat::ExportTextItem, &FScalableFloat::ImportTextItem, &FScalableFloat::ToJson, &FScalableFloat::FromJson))

	FScalableFloat() = default;
	FScalableFloat(float InValue) : Value(InValue), bHasValue(true) {}

	[[nodiscard]] float GetValueAtLevel(float Level) const { return Value; }
	[[nodiscard]] float GetValue() const { return Value; }
	void SetValue(float NewValue)
	{
		Value = NewValue;
		bHasValue = true;
	}
	// False for a default-constructed value that neither code nor content gave a number.
	[[nodiscard]] bool HasValue() const { return bHasValue; }

	bool operator==(const FScalableFloat& Other) const { return Value == Other.Value; }

	float Value = 0.f;

private:
	static FString ExportTextItem(const void* InValue);
	static bool ImportTextItem(const TCHAR*& Buffer, void* InValue, FString* OutError);
	static void ToJson(const void* InValue, nlohmann::json& OutJson);
	static bool FromJson(const nlohmann::json& Json, void* InValue, FString* OutError);

	bool bHasValue = false;
};

struct FGameplayEffectAttributeCaptureDefinition
{
	KSTRUCT(FGameplayEffectAttributeCaptureDefinition, KPROPERTY(AttributeToCapture, CPF_Edit), KPROPERTY(AttributeSource, CPF_Edit),
		KPROPERTY(bSnapshot, CPF_Edit))

	FGameplayEffectAttributeCaptureDefinition() = default;
	FGameplayEffectAttributeCaptureDefinition(const FGameplayAttribute& InAttribute, EGameplayEffectAttributeCaptureSource InSource, bool bInSnapshot)
		: AttributeToCapture(InAttribute), AttributeSource(InSource), bSnapshot(bInSnapshot)
	{
	}

	FGameplayAttribute AttributeToCapture;
	EGameplayEffectAttributeCaptureSource AttributeSource = EGameplayEffectAttributeCaptureSource::Source;
	// Kept for content; every capture reads the attribute when the effect spec is applied.
	bool bSnapshot = false;

	bool operator==(const FGameplayEffectAttributeCaptureDefinition& Other) const = default;
};

struct FAttributeBasedFloat
{
	KSTRUCT(FAttributeBasedFloat, KPROPERTY(Coefficient, CPF_Edit), KPROPERTY(PreMultiplyAdditiveValue, CPF_Edit),
		KPROPERTY(PostMultiplyAdditiveValue, CPF_Edit), KPROPERTY(BackingAttribute, CPF_Edit), KPROPERTY(AttributeCalculationType, CPF_Edit))

	FScalableFloat Coefficient = 1.f;
	FScalableFloat PreMultiplyAdditiveValue = 0.f;
	FScalableFloat PostMultiplyAdditiveValue = 0.f;
	FGameplayEffectAttributeCaptureDefinition BackingAttribute;
	EAttributeBasedFloatCalculationType AttributeCalculationType = EAttributeBasedFloatCalculationType::AttributeMagnitude;

	bool operator==(const FAttributeBasedFloat& Other) const = default;
};

struct FCustomCalculationBasedFloat
{
	KSTRUCT(FCustomCalculationBasedFloat, KPROPERTY(CalculationClassMagnitude, CPF_Edit), KPROPERTY(Coefficient, CPF_Edit),
		KPROPERTY(PreMultiplyAdditiveValue, CPF_Edit), KPROPERTY(PostMultiplyAdditiveValue, CPF_Edit))

	TSubclassOf<UGameplayModMagnitudeCalculation> CalculationClassMagnitude;
	FScalableFloat Coefficient = 1.f;
	FScalableFloat PreMultiplyAdditiveValue = 0.f;
	FScalableFloat PostMultiplyAdditiveValue = 0.f;

	bool operator==(const FCustomCalculationBasedFloat& Other) const = default;
};

struct FSetByCallerFloat
{
	KSTRUCT(FSetByCallerFloat, KPROPERTY(DataName, CPF_Edit), KPROPERTY(DataTag, CPF_Edit))

	FName DataName;
	FGameplayTag DataTag;

	bool operator==(const FSetByCallerFloat& Other) const = default;
};

struct FGameplayEffectModifierMagnitude
{
	KSTRUCT(FGameplayEffectModifierMagnitude, KPROPERTY(MagnitudeCalculationType, CPF_Edit), KPROPERTY(ScalableFloatMagnitude, CPF_Edit),
		KPROPERTY(AttributeBasedMagnitude, CPF_Edit), KPROPERTY(CustomMagnitude, CPF_Edit), KPROPERTY(SetByCallerMagnitude, CPF_Edit))

	FGameplayEffectModifierMagnitude() = default;
	FGameplayEffectModifierMagnitude(const FScalableFloat& Value)
		: MagnitudeCalculationType(EGameplayEffectMagnitudeCalculation::ScalableFloat), ScalableFloatMagnitude(Value)
	{
	}
	FGameplayEffectModifierMagnitude(const FAttributeBasedFloat& Value)
		: MagnitudeCalculationType(EGameplayEffectMagnitudeCalculation::AttributeBased), AttributeBasedMagnitude(Value)
	{
	}
	FGameplayEffectModifierMagnitude(const FCustomCalculationBasedFloat& Value)
		: MagnitudeCalculationType(EGameplayEffectMagnitudeCalculation::CustomCalculationClass), CustomMagnitude(Value)
	{
	}
	FGameplayEffectModifierMagnitude(const FSetByCallerFloat& Value)
		: MagnitudeCalculationType(EGameplayEffectMagnitudeCalculation::SetByCaller), SetByCallerMagnitude(Value)
	{
	}

	[[nodiscard]] EGameplayEffectMagnitudeCalculation GetMagnitudeCalculationType() const { return MagnitudeCalculationType; }
	// The magnitude for Spec (see the banner). False when it cannot be computed (a missing set-by-caller
	// value, a capture whose component or attribute is missing); OutMagnitude is then 0.
	bool AttemptCalculateMagnitude(const FGameplayEffectSpec& Spec, float& OutMagnitude, bool bWarnIfSetByCallerFail = true,
		float DefaultSetbyCaller = 0.f) const;
	// Whether the chosen kind has what it needs (an empty string) or what is missing.
	[[nodiscard]] FString DescribeMissingValue() const;
	[[nodiscard]] const FSetByCallerFloat& GetSetByCallerFloat() const { return SetByCallerMagnitude; }

	bool operator==(const FGameplayEffectModifierMagnitude& Other) const = default;

	EGameplayEffectMagnitudeCalculation MagnitudeCalculationType = EGameplayEffectMagnitudeCalculation::ScalableFloat;
	FScalableFloat ScalableFloatMagnitude;
	FAttributeBasedFloat AttributeBasedMagnitude;
	FCustomCalculationBasedFloat CustomMagnitude;
	FSetByCallerFloat SetByCallerMagnitude;
};

struct FGameplayModifierInfo
{
	KSTRUCT(FGameplayModifierInfo, KPROPERTY(Attribute, CPF_Edit), KPROPERTY(ModifierOp, CPF_Edit), KPROPERTY(ModifierMagnitude, CPF_Edit),
		KPROPERTY(EvaluationChannelSettings, CPF_Edit), KPROPERTY(SourceTags, CPF_Edit), KPROPERTY(TargetTags, CPF_Edit))

	FGameplayAttribute Attribute;
	EGameplayModOp ModifierOp = EGameplayModOp::Additive;
	FGameplayEffectModifierMagnitude ModifierMagnitude;
	FGameplayModEvaluationChannelSettings EvaluationChannelSettings;
	FGameplayTagRequirements SourceTags;
	FGameplayTagRequirements TargetTags;

	bool operator==(const FGameplayModifierInfo& Other) const = default;
};

struct FGameplayEffectExecutionDefinition
{
	KSTRUCT(FGameplayEffectExecutionDefinition, KPROPERTY(CalculationClass, CPF_Edit))
	TSubclassOf<UGameplayEffectExecutionCalculation> CalculationClass;
	bool operator==(const FGameplayEffectExecutionDefinition& Other) const = default;
};

class UGameplayEffect : public UObject
{
	KCLASS_DECLARE(UGameplayEffect, UObject)

public:
	UGameplayEffect();

	EGameplayEffectDurationType DurationPolicy = EGameplayEffectDurationType::Instant;
	// Seconds, for HasDuration.
	FGameplayEffectModifierMagnitude DurationMagnitude;
	// Seconds between executions; 0 is not periodic. Periodic effects change base values each period.
	FScalableFloat Period = 0.f;
	bool bExecutePeriodicEffectOnApplication = true;
	TArray<FGameplayModifierInfo> Modifiers;
	TArray<FGameplayEffectExecutionDefinition> Executions;
	EGameplayEffectStackingType StackingType = EGameplayEffectStackingType::None;
	int32 StackLimitCount = 0;
	// Instanced in content: {"$Class": "TargetTagsGameplayEffectComponent", ...}.
	TArray<UGameplayEffectComponent*> GEComponents;

	// The first component of class T, or null.
	template <typename T>
	[[nodiscard]] const T* FindComponent() const
	{
		return static_cast<const T*>(FindComponent(T::StaticClass()));
	}
	[[nodiscard]] const UGameplayEffectComponent* FindComponent(const UClass* ComponentClass) const;
	// The first component of class T, or a new one named Name appended to the list.
	template <typename T>
	T& FindOrAddComponent(FName Name = NAME_None)
	{
		return static_cast<T&>(FindOrAddComponent(T::StaticClass(), Name));
	}
	UGameplayEffectComponent& FindOrAddComponent(UClass* ComponentClass, FName Name);
	[[nodiscard]] const TArray<FGameplayEffectExecutionDefinition>& GetExecutions() const { return Executions; }

	// Tags the target owns while the effect is active (from the target-tags component).
	[[nodiscard]] const FGameplayTagContainer& GetGrantedTags() const { return CachedGrantedTags; }
	// Tags that describe the effect itself (from the asset-tags component).
	[[nodiscard]] const FGameplayTagContainer& GetAssetTags() const { return CachedAssetTags; }

	// After the components changed: they write their tags into the caches above.
	void OnGameplayEffectChanged();
	void PostLoad() override;
	void PostInitProperties() override;
	[[nodiscard]] EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

	// Filled by the components (OnGameplayEffectChanged).
	FGameplayTagContainer CachedGrantedTags;
	FGameplayTagContainer CachedAssetTags;
};

// A modifier of an effect spec with its computed magnitude (before stacking).
struct FModifierSpec
{
	[[nodiscard]] float GetEvaluatedMagnitude() const { return EvaluatedMagnitude; }
	float EvaluatedMagnitude = 0.f;
};

// Total change an effect spec makes to one attribute (sum of its modifiers' magnitudes).
struct FGameplayEffectModifiedAttribute
{
	FGameplayAttribute Attribute;
	float TotalMagnitude = 0.f;
};

struct FGameplayEffectSpec
{
	FGameplayEffectSpec() = default;
	FGameplayEffectSpec(const UGameplayEffect* InDef, const FGameplayEffectContextHandle& InEffectContext, float InLevel = 1.f);

	void Initialize(const UGameplayEffect* InDef, const FGameplayEffectContextHandle& InEffectContext, float InLevel = 1.f);

	[[nodiscard]] float GetLevel() const { return Level; }
	void SetLevel(float InLevel) { Level = InLevel; }
	// Seconds; -1 for infinite, 0 for instant effects.
	[[nodiscard]] float GetDuration() const { return Duration; }
	void SetDuration(float NewDuration, bool bLockDuration);
	[[nodiscard]] float GetPeriod() const { return Period; }
	[[nodiscard]] const FGameplayEffectContextHandle& GetContext() const { return EffectContext; }
	[[nodiscard]] FGameplayEffectContextHandle GetEffectContext() const { return EffectContext; }

	// Set-by-caller values, by tag or by name; a later value replaces an earlier one.
	void SetSetByCallerMagnitude(FGameplayTag DataTag, float Magnitude);
	void SetSetByCallerMagnitude(FName DataName, float Magnitude);
	// The value, or DefaultIfNotFound (with an error in the log when WarnIfNotFound).
	[[nodiscard]] float GetSetByCallerMagnitude(FGameplayTag DataTag, bool WarnIfNotFound = true, float DefaultIfNotFound = 0.f) const;
	[[nodiscard]] float GetSetByCallerMagnitude(FName DataName, bool WarnIfNotFound = true, float DefaultIfNotFound = 0.f) const;
	[[nodiscard]] const TMap<FGameplayTag, float>& GetSetByCallerTagMagnitudes() const { return SetByCallerTagMagnitudes; }

	// The definition's granted tags and this effect spec's own.
	void GetAllGrantedTags(FGameplayTagContainer& Container) const;
	void GetAllAssetTags(FGameplayTagContainer& Container) const;
	FGameplayTagContainer DynamicGrantedTags;
	FGameplayTagContainer DynamicAssetTags;
	// The source's owned tags when the effect spec was made (what modifiers' source requirements test).
	FGameplayTagContainer CapturedSourceTags;

	// Computes every modifier's magnitude, the duration and the modified-attribute records; false when one
	// of them could not be computed (its magnitude counts as 0). Target is the component applied to.
	bool CalculateModifierMagnitudes(UAbilitySystemComponent* Target);
	[[nodiscard]] float GetModifierMagnitude(int32 ModifierIndex, bool bFactorInStackCount) const;
	[[nodiscard]] const FGameplayEffectModifiedAttribute* GetModifiedAttribute(const FGameplayAttribute& Attribute) const;
	TArray<FGameplayEffectModifiedAttribute> ModifiedAttributes;
	TArray<FModifierSpec> Modifiers;

	// The current value of a captured attribute (see FAttributeBasedFloat); false when it cannot be read.
	bool AttemptCalculateCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Capture,
		EAttributeBasedFloatCalculationType CalculationType, float& OutMagnitude) const;
	[[nodiscard]] UAbilitySystemComponent* GetTargetAbilitySystemComponent() const;

	const UGameplayEffect* Def = nullptr;
	FGameplayEffectContextHandle EffectContext;
	float Level = 1.f;
	float Duration = 0.f;
	float Period = 0.f;
	int32 StackCount = 1;
	bool bDurationLocked = false;

private:
	TMap<FGameplayTag, float> SetByCallerTagMagnitudes;
	TMap<FName, float> SetByCallerNameMagnitudes;
	TWeakObjectPtr<UAbilitySystemComponent> TargetAbilitySystemComponent;
};

// An effect spec shared between whoever made it and whoever applies it.
struct FGameplayEffectSpecHandle
{
	FGameplayEffectSpecHandle() = default;
	explicit FGameplayEffectSpecHandle(FGameplayEffectSpec* DataPtr) : Data(DataPtr) {}

	[[nodiscard]] bool IsValid() const { return Data.IsValid(); }
	TSharedPtr<FGameplayEffectSpec> Data;
};
