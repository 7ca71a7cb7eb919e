#include "KestruneGame/Character/Identity/GX_OrvelIdentityCollection.h"

#include "Core/Containers/Sorting.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/ContentClasses.h"
#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/SoftObjectPath.h"

#include <string>

KCLASS_DEFINE(UGX_OrvelIdentityCollection, KPROPERTY(IdentityDataPath, CPF_Edit), KPROPERTY(AuthoredOrvelIdentityList, CPF_EditConst),
	KPROPERTY(RandomizedOrvelIdentityList, CPF_EditConst), KPROPERTY(GnomeIdentityList, CPF_EditConst))

namespace
{
	// The object paths of the assets under the content folder PackagePath ("/Game/Folder"), its
	// sub-folders included. False when PackagePath is no content folder.
	bool GetAssetsUnderPath(const FString& PackagePath, TArray<FString>& OutObjectPaths)
	{
		FString Folder = PackagePath.TrimStartAndEnd();
		while (Folder.EndsWith(TEXT("/")))
		{
			Folder.LeftChopInline(1);
		}
		const FString Root(TEXT("/Game"));
		if (Folder != Root && !Folder.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive))
		{
			return false;
		}
		// "Folder/Name" below Content/ for each file; the folder's own prefix, without "/Game/".
		const std::string Prefix = Folder == Root ? std::string() : std::string(Folder.ToView().substr(Root.Len() + 1)) + "/";
		for (const std::string& File : ContentClasses::ListContentFiles())
		{
			if (File.compare(0, Prefix.size(), Prefix) != 0)
			{
				continue;
			}
			const size_t Slash = File.rfind('/');
			const std::string Name = Slash == std::string::npos ? File : File.substr(Slash + 1);
			if (Name.empty())
			{
				continue;
			}
			OutObjectPaths.Add(FString("/Game/" + File + "." + Name));
		}
		return true;
	}

	FName NameOf(const TSubclassOf<UGX_BaseOrvelIdentityData>& Class)
	{
		const UGX_BaseOrvelIdentityData* Data = Class ? Cast<UGX_BaseOrvelIdentityData>(Class->GetDefaultObject()) : nullptr;
		return Data ? Data->IdentityName : FName();
	}
}

void UGX_OrvelIdentityCollection::GatherIdentities()
{
	AuthoredOrvelIdentityList.Empty();
	RandomizedOrvelIdentityList.Empty();
	GnomeIdentityList.Empty();

	TArray<FString> ObjectPaths;
	if (!GetAssetsUnderPath(IdentityDataPath.Path, ObjectPaths))
	{
		UE_LOG(LogKestrune, Warning, TEXT("UGX_OrvelIdentityCollection::GatherIdentities: '%s' is no content folder; nothing gathered."),
			*IdentityDataPath.Path);
		return;
	}
	for (const FString& ObjectPath : ObjectPaths)
	{
		// The script class an identity asset generates.
		UClass* Class = FSoftClassPath(ObjectPath + TEXT("_C")).TryLoadClass();
		if (!Class || !Class->IsChildOf(UGX_BaseOrvelIdentityData::StaticClass()))
		{
			continue;
		}
		const UGX_BaseOrvelIdentityData* Data = Cast<UGX_BaseOrvelIdentityData>(Class->GetDefaultObject());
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
			Names.Add(NameOf(Entry.Value));
		}
	}
	Names.StableSort([](const FName& A, const FName& B) { return A.LexicalLess(B); });
	return Names;
}

UGX_BaseOrvelIdentityData* UGX_OrvelIdentityCollection::GetIdentityObject(const FGX_OrvelIdentityDescription& Description) const
{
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
	if (Keys.IsEmpty())
	{
		return FName();
	}
	const int32 Count = Keys.Num();
	const double Fraction = double(FMath::Rand()) / 32767.0;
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
	return const_cast<FGX_OrvelIdentityList&>(static_cast<const UGX_OrvelIdentityCollection*>(this)->GetAllIdentitiesByType(IdentityType));
}
