// IKestruneDebugMenu: an object that contributes a page to the in-game debug menu.
//
// The menu calls GetDebugData every time it draws the page (build the page afresh each time) and
// OnDebugMenuButtonPressed when the user presses one of its buttons; identify the button by its Id
// (its index) or its ButtonText. Providers register through
// UKestruneDebugMenuFunctionLibrary::AddDebugContext. Game thread only.
#pragma once

#include "KestruneGame/DebugSystem/DebugData.h"
#include "Object/UObject/Interface.h"

class UKestruneDebugMenu : public UInterface
{
	KINTERFACE(UKestruneDebugMenu, IKestruneDebugMenu)
};

class IKestruneDebugMenu
{
	KINTERFACE_BODY(IKestruneDebugMenu, UKestruneDebugMenu)

public:
	virtual FDebugData GetDebugData() = 0;
	virtual void OnDebugMenuButtonPressed(FDebugButtonData& Button) {}
};
