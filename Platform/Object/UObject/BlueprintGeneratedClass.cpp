/*
 * Builds content classes whose only contribution is a set of class-default values in JSON, laid
 * over a parent class. FinishAndCheck has to run before such a class is used: it completes the
 * property list, records in OverriddenProperties what the chain of content classes sets, and tries
 * the JSON on a throwaway object. After that InitializeNewObject has two paths: the default object
 * takes the content parent's values and then reads the JSON, while an ordinary object copies the
 * overridden values from the default object. CopyPropertyValues does the copying for both and
 * chooses, property by property, between a plain copy and making new subobjects.
 */
#include "Object/UObject/BlueprintGeneratedClass.h"

#include "Core/Logging/Log.h"
#include "Object/Reflection/Property.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <unordered_set>

DEFINE_LOG_CATEGORY_STATIC(LogContentClass, Log, All);

namespace
{
	FString ClassNameOf(const FString& PackageName)
	{
		// The short name is what follows the last slash: in "/Game/Folder/Name" that slash is at
		// 12, so Mid(13) gives "Name" and the class becomes "Name_C".
		const int32 Slash = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		return PackageName.Mid(Slash + 1) + FString(TEXT("_C"));
	}

	// Class defaults are read and copied whole: transient values are class defaults like any other.
	FPropertyJsonOptions ClassDefaultOptions()
	{
		FPropertyJsonOptions Options;
		Options.SkipFlags = CPF_None;
		Options.bRefuseUnknownProperties = true;
		return Options;
	}

	bool HoldsInstancedObjects(const FProperty& Property, std::unordered_set<const UStruct*>& Visiting)
	{
		switch (Property.GetKind())
		{
		case EPropertyKind::Object:
			return Property.HasAnyPropertyFlags(CPF_InstancedReference);
		case EPropertyKind::Array:
			return HoldsInstancedObjects(*Property.GetInner(), Visiting);
		case EPropertyKind::Map:
			return HoldsInstancedObjects(*Property.GetInner(), Visiting) || HoldsInstancedObjects(*Property.GetValueProperty(), Visiting);
		case EPropertyKind::Struct:
		{
			const UStruct* Struct = Property.GetStruct();
			// A struct already entered answers false, which ends the recursion when a struct
			// contains an array of itself. No instanced member is missed, because the first visit
			// still goes through the struct's members and a true ends the whole search.
			if (!Visiting.insert(Struct).second)
			{
				return false;
			}
			for (const FProperty* Member : Struct->GetProperties())
			{
				if (HoldsInstancedObjects(*Member, Visiting))
				{
					return true;
				}
			}
			return false;
		}
		default:
			return false;
		}
	}
}

// The factory is the parent's, so objects of this class are constructed as the parent's are. With
// no parent it stays null and FinishAndCheck refuses the class.
UBlueprintGeneratedClass::UBlueprintGeneratedClass(const FString& PackageName, UClass* ParentClass, const nlohmann::json& InClassDefaults,
	FString InSourceFile)
	: UClass(FName(*ClassNameOf(PackageName)), ClassNameOf(PackageName), ParentClass, ParentClass ? ParentClass->GetFactory() : nullptr)
	, SourceFile(std::move(InSourceFile))
	, ClassDefaults(std::make_unique<nlohmann::json>(InClassDefaults))
{
	SetContentPackage(PackageName);
	ClearClassFlags(CLASS_Native);
}

UBlueprintGeneratedClass::~UBlueprintGeneratedClass() = default;

bool UBlueprintGeneratedClass::FinishAndCheck(bool bAbstract, FString* OutError)
{
	const auto Fail = [OutError](const FString& Message) {
		if (OutError)
		{
			*OutError = Message;
		}
		return false;
	};
	UClass* Parent = GetSuperClass();
	if (Parent == nullptr || GetFactory() == nullptr)
	{
		return Fail(FString::Printf(TEXT("the parent class %s cannot have instances"), Parent ? *Parent->GetName() : TEXT("None")));
	}
	// Fills the flattened property list that FindPropertyByName searches below, but does not
	// register the class, so FindClass cannot answer it while its values are unchecked.
	FinishBuild(false);

	OverriddenProperties.Reset();
	if (const UBlueprintGeneratedClass* ContentParent = dynamic_cast<const UBlueprintGeneratedClass*>(Parent))
	{
		OverriddenProperties.Append(ContentParent->OverriddenProperties);
	}
	if (!ClassDefaults->is_object())
	{
		return Fail(TEXT("the class defaults are not a JSON object"));
	}
	for (auto It = ClassDefaults->begin(); It != ClassDefaults->end(); ++It)
	{
		// FNAME_Find looks a name up without creating it, so a misspelt key yields None and is
		// refused instead of growing the name table.
		const FName Key(std::string_view(It.key()), FNAME_Find);
		const FProperty* Property = Key.IsNone() ? nullptr : FindPropertyByName(Key);
		if (Property == nullptr)
		{
			return Fail(FString::Printf(TEXT("%s: %s has no property of that name"), It.key().c_str(), *Parent->GetName()));
		}
		// A property that the parent also sets is kept once, at the parent's position: parent {A,
		// B} and own {B, C} give {A, B, C}.
		OverriddenProperties.AddUnique(Property);
	}

	// The values are read into a scratch object first, so that a bad file leaves no default object.
	static std::atomic<int32> ScratchCount{0};
	UPackage* ScratchPackage = CreatePackage(FString::Printf(TEXT("/Temp/ContentClasses/Check%d"), ScratchCount.fetch_add(1)));
	if (ScratchPackage == nullptr)
	{
		return Fail(TEXT("no scratch package"));
	}
	// Making the scratch object runs InitializeNewObject. Without the flag that would ask for the
	// default object and so create it from values that have not been checked yet.
	bChecking = true;
	UObject* Scratch = NewObject<UObject>(ScratchPackage, this, FName(*GetName()), RF_Transient);
	bChecking = false;
	bool bValid = Scratch != nullptr;
	FString ReadError = bValid ? FString() : FString::Printf(TEXT("an object of the parent class %s could not be made"), *Parent->GetName());
	if (bValid)
	{
		// Same order as for the real default object: the parent's values first, so that the
		// class's own values win.
		if (const UBlueprintGeneratedClass* ContentParent = dynamic_cast<const UBlueprintGeneratedClass*>(Parent))
		{
			CopyPropertyValues(ContentParent->OverriddenProperties, ContentParent->GetDefaultObject(), Scratch);
		}
		bValid = ReadOwnDefaults(Scratch, &ReadError);
		// The class's values are checked as an asset's are: what the class says is wrong refuses it. An
		// abstract class may leave values for its children to set.
		FDataValidationContext Context;
		if (bValid && !bAbstract && Scratch->IsDataValid(Context) == EDataValidationResult::Invalid)
		{
			bValid = false;
			for (const FText& Message : Context.GetErrors())
			{
				ReadError += (ReadError.IsEmpty() ? FString() : FString(TEXT("; "))) + Message.ToString();
			}
		}
		Scratch->MarkAsGarbage();
	}
	ScratchPackage->MarkAsGarbage();
	// Fail runs only when bValid is false, so OutError stays untouched on success.
	return bValid || Fail(ReadError);
}

bool UBlueprintGeneratedClass::ReadOwnDefaults(UObject* Object, FString* OutError) const
{
	return FPropertyJson::JsonToObject(*ClassDefaults, Object, OutError, ClassDefaultOptions());
}

void UBlueprintGeneratedClass::InitializeNewObject(UObject* Object, bool bDefaultObject) const
{
	if (bDefaultObject)
	{
		if (const UBlueprintGeneratedClass* ContentParent = dynamic_cast<const UBlueprintGeneratedClass*>(GetSuperClass()))
		{
			CopyPropertyValues(ContentParent->OverriddenProperties, ContentParent->GetDefaultObject(), Object);
		}
		FString Error;
		// A failure here is only logged: the object keeps what the parent's constructors and
		// CopyPropertyValues gave it, and creation goes on.
		if (!ReadOwnDefaults(Object, &Error))
		{
			// Checked when the class was registered; a referenced asset that changed since can still fail.
			UE_LOG(LogContentClass, Error, TEXT("%s: the class defaults of %s could not be read: %s"), *SourceFile, *GetPathName(), *Error);
		}
		return;
	}
	if (bChecking)
	{
		return;
	}
	const UObject* Defaults = GetDefaultObject();
	if (Defaults != nullptr && Defaults != Object)
	{
		CopyPropertyValues(OverriddenProperties, Defaults, Object);
	}
}

void UBlueprintGeneratedClass::CopyPropertyValues(const TArray<const FProperty*>& Properties, const UObject* Source, UObject* Dest)
{
	if (Source == nullptr || Dest == nullptr)
	{
		return;
	}
	const FPropertyJsonOptions Options = ClassDefaultOptions();
	for (const FProperty* Property : Properties)
	{
		const void* SourceValue = Property->ContainerPtrToValuePtr(static_cast<const void*>(Source));
		void* DestValue = Property->ContainerPtrToValuePtr(static_cast<void*>(Dest));
		// The set starts empty for each property. If it were shared, a second property of the same
		// struct type would count as already visited and its instanced objects would be copied as
		// bare pointers.
		std::unordered_set<const UStruct*> Visiting;
		if (!HoldsInstancedObjects(*Property, Visiting))
		{
			// Copies object references as they are, so Source and Dest then refer to the same
			// objects.
			Property->CopyValue(DestValue, SourceValue);
			continue;
		}
		// Instanced subobjects become subobjects of Dest: the JSON form writes them inline and reading
		// it makes new ones.
		FString Error;
		// Dest is passed as the owner of the new subobjects. A property that fails is logged and
		// the remaining ones are still copied.
		if (!FPropertyJson::JsonToPropertyValue(*Property, FPropertyJson::PropertyValueToJson(*Property, SourceValue, Options), DestValue, Dest,
				&Error, Options))
		{
			UE_LOG(LogContentClass, Error, TEXT("Copying %s from %s to %s: %s"), *Property->GetName(), *Source->GetPathName(), *Dest->GetPathName(),
				*Error);
		}
	}
}
