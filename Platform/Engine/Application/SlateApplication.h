// FSlateApplication: the process's user-interface application. Headless, it draws nothing and has no
// widgets; it holds the settings the game installs for its user interface, so far the navigation
// configuration.
// Game thread only.
#pragma once

#include "Core/Templates/SharedPointer.h"
#include "Engine/Application/NavigationConfig.h"

class FSlateApplication
{
public:
	static FSlateApplication& Get()
	{
		static FSlateApplication Application;
		return Application;
	}
	static bool IsInitialized() { return true; }

	void SetNavigationConfig(TSharedRef<FNavigationConfig> InNavigationConfig) { NavigationConfig = InNavigationConfig; }
	TSharedRef<FNavigationConfig> GetNavigationConfig() const { return NavigationConfig; }

private:
	FSlateApplication() : NavigationConfig(MakeShared<FNavigationConfig>()) {}

	TSharedRef<FNavigationConfig> NavigationConfig;
};
