// Primary asset types and ids: the (type, name) pair that addresses a primary asset, with the
// "Type:Name" string form used in config files, saves and logs. An id is a reflected struct written
// in that form: a JSON string ("" for an invalid id) and config text Map:Desert or "Map:Desert".
// Leaves out: asset bundles and the editor's redirects.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"
#include "Object/UObject/Class.h"

struct FPrimaryAssetType
{
	FPrimaryAssetType() = default;
	FPrimaryAssetType(FName InName) : Name(InName) {}
	FPrimaryAssetType(const TCHAR* InName) : Name(InName) {}

	FName GetName() const { return Name; }
	bool IsValid() const { return !Name.IsNone(); }
	FString ToString() const { return Name.ToString(); }

	operator FName() const { return Name; }

	bool operator==(const FPrimaryAssetType& Other) const { return Name == Other.Name; }
	bool operator!=(const FPrimaryAssetType& Other) const { return !(*this == Other); }

	friend uint32 GetTypeHash(const FPrimaryAssetType& Type) { return GetTypeHash(Type.Name); }

private:
	FName Name;
};

struct FPrimaryAssetId
{
	KSTRUCT(FPrimaryAssetId, KSTRUCT_CODECS(&FPrimaryAssetId::ExportTextItem, &FPrimaryAssetId::ImportTextItem,
									 &FPrimaryAssetId::ToJson, &FPrimaryAssetId::FromJson))

	FPrimaryAssetType PrimaryAssetType;
	FName PrimaryAssetName;

	// Separates type and name in the string form.
	static constexpr TCHAR PrimaryAssetDisplayNameSeparator = ':';

	FPrimaryAssetId() = default;
	FPrimaryAssetId(FPrimaryAssetType InType, FName InName) : PrimaryAssetType(InType), PrimaryAssetName(InName) {}

	// Parses "Type:Name"; anything else gives an invalid id (see FromString).
	explicit FPrimaryAssetId(const FString& TypeAndName);

	// Both halves must be set.
	bool IsValid() const { return PrimaryAssetType.IsValid() && !PrimaryAssetName.IsNone(); }

	// "Type:Name", or an empty string for an invalid id.
	FString ToString() const;

	// Splits at the first ':'. A missing separator or an empty half gives an invalid id; surrounding
	// white space of either half is trimmed.
	static FPrimaryAssetId FromString(const FString& TypeAndName);

	// Like FromString, but tells whether the text was a well-formed id.
	static bool ParseTypeAndName(const FString& TypeAndName, FPrimaryAssetId& OutId);

	bool operator==(const FPrimaryAssetId& Other) const
	{
		return PrimaryAssetType == Other.PrimaryAssetType && PrimaryAssetName == Other.PrimaryAssetName;
	}
	bool operator!=(const FPrimaryAssetId& Other) const { return !(*this == Other); }

	friend uint32 GetTypeHash(const FPrimaryAssetId& Id)
	{
		return HashCombine(GetTypeHash(Id.PrimaryAssetType), GetTypeHash(Id.PrimaryAssetName));
	}

private:
	static FString ExportTextItem(const void* Value);
	static bool ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError);
	static void ToJson(const void* Value, nlohmann::json& OutJson);
	static bool FromJson(const nlohmann::json& Json, void* Value, FString* OutError);
};

inline FString LexToString(const FPrimaryAssetId& Id) { return Id.ToString(); }
