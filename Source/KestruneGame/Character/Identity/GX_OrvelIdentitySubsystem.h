// UGX_OrvelIdentitySubsystem: the identities of one world. It loads the identity collection that the
// character settings name when the world starts, and hands out one runtime object per identity in use
// (kind and name), made on first request and shared by every character with that identity for the
// world's life.
//
// Without a collection (unset, missing, or of another class) every lookup answers none, 0 or an empty
// list, with an error in the log.
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityCollection.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"

class UGX_BaseOrvelIdentityData;
class UGX_OrvelIdentityRuntimeData;

class UGX_OrvelIdentitySubsystem : public UWorldSubsystem
{
	KCLASS(UGX_OrvelIdentitySubsystem, UWorldSubsystem)

public:
	UGX_OrvelIdentitySubsystem() = default;

	// Loads the collection of UGX_CharacterDeveloperSettings::OrvelIdentityDataCollection synchronously.
	void Initialize(FSubsystemCollectionBase& Collection) override;

	// The shared runtime object of Description's identity: none for an empty name, a randomized identity,
	// an identity the collection does not list, or a runtime-data class that is no
	// UGX_OrvelIdentityRuntimeData (logged). Cached by kind and name.
	UGX_OrvelIdentityRuntimeData* GetOrvelIdentity(const FGX_OrvelIdentityDescription& Description);
	// The collection's identity object; none without a collection.
	UGX_BaseOrvelIdentityData* GetIdentityObject(const FGX_OrvelIdentityDescription& Description) const;
	// The collection's list of that kind (see UGX_OrvelIdentityCollection::GetAllIdentitiesByType); empty
	// without a collection.
	const FGX_OrvelIdentityList& GetAllIdentitiesByType(EGX_OrvelIdentityType IdentityType) const;
	int32 GetIdentityCountByType(EGX_OrvelIdentityType IdentityType) const;
	UGX_OrvelIdentityCollection* GetOrvelIdentityCollection() const { return IdentityCollection; }

	// The world's subsystem, or null.
	static UGX_OrvelIdentitySubsystem* Get(const UObject* WorldContextObject);

protected:
	UGX_OrvelIdentityCollection* IdentityCollection = nullptr;
	TMap<FGX_OrvelIdentityDescription, UGX_OrvelIdentityRuntimeData*> CachedIdentities;

private:
	// Logs the missing collection for Function; false without one.
	bool CheckCollection(const TCHAR* Function) const;
};
