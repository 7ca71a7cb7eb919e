// UBlueprintGeneratedClass: a content class declared by a class file under Content/ (the engine's script
// class without script): a native or content parent, and class-default values written in the object
// layer's JSON form, instanced subobjects (fragments, effect components, ...) included. The class adds no
// properties and no behaviour of its own; Engine/Assets/ContentClasses.h reads the files and registers
// the classes.
//
// Its default object starts from the parent's: the parent's C++ constructors, then the values a content
// parent set, then its own. Every new object of the class gets the same values from the default object;
// an instanced subobject is copied as a new subobject of the new object, any other reference is shared.
//
// Thread rules: as UClass (objects are made on any thread; default objects once, under the class's lock).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Object/UObject/Class.h"

#include <memory>

class FProperty;

class UBlueprintGeneratedClass : public UClass
{
public:
	// PackageName "/Game/Folder/Name" names the class "Name_C". ClassDefaults holds the values to set, by
	// property name; SourceFile is what messages name.
	UBlueprintGeneratedClass(const FString& PackageName, UClass* ParentClass, const nlohmann::json& ClassDefaults, FString SourceFile);
	~UBlueprintGeneratedClass() override;

	[[nodiscard]] const FString& GetSourceFile() const { return SourceFile; }
	[[nodiscard]] const nlohmann::json& GetClassDefaults() const { return *ClassDefaults; }
	// The properties whose class-default values a class file of this chain sets (the parents' first).
	[[nodiscard]] const TArray<const FProperty*>& GetOverriddenProperties() const { return OverriddenProperties; }

	// Collects the properties and reads the values into a scratch object made with the parent's values,
	// so that a bad file is refused before anything can see the class. An unknown property, a value of
	// the wrong kind or an unknown class of a subobject fails, with OutError naming the property; so does
	// a scratch object whose IsDataValid answers Invalid (with its errors), unless bAbstract (an abstract
	// class may leave values to its children).
	bool FinishAndCheck(bool bAbstract, FString* OutError);

	void InitializeNewObject(UObject* Object, bool bDefaultObject) const override;

	// Copies the values of Properties from Source to Dest (objects of this class or a child), instanced
	// subobjects as new subobjects of Dest.
	static void CopyPropertyValues(const TArray<const FProperty*>& Properties, const UObject* Source, UObject* Dest);

private:
	bool ReadOwnDefaults(UObject* Object, FString* OutError) const;

	FString SourceFile;
	std::unique_ptr<nlohmann::json> ClassDefaults;
	TArray<const FProperty*> OverriddenProperties;
	// While FinishAndCheck makes its scratch object: new objects get no class-default values.
	mutable bool bChecking = false;
};
