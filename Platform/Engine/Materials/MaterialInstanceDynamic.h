// UMaterialInstanceDynamic: a material instance made at run time (by Create, or by a mesh component for
// one of its slots) whose scalar, vector and texture parameters code sets by name. Setting a name the
// base material does not have changes nothing and warns once per material and name.
//
// Game thread only.
#pragma once

#include "Engine/Materials/MaterialInstance.h"

class UMaterialInstanceDynamic : public UMaterialInstance
{
	KCLASS(UMaterialInstanceDynamic, UMaterialInstance, KCLASS_PACKAGE("Engine"))

public:
	// A new instance of ParentMaterial owned by InOuter (the transient package when null); null without
	// a parent.
	static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name = NAME_None);

	void SetScalarParameterValue(FName ParameterName, float Value);
	void SetVectorParameterValue(FName ParameterName, const FLinearColor& Value);
	void SetTextureParameterValue(FName ParameterName, UTexture* Value);
	// Drops every override: the parent's values show through again.
	void ClearParameterValues();

	// How many parameter sets have landed (for code that follows changes).
	int32 GetParameterChangeCount() const { return ParameterChangeCount; }

private:
	bool CheckKnownParameter(FName ParameterName, bool bKnown) const;

	int32 ParameterChangeCount = 0;
};
