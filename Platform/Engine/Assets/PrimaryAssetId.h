// Primary asset types and ids: the (type, name) pair that addresses a primary asset, with the
// "Type:Name" string form used in config files, saves and logs.
// Leaves out: asset bundles and the editor's redirects.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"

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
};

inline FString LexToString(const FPrimaryAssetId& Id) { return Id.ToString(); }
