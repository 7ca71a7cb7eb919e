/*
 * Turns identity descriptions into shared runtime objects, using the collection loaded at world
 * start. GetOrvelIdentity builds on demand: the collection supplies the identity object, which
 * names the runtime class and fills the new instance before it enters the cache. The remaining
 * lookups pass straight through to the collection once CheckCollection has accepted it.
 */
#include "KestruneGame/Character/Identity/GX_OrvelIdentitySubsystem.h"

#include "Engine/World/World.h"
#include "KestruneGame/Character/GX_CharacterDeveloperSettings.h"
#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/UObjectGlobals.h"

void UGX_OrvelIdentitySubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	const UGX_CharacterDeveloperSettings* Settings = UGX_CharacterDeveloperSettings::Get();
	if (Settings->OrvelIdentityDataCollection.IsNull())
	{
		UE_LOG(LogKestrune, Error, TEXT("UGX_OrvelIdentitySubsystem::Initialize: OrvelIdentityDataCollection is not set in the character settings."));
		return;
	}
	// The loaded object is kept apart from the cast result so that the error can tell a failed
	// load from an asset of the wrong class.
	UObject* Loaded = Settings->OrvelIdentityDataCollection.LoadSynchronous();
	IdentityCollection = Cast<UGX_OrvelIdentityCollection>(Loaded);
	if (!IdentityCollection)
	{
		UE_LOG(LogKestrune, Error, TEXT("UGX_OrvelIdentitySubsystem::Initialize: the identity collection %s %s."),
			*Settings->OrvelIdentityDataCollection.ToString(), Loaded ? TEXT("is of another class") : TEXT("could not be loaded"));
	}
}

UGX_OrvelIdentitySubsystem* UGX_OrvelIdentitySubsystem::Get(const UObject* WorldContextObject)
{
	return UWorld::GetSubsystem<UGX_OrvelIdentitySubsystem>(WorldContextObject ? WorldContextObject->GetWorld() : nullptr);
}

bool UGX_OrvelIdentitySubsystem::CheckCollection(const TCHAR* Function) const
{
	if (IsValid(IdentityCollection))
	{
		return true;
	}
	UE_LOG(LogKestrune, Error, TEXT("%s IdentityCollection was nullptr which it never should be"), Function);
	return false;
}

UGX_OrvelIdentityRuntimeData* UGX_OrvelIdentitySubsystem::GetOrvelIdentity(const FGX_OrvelIdentityDescription& Description)
{
	// Stops here so that a description without a name never becomes a cache key.
	if (!Description.HasIdentity())
	{
		return nullptr;
	}
	// The cache comes before the collection check, so an identity that was already made needs no
	// collection.
	if (UGX_OrvelIdentityRuntimeData** Cached = CachedIdentities.Find(Description))
	{
		return IsValid(*Cached) ? *Cached : nullptr;
	}
	if (!CheckCollection(TEXT("UGX_OrvelIdentitySubsystem::GetOrvelIdentity")))
	{
		return nullptr;
	}
	UGX_BaseOrvelIdentityData* IdentityObject = IdentityCollection->GetIdentityObject(Description);
	// A randomized identity gets no shared object even when the collection has an entry for it;
	// GetIdentityObject still returns that entry.
	if (!IdentityObject || Description.IdentityType == EGX_OrvelIdentityType::RandomizedOrvel)
	{
		return nullptr;
	}
	UClass* RuntimeClass = IdentityObject->GetIdentityRuntimeDataClass();
	// The class comes from data, so its base is checked before NewObject hands the instance back
	// as a UGX_OrvelIdentityRuntimeData.
	if (!RuntimeClass || !RuntimeClass->IsChildOf(UGX_OrvelIdentityRuntimeData::StaticClass()))
	{
		UE_LOG(LogKestrune, Error,
			TEXT("UGX_OrvelIdentitySubsystem::GetOrvelIdentity: %s names no runtime data class derived from UGX_OrvelIdentityRuntimeData; the identity %s gets none."),
			*IdentityObject->GetClass()->GetPathName(), *Description.IdentityName.ToString());
		return nullptr;
	}
	UGX_OrvelIdentityRuntimeData* RuntimeData = NewObject<UGX_OrvelIdentityRuntimeData>(this, RuntimeClass);
	if (!RuntimeData)
	{
		return nullptr;
	}
	// Filled before it is cached, so later callers find a complete object. The failure paths above
	// cache nothing, so the next request tries again.
	IdentityObject->PopulateRuntimeData(RuntimeData);
	CachedIdentities.Add(Description, RuntimeData);
	return RuntimeData;
}

UGX_BaseOrvelIdentityData* UGX_OrvelIdentitySubsystem::GetIdentityObject(const FGX_OrvelIdentityDescription& Description) const
{
	return CheckCollection(TEXT("UGX_OrvelIdentitySubsystem::GetIdentityObject")) ? IdentityCollection->GetIdentityObject(Description) : nullptr;
}

const FGX_OrvelIdentityList& UGX_OrvelIdentitySubsystem::GetAllIdentitiesByType(EGX_OrvelIdentityType IdentityType) const
{
	// The function returns a reference, so the empty list must outlive the call.
	static const FGX_OrvelIdentityList Empty;
	return CheckCollection(TEXT("UGX_OrvelIdentitySubsystem::GetAllIdentitiesByType")) ? IdentityCollection->GetAllIdentitiesByType(IdentityType) : Empty;
}

int32 UGX_OrvelIdentitySubsystem::GetIdentityCountByType(EGX_OrvelIdentityType IdentityType) const
{
	return CheckCollection(TEXT("UGX_OrvelIdentitySubsystem::GetIdentityCountByType")) ? IdentityCollection->GetAllIdentitiesByType(IdentityType).Num() : 0;
}
