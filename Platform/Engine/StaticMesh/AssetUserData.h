// UAssetUserData: a piece of data that gameplay code attaches to an asset or a component (tags,
// per-asset settings) and finds again by class.
// Leaves out: editor hooks (draw callbacks, property-change notifications) and saving with the owner.
#pragma once

#include "Object/UObject/Object.h"

class UAssetUserData : public UObject
{
	KCLASS(UAssetUserData, UObject, KCLASS_PACKAGE("Engine"))
};
