// UInterface: the base of the U side of an interface. An interface is a pair:
//
//     class UKestruneDebugMenu : public UInterface { KINTERFACE(UKestruneDebugMenu, IKestruneDebugMenu) };
//     class IKestruneDebugMenu
//     {
//         KINTERFACE_BODY(IKestruneDebugMenu, UKestruneDebugMenu)
//     public:
//         virtual void GetDebugData(FDebugData& Out) {}
//     };
//
// and a class implements it by deriving from the I class as well as from its UObject base. Then
// Obj->Implements<UKestruneDebugMenu>(), Cast<IKestruneDebugMenu>(Obj), TScriptInterface and
// UClass::ImplementsInterface work. Interfaces are implemented in C++ only (no script-only implementers).
#pragma once

#include "Object/UObject/Object.h"

class UInterface : public UObject
{
	KCLASS(UInterface, UObject, KCLASS_FLAGS(CLASS_Interface | CLASS_Abstract))
};
