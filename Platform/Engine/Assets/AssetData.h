// FAssetData: what the asset registry knows of one asset without loading it: its package, folder, name
// and class.
#pragma once

#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/SoftObjectPath.h"

struct FAssetData
{
	// "/Game/Folder/Name"
	FName PackageName;
	// "/Game/Folder"
	FName PackagePath;
	// "Name"
	FName AssetName;
	// The class the asset's file names ("$Class"), or AssetClassBlueprint for a content class (a class file, or
	// a class of the content library), whose generated class lies at the object path followed by "_C".
	FString AssetClassPath;

	static constexpr const TCHAR* AssetClassBlueprint = TEXT("/Script/Engine.Blueprint");

	bool IsValid() const { return !AssetName.IsNone(); }
	// "/Game/Folder/Name.Name"
	FString GetObjectPathString() const { return PackageName.ToString() + TEXT(".") + AssetName.ToString(); }
	FSoftObjectPath GetSoftObjectPath() const { return FSoftObjectPath(GetObjectPathString()); }
	bool IsContentClass() const { return AssetClassPath == AssetClassBlueprint; }

	bool operator==(const FAssetData& Other) const = default;
};
