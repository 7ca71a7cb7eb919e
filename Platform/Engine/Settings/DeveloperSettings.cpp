/*
 * Loads and saves the Config properties of a settings object. Creation runs LoadConfig through
 * PostInitProperties, which hands the section, the file and the CheckConfigValue hook to
 * ConfigProperties and logs what comes back. SaveConfig walks the same CPF_Config properties and
 * writes them under the same section and keys, so a later load finds them.
 */
#include "Engine/Settings/DeveloperSettings.h"

#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/Settings/ConfigProperties.h"
#include "Object/Reflection/Property.h"
#include "Object/Reflection/PropertyText.h"

namespace
{
	const FName ConfigSectionMetaKey(TEXT("ConfigSection"));
}

void UDeveloperSettings::PostInitProperties()
{
	Super::PostInitProperties();
	LoadConfig();
}

FString UDeveloperSettings::GetConfigSectionName() const
{
	const UClass* Class = GetClass();
	// The metadata wins over the class path, so a class can choose a section name that does not
	// depend on its own.
	if (Class->HasMetaData(ConfigSectionMetaKey))
	{
		return Class->GetMetaData(ConfigSectionMetaKey);
	}
	return Class->GetPathName();
}

FString UDeveloperSettings::GetConfigFileName() const
{
	return ConfigProperties::GetConfigFileName(*this);
}

bool UDeveloperSettings::LoadConfig()
{
	const FString Section = GetConfigSectionName();
	TArray<FString> Errors;
	TArray<FString> Refused;
	const bool bAllParsed = ConfigProperties::LoadConfigProperties(*this, Section, GetConfigFileName(), &Errors,
		[this](const FProperty& Property, const void* Value, FString& OutReason) { return CheckConfigValue(Property, Value, OutReason); },
		&Refused);
	// Values that did not parse are warnings; values refused by CheckConfigValue are logged as
	// errors below.
	for (const FString& Error : Errors)
	{
		UE_LOG(LogDeveloperSettings, Warning, TEXT("%s: %s; keeping the default."), *GetClass()->GetName(), *Error);
	}
	for (const FString& Error : Refused)
	{
		UE_LOG(LogDeveloperSettings, Error, TEXT("%s: %s; keeping the default."), *GetClass()->GetName(), *Error);
	}
	return bAllParsed;
}

bool UDeveloperSettings::ReloadConfig()
{
	if (!GConfig)
	{
		return false;
	}
	// A key that is no longer in the files leaves the property at its current value, not at the
	// class default, because LoadConfig skips missing keys.
	GConfig->LoadFile(GetConfigFileName());
	return LoadConfig();
}

bool UDeveloperSettings::SaveConfig()
{
	if (!GConfig)
	{
		return false;
	}
	const FString Section = GetConfigSectionName();
	const FString File = GetConfigFileName();
	for (const FProperty* Property : GetClass()->GetProperties())
	{
		if (!Property->HasAnyPropertyFlags(CPF_Config))
		{
			continue;
		}
		const FString Key = Property->GetName();
		const void* Value = Property->ContainerPtrToValuePtr(static_cast<const void*>(this));
		if (Property->GetKind() == EPropertyKind::Array)
		{
			// Each element becomes its own line, matching how LoadConfigProperties reads arrays.
			TArray<FString> Values;
			const int32 Num = Property->ArrayNum(Value);
			for (int32 Index = 0; Index < Num; ++Index)
			{
				Values.Add(FPropertyText::ExportText(*Property->GetInner(), Property->ArrayElement(Value, Index)));
			}
			GConfig->SetArray(*Section, *Key, Values, File);
		}
		else
		{
			GConfig->SetString(*Section, *Key, *FPropertyText::ExportText(*Property, Value), File);
		}
	}
	// Flushed once after the loop, so the file is written with all the properties set.
	const bool bWritten = GConfig->Flush(false, File);
	if (!bWritten)
	{
		UE_LOG(LogDeveloperSettings, Error, TEXT("%s: could not write the config file %s."), *GetClass()->GetName(), *File);
	}
	return bWritten;
}
