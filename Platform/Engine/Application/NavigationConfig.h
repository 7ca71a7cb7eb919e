// FNavigationConfig: how the user interface moves focus between widgets: with the tab key, with the
// navigation keys (arrows, d-pad) and with the analog sticks past a threshold. The defaults allow all
// three; a game installs its own configuration in the application (FSlateApplication).
#pragma once

class FNavigationConfig
{
public:
	virtual ~FNavigationConfig() = default;

	// Tab and shift-tab move focus to the next and previous widget.
	bool bTabNavigation = true;
	// The navigation keys move focus.
	bool bKeyNavigation = true;
	// The analog sticks move focus once deflected past the thresholds.
	bool bAnalogNavigation = true;
	float AnalogNavigationHorizontalThreshold = 0.50f;
	float AnalogNavigationVerticalThreshold = 0.50f;
};
