/*
 * Turns an effect definition and a context into the numbers an application works with, and reads
 * and checks the definition's content. A definition gets its granted and asset tags from its
 * components, which refill two caches on each change notice, and IsDataValid reports magnitudes
 * that lack what their kind needs. An effect spec is initialized first, then given its
 * set-by-caller values, and then CalculateModifierMagnitudes stores the target and evaluates
 * duration and modifiers. Each magnitude is computed from the effect spec passed in, which reads
 * captured attributes from the source's or the target's component. Results read before that
 * calculation are only the initial zeros.
 */
#include "GameplayAbilities/GameplayEffect.h"

#include "Core/String/Text.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/GameplayEffectCalculation.h"
#include "GameplayAbilities/GameplayEffectComponent.h"
#include "Object/UObject/DataValidation.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

// The two cached tag containers are not listed here because they are derived:
// OnGameplayEffectChanged rebuilds them from GEComponents.
KCLASS_DEFINE(UGameplayEffect,
	KPROPERTY(DurationPolicy, CPF_Edit),
	KPROPERTY(DurationMagnitude, CPF_Edit),
	KPROPERTY(Period, CPF_Edit),
	KPROPERTY(bExecutePeriodicEffectOnApplication, CPF_Edit),
	KPROPERTY(Modifiers, CPF_Edit),
	KPROPERTY(Executions, CPF_Edit),
	KPROPERTY(StackingType, CPF_Edit),
	KPROPERTY(StackLimitCount, CPF_Edit),
	KPROPERTY(GEComponents, CPF_Edit | CPF_InstancedReference))

// ---- FScalableFloat ---------------------------------------------------------------------------------

FString FScalableFloat::ExportTextItem(const void* InValue)
{
	// %g keeps six significant digits, so 0.1f, which widens to 0.10000000149, is written as 0.1.
	return FString::Printf(TEXT("%g"), double(static_cast<const FScalableFloat*>(InValue)->Value));
}

// Reads one number from the front of Buffer and moves Buffer past it, leaving the rest to the
// caller: "2.5,X" gives 2.5 and leaves ",X". On failure neither Buffer nor the value changes.
bool FScalableFloat::ImportTextItem(const TCHAR*& Buffer, void* InValue, FString* OutError)
{
	char* End = nullptr;
	const double Parsed = std::strtod(Buffer, &End);
	// strtod leaves End at the start when it could convert nothing, which is the only way to tell
	// that from a parsed 0.
	if (End == Buffer)
	{
		if (OutError)
		{
			*OutError = TEXT("expected a number");
		}
		return false;
	}
	Buffer = End;
	// SetValue rather than a plain write to Value, because it also marks the number as given;
	// DescribeMissingValue would otherwise report a 0 from content as missing.
	static_cast<FScalableFloat*>(InValue)->SetValue(float(Parsed));
	return true;
}

// Writes the object form; FromJson reads this form and a bare number alike.
void FScalableFloat::ToJson(const void* InValue, nlohmann::json& OutJson)
{
	OutJson = nlohmann::json::object();
	OutJson["Value"] = static_cast<const FScalableFloat*>(InValue)->Value;
}

// Number points either at Json itself or at its "Value" member, so both forms share one type
// check. 3 and {"Value": 3} give the same result, while {"Value": "3"} is refused because a string
// is not converted. The target is written only after the checks pass.
bool FScalableFloat::FromJson(const nlohmann::json& Json, void* InValue, FString* OutError)
{
	const nlohmann::json* Number = &Json;
	if (Json.is_object())
	{
		auto Found = Json.find("Value");
		if (Found == Json.end())
		{
			if (OutError)
			{
				*OutError = TEXT("a scalable float needs a \"Value\"");
			}
			return false;
		}
		Number = &*Found;
	}
	if (!Number->is_number())
	{
		if (OutError)
		{
			*OutError = TEXT("expected a number");
		}
		return false;
	}
	static_cast<FScalableFloat*>(InValue)->SetValue(Number->get<float>());
	return true;
}

// ---- Magnitudes -------------------------------------------------------------------------------------

bool FGameplayEffectModifierMagnitude::AttemptCalculateMagnitude(const FGameplayEffectSpec& Spec, float& OutMagnitude,
	bool bWarnIfSetByCallerFail, float DefaultSetbyCaller) const
{
	const float Level = Spec.GetLevel();
	// Cleared first so that the early failure returns below leave 0 behind.
	OutMagnitude = 0.f;
	switch (MagnitudeCalculationType)
	{
	case EGameplayEffectMagnitudeCalculation::ScalableFloat:
		OutMagnitude = ScalableFloatMagnitude.GetValueAtLevel(Level);
		return true;
	case EGameplayEffectMagnitudeCalculation::AttributeBased:
	{
		// With a captured value of 10, Coefficient 2, PreMultiplyAdditiveValue 3 and
		// PostMultiplyAdditiveValue 5 the result is 2 × (10 + 3) + 5 = 31. A target capture needs
		// the component that CalculateModifierMagnitudes stores in the effect spec.
		float Captured = 0.f;
		if (!Spec.AttemptCalculateCapturedAttributeMagnitude(AttributeBasedMagnitude.BackingAttribute,
				AttributeBasedMagnitude.AttributeCalculationType, Captured))
		{
			return false;
		}
		OutMagnitude = AttributeBasedMagnitude.Coefficient.GetValueAtLevel(Level)
				* (Captured + AttributeBasedMagnitude.PreMultiplyAdditiveValue.GetValueAtLevel(Level))
			+ AttributeBasedMagnitude.PostMultiplyAdditiveValue.GetValueAtLevel(Level);
		return true;
	}
	case EGameplayEffectMagnitudeCalculation::CustomCalculationClass:
	{
		// The calculation runs on the class default object, which all effect specs using the class
		// share, so whatever belongs to one application must come from Spec.
		const UClass* Class = CustomMagnitude.CalculationClassMagnitude.Get();
		const UGameplayModMagnitudeCalculation* Calculation = Class ? Class->GetDefaultObject<UGameplayModMagnitudeCalculation>() : nullptr;
		if (!Calculation)
		{
			return false;
		}
		OutMagnitude = CustomMagnitude.Coefficient.GetValueAtLevel(Level)
				* (Calculation->CalculateBaseMagnitude(Spec) + CustomMagnitude.PreMultiplyAdditiveValue.GetValueAtLevel(Level))
			+ CustomMagnitude.PostMultiplyAdditiveValue.GetValueAtLevel(Level);
		return true;
	}
	// A valid tag takes precedence and the name is then not looked at. For a tag, the return value
	// tells whether the caller really set it: a missing one still writes DefaultSetbyCaller but
	// returns false, while a value set to 0 returns true.
	case EGameplayEffectMagnitudeCalculation::SetByCaller:
		if (SetByCallerMagnitude.DataTag.IsValid())
		{
			OutMagnitude = Spec.GetSetByCallerMagnitude(SetByCallerMagnitude.DataTag, bWarnIfSetByCallerFail, DefaultSetbyCaller);
			return Spec.GetSetByCallerTagMagnitudes().Contains(SetByCallerMagnitude.DataTag);
		}
		OutMagnitude = Spec.GetSetByCallerMagnitude(SetByCallerMagnitude.DataName, bWarnIfSetByCallerFail, DefaultSetbyCaller);
		return !SetByCallerMagnitude.DataName.IsNone();
	}
	return false;
}

// Looks only at the kind that is selected; leftovers in the other kinds are ignored. The phrases
// are worded to follow "is" in the messages of IsDataValid, as in "DurationMagnitude is a
// scalable-float magnitude without a value".
FString FGameplayEffectModifierMagnitude::DescribeMissingValue() const
{
	switch (MagnitudeCalculationType)
	{
	case EGameplayEffectMagnitudeCalculation::ScalableFloat:
		return ScalableFloatMagnitude.HasValue() ? FString() : FString(TEXT("a scalable-float magnitude without a value"));
	case EGameplayEffectMagnitudeCalculation::AttributeBased:
		return AttributeBasedMagnitude.BackingAttribute.AttributeToCapture.IsValid() ? FString()
																					 : FString(TEXT("an attribute-based magnitude without an attribute"));
	case EGameplayEffectMagnitudeCalculation::CustomCalculationClass:
		return CustomMagnitude.CalculationClassMagnitude.Get() ? FString() : FString(TEXT("a custom-calculation magnitude without a class"));
	case EGameplayEffectMagnitudeCalculation::SetByCaller:
		return SetByCallerMagnitude.DataTag.IsValid() || !SetByCallerMagnitude.DataName.IsNone()
			? FString()
			: FString(TEXT("a set-by-caller magnitude without a tag or name"));
	}
	return FString(TEXT("an unknown magnitude kind"));
}

// ---- UGameplayEffect --------------------------------------------------------------------------------

UGameplayEffect::UGameplayEffect() = default;

// IsA also accepts subclasses of ComponentClass, so with several matches the order of GEComponents
// decides. Null entries are skipped.
const UGameplayEffectComponent* UGameplayEffect::FindComponent(const UClass* ComponentClass) const
{
	for (const UGameplayEffectComponent* Component : GEComponents)
	{
		if (Component && Component->IsA(ComponentClass))
		{
			return Component;
		}
	}
	return nullptr;
}

// When a matching component exists, Name is ignored. A new component gets this effect as its
// outer. The tag caches are not refreshed here, so tags changed on the returned component show up
// only after OnGameplayEffectChanged.
UGameplayEffectComponent& UGameplayEffect::FindOrAddComponent(UClass* ComponentClass, FName Name)
{
	if (const UGameplayEffectComponent* Existing = FindComponent(ComponentClass))
	{
		// The const comes only from the shared lookup; this method is non-const and the component
		// is in the effect's own list.
		return *const_cast<UGameplayEffectComponent*>(Existing);
	}
	UGameplayEffectComponent* Created = NewObject<UGameplayEffectComponent>(this, ComponentClass, Name);
	check(Created);
	GEComponents.Add(Created);
	return *Created;
}

void UGameplayEffect::OnGameplayEffectChanged()
{
	// Emptied before the components write, or the tags of a component that has left the list would
	// stay granted.
	CachedGrantedTags.Reset();
	CachedAssetTags.Reset();
	for (UGameplayEffectComponent* Component : GEComponents)
	{
		if (Component)
		{
			Component->OnGameplayEffectChanged();
		}
	}
}

// Fills the caches from the components present once properties are initialized; PostLoad repeats
// it because loading can change them.
void UGameplayEffect::PostInitProperties()
{
	Super::PostInitProperties();
	OnGameplayEffectChanged();
}

void UGameplayEffect::PostLoad()
{
	Super::PostLoad();
	OnGameplayEffectChanged();
}

// Collects every problem instead of stopping at the first, so one pass over the content shows them
// all.
EDataValidationResult UGameplayEffect::IsDataValid(FDataValidationContext& Context) const
{
	// The context may already hold errors from elsewhere; comparing with this count keeps them
	// from making this effect invalid.
	const int32 ErrorsBefore = Context.GetNumErrors();
	// The other policies do not evaluate DurationMagnitude, so an unset one is no error for them.
	if (DurationPolicy == EGameplayEffectDurationType::HasDuration)
	{
		const FString Missing = DurationMagnitude.DescribeMissingValue();
		if (!Missing.IsEmpty())
		{
			Context.AddError(FText::FromString(FString::Printf(TEXT("%s: DurationMagnitude is %s"), *GetName(), *Missing)));
		}
	}
	for (int32 Index = 0; Index < Modifiers.Num(); ++Index)
	{
		const FGameplayModifierInfo& Modifier = Modifiers[Index];
		if (!Modifier.Attribute.IsValid())
		{
			Context.AddError(FText::FromString(FString::Printf(TEXT("%s: Modifiers[%d] names no attribute"), *GetName(), Index)));
		}
		const FString Missing = Modifier.ModifierMagnitude.DescribeMissingValue();
		if (!Missing.IsEmpty())
		{
			Context.AddError(FText::FromString(FString::Printf(TEXT("%s: Modifiers[%d].ModifierMagnitude is %s"), *GetName(), Index, *Missing)));
		}
	}
	for (int32 Index = 0; Index < Executions.Num(); ++Index)
	{
		if (!Executions[Index].CalculationClass.Get())
		{
			Context.AddError(FText::FromString(FString::Printf(TEXT("%s: Executions[%d] names no calculation class"), *GetName(), Index)));
		}
	}
	if (Context.GetNumErrors() > ErrorsBefore)
	{
		return EDataValidationResult::Invalid;
	}
	// The parent's check runs only when no error was added above. Any parent result other than
	// Invalid becomes Valid, since this class has done checks of its own.
	return Super::IsDataValid(Context) == EDataValidationResult::Invalid ? EDataValidationResult::Invalid : EDataValidationResult::Valid;
}

// ---- FGameplayEffectSpec ----------------------------------------------------------------------------

FGameplayEffectSpec::FGameplayEffectSpec(const UGameplayEffect* InDef, const FGameplayEffectContextHandle& InEffectContext, float InLevel)
{
	Initialize(InDef, InEffectContext, InLevel);
}

// Sizes the modifier list to match the definition but computes no magnitudes; they stay 0 until
// CalculateModifierMagnitudes runs. With a null definition the list is empty and that call returns
// false.
void FGameplayEffectSpec::Initialize(const UGameplayEffect* InDef, const FGameplayEffectContextHandle& InEffectContext, float InLevel)
{
	Def = InDef;
	EffectContext = InEffectContext;
	Level = InLevel;
	Modifiers.Reset();
	ModifiedAttributes.Reset();
	if (Def)
	{
		Modifiers.SetNum(Def->Modifiers.Num());
		Period = Def->Period.GetValueAtLevel(Level);
		// For HasDuration this 0 is only a placeholder until the duration is computed or set.
		Duration = Def->DurationPolicy == EGameplayEffectDurationType::Infinite ? -1.f : 0.f;
	}
	if (UAbilitySystemComponent* Source = EffectContext.GetInstigatorAbilitySystemComponent())
	{
		Source->GetOwnedGameplayTags(CapturedSourceTags);
	}
}

// The first locking call wins: after SetDuration(5, true), a call of SetDuration(9, false) changes
// nothing and does not unlock. CalculateModifierMagnitudes honours the lock for HasDuration
// effects.
void FGameplayEffectSpec::SetDuration(float NewDuration, bool bLockDuration)
{
	if (!bDurationLocked)
	{
		Duration = NewDuration;
		bDurationLocked = bLockDuration;
	}
}

void FGameplayEffectSpec::SetSetByCallerMagnitude(FGameplayTag DataTag, float Magnitude)
{
	// An invalid tag is dropped without a message, so no value is stored under a key that means
	// "no tag".
	if (DataTag.IsValid())
	{
		SetByCallerTagMagnitudes.FindOrAdd(DataTag) = Magnitude;
	}
}

void FGameplayEffectSpec::SetSetByCallerMagnitude(FName DataName, float Magnitude)
{
	if (!DataName.IsNone())
	{
		SetByCallerNameMagnitudes.FindOrAdd(DataName) = Magnitude;
	}
}

float FGameplayEffectSpec::GetSetByCallerMagnitude(FGameplayTag DataTag, bool WarnIfNotFound, float DefaultIfNotFound) const
{
	// A stored 0 counts as found, so neither the log nor the default applies to it.
	if (const float* Found = SetByCallerTagMagnitudes.Find(DataTag))
	{
		return *Found;
	}
	if (WarnIfNotFound)
	{
		UE_LOG(LogGameplayEffects, Error, TEXT("FGameplayEffectSpec::GetMagnitude called for Data %s on Def %s when magnitude had not yet been set by caller."),
			*DataTag.ToString(), Def ? *Def->GetName() : TEXT("None"));
	}
	return DefaultIfNotFound;
}

float FGameplayEffectSpec::GetSetByCallerMagnitude(FName DataName, bool WarnIfNotFound, float DefaultIfNotFound) const
{
	if (const float* Found = SetByCallerNameMagnitudes.Find(DataName))
	{
		return *Found;
	}
	if (WarnIfNotFound)
	{
		UE_LOG(LogGameplayEffects, Error, TEXT("FGameplayEffectSpec::GetMagnitude called for Data %s on Def %s when magnitude had not yet been set by caller."),
			*DataName.ToString(), Def ? *Def->GetName() : TEXT("None"));
	}
	return DefaultIfNotFound;
}

// Adds to Container without clearing it, so the caller can gather tags from several places and
// must pass an empty one to get only these.
void FGameplayEffectSpec::GetAllGrantedTags(FGameplayTagContainer& Container) const
{
	Container.AppendTags(DynamicGrantedTags);
	if (Def)
	{
		Container.AppendTags(Def->GetGrantedTags());
	}
}

void FGameplayEffectSpec::GetAllAssetTags(FGameplayTagContainer& Container) const
{
	Container.AppendTags(DynamicAssetTags);
	if (Def)
	{
		Container.AppendTags(Def->GetAssetTags());
	}
}

// Can be run again for another target: every result is rebuilt from the definition. One failing
// magnitude does not stop the rest; it counts as 0 and turns the return value false.
bool FGameplayEffectSpec::CalculateModifierMagnitudes(UAbilitySystemComponent* Target)
{
	// Has to come before any magnitude is evaluated, because captures from the target read this
	// pointer.
	TargetAbilitySystemComponent = Target;
	if (!Def)
	{
		return false;
	}
	bool bAllComputed = true;
	// A locked duration of a HasDuration effect matches none of the three branches and so keeps
	// its value. Infinite and instant effects get their fixed value even when locked.
	if (Def->DurationPolicy == EGameplayEffectDurationType::HasDuration && !bDurationLocked)
	{
		float DurationValue = 0.f;
		if (!Def->DurationMagnitude.AttemptCalculateMagnitude(*this, DurationValue))
		{
			bAllComputed = false;
		}
		Duration = DurationValue;
	}
	else if (Def->DurationPolicy == EGameplayEffectDurationType::Infinite)
	{
		Duration = -1.f;
	}
	else if (Def->DurationPolicy == EGameplayEffectDurationType::Instant)
	{
		Duration = 0.f;
	}
	// Modifiers is matched to the definition by index, so its length must equal Def->Modifiers
	// before the loop writes to it.
	Modifiers.SetNum(Def->Modifiers.Num());
	// The records are sums; without this reset a second calculation would add to the first,
	// turning 10 into 20.
	ModifiedAttributes.Reset();
	for (int32 Index = 0; Index < Def->Modifiers.Num(); ++Index)
	{
		const FGameplayModifierInfo& Info = Def->Modifiers[Index];
		float Magnitude = 0.f;
		if (!Info.ModifierMagnitude.AttemptCalculateMagnitude(*this, Magnitude))
		{
			bAllComputed = false;
			Magnitude = 0.f;
		}
		Modifiers[Index].EvaluatedMagnitude = Magnitude;
		// One record per attribute: modifiers of 10 and -4 on the same attribute leave a single
		// record of 6. The linear search keeps the records in order of first use.
		FGameplayEffectModifiedAttribute* Record = nullptr;
		for (FGameplayEffectModifiedAttribute& Existing : ModifiedAttributes)
		{
			if (Existing.Attribute == Info.Attribute)
			{
				Record = &Existing;
				break;
			}
		}
		if (!Record)
		{
			// Appending may move the array's elements, so Record is good only for this pass of the
			// loop and is looked up anew in the next.
			Record = &ModifiedAttributes.AddDefaulted_GetRef();
			Record->Attribute = Info.Attribute;
		}
		Record->TotalMagnitude += Magnitude;
	}
	return bAllComputed;
}

UAbilitySystemComponent* FGameplayEffectSpec::GetTargetAbilitySystemComponent() const
{
	return TargetAbilitySystemComponent.Get();
}

// EvaluatedMagnitude is for one stack, so 5 with a StackCount of 3 gives 15 when the count is
// factored in, else 5. An index out of range gives 0.
float FGameplayEffectSpec::GetModifierMagnitude(int32 ModifierIndex, bool bFactorInStackCount) const
{
	if (!Modifiers.IsValidIndex(ModifierIndex))
	{
		return 0.f;
	}
	const float Single = Modifiers[ModifierIndex].EvaluatedMagnitude;
	return bFactorInStackCount ? Single * float(StackCount) : Single;
}

// The pointer refers into ModifiedAttributes, so it must not be kept across another
// CalculateModifierMagnitudes or Initialize, which reset that array. Null means no modifier names
// the attribute.
const FGameplayEffectModifiedAttribute* FGameplayEffectSpec::GetModifiedAttribute(const FGameplayAttribute& Attribute) const
{
	for (const FGameplayEffectModifiedAttribute& Record : ModifiedAttributes)
	{
		if (Record.Attribute == Attribute)
		{
			return &Record;
		}
	}
	return nullptr;
}

bool FGameplayEffectSpec::AttemptCalculateCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Capture,
	EAttributeBasedFloatCalculationType CalculationType, float& OutMagnitude) const
{
	OutMagnitude = 0.f;
	// The source is found through the context, the target through the weak pointer set by
	// CalculateModifierMagnitudes. That pointer is null before the calculation and once the
	// component is gone, so a target capture then fails.
	const UAbilitySystemComponent* Component = Capture.AttributeSource == EGameplayEffectAttributeCaptureSource::Source
		? EffectContext.GetInstigatorAbilitySystemComponent()
		: TargetAbilitySystemComponent.Get();
	// Tests for the attribute set first, so that a missing attribute is reported as a failure and
	// cannot be mistaken for a real value of 0.
	if (!Component || !Capture.AttributeToCapture.IsValid() || !Component->HasAttributeSetForAttribute(Capture.AttributeToCapture))
	{
		return false;
	}
	const float Current = Component->GetNumericAttribute(Capture.AttributeToCapture);
	const float Base = Component->GetNumericAttributeBase(Capture.AttributeToCapture);
	// With a current value of 120 and a base value of 100, the three kinds give 120, 100 and 20.
	// The bonus is negative when the current value lies below the base.
	switch (CalculationType)
	{
	case EAttributeBasedFloatCalculationType::AttributeMagnitude: OutMagnitude = Current; break;
	case EAttributeBasedFloatCalculationType::AttributeBaseValue: OutMagnitude = Base; break;
	case EAttributeBasedFloatCalculationType::AttributeBonusMagnitude: OutMagnitude = Current - Base; break;
	}
	return true;
}

// ---- Calculations -----------------------------------------------------------------------------------

bool UGameplayModMagnitudeCalculation::GetCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Capture,
	const FGameplayEffectSpec& Spec, float& OutMagnitude) const
{
	// Custom calculations and executions read the current value, bonuses included; base and bonus
	// values need the effect spec's own method.
	return Spec.AttemptCalculateCapturedAttributeMagnitude(Capture, EAttributeBasedFloatCalculationType::AttributeMagnitude, OutMagnitude);
}

UAbilitySystemComponent* FGameplayEffectCustomExecutionParameters::GetSourceAbilitySystemComponent() const
{
	// May be null when the context has no instigator component, so an execution has to test it
	// before use.
	return Spec.GetContext().GetInstigatorAbilitySystemComponent();
}

bool FGameplayEffectCustomExecutionParameters::AttemptCalculateCapturedAttributeMagnitude(
	const FGameplayEffectAttributeCaptureDefinition& Capture, float& OutMagnitude) const
{
	return Spec.AttemptCalculateCapturedAttributeMagnitude(Capture, EAttributeBasedFloatCalculationType::AttributeMagnitude, OutMagnitude);
}
