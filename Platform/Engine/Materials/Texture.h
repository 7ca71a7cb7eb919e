// UTexture, UTexture2D, UTextureCube: texture assets as references. Content names them (a material's
// texture parameters, a sky light's cubemap); a texture asset carries its size for code that reads it.
// Leaves out: pixels, mips, formats, streaming and sampling (nothing is drawn).
#pragma once

#include "Object/UObject/Object.h"

class UTexture : public UObject
{
	KCLASS(UTexture, UObject, KCLASS_PACKAGE("Engine"), KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(SizeX, CPF_Edit), KPROPERTY(SizeY, CPF_Edit))

public:
	int32 SizeX = 0;
	int32 SizeY = 0;
};

class UTexture2D : public UTexture
{
	KCLASS(UTexture2D, UTexture, KCLASS_PACKAGE("Engine"))
};

class UTextureCube : public UTexture
{
	KCLASS(UTextureCube, UTexture, KCLASS_PACKAGE("Engine"))
};
