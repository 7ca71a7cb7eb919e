// UAssetManagerSettings: which primary asset types the asset manager scans, from
// [/Script/Engine.AssetManagerSettings] in the game config:
//     +PrimaryAssetTypesToScan=(PrimaryAssetType="Stat",AssetBaseClass="/Script/KestruneGame.GX_StatPrimaryDataAsset",Directories=((Path="/Game/Stats")))
// Directories are scanned with their sub-folders; SpecificAssets name single assets.
// Leaves out: cook rules, rules overrides, redirects and the editor's bundle tooling.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Object/UObject/SoftObjectPtr.h"

struct FDirectoryPath
{
	KSTRUCT(FDirectoryPath, KPROPERTY(Path))

	// A content folder, "/Game/Stats".
	FString Path;

	bool operator==(const FDirectoryPath& Other) const = default;
};

struct FPrimaryAssetTypeInfo
{
	KSTRUCT(FPrimaryAssetTypeInfo, KPROPERTY(PrimaryAssetType), KPROPERTY(AssetBaseClass), KPROPERTY(bHasBlueprintClasses),
		KPROPERTY(bIsEditorOnly), KPROPERTY(Directories), KPROPERTY(SpecificAssets))

	FName PrimaryAssetType;
	// Assets of other classes in the scanned folders are skipped.
	TSoftClassPtr<UObject> AssetBaseClass;
	// Accepted for the engine's form; content defines no classes here.
	bool bHasBlueprintClasses = false;
	bool bIsEditorOnly = false;
	TArray<FDirectoryPath> Directories;
	TArray<FSoftObjectPath> SpecificAssets;

	bool operator==(const FPrimaryAssetTypeInfo& Other) const = default;
};

class UAssetManagerSettings : public UDeveloperSettings
{
	KCLASS(UAssetManagerSettings, UDeveloperSettings, KCLASS_CONFIG(Game),
		KCLASS_META("ConfigSection", "/Script/Engine.AssetManagerSettings"),
		KPROPERTY(PrimaryAssetTypesToScan, CPF_Config | CPF_Edit))

public:
	UAssetManagerSettings() = default;

	TArray<FPrimaryAssetTypeInfo> PrimaryAssetTypesToScan;
};
