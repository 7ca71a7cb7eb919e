#include "Engine/StaticMesh/Interface_AssetUserData.h"

#include "Object/UObject/Class.h"

void FAssetUserDataList::RemoveInvalid()
{
	Entries.RemoveAll([](UAssetUserData* Entry) { return !IsValid(Entry); });
}

void FAssetUserDataList::Add(UAssetUserData* InUserData)
{
	if (!IsValid(InUserData))
	{
		return;
	}
	RemoveInvalid();
	const UClass* Class = InUserData->GetClass();
	Entries.RemoveAll([Class](UAssetUserData* Entry) { return Entry->GetClass() == Class; });
	Entries.Add(InUserData);
}

UAssetUserData* FAssetUserDataList::GetOfClass(const UClass* InUserDataClass) const
{
	if (InUserDataClass == nullptr)
	{
		return nullptr;
	}
	for (UAssetUserData* Entry : Entries)
	{
		if (IsValid(Entry) && Entry->GetClass()->IsChildOf(InUserDataClass))
		{
			return Entry;
		}
	}
	return nullptr;
}

void FAssetUserDataList::RemoveOfClass(const UClass* InUserDataClass)
{
	RemoveInvalid();
	if (InUserDataClass != nullptr)
	{
		Entries.RemoveAll([InUserDataClass](UAssetUserData* Entry) { return Entry->GetClass()->IsChildOf(InUserDataClass); });
	}
}
