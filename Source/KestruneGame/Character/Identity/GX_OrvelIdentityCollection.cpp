/*
 * Builds three name-to-class lists from the asset registry and answers lookups from them.
 * GatherIdentities loads each asset's generated class and files it by the name and kind on its
 * default object. The lookups never gather by themselves, so they see only what the last gathering
 * or the saved asset left in the lists. A kind is turned into its list in one place,
 * GetAllIdentitiesByType, which GetIdentityObject relies on.
 */
#include "KestruneGame/Character/Identity/GX_OrvelIdentityCollection.h"

#include "Core/Containers/Sorting.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/AssetData.h"
#include "Engine/Assets/AssetRegistry.h"
#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"
#include "Object/UObject/SoftObjectPath.h"

KCLASS_DEFINE(UGX_OrvelIdentityCollection, KPROPERTY(IdentityDataPath, CPF_Edit), KPROPERTY(AuthoredOrvelIdentityList, CPF_EditConst),
	KPROPERTY(RandomizedOrvelIdentityList, CPF_EditConst), KPROPERTY(GnomeIdentityList, CPF_EditConst))

namespace
{
	FName NameOf(const TSubclassOf<UGX_BaseOrvelIdentityData>& Class)
	{
		// A null class, or one whose default object is not an identity, gives None.
		const UGX_BaseOrvelIdentityData* Data = Class ? Cast<UGX_BaseOrvelIdentityData>(Class->GetDefaultObject()) : nullptr;
		return Data ? Data->IdentityName : FName();
	}
}

void UGX_OrvelIdentityCollection::GatherIdentities()
{
	// Cleared before the registry is asked, so identities that were removed or changed kind do not
	// linger.
	AuthoredOrvelIdentityList.Empty();
	RandomizedOrvelIdentityList.Empty();
	GnomeIdentityList.Empty();

	TArray<FAssetData> Assets;
	if (!IAssetRegistry::Get().GetAssetsByPath(FName(IdentityDataPath.Path), Assets, true, false))
	{
		return;
	}
	for (const FAssetData& Asset : Assets)
	{
		if (Asset.AssetName.IsNone())
		{
			continue;
		}
		// The script class an identity asset generates.
		UClass* Class = FSoftClassPath(Asset.GetObjectPathString() + TEXT("_C")).TryLoadClass();
		if (!Class || !Class->IsChildOf(UGX_BaseOrvelIdentityData::StaticClass()))
		{
			continue;
		}
		const UGX_BaseOrvelIdentityData* Data = Cast<UGX_BaseOrvelIdentityData>(Class->GetDefaultObject());
		// The name is the map key, so a class whose name was never derived by PreSave cannot be
		// listed.
		if (!Data || Data->IdentityName.IsNone())
		{
			continue;
		}
		switch (Data->IdentityType)
		{
		case EGX_OrvelIdentityType::RandomizedOrvel: RandomizedOrvelIdentityList.Add(Data->IdentityName, Class); break;
		case EGX_OrvelIdentityType::AuthoredOrvel: AuthoredOrvelIdentityList.Add(Data->IdentityName, Class); break;
		case EGX_OrvelIdentityType::Gnome: GnomeIdentityList.Add(Data->IdentityName, Class); break;
		case EGX_OrvelIdentityType::Invalid: break;
		}
	}
}

TArray<FName> UGX_OrvelIdentityCollection::GetAllIdentityNames() const
{
	TArray<FName> Names;
	for (const FGX_OrvelIdentityList* List : {&AuthoredOrvelIdentityList, &RandomizedOrvelIdentityList, &GnomeIdentityList})
	{
		for (const TPair<FName, TSubclassOf<UGX_BaseOrvelIdentityData>>& Entry : *List)
		{
			// The name is read from the class's default object rather than the key, while
			// GetIdentityObject searches by key.
			Names.Add(NameOf(Entry.Value));
		}
	}
	Names.StableSort([](const FName& A, const FName& B) { return A.LexicalLess(B); });
	return Names;
}

UGX_BaseOrvelIdentityData* UGX_OrvelIdentityCollection::GetIdentityObject(const FGX_OrvelIdentityDescription& Description) const
{
	// Must come before the lookup, because GetAllIdentitiesByType answers Invalid with the gnome
	// list and a gnome's name would then be found.
	if (Description.IdentityType == EGX_OrvelIdentityType::Invalid)
	{
		return nullptr;
	}
	const TSubclassOf<UGX_BaseOrvelIdentityData>* Class = GetAllIdentitiesByType(Description.IdentityType).Find(Description.IdentityName);
	if (!Class || !*Class || !(*Class)->IsChildOf(UGX_BaseOrvelIdentityData::StaticClass()))
	{
		return nullptr;
	}
	return Cast<UGX_BaseOrvelIdentityData>((*Class)->GetDefaultObject());
}

FName UGX_OrvelIdentityCollection::GetRandomGnomeIdentity() const
{
	TArray<FName> Keys;
	GnomeIdentityList.GetKeys(Keys);
	// With no keys, Count - 1 below would be -1 and index outside the array.
	if (Keys.IsEmpty())
	{
		return FName();
	}
	const int32 Count = Keys.Num();
	const double Fraction = double(FMath::Rand()) / 32767.0;
	// A draw of 32767 makes the fraction exactly 1.0, so with 4 keys the product is 4 and the cap
	// brings it back to 3; a draw of 16000 gives 1.95, cut to index 1.
	const int32 Index = FMath::Min(int32(Fraction * double(Count)), Count - 1);
	return Keys[Index];
}

const FGX_OrvelIdentityList& UGX_OrvelIdentityCollection::GetAllIdentitiesByType(EGX_OrvelIdentityType IdentityType) const
{
	switch (IdentityType)
	{
	case EGX_OrvelIdentityType::RandomizedOrvel: return RandomizedOrvelIdentityList;
	case EGX_OrvelIdentityType::AuthoredOrvel: return AuthoredOrvelIdentityList;
	case EGX_OrvelIdentityType::Gnome:
	case EGX_OrvelIdentityType::Invalid: break;
	}
	return GnomeIdentityList;
}

FGX_OrvelIdentityList& UGX_OrvelIdentityCollection::GetAllIdentitiesByType(EGX_OrvelIdentityType IdentityType)
{
	// The cast to const selects the other overload; without it this method would call itself
	// without end. Casting const away again is allowed because this object is not const here.
	return const_cast<FGX_OrvelIdentityList&>(static_cast<const UGX_OrvelIdentityCollection*>(this)->GetAllIdentitiesByType(IdentityType));
}
