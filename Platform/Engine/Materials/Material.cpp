/*
 * Looks up, checks and overrides material parameters by name. A base material's three tables
 * decide which names exist and hold the defaults; an instance keeps only its overrides and asks
 * its parent for the rest. Reads therefore walk the chain one parent at a time, ending at the base
 * material. Dynamic instances add setters that test the name against the base tables before they
 * store a value. Data checks run the same tables over loaded content and report the first problem
 * found.
 */
#include "Engine/Materials/Material.h"

#include "Core/Containers/Set.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Materials/MaterialInstance.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"
#include "Engine/Materials/Texture.h"
#include "Engine/Engine/EngineLog.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

#include <mutex>
#include <set>

// OutValue is written only on success, so a caller's preset value survives an unknown name. The
// vector and texture reads behave alike.
bool UMaterial::GetScalarParameterValue(FName ParameterName, float& OutValue) const
{
	if (const float* Value = ScalarParameters.Find(ParameterName))
	{
		OutValue = *Value;
		return true;
	}
	return false;
}

bool UMaterial::GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const
{
	if (const FLinearColor* Value = VectorParameters.Find(ParameterName))
	{
		OutValue = *Value;
		return true;
	}
	return false;
}

bool UMaterial::GetTextureParameterValue(FName ParameterName, UTexture*& OutValue) const
{
	if (UTexture* const* Value = TextureParameters.Find(ParameterName))
	{
		// True means the name is declared; the texture itself may still be null.
		OutValue = *Value;
		return true;
	}
	return false;
}

// Stops at the first problem and describes it in OutError, which is left alone when the data is
// good.
bool UMaterial::CheckData(FString& OutError) const
{
	for (const auto& Pair : ScalarParameters)
	{
		if (!FMath::IsFinite(Pair.Value))
		{
			OutError = FString::Printf(TEXT("scalar parameter '%s' is not a finite number"), *Pair.Key.ToString());
			return false;
		}
		// Names are unique within one map, so only clashes between kinds need a test. This loop
		// covers scalar against vector and texture, the next covers vector against texture, and so
		// the texture table needs no loop of its own.
		if (VectorParameters.Contains(Pair.Key) || TextureParameters.Contains(Pair.Key))
		{
			OutError = FString::Printf(TEXT("parameter '%s' is declared as two kinds"), *Pair.Key.ToString());
			return false;
		}
	}
	for (const auto& Pair : VectorParameters)
	{
		const FLinearColor& C = Pair.Value;
		// All four channels count, alpha included.
		if (!FMath::IsFinite(C.R) || !FMath::IsFinite(C.G) || !FMath::IsFinite(C.B) || !FMath::IsFinite(C.A))
		{
			OutError = FString::Printf(TEXT("vector parameter '%s' is not a finite colour"), *Pair.Key.ToString());
			return false;
		}
		if (TextureParameters.Contains(Pair.Key))
		{
			OutError = FString::Printf(TEXT("parameter '%s' is declared as two kinds"), *Pair.Key.ToString());
			return false;
		}
	}
	return true;
}

// Null when the chain ends without a base material. The walk is done afresh on each call, so a
// changed Parent anywhere in the chain takes effect at once.
UMaterial* UMaterialInstance::GetMaterial()
{
	// Follows the parents; a chain that loops (only possible through code) ends without a material.
	std::set<const UMaterialInterface*> Seen;
	UMaterialInterface* Current = Parent;
	// insert reports false for an element already in the set. With A's parent B and B's parent A,
	// the third step meets a known material and the loop ends.
	while (Current && Seen.insert(Current).second)
	{
		if (UMaterial* Base = Cast<UMaterial>(Current))
		{
			return Base;
		}
		const UMaterialInstance* Instance = Cast<UMaterialInstance>(Current);
		Current = Instance ? Instance->Parent : nullptr;
	}
	return nullptr;
}

namespace
{
	// Returns the first entry with the name, so a later duplicate in a content list has no effect.
	template <typename TEntry, typename TValue>
	bool FindOverride(const TArray<TEntry>& Entries, FName ParameterName, TValue& OutValue)
	{
		for (const TEntry& Entry : Entries)
		{
			if (Entry.ParameterName == ParameterName)
			{
				OutValue = Entry.ParameterValue;
				return true;
			}
		}
		return false;
	}
}

// With Roughness 0.5 in the base and 0.8 in a constant instance, a dynamic instance of the latter
// reads 0.8 until it sets its own value.
bool UMaterialInstance::GetScalarParameterValue(FName ParameterName, float& OutValue) const
{
	const UMaterial* Base = GetMaterial();
	// Tested before the overrides: an override whose name the base lacks is not returned.
	if (!Base || !Base->ScalarParameters.Contains(ParameterName))
	{
		return false;
	}
	// Parent cannot be null here, because Base was reached through it. The parent repeats the same
	// steps, down to the base material's default.
	return FindOverride(ScalarParameterValues, ParameterName, OutValue) || Parent->GetScalarParameterValue(ParameterName, OutValue);
}

bool UMaterialInstance::GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const
{
	const UMaterial* Base = GetMaterial();
	if (!Base || !Base->VectorParameters.Contains(ParameterName))
	{
		return false;
	}
	return FindOverride(VectorParameterValues, ParameterName, OutValue) || Parent->GetVectorParameterValue(ParameterName, OutValue);
}

bool UMaterialInstance::GetTextureParameterValue(FName ParameterName, UTexture*& OutValue) const
{
	const UMaterial* Base = GetMaterial();
	if (!Base || !Base->TextureParameters.Contains(ParameterName))
	{
		return false;
	}
	// An override holding a null texture still counts as found and hides the parent's texture.
	return FindOverride(TextureParameterValues, ParameterName, OutValue) || Parent->GetTextureParameterValue(ParameterName, OutValue);
}

// Checks the parent first, then the chain, then the overrides, since override names can be judged
// only against a base material.
bool UMaterialInstance::CheckData(FString& OutError) const
{
	if (!Parent)
	{
		OutError = TEXT("the material instance has no parent");
		return false;
	}
	const UMaterial* Base = GetMaterial();
	// Covers a chain that loops as well as one that ends early, as GetMaterial gives null for
	// both.
	if (!Base)
	{
		OutError = TEXT("the parent chain reaches no base material");
		return false;
	}
	for (const FScalarParameterValue& Entry : ScalarParameterValues)
	{
		if (!Base->ScalarParameters.Contains(Entry.ParameterName) || !FMath::IsFinite(Entry.ParameterValue))
		{
			OutError = FString::Printf(TEXT("scalar override '%s' names no scalar parameter of %s or is not finite"),
				*Entry.ParameterName.ToString(), *Base->GetName());
			return false;
		}
	}
	for (const FVectorParameterValue& Entry : VectorParameterValues)
	{
		if (!Base->VectorParameters.Contains(Entry.ParameterName))
		{
			OutError = FString::Printf(TEXT("vector override '%s' names no vector parameter of %s"), *Entry.ParameterName.ToString(),
				*Base->GetName());
			return false;
		}
	}
	for (const FTextureParameterValue& Entry : TextureParameterValues)
	{
		if (!Base->TextureParameters.Contains(Entry.ParameterName))
		{
			OutError = FString::Printf(TEXT("texture override '%s' names no texture parameter of %s"), *Entry.ParameterName.ToString(),
				*Base->GetName());
			return false;
		}
	}
	return true;
}

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name)
{
	// IsValid refuses a null parent and also one that is being destroyed.
	if (!IsValid(ParentMaterial))
	{
		return nullptr;
	}
	UObject* Outer = InOuter ? InOuter : static_cast<UObject*>(GetTransientPackage());
	UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(Outer, UMaterialInstanceDynamic::StaticClass(), Name);
	if (Instance)
	{
		// Set right after creation, because the setters reject every name while no base material
		// can be reached.
		Instance->Parent = ParentMaterial;
	}
	return Instance;
}

// Passes the caller's bKnown through and, when it is false, warns. The setters store a value only
// if this returns true.
bool UMaterialInstanceDynamic::CheckKnownParameter(FName ParameterName, bool bKnown) const
{
	if (bKnown)
	{
		return true;
	}
	// One warning per base material and name for the whole run.
	static std::mutex Mutex;
	// Shared by all instances, so many instances of one material give one warning per name; the
	// mutex guards this set.
	static TSet<FString> Warned;
	const UMaterial* Base = GetMaterial();
	const FString BaseName = Base ? Base->GetPathName() : FString(TEXT("None"));
	// Path and name together form the key, so the same wrong name on another material warns again.
	// Instances without a base share the path "None".
	const FString Key = BaseName + TEXT("|") + ParameterName.ToString();
	std::lock_guard<std::mutex> Lock(Mutex);
	if (!Warned.Contains(Key))
	{
		Warned.Add(Key);
		UE_LOG(LogEngine, Warning, TEXT("Material %s has no parameter '%s'; the value is ignored."), *BaseName, *ParameterName.ToString());
	}
	return false;
}

namespace
{
	// Overwrites an existing entry instead of appending, so repeated sets do not grow the list and
	// FindOverride, which takes the first match, sees the newest value.
	template <typename TEntry, typename TValue>
	void SetOverride(TArray<TEntry>& Entries, FName ParameterName, const TValue& Value)
	{
		for (TEntry& Entry : Entries)
		{
			if (Entry.ParameterName == ParameterName)
			{
				Entry.ParameterValue = Value;
				return;
			}
		}
		TEntry& Added = Entries.AddDefaulted_GetRef();
		Added.ParameterName = ParameterName;
		Added.ParameterValue = Value;
	}
}

void UMaterialInstanceDynamic::SetScalarParameterValue(FName ParameterName, float Value)
{
	const UMaterial* Base = GetMaterial();
	if (CheckKnownParameter(ParameterName, Base && Base->ScalarParameters.Contains(ParameterName)))
	{
		SetOverride(ScalarParameterValues, ParameterName, Value);
		// Counts accepted sets, including one that stores the same value again; an ignored name
		// leaves the count as it was.
		++ParameterChangeCount;
	}
}

void UMaterialInstanceDynamic::SetVectorParameterValue(FName ParameterName, const FLinearColor& Value)
{
	const UMaterial* Base = GetMaterial();
	if (CheckKnownParameter(ParameterName, Base && Base->VectorParameters.Contains(ParameterName)))
	{
		SetOverride(VectorParameterValues, ParameterName, Value);
		++ParameterChangeCount;
	}
}

void UMaterialInstanceDynamic::SetTextureParameterValue(FName ParameterName, UTexture* Value)
{
	const UMaterial* Base = GetMaterial();
	if (CheckKnownParameter(ParameterName, Base && Base->TextureParameters.Contains(ParameterName)))
	{
		// Value may be null: that is stored as an override and does not bring back the parent's
		// texture, for which the overrides must be cleared.
		SetOverride(TextureParameterValues, ParameterName, Value);
		++ParameterChangeCount;
	}
}

void UMaterialInstanceDynamic::ClearParameterValues()
{
	ScalarParameterValues.Reset();
	VectorParameterValues.Reset();
	TextureParameterValues.Reset();
	// Counts as one change however many overrides were dropped, even none, so that code following
	// the count reads the values again.
	++ParameterChangeCount;
}

// CheckData finds the problem and its text; ReportDataCheck turns both into the validation result.
EDataValidationResult UMaterial::IsDataValid(FDataValidationContext& Context) const
{
	FString Error;
	const bool bValid = CheckData(Error);
	return ReportDataCheck(bValid, Error, Context);
}

// Neither the constant nor the dynamic instance class overrides this, so both are checked by the
// rules of UMaterialInstance::CheckData.
EDataValidationResult UMaterialInstance::IsDataValid(FDataValidationContext& Context) const
{
	FString Error;
	const bool bValid = CheckData(Error);
	return ReportDataCheck(bValid, Error, Context);
}
