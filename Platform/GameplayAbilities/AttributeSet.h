// Attributes: FGameplayAttributeData (a base and a current value), FGameplayAttribute (which attribute
// of which set class: a reflected FGameplayAttributeData property), and UAttributeSet, the object that
// holds a character's attributes.
//
// A set class declares its attributes as reflected FGameplayAttributeData members (replicated ones with
// CPF_Net); the reflection below finds them, inherited ones too, by name ignoring case. An ability system
// component owns its spawned sets; their current values are the base values with the active effects'
// modifiers (GameplayEffectAggregator.h), and the server's sets replicate to clients as subobjects of the
// component.
//
// In content an attribute is written "SetClass.Attribute" ("HealthSet.Health" or "UHealthSet.Health");
// naming a class that is no attribute set, or an attribute the set does not have, is a load error.
// Leaves out: attribute defaults from data tables, and the hooks of a set's owning actor beyond those listed.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Object/UObject/Object.h"

class AActor;
class FProperty;
class UAbilitySystemComponent;
class UAttributeSet;
struct FAggregator;
struct FGameplayEffectModCallbackData;

struct FGameplayAttributeData
{
	KSTRUCT(FGameplayAttributeData, KPROPERTY(BaseValue, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(CurrentValue, CPF_Edit | CPF_BlueprintVisible))

	FGameplayAttributeData() = default;
	FGameplayAttributeData(float DefaultValue) : BaseValue(DefaultValue), CurrentValue(DefaultValue) {}
	virtual ~FGameplayAttributeData() = default;
	FGameplayAttributeData(const FGameplayAttributeData&) = default;
	FGameplayAttributeData& operator=(const FGameplayAttributeData&) = default;

	[[nodiscard]] float GetCurrentValue() const { return CurrentValue; }
	virtual void SetCurrentValue(float NewValue) { CurrentValue = NewValue; }
	[[nodiscard]] float GetBaseValue() const { return BaseValue; }
	virtual void SetBaseValue(float NewValue) { BaseValue = NewValue; }

	bool operator==(const FGameplayAttributeData& Other) const
	{
		return BaseValue == Other.BaseValue && CurrentValue == Other.CurrentValue;
	}

	float BaseValue = 0.f;
	float CurrentValue = 0.f;
};

struct FGameplayAttribute
{
	KSTRUCT(FGameplayAttribute, KPROPERTY(AttributeName), KPROPERTY(AttributeOwner),
		KSTRUCT_CODECS(&FGameplayAttribute::ExportTextItem, &FGameplayAttribute::ImportTextItem, &FGameplayAttribute::ToJson,
			&FGameplayAttribute::FromJson))

	FGameplayAttribute() = default;
	// Property must be an FGameplayAttributeData member of the attribute set class OwnerClass (or of one of its
	// supers; otherwise the attribute is invalid).
	FGameplayAttribute(const FProperty* NewProperty, UClass* OwnerClass);

	// "HealthSet.Health" or "UHealthSet.Health": the attribute, or an invalid one (OutError says why).
	static FGameplayAttribute FromString(const FString& Text, FString* OutError = nullptr);

	[[nodiscard]] bool IsValid() const { return Property != nullptr; }
	[[nodiscard]] const FProperty* GetUProperty() const { return Property; }
	// The set class that declares the attribute.
	[[nodiscard]] UClass* GetAttributeSetClass() const { return AttributeOwner; }
	[[nodiscard]] const FString& GetName() const { return AttributeName; }
	// "HealthSet.Health".
	[[nodiscard]] FString ToString() const;

	// The data inside Set (which must be of the attribute's class), or null.
	[[nodiscard]] FGameplayAttributeData* GetGameplayAttributeData(UAttributeSet* Set) const;
	[[nodiscard]] const FGameplayAttributeData* GetGameplayAttributeData(const UAttributeSet* Set) const;
	[[nodiscard]] float GetNumericValue(const UAttributeSet* Set) const;

	bool operator==(const FGameplayAttribute& Other) const { return Property == Other.Property; }
	bool operator!=(const FGameplayAttribute& Other) const { return Property != Other.Property; }
	friend uint32 GetTypeHash(const FGameplayAttribute& Attribute)
	{
		return uint32(reinterpret_cast<uintptr_t>(Attribute.Property) >> 3);
	}

	// Whether Property is an FGameplayAttributeData (or derived) member.
	static bool IsGameplayAttributeDataProperty(const FProperty* Property);

	FString AttributeName;
	UClass* AttributeOwner = nullptr;

private:
	static FString ExportTextItem(const void* Value);
	static bool ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError);
	static void ToJson(const void* Value, nlohmann::json& OutJson);
	static bool FromJson(const nlohmann::json& Json, void* Value, FString* OutError);

	const FProperty* Property = nullptr;
};

class UAttributeSet : public UObject
{
	KCLASS(UAttributeSet, UObject)

public:
	UAttributeSet() = default;

	// The component that owns this set (the component it was added to, or the ability system of the set's
	// owning actor), or null.
	[[nodiscard]] UAbilitySystemComponent* GetOwningAbilitySystemComponent() const;
	[[nodiscard]] AActor* GetOwningActor() const;

	// Sets replicate as subobjects of their component.
	[[nodiscard]] bool IsSupportedForNetworking() const override { return true; }

	// ---- Reflection ----
	// Every attribute of the class, inherited ones first.
	static void GetAttributesFromSetClass(const UClass* AttributeSetClass, TArray<FGameplayAttribute>& OutAttributes);
	// The attribute of that name (ignoring case), inherited ones included; invalid when there is none.
	static FGameplayAttribute FindAttributeByName(const UClass* AttributeSetClass, const FString& AttributeName);
	// Puts every attribute back to the class default object's values (through the owning component when
	// there is one, so its aggregators and listeners follow).
	void ResetAttributesToClassDefaults();

	// ---- Hooks ----
	// Before / after the current value changes; PreAttributeChange may clamp NewValue.
	virtual void PreAttributeChange(const FGameplayAttribute& Attribute, float& NewValue) {}
	virtual void PostAttributeChange(const FGameplayAttribute& Attribute, float OldValue, float NewValue) {}
	// Before / after the base value changes; PreAttributeBaseChange may clamp NewValue.
	virtual void PreAttributeBaseChange(const FGameplayAttribute& Attribute, float& NewValue) const {}
	virtual void PostAttributeBaseChange(const FGameplayAttribute& Attribute, float OldValue, float NewValue) const {}
	// Before an effect changes a base value; false drops the change.
	virtual bool PreGameplayEffectExecute(FGameplayEffectModCallbackData& Data) { return true; }
	virtual void PostGameplayEffectExecute(const FGameplayEffectModCallbackData& Data) {}
	// A component created the aggregator of one of this set's attributes (its evaluation metadata may be set here).
	virtual void OnAttributeAggregatorCreated(const FGameplayAttribute& Attribute, FAggregator* NewAggregator) const {}

private:
	friend class UAbilitySystemComponent;
	TWeakObjectPtr<UAbilitySystemComponent> OwningComponent;
};

// Declares the usual accessors of an attribute member, as attribute sets write them:
//     ATTRIBUTE_ACCESSORS(UHealthSet, Health)
// gives GetHealthAttribute() (static), GetHealth(), SetHealth() (the base, through the owning component
// when there is one) and InitHealth() (base and current).
#define ATTRIBUTE_ACCESSORS(ClassName, PropertyName)                                                                   \
	static FGameplayAttribute Get##PropertyName##Attribute()                                                           \
	{                                                                                                                  \
		static const FGameplayAttribute Attribute = UAttributeSet::FindAttributeByName(ClassName::StaticClass(), TEXT(#PropertyName)); \
		return Attribute;                                                                                              \
	}                                                                                                                  \
	float Get##PropertyName() const { return PropertyName.GetCurrentValue(); }                                         \
	void Set##PropertyName(float NewVal) { ::Kestrune::AttributeSetPrivate::SetBase(this, Get##PropertyName##Attribute(), NewVal); } \
	void Init##PropertyName(float NewVal)                                                                              \
	{                                                                                                                  \
		PropertyName.SetBaseValue(NewVal);                                                                             \
		PropertyName.SetCurrentValue(NewVal);                                                                          \
	}

namespace Kestrune::AttributeSetPrivate
{
	// Through the owning component when there is one; else on the data itself.
	void SetBase(UAttributeSet* Set, const FGameplayAttribute& Attribute, float NewValue);
}
