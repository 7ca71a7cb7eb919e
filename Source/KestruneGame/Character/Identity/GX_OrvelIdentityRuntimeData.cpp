/*
 * Holds the weak link from a run-time identity back to its data object; the getter returns null
 * once that object is gone.
 */
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"

#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"

UGX_BaseOrvelIdentityData* UGX_OrvelIdentityRuntimeData::GetBaseOrvelIdentityData() const
{
	return BaseOrvelIdentityData.Get();
}

void UGX_OrvelIdentityRuntimeData::SetBaseOrvelIdentityData(UGX_BaseOrvelIdentityData* InData)
{
	BaseOrvelIdentityData = InData;
}
