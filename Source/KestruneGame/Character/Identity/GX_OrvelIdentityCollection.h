// UGX_OrvelIdentityCollection: the identity classes of the game, gathered from one content folder
// (IdentityDataPath) into three lists by kind, each keyed by identity name. The lists change only when
// GatherIdentities runs (an editor button) and are saved with the asset.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/String/Name.h"
#include "Engine/Assets/AssetManagerSettings.h"
#include "Engine/Assets/DataAsset.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"
#include "Object/UObject/SubclassOf.h"

class UGX_BaseOrvelIdentityData;

using FGX_OrvelIdentityList = TMap<FName, TSubclassOf<UGX_BaseOrvelIdentityData>>;

class UGX_OrvelIdentityCollection : public UDataAsset
{
	KCLASS_DECLARE(UGX_OrvelIdentityCollection, UDataAsset)

public:
	UGX_OrvelIdentityCollection() = default;

	// Category "Identity Data": the content folder the identity classes live under ("/Game/...").
	FDirectoryPath IdentityDataPath;
	FGX_OrvelIdentityList AuthoredOrvelIdentityList;
	FGX_OrvelIdentityList RandomizedOrvelIdentityList;
	FGX_OrvelIdentityList GnomeIdentityList;

	// Rebuilds the three lists from the identity classes the asset registry finds under IdentityDataPath
	// (recursively). Assets that do not load as identity classes, classes without a name and classes of
	// kind Invalid are skipped; a second class of one name replaces the first in its list. Nothing is
	// gathered (the lists stay empty) when the registry refuses the folder.
	void GatherIdentities();

	// The identity names of every entry of the three lists, sorted by name (ignoring case); duplicates stay.
	TArray<FName> GetAllIdentityNames() const;
	// The default object of the listed identity class of Description's kind and name; null for kind
	// Invalid, an unlisted name or an entry that is not an identity class.
	UGX_BaseOrvelIdentityData* GetIdentityObject(const FGX_OrvelIdentityDescription& Description) const;
	// A random key of the gnome list (the process's random numbers); none when the list is empty.
	FName GetRandomGnomeIdentity() const;
	// RandomizedOrvel: the randomized list; AuthoredOrvel: the authored list; Gnome and Invalid: the
	// gnome list.
	const FGX_OrvelIdentityList& GetAllIdentitiesByType(EGX_OrvelIdentityType IdentityType) const;
	FGX_OrvelIdentityList& GetAllIdentitiesByType(EGX_OrvelIdentityType IdentityType);
};
