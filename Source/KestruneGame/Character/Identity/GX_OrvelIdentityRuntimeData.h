// UGX_OrvelIdentityRuntimeData: the run-time object of one identity in use, shared by every character
// that carries it and owned by the world's identity subsystem. Its identity class fills it once, when
// it is made (UGX_BaseOrvelIdentityData::PopulateRuntimeData); nothing else writes the fields.
// Game thread only.
#pragma once

#include "Core/String/Name.h"
#include "Core/String/Text.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

class UGX_BaseOrvelIdentityData;

class UGX_OrvelIdentityRuntimeData : public UObject
{
	KCLASS(UGX_OrvelIdentityRuntimeData, UObject, KPROPERTY(OrvelIdentityName, CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(OrvelDisplayName, CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(OrvelGender, CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_OrvelIdentityRuntimeData() = default;

	FName OrvelIdentityName;
	FText OrvelDisplayName;
	ECharacterGender OrvelGender = ECharacterGender::Male;

	UGX_BaseOrvelIdentityData* GetBaseOrvelIdentityData() const;
	void SetBaseOrvelIdentityData(UGX_BaseOrvelIdentityData* InData);

private:
	TWeakObjectPtr<UGX_BaseOrvelIdentityData> BaseOrvelIdentityData;
};
