/*
 * Answers questions about the running build and derives primary asset types and hashes. Version
 * queries read the current engine version, while configuration, date and time are fixed when this
 * code is compiled. The branch name is worked out in the overload that takes a string, so the rule
 * can be applied to any branch text.
 */
#include "KestruneGame/FunctionLibraries/KestruneEngineBlueprintFunctionLibrary.h"

#include "Core/Templates/TypeHash.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "Engine/Engine/EngineVersion.h"

FString UKestruneEngineBlueprintFunctionLibrary::GetBranchName(bool WithStreamRoot)
{
	return GetBranchName(FEngineVersion::Current().GetBranch(), WithStreamRoot);
}

FString UKestruneEngineBlueprintFunctionLibrary::GetBranchName(const FString& VersionBranch, bool WithStreamRoot)
{
	const FString Branch = VersionBranch.Replace(TEXT("+"), TEXT("/"));
	if (WithStreamRoot)
	{
		return Branch;
	}
	// For "++Kestrune+Release+1.0" the path is "//Kestrune/Release/1.0"; its last slash is at
	// index 18, so the text from index 19, "1.0", is returned.
	const int32 Slash = Branch.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	if (Slash == INDEX_NONE || Slash + 1 >= Branch.Len())
	{
		return Branch;
	}
	return Branch.RightChop(Slash + 1);
}

FString UKestruneEngineBlueprintFunctionLibrary::GetCurrentChangelist()
{
	return FString::Printf(TEXT("%u"), FEngineVersion::Current().GetChangelist());
}

FString UKestruneEngineBlueprintFunctionLibrary::GetExtendedEngineVersion()
{
	return FEngineVersion::Current().ToString(EVersionComponent::Branch);
}

EKestruneBuildConfiguration UKestruneEngineBlueprintFunctionLibrary::GetBuildConfiguration()
{
#if defined(NDEBUG)
	return EKestruneBuildConfiguration::Development;
#else
	return EKestruneBuildConfiguration::Debug;
#endif
}

FString UKestruneEngineBlueprintFunctionLibrary::ToString(EKestruneBuildConfiguration BuildConfiguration)
{
	// The name may come qualified, as in "EKestruneBuildConfiguration::Development"; cutting after
	// the last colon leaves "Development", and a name without a colon is returned whole.
	const FString Name = StaticEnum<EKestruneBuildConfiguration>()->GetNameStringByValue(static_cast<int64>(BuildConfiguration));
	const int32 Colon = Name.Find(TEXT(":"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	return Colon == INDEX_NONE ? Name : Name.RightChop(Colon + 1);
}

bool UKestruneEngineBlueprintFunctionLibrary::IsShippingOrTest()
{
	return GetBuildConfiguration() >= EKestruneBuildConfiguration::Test;
}

FString UKestruneEngineBlueprintFunctionLibrary::GetBuildDate()
{
	// The compiler fills this in when it compiles this source, so an incremental build that does
	// not recompile it keeps the earlier date.
	return FString(TEXT(__DATE__));
}

FString UKestruneEngineBlueprintFunctionLibrary::GetBuildDateAndTime()
{
	return FString(TEXT(__TIME__)) + TEXT(" - ") + FString(TEXT(__DATE__));
}

FPrimaryAssetType UKestruneEngineBlueprintFunctionLibrary::GetPrimaryAssetType(const UObject* Object)
{
	if (!IsValid(Object))
	{
		return FPrimaryAssetType();
	}
	if (const UPrimaryDataAsset* Asset = Cast<UPrimaryDataAsset>(Object))
	{
		const FPrimaryAssetType Type = Asset->GetPrimaryAssetId().PrimaryAssetType;
		// An asset with an empty type falls through to the class name, like an object that is not
		// a primary data asset.
		if (Type.IsValid())
		{
			return Type;
		}
	}
	return FPrimaryAssetType(Object->GetClass()->GetFName());
}

// The combination depends on order, so swapping type and name would change the hash of a key.
uint32 UKestruneEngineBlueprintFunctionLibrary::GetPrimaryAssetTypeHash(const FPrimaryAssetId& Key)
{
	// FString hashes ignore case, as the engine's do.
	return HashCombine(GetTypeHash(Key.PrimaryAssetType.ToString()), GetTypeHash(Key.PrimaryAssetName.ToString()));
}
