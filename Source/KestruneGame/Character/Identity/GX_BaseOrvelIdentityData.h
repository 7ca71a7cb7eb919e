// UGX_BaseOrvelIdentityData: the base of identity classes. Each identity is one content class derived
// from it, and that class's default object is the identity's data: its name (derived from the class's
// name when the class is saved, see PreSave), its kind, and what the class adds. It fills the shared
// runtime object of its identity (PopulateRuntimeData) through its script event.
// Game thread only.
#pragma once

#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

class UGX_OrvelIdentityRuntimeData;

class UGX_BaseOrvelIdentityData : public UObject
{
	KCLASS(UGX_BaseOrvelIdentityData, UObject, KPROPERTY(IdentityName, CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(IdentityType, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_BaseOrvelIdentityData() = default;

	// Shown, not editable: derived from the class's name on save.
	FName IdentityName;
	// Shown greyed out; set by the identity class.
	EGX_OrvelIdentityType IdentityType = EGX_OrvelIdentityType::Invalid;

	// The class of the runtime object made for this identity; script may answer a subclass.
	virtual TSubclassOf<UGX_OrvelIdentityRuntimeData> GetIdentityRuntimeDataClass() const;
	// Points a live runtime object at this identity and lets the script fill it.
	void PopulateRuntimeData(UGX_OrvelIdentityRuntimeData* RuntimeData);

	// The pre-save hook, run on the class default object before an editor writes the identity class:
	// IdentityName from the object's own name (DeriveIdentityName), then OnPreSave. There is no editor
	// here; whoever writes identity classes (tools, tests) calls it.
	virtual void PreSave();

	// The identity name of an identity class's object name: a leading "Default__" and then a leading
	// "Identity_" are removed, and a trailing "_C", all ignoring case ("Default__Identity_Ylva_C" -> "Ylva").
	static FName DeriveIdentityName(const FString& ObjectName);

protected:
	// Script event "PopulateRuntimeData": fills the runtime object's display name, gender and the rest.
	virtual void ReceivePopulateRuntimeData(UGX_OrvelIdentityRuntimeData* RuntimeData) {}
	// Script event raised at the end of PreSave.
	virtual void OnPreSave() {}
};
