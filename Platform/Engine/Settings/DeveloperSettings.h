// UDeveloperSettings: project-wide settings held by a class default object whose Config
// properties come from one ini section.
//
// The file is the class's config name (KCLASS_CONFIG; "Game" unless a class says otherwise), read
// in its layers (Config/Default<Name>.ini, then the per-user Saved/Config override). The section is
// GetConfigSectionName(): the class metadata "ConfigSection" when set
// (KCLASS_META("ConfigSection", "KestruneNavigation")), else the class path
// ("/Script/KestruneGame.KestruneFooSettings"). Each Config property is read from the key of its
// name, in the object layer's text form (FPropertyText; arrays as repeated +Key= lines, structs
// as "(A=1,B=2)"). A value that does not parse is reported (with section and key) and the property
// keeps its default.
//
// Values are loaded when the object (normally the class default object) is created. Derived
// classes offer their default object through a static Get:
//     static const UMySettings* Get() { return GetDefault<UMySettings>(); }
// Game thread for SaveConfig and ReloadConfig; reading the default object is thread-safe once made.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/Object.h"

class FProperty;

class UDeveloperSettings : public UObject
{
	KCLASS(UDeveloperSettings, UObject, KCLASS_FLAGS(CLASS_Abstract), KCLASS_CONFIG(Game))

public:
	UDeveloperSettings() = default;

	void PostInitProperties() override;

	// Where the settings are shown in a settings editor: container, category, section.
	virtual FName GetContainerName() const { return FName(TEXT("Project")); }
	virtual FName GetCategoryName() const { return FName(TEXT("Game")); }
	virtual FName GetSectionName() const { return GetClass()->GetFName(); }

	// The ini section of the Config properties.
	virtual FString GetConfigSectionName() const;
	// The config file name ("Game", "Engine", ...).
	FString GetConfigFileName() const;

	// Reads every Config property from the section. Answers false when a value was present but
	// did not parse or was refused by CheckConfigValue (the property then keeps its value, and an
	// error names the section, key and file); missing keys are not errors.
	bool LoadConfig();
	// Reads the files again from disk, then LoadConfig.
	bool ReloadConfig();
	// Writes every Config property to the per-user layer of the config file and flushes it.
	bool SaveConfig();

protected:
	// A value read for Property (Value points at one value of its type) before it replaces the
	// property's value: false, with OutReason saying why ("100000 is outside 1 to 64"), refuses it.
	// Settings whose values have a documented range check them here; the default takes every value.
	virtual bool CheckConfigValue(const FProperty& Property, const void* Value, FString& OutReason) const { return true; }
};
