// UMaterialInterface: what a mesh slot or a post-process blendable holds, a material or an instance of
// one. Parameters are read by name through the chain of parents down to the base material, whose
// parameter table (names and defaults) says which names exist at all.
// Leaves out: shading, shader compilation, static switches, material functions and layers, domains
// other than the parameter table (no shading, no pixels).
//
// Game thread only.
#pragma once

#include "Core/Math/Color.h"
#include "Core/String/Name.h"
#include "Object/UObject/Object.h"

class UMaterial;
class UTexture;

class UMaterialInterface : public UObject
{
	KCLASS(UMaterialInterface, UObject, KCLASS_PACKAGE("Engine"), KCLASS_FLAGS(CLASS_Abstract))

public:
	// The base material at the end of the parent chain (null for an instance without a parent).
	virtual UMaterial* GetMaterial() { return nullptr; }
	const UMaterial* GetMaterial() const { return const_cast<UMaterialInterface*>(this)->GetMaterial(); }
	UMaterial* GetBaseMaterial() { return GetMaterial(); }

	// The value this material gives the parameter: an instance's own override, else its parent's. False
	// for a name the base material does not have.
	virtual bool GetScalarParameterValue(FName ParameterName, float& OutValue) const { return false; }
	virtual bool GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const { return false; }
	virtual bool GetTextureParameterValue(FName ParameterName, UTexture*& OutValue) const { return false; }
};
