// UGX_TransformScriptMixinLibrary: script methods on FTransform.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Transform.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UGX_TransformScriptMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_TransformScriptMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "FTransform"))

public:
	// The legacy memory CRC (initial value 0) of the translation's three doubles, exclusive-or the one of
	// the rotation's four doubles (X, Y, Z, W). The scale takes no part: transforms that differ only in
	// scale hash alike. Scripts key maps with it, so the value must stay as it is.
	static uint32 GetTransformHash(const FTransform& InTransform);

	// The legacy memory CRC itself: CRC-32 with the polynomial 0x04C11DB7, most significant bit first,
	// inverted before and after.
	static uint32 LegacyMemCrc(const void* Data, int32 Length, uint32 Crc = 0);
};
