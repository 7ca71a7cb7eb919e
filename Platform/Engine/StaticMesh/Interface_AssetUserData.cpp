/*
 * Keeps an owner's user data list free of invalid entries and down to one per exact class. Writers
 * purge invalid entries first, since their predicates then call GetClass on whatever is left; the
 * const lookup cannot purge and skips them instead.
 */
#include "Engine/StaticMesh/Interface_AssetUserData.h"

#include "Object/UObject/Class.h"

namespace
{
void RemoveInvalid(TArray<UAssetUserData*>& Entries)
{
	Entries.RemoveAll([](UAssetUserData* Entry) { return !IsValid(Entry); });
}
} // namespace

void FAssetUserDataList::Add(TArray<UAssetUserData*>& Entries, UAssetUserData* InUserData)
{
	if (!IsValid(InUserData))
	{
		return;
	}
	RemoveInvalid(Entries);
	const UClass* Class = InUserData->GetClass();
	// Compares the exact class, so a base-class entry and a derived one can coexist; GetOfClass
	// for the base then returns whichever comes first.
	Entries.RemoveAll([Class](UAssetUserData* Entry) { return Entry->GetClass() == Class; });
	Entries.Add(InUserData);
}

UAssetUserData* FAssetUserDataList::GetOfClass(const TArray<UAssetUserData*>& Entries, const UClass* InUserDataClass)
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

void FAssetUserDataList::RemoveOfClass(TArray<UAssetUserData*>& Entries, const UClass* InUserDataClass)
{
	RemoveInvalid(Entries);
	if (InUserDataClass != nullptr)
	{
		Entries.RemoveAll([InUserDataClass](UAssetUserData* Entry) { return Entry->GetClass()->IsChildOf(InUserDataClass); });
	}
}
