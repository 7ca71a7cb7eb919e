// UKestruneDevelopmentStatics: development switches that game logic consults. This program has no
// editor, so both answer their outside-the-editor value.
#pragma once

#include "Object/UObject/Object.h"

class UKestruneDevelopmentStatics : public UObject
{
	KCLASS(UKestruneDevelopmentStatics, UObject)

public:
	UKestruneDevelopmentStatics() = default;

	// Whether game logic should skip directly to gameplay (skipping any match warm-up or waiting
	// for players). Always false except when playing in the editor with TestFullGameFlowInPIE set.
	static bool ShouldRunGameFlowInPIE() { return false; }
	// Whether cosmetic backgrounds load; true outside the editor.
	static bool ShouldLoadCosmeticBackgrounds() { return true; }
};
