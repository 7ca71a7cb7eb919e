// UDataAsset: an object whose properties are data authored as a content file (JSON under
// Content/, see ContentLoader.h).
#pragma once

#include "Object/UObject/Object.h"

class UDataAsset : public UObject
{
	KCLASS(UDataAsset, UObject)

public:
	UDataAsset() = default;
};
