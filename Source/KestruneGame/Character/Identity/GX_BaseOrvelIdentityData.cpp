/*
 * Derives an identity's name from its object name at save time, and fills a runtime object by
 * linking it to the identity before the script event runs.
 */
#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"

#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"

TSubclassOf<UGX_OrvelIdentityRuntimeData> UGX_BaseOrvelIdentityData::GetIdentityRuntimeDataClass() const
{
	return UGX_OrvelIdentityRuntimeData::StaticClass();
}

void UGX_BaseOrvelIdentityData::PopulateRuntimeData(UGX_OrvelIdentityRuntimeData* RuntimeData)
{
	if (!IsValid(RuntimeData))
	{
		return;
	}
	RuntimeData->SetBaseOrvelIdentityData(this);
	ReceivePopulateRuntimeData(RuntimeData);
}

void UGX_BaseOrvelIdentityData::PreSave()
{
	IdentityName = DeriveIdentityName(GetName());
	OnPreSave();
}

FName UGX_BaseOrvelIdentityData::DeriveIdentityName(const FString& ObjectName)
{
	FString Name = ObjectName;
	// Each prefix is removed at most once and in this order, since "Default__" stands in front of
	// "Identity_".
	for (const TCHAR* Prefix : {TEXT("Default__"), TEXT("Identity_")})
	{
		if (Name.StartsWith(Prefix, ESearchCase::IgnoreCase))
		{
			Name.RightChopInline(FString(Prefix).Len());
		}
	}
	if (Name.EndsWith(TEXT("_C"), ESearchCase::IgnoreCase))
	{
		Name.LeftChopInline(2);
	}
	// A name with nothing between the affixes, such as "Identity__C", ends up empty and gives
	// None, which GatherIdentities skips.
	return FName(Name);
}
