// UKestruneDevelopmentStatics: development switches that game logic consults. This program has no
// editor; "in the editor" means while a play-in-editor world is alive, and then the switches
// follow the game's developer settings.
#pragma once

#include "Object/UObject/Object.h"

class UKestruneDevelopmentStatics : public UObject
{
	KCLASS(UKestruneDevelopmentStatics, UObject)

public:
	UKestruneDevelopmentStatics() = default;

	// Whether game logic should skip directly to gameplay (skipping any match warm-up or waiting
	// for players). Always false except when playing in the editor with TestFullGameFlowInPIE set.
	static bool ShouldRunGameFlowInPIE();
	// Whether cosmetic backgrounds load: true outside the editor; in the editor unless
	// SkipLoadingCosmeticBackgroundsInPIE is set.
	static bool ShouldLoadCosmeticBackgrounds();

	// Whether a play-in-editor world is alive (and not being torn down).
	static bool IsPlayingInEditor();
};
