#include "Engine/Settings/DeveloperSettings.h"

#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/EngineLog.h"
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
	if (Class->HasMetaData(ConfigSectionMetaKey))
	{
		return Class->GetMetaData(ConfigSectionMetaKey);
	}
	return Class->GetPathName();
}

FString UDeveloperSettings::GetConfigFileName() const
{
	const FString& ConfigName = GetClass()->GetConfigName();
	return ConfigName.IsEmpty() ? FString(GGameIni) : ConfigName;
}

bool UDeveloperSettings::LoadConfig()
{
	if (!GConfig)
	{
		return false;
	}
	const FString Section = GetConfigSectionName();
	const FString File = GetConfigFileName();
	bool bAllParsed = true;
	for (const FProperty* Property : GetClass()->GetProperties())
	{
		if (!Property->HasAnyPropertyFlags(CPF_Config))
		{
			continue;
		}
		const FString Key = Property->GetName();
		FString Error;
		bool bParsed = true;
		// Staged: the property changes only when the whole value was read.
		FPropertyValueBuffer Staged(*Property);
		if (Property->GetKind() == EPropertyKind::Array)
		{
			TArray<FString> Values;
			if (GConfig->GetArray(*Section, *Key, Values, File) == 0)
			{
				continue;
			}
			// One element per +Key= line.
			Property->ArrayResize(Staged.Get(), Values.Num());
			for (int32 Index = 0; Index < Values.Num() && bParsed; ++Index)
			{
				bParsed = FPropertyText::ImportText(*Property->GetInner(), Values[Index], Property->ArrayElement(Staged.Get(), Index), this, &Error);
				if (!bParsed)
				{
					Error = FString::Printf(TEXT("[%d]: %s"), Index, *Error);
				}
			}
		}
		else
		{
			FString Value;
			if (!GConfig->GetString(*Section, *Key, Value, File))
			{
				continue;
			}
			bParsed = FPropertyText::ImportText(*Property, Value, Staged.Get(), this, &Error);
		}
		if (bParsed)
		{
			Property->CopyValue(Property->ContainerPtrToValuePtr(static_cast<void*>(this)), Staged.Get());
		}
		if (!bParsed)
		{
			bAllParsed = false;
			UE_LOG(LogDeveloperSettings, Warning, TEXT("%s: [%s] %s in %s: %s; keeping the default."), *GetClass()->GetName(),
				*Section, *Key, *File, *Error);
		}
	}
	return bAllParsed;
}

bool UDeveloperSettings::ReloadConfig()
{
	if (!GConfig)
	{
		return false;
	}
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
	const bool bWritten = GConfig->Flush(false, File);
	if (!bWritten)
	{
		UE_LOG(LogDeveloperSettings, Error, TEXT("%s: could not write the config file %s."), *GetClass()->GetName(), *File);
	}
	return bWritten;
}
