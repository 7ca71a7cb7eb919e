// FGX_GridQueryItem: one instance found by a grid query (or the answer to a registration): the class
// of the object its manager files it for, the id of that manager and the instance's index within it.
// A registration that the manager refused answers an item whose instance index is INDEX_NONE (-1).
#pragma once

#include "Core/CoreTypes.h"

class UClass;

struct FGX_GridQueryItem
{
	UClass* ObjectClass = nullptr;
	int32 ManagerId = INDEX_NONE;
	int32 InstanceIndex = INDEX_NONE;

	bool IsValid() const { return ManagerId != INDEX_NONE && InstanceIndex != INDEX_NONE; }
	bool operator==(const FGX_GridQueryItem& Other) const = default;
};
