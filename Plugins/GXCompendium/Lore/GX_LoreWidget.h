// UGX_LoreWidget: the base class of the compendium's lore widgets. The game's lore settings name, per kind
// of lore asset, which lore widget class shows it. There is no user interface here; the class is what
// settings and lore data refer to.
#pragma once

#include "Object/UObject/Object.h"

class UGX_LoreWidget : public UObject
{
	KCLASS(UGX_LoreWidget, UObject)

public:
	UGX_LoreWidget() = default;
};
