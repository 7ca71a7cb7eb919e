// BP_IdentityBase: the identity classes of the content derive from it. Each names its identity's
// kind, display name and gender on its class defaults; the runtime object of the identity gets them.
#pragma once

#include "Core/String/Text.h"
#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"

class UBP_IdentityBase : public UGX_BaseOrvelIdentityData
{
	KCLASS(UBP_IdentityBase, UGX_BaseOrvelIdentityData, KCLASS_CONTENT("/Game/Characters/Identities/BP_IdentityBase"),
		KPROPERTY(DisplayName, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(Gender, CPF_Edit | CPF_BlueprintVisible))

public:
	UBP_IdentityBase() = default;

	FText DisplayName;
	ECharacterGender Gender = ECharacterGender::Male;

protected:
	void ReceivePopulateRuntimeData(UGX_OrvelIdentityRuntimeData* RuntimeData) override
	{
		RuntimeData->OrvelIdentityName = IdentityName;
		RuntimeData->OrvelDisplayName = DisplayName;
		RuntimeData->OrvelGender = Gender;
	}
};
