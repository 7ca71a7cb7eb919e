/*
 * Fills the CPF_Config properties of an object from one ini section. Each value is parsed into a
 * staging buffer, offered to the optional CheckValue, and only then copied into the object. One
 * bad value does not stop the loop: the remaining properties still load, and the result only tells
 * whether every value present was taken.
 */
#include "Engine/Settings/ConfigProperties.h"

#include "Core/Config/ConfigCache.h"
#include "Object/Reflection/Property.h"
#include "Object/Reflection/PropertyText.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"

namespace ConfigProperties
{
	FString GetConfigFileName(const UObject& Object)
	{
		const FString& ConfigName = Object.GetClass()->GetConfigName();
		return ConfigName.IsEmpty() ? FString(GGameIni) : ConfigName;
	}

	bool LoadConfigProperties(UObject& Object, const FString& Section, const FString& File, TArray<FString>* OutErrors,
		const FCheckValue& CheckValue, TArray<FString>* OutRefused)
	{
		if (!GConfig)
		{
			return false;
		}
		bool bAllParsed = true;
		for (const FProperty* Property : Object.GetClass()->GetProperties())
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
				// Zero lines count as a missing key, so the array keeps its present elements.
				if (GConfig->GetArray(*Section, *Key, Values, File) == 0)
				{
					continue;
				}
				// One element per +Key= line.
				Property->ArrayResize(Staged.Get(), Values.Num());
				// Stops at the first bad element, and one bad line rejects the whole array: if the
				// second of three lines fails, the error starts with [1] and the property is not
				// touched.
				for (int32 Index = 0; Index < Values.Num() && bParsed; ++Index)
				{
					bParsed = FPropertyText::ImportText(*Property->GetInner(), Values[Index], Property->ArrayElement(Staged.Get(), Index),
						&Object, &Error);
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
				bParsed = FPropertyText::ImportText(*Property, Value, Staged.Get(), &Object, &Error);
			}
			if (bParsed && CheckValue && !CheckValue(*Property, Staged.Get(), Error))
			{
				bAllParsed = false;
				if (OutRefused)
				{
					OutRefused->Add(FString::Printf(TEXT("[%s] %s in %s: %s"), *Section, *Key, *File, *Error));
				}
				// Must not fall through: bParsed is still true here, so the copy below would store
				// the refused value.
				continue;
			}
			if (bParsed)
			{
				Property->CopyValue(Property->ContainerPtrToValuePtr(static_cast<void*>(&Object)), Staged.Get());
				continue;
			}
			bAllParsed = false;
			if (OutErrors)
			{
				OutErrors->Add(FString::Printf(TEXT("[%s] %s in %s: %s"), *Section, *Key, *File, *Error));
			}
		}
		return bAllParsed;
	}
}
