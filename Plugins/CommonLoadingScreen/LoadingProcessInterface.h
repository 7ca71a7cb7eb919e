// ILoadingProcessInterface: anything that may need the loading screen up (a game state, one of its
// components, a player controller or its components, or a registered processor) answers
// ShouldShowLoadingScreen, with a reason for the debug text when it does.
#pragma once

#include "Core/String/String.h"
#include "Object/UObject/Interface.h"
#include "Object/UObject/Object.h"

class ULoadingProcessInterface : public UInterface
{
	KINTERFACE(ULoadingProcessInterface, ILoadingProcessInterface)
};

class ILoadingProcessInterface
{
	KINTERFACE_BODY(ILoadingProcessInterface, ULoadingProcessInterface)

public:
	// Whether TestObject implements the interface and wants the loading screen (OutReason is set then).
	static bool ShouldShowLoadingScreen(UObject* TestObject, FString& OutReason);

	// The default answer: no loading screen needed; OutReason is left alone.
	virtual bool ShouldShowLoadingScreen(FString& OutReason) const { return false; }
};
