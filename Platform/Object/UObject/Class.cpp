/*
 * Implements the runtime descriptions of classes, structs and enums, and the process-wide registry
 * that finds them by name. A type is built in steps: it is created, the builders' Apply calls add
 * properties, functions and settings, and FinishBuild then flattens the property list and
 * registers the type. A super type has to be finished before its children, since they copy its
 * property list, config name and codecs at that moment. Functions and metadata are not copied but
 * looked up by walking the super chain on each call. Default objects are made on first request,
 * under a lock of their own class, while one mutex guards the registry.
 */
#include "Object/UObject/Class.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/ObjectGlobalsPrivate.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

DEFINE_LOG_CATEGORY_STATIC(LogClass, Log, All);

namespace
{
	std::string ToLowerStd(std::string_view Text)
	{
		std::string Result(Text);
		for (char& Character : Result)
		{
			// The cast matters: std::tolower is undefined for negative values, which a plain char
			// can hold for bytes above 127.
			Character = char(std::tolower(static_cast<unsigned char>(Character)));
		}
		return Result;
	}

	// Classes and structs by lower-case short name and C++ name. Built classes are never removed.
	struct FTypeRegistry
	{
		// Guards every container below and each class's bRegistered. It is not recursive, so code
		// that holds it must not call FindClass, FindStruct or Register.
		std::mutex Mutex;
		std::vector<UClass*> Classes;
		std::unordered_map<std::string, UClass*> ClassesByName;
		// Content classes by lower-case full path ("/game/folder/name.name_c").
		std::unordered_map<std::string, UClass*> ContentClassesByPath;
		std::vector<UScriptStruct*> Structs;
		std::unordered_map<std::string, UScriptStruct*> StructsByName;
	};

	FTypeRegistry& GetTypeRegistry()
	{
		// Never destroyed: classes are reachable until the process ends.
		static FTypeRegistry* Registry = new FTypeRegistry();
		return *Registry;
	}

	// "AActor" -> "Actor": the engine names types without their type letter.
	FString StripTypePrefix(const TCHAR* CppName)
	{
		const std::string_view Name(CppName);
		// Only the first letter is examined, so callers must pass the C++ name with its type
		// letter: "FVector" gives "Vector", but a bare "Item" would give "tem". A one-letter name
		// is kept whole.
		if (Name.size() > 1 && std::string_view("AUFIET").find(Name[0]) != std::string_view::npos)
		{
			return FString(std::string(Name.substr(1)));
		}
		return FString(CppName);
	}
}

// ---- UStruct ------------------------------------------------------------------------------------

UStruct::UStruct(FName InName, FString InCppName, UStruct* InSuperStruct)
	: Name(InName)
	, CppName(std::move(InCppName))
	, SuperStruct(InSuperStruct)
{
}

UStruct::~UStruct() = default;

FString UStruct::GetName() const
{
	return Name.ToString();
}

// A type counts as a child of itself; a null base answers false.
bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
	if (SomeBase == nullptr)
	{
		return false;
	}
	for (const UStruct* Struct = this; Struct; Struct = Struct->SuperStruct)
	{
		if (Struct == SomeBase)
		{
			return true;
		}
	}
	return false;
}

// Searches the flattened list, so inherited properties are found too, but nothing is found before
// FinishProperties has run.
const FProperty* UStruct::FindPropertyByName(FName PropertyName) const
{
	for (const FProperty* Property : AllProperties)
	{
		if (Property->GetFName() == PropertyName)
		{
			return Property;
		}
	}
	return nullptr;
}

void UStruct::AddProperty(std::unique_ptr<FProperty> Property)
{
	const FName PropertyName = Property->GetFName();
	// OwnProperties is searched as well because AllProperties is filled only by FinishProperties;
	// a property added a moment ago would otherwise be missed.
	checkf(FindPropertyByName(PropertyName) == nullptr && !OwnProperties.ContainsByPredicate([&](const FProperty* Existing) {
		return Existing->GetFName() == PropertyName;
	}),
		"%s: property %s is described twice", *CppName, *PropertyName.ToString());
	// The raw pointer has to be taken before the move below empties Property. OwnedProperties
	// keeps the object alive; OwnProperties and AllProperties, including those of child types,
	// only point to it.
	OwnProperties.Add(Property.get());
	OwnedProperties.push_back(std::move(Property));
}

// Puts inherited properties before own ones: super {A, B} and own {C} give {A, B, C}. The super's
// list is copied as it is now, so anything added to the super later does not reach this type.
// Resetting first makes a repeated call harmless.
void UStruct::FinishProperties()
{
	AllProperties.Reset();
	if (SuperStruct)
	{
		AllProperties.Append(SuperStruct->GetProperties());
	}
	AllProperties.Append(OwnProperties);
}

// ---- UClass -------------------------------------------------------------------------------------

UClass::UClass(FName InName, FString InCppName, UClass* InSuperClass, FFactory InFactory)
	: UStruct(InName, std::move(InCppName), InSuperClass)
	, Factory(InFactory)
{
}

// A content class answers "/Game/Folder/Name.Name_C", a native one "/Script/KestruneGame.Actor".
// Register uses the content form, in lower case, as the lookup key, so the package and name must
// be final by then.
FString UClass::GetPathName() const
{
	if (IsContentClass())
	{
		return FString::Printf(TEXT("%s.%s"), *PackageName, *GetName());
	}
	return FString::Printf(TEXT("/Script/%s.%s"), *PackageName, *GetName());
}

// Answers this class itself when it is native, otherwise the nearest ancestor that is not a
// content class, or null if the chain has none.
UClass* UClass::GetNativeClass() const
{
	const UClass* Class = this;
	while (Class && Class->IsContentClass())
	{
		Class = Class->GetSuperClass();
	}
	return const_cast<UClass*>(Class);
}

// Replaces the name given at construction: "/Game/Folder/Name" gives "Name_C". CppName is left
// alone, so a class whose two names differ is registered under both.
void UClass::SetContentPackage(const FString& InPackageName)
{
	PackageName = InPackageName;
	ClassFlags |= CLASS_CompiledFromBlueprint;
	const int32 Slash = InPackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	Name = FName(*(InPackageName.Mid(Slash + 1) + FString(TEXT("_C"))));
}

void UClass::AddFunction(std::unique_ptr<FClassFunction> Function)
{
	// Only this class's own functions are compared, so a child may register a name its super
	// already has; FindFunctionByName starts at the child and answers that one.
	checkf(!Functions.ContainsByPredicate([&](const std::unique_ptr<FClassFunction>& Existing) { return Existing->Name == Function->Name; }),
		"%s: function %s is registered twice", *CppName, *Function->Name.ToString());
	Function->OwnerClass = this;
	Functions.Add(std::move(Function));
}

const FClassFunction* UClass::FindFunctionByName(FName FunctionName) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		for (const std::unique_ptr<FClassFunction>& Function : Class->Functions)
		{
			if (Function->Name == FunctionName)
			{
				return Function.get();
			}
		}
	}
	return nullptr;
}

bool UClass::IsFunctionImplementedInScript(FName FunctionName) const
{
	// The walk stops at the first native class, so a function registered only there answers false
	// even though FindFunctionByName finds it.
	for (const UClass* Class = this; Class && Class->IsContentClass(); Class = Class->GetSuperClass())
	{
		for (const std::unique_ptr<FClassFunction>& Function : Class->Functions)
		{
			if (Function->Name == FunctionName)
			{
				return true;
			}
		}
	}
	return false;
}

// Tells a key set to an empty value from a missing one; GetMetaData returns an empty string for
// both.
bool UClass::HasMetaData(FName Key) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		for (const auto& Entry : Class->MetaData)
		{
			if (Entry.first == Key)
			{
				return true;
			}
		}
	}
	return false;
}

// The nearest class in the chain wins, so a child's value hides its super's.
FString UClass::GetMetaData(FName Key) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		for (const auto& Entry : Class->MetaData)
		{
			if (Entry.first == Key)
			{
				return Entry.second;
			}
		}
	}
	return FString();
}

// Overwrites the value on this class only; an equal key on a super class keeps its own value.
void UClass::SetMetaData(FName Key, FString Value)
{
	for (auto& Entry : MetaData)
	{
		if (Entry.first == Key)
		{
			Entry.second = std::move(Value);
			return;
		}
	}
	MetaData.Add(std::make_pair(Key, std::move(Value)));
}

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
	// Fast path without the lock. The acquire load pairs with the release store below, so a thread
	// that sees the pointer also sees the fully constructed object.
	UObject* Existing = ClassDefaultObject.load(std::memory_order_acquire);
	if (Existing || !bCreateIfNeeded)
	{
		return Existing;
	}
	// The super's default object comes first, outside this class's lock.
	if (UClass* Super = GetSuperClass())
	{
		// Constructing a content class's default object asks for its parent's. Because that one
		// exists by then, the request returns on the fast path and does not take the parent's lock
		// while this one is held.
		Super->GetDefaultObject(true);
	}
	std::lock_guard<std::recursive_mutex> Lock(DefaultObjectMutex);
	// Another thread may have created the object while this one waited for the lock; without the
	// second look there would be two.
	Existing = ClassDefaultObject.load(std::memory_order_acquire);
	if (Existing)
	{
		return Existing;
	}
	if (Factory == nullptr)
	{
		// Interfaces and classes that C++ cannot instantiate have no default object.
		return nullptr;
	}
	// The mutex is recursive so that a constructor asking for its own default object on the same
	// thread reaches this check and stops with a message instead of hanging on the lock.
	checkf(!bCreatingDefaultObject, "%s: its constructor asked for its own class default object", *CppName);
	bCreatingDefaultObject = true;
	UObject* Created = Kestrune::ObjectPrivate::ConstructDefaultObject(const_cast<UClass*>(this));
	bCreatingDefaultObject = false;
	ClassDefaultObject.store(Created, std::memory_order_release);
	return Created;
}

bool UClass::ImplementsInterface(const UClass* InterfaceClass) const
{
	// A class without InterfaceCast is not an interface, so nothing can implement it.
	if (InterfaceClass == nullptr || InterfaceClass->InterfaceCast == nullptr)
	{
		return false;
	}
	if (IsChildOf(InterfaceClass))
	{
		return true;
	}
	// Inheritance from a C++ interface does not show in the super chain, so the cast is tried on
	// the default object, which may be created here. A class that has no default object therefore
	// answers false.
	const UObject* Default = GetDefaultObject(true);
	return Default != nullptr && InterfaceClass->InterfaceCast(Default) != nullptr;
}

const void* UClass::GetInterfaceAddress(const UObject* Object, const UClass* InterfaceClass) const
{
	if (Object == nullptr || InterfaceClass == nullptr || InterfaceClass->InterfaceCast == nullptr)
	{
		return nullptr;
	}
	// The cast alone decides; this class is not consulted. The address may differ from Object's
	// own when the interface is a further C++ base, so it must not be treated as a UObject
	// pointer.
	return InterfaceClass->InterfaceCast(Object);
}

void UClass::FinishBuild(bool bRegister)
{
	if (const UClass* Super = GetSuperClass())
	{
		// Only an empty name is inherited. The super has already taken over its own super's name
		// when it was finished, so one step up is enough.
		if (ConfigName.IsEmpty())
		{
			ConfigName = Super->ConfigName;
		}
	}
	if (!ConfigName.IsEmpty())
	{
		ClassFlags |= CLASS_Config;
	}
	// Has to come before Register, which builds a content class's path from the package name.
	if (PackageName.IsEmpty())
	{
		PackageName = TEXT("KestruneGame");
	}
	FinishProperties();
	if (bRegister)
	{
		Register();
	}
}

void UClass::Register()
{
	FTypeRegistry& Registry = GetTypeRegistry();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	// Registering again does nothing, so a class built with bRegister false can be registered
	// later without being listed twice.
	if (bRegistered)
	{
		return;
	}
	bRegistered = true;
	Registry.Classes.push_back(this);
	if (IsContentClass())
	{
		Registry.ContentClassesByPath.emplace(ToLowerStd(GetPathName().ToView()), this);
	}
	// Native classes are found by either name, such as "actor" and "aactor". emplace never
	// overwrites, so the first class with a name keeps it. When both names are equal, the second
	// round finds this very class, which is why the test below excludes it from the warning.
	for (const std::string& Key : {ToLowerStd(GetName().ToView()), ToLowerStd(CppName.ToView())})
	{
		auto [It, bInserted] = Registry.ClassesByName.emplace(Key, this);
		// Content classes of one name in two folders are told apart by their paths.
		if (!bInserted && It->second != this && !(IsContentClass() && It->second->IsContentClass()))
		{
			UE_LOG(LogClass, Warning, TEXT("Class name %s is used by %s and %s; FindClass answers the first"), Key.c_str(),
				*It->second->GetCppName(), *CppName);
		}
	}
}

// ---- UScriptStruct ------------------------------------------------------------------------------

UScriptStruct::UScriptStruct(FName InName, FString InCppName, UScriptStruct* InSuperStruct, const FPropertyValueOps* InOps)
	: UStruct(InName, std::move(InCppName), InSuperStruct)
	, Ops(InOps)
{
}

bool UScriptStruct::CompareScriptStruct(const void* A, const void* B) const
{
	// A struct's own C++ comparison takes precedence. Without one the described properties decide,
	// inherited ones included, and a struct with no properties always compares equal.
	if (Ops->Equals)
	{
		return Ops->Equals(A, B);
	}
	for (const FProperty* Property : GetProperties())
	{
		if (!Property->Identical(Property->ContainerPtrToValuePtr(A), Property->ContainerPtrToValuePtr(B)))
		{
			return false;
		}
	}
	return true;
}

void UScriptStruct::FinishBuild()
{
	if (const UScriptStruct* Super = GetSuperScriptStruct())
	{
		// A derived struct keeps its base's custom forms unless it gives its own.
		const FStructCustomCodecs& SuperCodecs = Super->GetCustomCodecs();
		// The four codecs are inherited as a set: a struct that gives even one of them gets none
		// of its base's.
		if (!Codecs.ExportText && !Codecs.ImportText && !Codecs.ToJson && !Codecs.FromJson)
		{
			Codecs = SuperCodecs;
		}
	}
	FinishProperties();
	FTypeRegistry& Registry = GetTypeRegistry();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	Registry.Structs.push_back(this);
	// As with classes, the first struct to use a name keeps it in the map; a later one still
	// appears in Structs.
	Registry.StructsByName.emplace(ToLowerStd(GetName().ToView()), this);
	Registry.StructsByName.emplace(ToLowerStd(CppName.ToView()), this);
}

// ---- UEnum --------------------------------------------------------------------------------------

UEnum::UEnum(FName InName, TArray<std::pair<FName, int64>> InEntries)
	: Name(InName)
	, Entries(std::move(InEntries))
{
}

// When several entries share a value the first one listed gives the name; an unknown value gives
// an empty string.
FString UEnum::GetNameStringByValue(int64 Value) const
{
	for (const auto& Entry : Entries)
	{
		if (Entry.second == Value)
		{
			return Entry.first.ToString();
		}
	}
	return FString();
}

bool UEnum::GetValueByNameString(const FString& NameString, int64& OutValue) const
{
	std::string_view Text = NameString.ToView();
	// Accepts scoped names by keeping what follows the last "::", so "EColor::Red" is looked up as
	// "Red". The scope itself is not compared with this enum's name. OutValue is written only when
	// an entry matches.
	const size_t Scope = Text.rfind("::");
	if (Scope != std::string_view::npos)
	{
		Text = Text.substr(Scope + 2);
	}
	const FString ShortName{Text};
	for (const auto& Entry : Entries)
	{
		if (Entry.first.ToString().Equals(ShortName, ESearchCase::IgnoreCase))
		{
			OutValue = Entry.second;
			return true;
		}
	}
	return false;
}

// ---- Registry -----------------------------------------------------------------------------------

UClass* FindClass(const FString& NameOrPath)
{
	std::string_view Text = NameOrPath.ToView();
	// Script paths quote the name in export text: /Script/Engine.Actor'...'
	while (!Text.empty() && (Text.back() == '\'' || Text.back() == '"'))
	{
		Text.remove_suffix(1);
	}
	// Paths outside /Script/ must match a registered content class in full, ignoring case. There
	// is no fallback to the short name, because classes in two folders may share one.
	if (!Text.empty() && Text.front() == '/' && !Text.starts_with("/Script/"))
	{
		FTypeRegistry& Registry = GetTypeRegistry();
		std::lock_guard<std::mutex> Lock(Registry.Mutex);
		const auto It = Registry.ContentClassesByPath.find(ToLowerStd(Text));
		return It != Registry.ContentClassesByPath.end() ? It->second : nullptr;
	}
	// Only the part after the last dot counts, so the module is ignored:
	// Class'/Script/Engine.Actor' loses its closing quote above, is cut to "Actor" here and is
	// looked up as "actor". A text that begins with a type word, not a slash, takes this route
	// even when it quotes a content path.
	const size_t Dot = Text.rfind('.');
	if (Dot != std::string_view::npos)
	{
		Text = Text.substr(Dot + 1);
	}
	// Script paths quote the name in export text: /Script/Engine.Actor'...'
	while (!Text.empty() && (Text.back() == '\'' || Text.back() == '"'))
	{
		Text.remove_suffix(1);
	}
	// Reached for an empty text, for quotes alone and for a text ending in a dot.
	if (Text.empty())
	{
		return nullptr;
	}
	FTypeRegistry& Registry = GetTypeRegistry();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	const auto It = Registry.ClassesByName.find(ToLowerStd(Text));
	return It != Registry.ClassesByName.end() ? It->second : nullptr;
}

// Appends to OutClasses without clearing it, in registration order and without Base itself. With
// bRecursive false only direct children are added.
void GetDerivedClasses(const UClass* Base, TArray<UClass*>& OutClasses, bool bRecursive)
{
	if (Base == nullptr)
	{
		return;
	}
	FTypeRegistry& Registry = GetTypeRegistry();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	for (UClass* Class : Registry.Classes)
	{
		if (Class == Base)
		{
			continue;
		}
		if (bRecursive ? Class->IsChildOf(Base) : Class->GetSuperClass() == Base)
		{
			OutClasses.Add(Class);
		}
	}
}

// Returns a copy taken under the lock, so callers can loop over it while other threads register
// classes.
TArray<UClass*> GetAllClasses()
{
	FTypeRegistry& Registry = GetTypeRegistry();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	TArray<UClass*> Result;
	for (UClass* Class : Registry.Classes)
	{
		Result.Add(Class);
	}
	return Result;
}

// Takes the name with or without its type letter, in any case. Unlike FindClass it does not cut
// paths or quotes.
UScriptStruct* FindStruct(const FString& Name)
{
	FTypeRegistry& Registry = GetTypeRegistry();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	const auto It = Registry.StructsByName.find(ToLowerStd(Name.ToView()));
	return It != Registry.StructsByName.end() ? It->second : nullptr;
}

// ---- Builders -----------------------------------------------------------------------------------

namespace Kestrune::ReflectionPrivate
{
	// The overload is chosen by the item's type, and each one only changes the class being built.
	// They belong before FinishClass, which copies the properties into the flattened list and
	// settles the config and package names.
	void FClassBuilder::Apply(FPropertyItem&& Item) { Class.AddProperty(std::move(Item.Property)); }
	void FClassBuilder::Apply(const FClassFlagsItem& Item) { Class.AddClassFlags(Item.Flags); }
	void FClassBuilder::Apply(const FClassConfigItem& Item) { Class.SetConfigName(FString(Item.ConfigName)); }
	void FClassBuilder::Apply(const FClassMetaItem& Item) { Class.SetMetaData(FName(Item.Key), FString(Item.Value)); }
	void FClassBuilder::Apply(const FClassPackageItem& Item) { Class.SetPackageName(FString(Item.PackageName)); }
	void FClassBuilder::Apply(const FClassContentItem& Item) { Class.SetContentPackage(FString(Item.PackageName)); }
	void FClassBuilder::Apply(FFunctionItem&& Item) { Class.AddFunction(std::move(Item.Function)); }

	// Each failure is logged and returns Found as default-constructed; its fields are filled only
	// once the object, the function and the signature have all been checked. Functions of super
	// classes can be bound too.
	KestruneDelegatePrivate::FFoundFunction FindBindableFunction(const UObject* Object, FName Name, const void* SignatureId)
	{
		KestruneDelegatePrivate::FFoundFunction Found;
		if (Object == nullptr)
		{
			UE_LOG(LogClass, Error, TEXT("Binding the function %s by name: there is no object"), *Name.ToString());
			return Found;
		}
		const UClass* Class = Object->GetClass();
		const FClassFunction* Function = Class->FindFunctionByName(Name);
		if (Function == nullptr)
		{
			UE_LOG(LogClass, Error, TEXT("Binding %s::%s by name on %s: the class has no function of that name that delegates may bind"),
				*Class->GetName(), *Name.ToString(), *Object->GetName());
			return Found;
		}
		// The identity pointers decide whether the signatures match; SignatureText serves only the
		// message.
		if (Function->SignatureId != SignatureId)
		{
			UE_LOG(LogClass, Error, TEXT("Binding %s::%s by name on %s: the function's signature does not match the delegate's (%s)"),
				*Class->GetName(), *Name.ToString(), *Object->GetName(), Function->SignatureText);
			return Found;
		}
		Found.Thunk = Function->Thunk;
		Found.Name = Function->NameText;
		Found.Object = const_cast<UObject*>(Object);
		return Found;
	}

	void FStructBuilder::Apply(FPropertyItem&& Item) { Struct.AddProperty(std::move(Item.Property)); }
	void FStructBuilder::Apply(const FStructCodecsItem& Item) { Struct.SetCustomCodecs(Item.Codecs); }

	// Allocated with new and not freed here, since classes stay reachable until the process ends.
	// "AActor" becomes the name "Actor", with the full form kept as CppName. FindClass cannot
	// answer the class until it has been finished and registered.
	UClass* NewClass(const TCHAR* CppName, UClass* SuperClass, UObject* (*Factory)())
	{
		return new UClass(FName(*StripTypePrefix(CppName)), FString(CppName), SuperClass, Factory);
	}

	void FinishClass(UClass* Class) { Class->FinishBuild(); }

	UScriptStruct* NewStruct(const TCHAR* CppName, UScriptStruct* SuperStruct, const FPropertyValueOps* Ops)
	{
		return new UScriptStruct(FName(*StripTypePrefix(CppName)), FString(CppName), SuperStruct, Ops);
	}

	void FinishStruct(UScriptStruct* Struct) { Struct->FinishBuild(); }

	// The cast is what makes ImplementsInterface and GetInterfaceAddress treat the class as an
	// interface; the flags alone would not.
	void MarkInterfaceClass(UClass* Class, const void* (*Cast)(const UObject*))
	{
		Class->AddClassFlags(CLASS_Interface | CLASS_Abstract);
		Class->SetInterfaceCast(Cast);
	}

	const UEnum* NewEnum(const TCHAR* EnumName, const TCHAR* ValueNames, const TArray<int64>& Values)
	{
		TArray<FString> Names;
		// Empty pieces are dropped, so a trailing comma in the list adds no name.
		FString(ValueNames).ParseIntoArray(Names, TEXT(","), true);
		// Names and values are paired by position, so differing counts would give entries the
		// wrong value or read past the end of Values.
		checkf(Names.Num() == Values.Num(), "KENUM(%s): %d names for %d values", EnumName, Names.Num(), Values.Num());
		TArray<std::pair<FName, int64>> Entries;
		for (int32 Index = 0; Index < Names.Num(); ++Index)
		{
			std::string_view Text = Names[Index].ToView();
			// Stores bare names, in the form GetValueByNameString compares: "EColor::Red,
			// EColor::Green" with values 0 and 1 gives Red = 0 and Green = 1. Trimming removes the
			// blanks left around the commas.
			const size_t Scope = Text.rfind("::");
			if (Scope != std::string_view::npos)
			{
				Text = Text.substr(Scope + 2);
			}
			Entries.Add(std::make_pair(FName(*FString(Text).TrimStartAndEnd()), Values[Index]));
		}
		return new UEnum(FName(EnumName), std::move(Entries));
	}
}
