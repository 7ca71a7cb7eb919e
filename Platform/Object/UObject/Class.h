// UStruct, UClass, UScriptStruct and UEnum: the run-time descriptors of reflected classes, structs and
// enums, and the class registry (FindClass, GetDerivedClasses).
//
// A class describes itself with one macro inside its body (see the end of this header):
//
//     class UGX_Stats : public UPrimaryDataAsset
//     {
//         KCLASS(UGX_Stats, UPrimaryDataAsset,
//             KPROPERTY(StatTag, CPF_Edit | CPF_BlueprintVisible),
//             KPROPERTY_REPNOTIFY(Level, OnRep_Level, CPF_SaveGame),
//             KCLASS_FLAGS(CLASS_Abstract))
//     public:
//         FGameplayTag StatTag;
//         int32 Level = 0;
//         void OnRep_Level();
//     };
//
// or, when the descriptor needs types the header only forward-declares, KCLASS_DECLARE(UFoo, USuper) in
// the body and KCLASS_DEFINE(UFoo, items...) in the .cpp. Structs use KSTRUCT / KSTRUCT_DERIVED, enums
// that want their names known use KENUM after the enum. Interfaces use KINTERFACE (on the U class) and
// KINTERFACE_BODY (on the I class).
//
// A class's StaticClass() builds its UClass on first call (thread-safe) and registers it by name. Static
// registrations in static libraries are dropped by the linker when nothing references them, so a module
// registers its classes by calling their StaticClass() from its start-up (a list it walks); FindClass
// only knows classes that were built.
//
// Class default objects are made on first GetDefaultObject() (thread-safe), after their super class's.
//
// Content classes stand where the engine has script classes. A content class is named after its asset
// with "_C" ("/Game/Abilities/GA_Jump.GA_Jump_C"), its default object "Default__GA_Jump_C" lives in the
// asset's package, and FindClass and soft class paths find it by that path. There are two kinds: classes
// declared by a JSON class file under Content/ (UBlueprintGeneratedClass, Engine/Assets/ContentClasses.h),
// and C++ classes of the content library that take a content path with KCLASS_CONTENT("/Game/...").
// Leaves out: reflected function parameters (functions are registered by name only), hot reload.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/Reflection/Property.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/ObjectMacros.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class UObject;
struct FClassFunction;

// The properties of a class or struct, its own and its super's.
class UStruct
{
public:
	UStruct(FName InName, FString InCppName, UStruct* InSuperStruct);
	virtual ~UStruct();
	UStruct(const UStruct&) = delete;
	UStruct& operator=(const UStruct&) = delete;

	// The name without the type letter ("Actor" for AActor), as the engine names classes.
	[[nodiscard]] FName GetFName() const { return Name; }
	[[nodiscard]] FString GetName() const;
	// The C++ name ("AActor").
	[[nodiscard]] const FString& GetCppName() const { return CppName; }
	[[nodiscard]] UStruct* GetSuperStruct() const { return SuperStruct; }
	[[nodiscard]] bool IsChildOf(const UStruct* SomeBase) const;

	// Own properties, in declaration order.
	[[nodiscard]] const TArray<const FProperty*>& GetOwnProperties() const { return OwnProperties; }
	// All properties: the super's first, then the own ones.
	[[nodiscard]] const TArray<const FProperty*>& GetProperties() const { return AllProperties; }
	// By name, ignoring case; searches the supers too. Null when there is none.
	[[nodiscard]] const FProperty* FindPropertyByName(FName PropertyName) const;

	// Builder use only.
	void AddProperty(std::unique_ptr<FProperty> Property);
	void FinishProperties();

protected:
	FName Name;
	FString CppName;
	UStruct* SuperStruct;
	std::vector<std::unique_ptr<FProperty>> OwnedProperties;
	TArray<const FProperty*> OwnProperties;
	TArray<const FProperty*> AllProperties;
};

class UClass : public UStruct
{
public:
	using FFactory = UObject* (*)();
	using FInterfaceCast = const void* (*)(const UObject*);

	UClass(FName InName, FString InCppName, UClass* InSuperClass, FFactory InFactory);

	[[nodiscard]] UClass* GetSuperClass() const { return static_cast<UClass*>(SuperStruct); }
	[[nodiscard]] bool IsChildOf(const UClass* SomeBase) const { return UStruct::IsChildOf(SomeBase); }
	template <typename T>
	[[nodiscard]] bool IsChildOf() const
	{
		return IsChildOf(T::StaticClass());
	}

	// "/Script/<Package>.<Name>". Classes of this program live in the package "KestruneGame" unless
	// their descriptor says otherwise (KCLASS_PACKAGE). Content classes: "/Game/Folder/Name.Name_C".
	[[nodiscard]] FString GetPathName() const;
	// A content class (CLASS_CompiledFromBlueprint): its package is a content package ("/Game/...").
	[[nodiscard]] bool IsContentClass() const { return HasAnyClassFlags(CLASS_CompiledFromBlueprint); }
	// The nearest class up the chain (this one included) that is not a content class.
	[[nodiscard]] UClass* GetNativeClass() const;
	[[nodiscard]] const FString& GetPackageName() const { return PackageName; }

	[[nodiscard]] EClassFlags GetClassFlags() const { return ClassFlags; }
	[[nodiscard]] bool HasAnyClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) != CLASS_None; }
	[[nodiscard]] bool IsInterface() const { return HasAnyClassFlags(CLASS_Interface); }

	// The config file short name ("Game", "Engine", "GameUserSettings", ...) the class's Config
	// properties live in; inherited from the super class. Empty when the class has none.
	[[nodiscard]] const FString& GetConfigName() const { return ConfigName; }

	// Class metadata (for example "ScriptMixin"); inherited from the super class.
	[[nodiscard]] bool HasMetaData(FName Key) const;
	[[nodiscard]] FString GetMetaData(FName Key) const;

	// The class default object, created on first call unless bCreateIfNeeded is false. Thread-safe.
	UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
	template <typename T>
	T* GetDefaultObject() const
	{
		return static_cast<T*>(GetDefaultObject(true));
	}

	// Whether objects of this class implement the interface class (a UInterface subclass).
	[[nodiscard]] bool ImplementsInterface(const UClass* InterfaceClass) const;
	// The address of the interface (I class) within Object, or null. InterfaceClass is the U class.
	[[nodiscard]] const void* GetInterfaceAddress(const UObject* Object, const UClass* InterfaceClass) const;

	// Object creation (used by NewObject): null when the class cannot be instantiated.
	[[nodiscard]] FFactory GetFactory() const { return Factory; }
	// Runs on every new object of this class after its C++ constructors and before PostInitProperties
	// (the default object included). Content classes declared in files copy their class-default values
	// here; native classes have nothing to do.
	virtual void InitializeNewObject(UObject* Object, bool bDefaultObject) const {}

	// Functions by name (see KFUNCTION): the function of that name declared by this class or a super
	// (the most derived first; names ignore case), or null.
	[[nodiscard]] const FClassFunction* FindFunctionByName(FName FunctionName) const;
	// The functions this class itself declares, in declaration order.
	[[nodiscard]] const TArray<std::unique_ptr<FClassFunction>>& GetOwnFunctions() const { return Functions; }
	// Whether a content class in this class's chain (this one included) implements the script event
	// of that name: the engine's IsFunctionImplementedInScript. Native bodies never count.
	[[nodiscard]] bool IsFunctionImplementedInScript(FName FunctionName) const;

	// Builder use only.
	void AddClassFlags(EClassFlags Flags) { ClassFlags |= Flags; }
	void ClearClassFlags(EClassFlags Flags) { ClassFlags = EClassFlags(uint32(ClassFlags) & ~uint32(Flags)); }
	void SetConfigName(FString InConfigName) { ConfigName = std::move(InConfigName); }
	void SetPackageName(FString InPackageName) { PackageName = std::move(InPackageName); }
	void SetMetaData(FName Key, FString Value);
	void SetInterfaceCast(FInterfaceCast Cast) { InterfaceCast = Cast; }
	// Makes this a content class with the package "/Game/Folder/Name": named "Name_C".
	void SetContentPackage(const FString& InPackageName);
	void AddFunction(std::unique_ptr<FClassFunction> Function);
	// Inherits config name, package and metadata, collects the properties and, unless bRegister is false,
	// registers the class (Register does it later; a class is registered once).
	void FinishBuild(bool bRegister = true);
	void Register();

private:
	EClassFlags ClassFlags = CLASS_Native;
	FString ConfigName;
	FString PackageName;
	TArray<std::pair<FName, FString>> MetaData;
	FFactory Factory;
	FInterfaceCast InterfaceCast = nullptr;
	TArray<std::unique_ptr<FClassFunction>> Functions;
	bool bRegistered = false;

	mutable std::atomic<UObject*> ClassDefaultObject{nullptr};
	mutable std::recursive_mutex DefaultObjectMutex;
	mutable bool bCreatingDefaultObject = false;
};

// Optional custom codecs of a struct: text (config) and JSON forms that replace the member-by-member ones.
struct FStructCustomCodecs
{
	FString (*ExportText)(const void* Value) = nullptr;
	// Reads from Buffer, advancing it past what was read. False with OutError filled on bad input.
	bool (*ImportText)(const TCHAR*& Buffer, void* Value, FString* OutError) = nullptr;
	void (*ToJson)(const void* Value, nlohmann::json& OutJson) = nullptr;
	bool (*FromJson)(const nlohmann::json& Json, void* Value, FString* OutError) = nullptr;
};

class UScriptStruct : public UStruct
{
public:
	UScriptStruct(FName InName, FString InCppName, UScriptStruct* InSuperStruct, const FPropertyValueOps* InOps);

	[[nodiscard]] UScriptStruct* GetSuperScriptStruct() const { return static_cast<UScriptStruct*>(SuperStruct); }
	[[nodiscard]] const FPropertyValueOps& GetOps() const { return *Ops; }
	[[nodiscard]] int32 GetStructureSize() const { return Ops->Size; }
	[[nodiscard]] const FStructCustomCodecs& GetCustomCodecs() const { return Codecs; }

	void InitializeStruct(void* Dest) const { Ops->Construct(Dest); }
	void DestroyStruct(void* Dest) const { Ops->Destruct(Dest); }
	void CopyScriptStruct(void* Dest, const void* Src) const { Ops->Copy(Dest, Src); }
	// operator== when the type has one, else member by member.
	[[nodiscard]] bool CompareScriptStruct(const void* A, const void* B) const;

	// Builder use only.
	void SetCustomCodecs(const FStructCustomCodecs& InCodecs) { Codecs = InCodecs; }
	void FinishBuild();

private:
	const FPropertyValueOps* Ops;
	FStructCustomCodecs Codecs;
};

// Names of an enum's values, for text and JSON that spell values by name.
class UEnum
{
public:
	UEnum(FName InName, TArray<std::pair<FName, int64>> InEntries);

	[[nodiscard]] FName GetFName() const { return Name; }
	[[nodiscard]] int32 NumEnums() const { return Entries.Num(); }
	[[nodiscard]] FName GetNameByIndex(int32 Index) const { return Entries[Index].first; }
	[[nodiscard]] int64 GetValueByIndex(int32 Index) const { return Entries[Index].second; }
	// The value's name without the enum prefix ("Game" for EWorldType::Game); empty when unnamed.
	[[nodiscard]] FString GetNameStringByValue(int64 Value) const;
	// Accepts "Game" or "EWorldType::Game", ignoring case. False when no value has that name.
	bool GetValueByNameString(const FString& NameString, int64& OutValue) const;

private:
	FName Name;
	TArray<std::pair<FName, int64>> Entries;
};

// The registered class of that name: "Actor", "AActor" or a path ending in ".Actor"; a content class by
// its full path ("/Game/Folder/Name.Name_C", ignoring case) or by its name ("Name_C"). Null when unknown:
// this never loads a content class (soft class paths do, Engine/Assets/ContentClasses.h).
UClass* FindClass(const FString& NameOrPath);
// Every built class derived from Base (not Base itself); direct children only unless bRecursive.
void GetDerivedClasses(const UClass* Base, TArray<UClass*>& OutClasses, bool bRecursive = true);
// Every built class, in build order.
TArray<UClass*> GetAllClasses();
// The registered struct of that name ("Vector" or "FVector"). Null when unknown.
UScriptStruct* FindStruct(const FString& Name);

#include "Object/UObject/ClassFunction.h"
#include "Object/Reflection/PropertyBuilder.h"
