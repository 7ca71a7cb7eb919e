/*
 * Resolves attribute names to reflected properties and reads or writes the matching data inside a
 * set object. Text and JSON input both pass through FromString, which finds the set class and
 * hands the name to FindAttributeByName; the FGameplayAttribute constructor then makes the final
 * check and settles the owner class. A resolved attribute holds no value, so each read or write
 * needs a set, and GetGameplayAttributeData turns the pair into a data pointer. Changes to base
 * values go through the ability system component where the set belongs to one, and straight to the
 * data otherwise.
 */
#include "GameplayAbilities/AttributeSet.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilitySystemGlobals.h"
#include "Object/Reflection/Property.h"

#include <nlohmann/json.hpp>

namespace
{
	// Returning false lets an importer report and fail in one statement; a null OutError just
	// drops the message.
	bool SetError(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
		return false;
	}

	// The class (SetClass or one of its supers) that declares Property.
	UClass* FindDeclaringClass(const UClass* SetClass, const FProperty* Property)
	{
		for (const UClass* Class = SetClass; Class; Class = Class->GetSuperClass())
		{
			if (Class->GetOwnProperties().Contains(Property))
			{
				return const_cast<UClass*>(Class);
			}
		}
		return nullptr;
	}
}

// A rejected property leaves the members at their defaults, so IsValid() is false and callers need
// no other error signal.
FGameplayAttribute::FGameplayAttribute(const FProperty* NewProperty, UClass* OwnerClass)
{
	if (!NewProperty || !OwnerClass || !OwnerClass->IsChildOf(UAttributeSet::StaticClass()) || !IsGameplayAttributeDataProperty(NewProperty))
	{
		return;
	}
	// The owner becomes the declaring class, not the class asked for. If a subclass of UHealthSet
	// is passed with the inherited Health, AttributeOwner is UHealthSet, so the attribute works on
	// every kind of UHealthSet.
	UClass* Declaring = FindDeclaringClass(OwnerClass, NewProperty);
	if (!Declaring)
	{
		return;
	}
	Property = NewProperty;
	AttributeOwner = Declaring;
	AttributeName = NewProperty->GetName();
}

bool FGameplayAttribute::IsGameplayAttributeDataProperty(const FProperty* Property)
{
	return Property && Property->GetKind() == EPropertyKind::Struct && Property->GetStruct()
		&& Property->GetStruct()->IsChildOf(FGameplayAttributeData::StaticStruct());
}

FGameplayAttribute FGameplayAttribute::FromString(const FString& Text, FString* OutError)
{
	if (Text.IsEmpty())
	{
		SetError(OutError, FString());
		return FGameplayAttribute();
	}
	// In "HealthSet.Health" the dot is at 9, giving "HealthSet" and "Health". No dot (-1), a
	// leading dot (0) and a trailing dot ("HealthSet.", 9 == 10 - 1) are refused, so neither half
	// is ever empty below.
	const int32 Dot = Text.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	if (Dot <= 0 || Dot == Text.Len() - 1)
	{
		SetError(OutError, FString::Printf(TEXT("unknown attribute '%s' (write it as SetClass.Attribute)"), *Text));
		return FGameplayAttribute();
	}
	const FString ClassName = Text.Left(Dot);
	const FString Name = Text.Mid(Dot + 1);
	UClass* SetClass = FindClass(ClassName);
	if (!SetClass || !SetClass->IsChildOf(UAttributeSet::StaticClass()))
	{
		SetError(OutError, FString::Printf(TEXT("unknown attribute '%s': '%s' is no attribute set class"), *Text, *ClassName));
		return FGameplayAttribute();
	}
	FGameplayAttribute Attribute = UAttributeSet::FindAttributeByName(SetClass, Name);
	if (!Attribute.IsValid())
	{
		SetError(OutError, FString::Printf(TEXT("unknown attribute '%s': %s has no attribute '%s'"), *Text, *SetClass->GetCppName(), *Name));
	}
	return Attribute;
}

FString FGameplayAttribute::ToString() const
{
	return IsValid() ? FString::Printf(TEXT("%s.%s"), *AttributeOwner->GetName(), *AttributeName) : FString();
}

FGameplayAttributeData* FGameplayAttribute::GetGameplayAttributeData(UAttributeSet* Set) const
{
	// The property's place in memory means something only inside an object of the declaring class,
	// so the IsA test must come before the pointer is computed.
	if (!Property || !Set || !Set->IsA(AttributeOwner))
	{
		return nullptr;
	}
	return static_cast<FGameplayAttributeData*>(Property->ContainerPtrToValuePtr(static_cast<void*>(Set)));
}

const FGameplayAttributeData* FGameplayAttribute::GetGameplayAttributeData(const UAttributeSet* Set) const
{
	return GetGameplayAttributeData(const_cast<UAttributeSet*>(Set));
}

float FGameplayAttribute::GetNumericValue(const UAttributeSet* Set) const
{
	const FGameplayAttributeData* Data = GetGameplayAttributeData(Set);
	// Missing data also reads as 0, so a caller that must tell it from a real zero should use
	// GetGameplayAttributeData.
	return Data ? Data->GetCurrentValue() : 0.f;
}

FString FGameplayAttribute::ExportTextItem(const void* Value)
{
	return static_cast<const FGameplayAttribute*>(Value)->ToString();
}

bool FGameplayAttribute::ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError)
{
	FString Token;
	// Stops at a delimiter without consuming it: "HealthSet.Health)" leaves Buffer on ")" for the
	// caller's parser. Buffer has moved even when the import then fails.
	while (*Buffer && *Buffer != TEXT(',') && *Buffer != TEXT(')') && *Buffer != TEXT(' '))
	{
		Token.AppendChar(*Buffer++);
	}
	FString Error;
	FGameplayAttribute Attribute = FromString(Token, &Error);
	// An empty token is accepted and stores an invalid attribute, meaning none; a non-empty one
	// must resolve, or Value stays untouched.
	if (!Token.IsEmpty() && !Attribute.IsValid())
	{
		return SetError(OutError, Error);
	}
	*static_cast<FGameplayAttribute*>(Value) = Attribute;
	return true;
}

void FGameplayAttribute::ToJson(const void* Value, nlohmann::json& OutJson)
{
	const FGameplayAttribute& Attribute = *static_cast<const FGameplayAttribute*>(Value);
	// An invalid attribute is written as an empty string, which FromJson reads back as none.
	OutJson = Attribute.IsValid() ? Attribute.ToString().ToStdString() : std::string();
}

bool FGameplayAttribute::FromJson(const nlohmann::json& Json, void* Value, FString* OutError)
{
	if (Json.is_null())
	{
		*static_cast<FGameplayAttribute*>(Value) = FGameplayAttribute();
		return true;
	}
	if (!Json.is_string())
	{
		return SetError(OutError, TEXT("expected an attribute as \"SetClass.Attribute\""));
	}
	const FString Text(Json.get<std::string>().c_str());
	if (Text.IsEmpty())
	{
		*static_cast<FGameplayAttribute*>(Value) = FGameplayAttribute();
		return true;
	}
	FString Error;
	FGameplayAttribute Attribute = FromString(Text, &Error);
	if (!Attribute.IsValid())
	{
		return SetError(OutError, Error);
	}
	*static_cast<FGameplayAttribute*>(Value) = Attribute;
	return true;
}

UAbilitySystemComponent* UAttributeSet::GetOwningAbilitySystemComponent() const
{
	// The component the set was added to wins; a set without one falls back to the ability system
	// of the actor it lives under.
	if (UAbilitySystemComponent* Owning = OwningComponent.Get())
	{
		return Owning;
	}
	return UAbilitySystemGlobals::GetAbilitySystemComponentFromActor(GetOwningActor());
}

AActor* UAttributeSet::GetOwningActor() const
{
	return GetTypedOuter<AActor>();
}

void UAttributeSet::GetAttributesFromSetClass(const UClass* AttributeSetClass, TArray<FGameplayAttribute>& OutAttributes)
{
	if (!AttributeSetClass || !AttributeSetClass->IsChildOf(UAttributeSet::StaticClass()))
	{
		return;
	}
	// Appends to OutAttributes without emptying it first.
	for (const FProperty* Property : AttributeSetClass->GetProperties())
	{
		if (FGameplayAttribute::IsGameplayAttributeDataProperty(Property))
		{
			OutAttributes.Add(FGameplayAttribute(Property, const_cast<UClass*>(AttributeSetClass)));
		}
	}
}

FGameplayAttribute UAttributeSet::FindAttributeByName(const UClass* AttributeSetClass, const FString& AttributeName)
{
	if (!AttributeSetClass || AttributeName.IsEmpty())
	{
		return FGameplayAttribute();
	}
	const FProperty* Property = AttributeSetClass->FindPropertyByName(FName(*AttributeName));
	// A property of that name but of another type counts as no attribute.
	return FGameplayAttribute::IsGameplayAttributeDataProperty(Property) ? FGameplayAttribute(Property, const_cast<UClass*>(AttributeSetClass))
																		: FGameplayAttribute();
}

void UAttributeSet::ResetAttributesToClassDefaults()
{
	const UAttributeSet* Defaults = GetClass()->GetDefaultObject<UAttributeSet>();
	TArray<FGameplayAttribute> Attributes;
	GetAttributesFromSetClass(GetClass(), Attributes);
	// Only the direct link counts here, without the fallback through the owning actor. With a
	// component just the default base value is handed over; without one, base and current are both
	// copied.
	UAbilitySystemComponent* Owning = OwningComponent.Get();
	for (const FGameplayAttribute& Attribute : Attributes)
	{
		const FGameplayAttributeData* Default = Attribute.GetGameplayAttributeData(Defaults);
		FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(this);
		if (!Default || !Data)
		{
			continue;
		}
		if (Owning)
		{
			Owning->SetNumericAttributeBase(Attribute, Default->GetBaseValue());
		}
		else
		{
			*Data = *Default;
		}
	}
}

namespace Kestrune::AttributeSetPrivate
{
	void SetBase(UAttributeSet* Set, const FGameplayAttribute& Attribute, float NewValue)
	{
		if (!Set)
		{
			return;
		}
		// The component may have been found through the actor without ever having received this
		// set, so membership is checked before the change is routed to it.
		if (UAbilitySystemComponent* Owning = Set->GetOwningAbilitySystemComponent(); Owning && Owning->GetSpawnedAttributes().Contains(Set))
		{
			Owning->SetNumericAttributeBase(Attribute, NewValue);
		}
		else if (FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(Set))
		{
			Data->SetBaseValue(NewValue);
		}
	}
}
