#include "Engine/Assets/PrimaryAssetId.h"

FPrimaryAssetId::FPrimaryAssetId(const FString& TypeAndName)
	: FPrimaryAssetId(FromString(TypeAndName))
{
}

FString FPrimaryAssetId::ToString() const
{
	if (!IsValid())
	{
		return FString();
	}
	return PrimaryAssetType.ToString() + FString(TEXT(":")) + PrimaryAssetName.ToString();
}

bool FPrimaryAssetId::ParseTypeAndName(const FString& TypeAndName, FPrimaryAssetId& OutId)
{
	OutId = FPrimaryAssetId();
	const int32 Separator = TypeAndName.Find(TEXT(":"));
	if (Separator == INDEX_NONE)
	{
		return false;
	}
	const FString Type = TypeAndName.Left(Separator).TrimStartAndEnd();
	const FString Name = TypeAndName.Mid(Separator + 1).TrimStartAndEnd();
	if (Type.IsEmpty() || Name.IsEmpty())
	{
		return false;
	}
	OutId = FPrimaryAssetId(FPrimaryAssetType(FName(*Type)), FName(*Name));
	return true;
}

FPrimaryAssetId FPrimaryAssetId::FromString(const FString& TypeAndName)
{
	FPrimaryAssetId Id;
	ParseTypeAndName(TypeAndName, Id);
	return Id;
}
