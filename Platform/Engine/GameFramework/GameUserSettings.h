// UGameUserSettings: the settings of this machine's player that persist between runs (frame-rate
// limit, vsync, resolution, window mode, audio quality), read from and saved to the per-user
// GameUserSettings config (Saved/Config/), section = the class path, so that a game's subclass
// (named by GameUserSettingsClassName in [/Script/Engine.Engine]) keeps its own section.
// A stored Version other than the current one resets the settings to their defaults.
// Headless, applying the settings changes nothing that is drawn; the frame-rate limit is kept for
// whoever paces frames.
// Game thread only.
#pragma once

#include "Core/Math/IntPoint.h"
#include "Engine/Settings/DeveloperSettings.h"

namespace EWindowMode
{
	enum Type : uint8
	{
		Fullscreen,
		WindowedFullscreen,
		Windowed,
	};
}

class UGameUserSettings : public UDeveloperSettings
{
	KCLASS(UGameUserSettings, UDeveloperSettings, KCLASS_CONFIG(GameUserSettings),
		KPROPERTY(Version, CPF_Config),
		KPROPERTY(FrameRateLimit, CPF_Config),
		KPROPERTY(bUseVSync, CPF_Config),
		KPROPERTY(ResolutionSizeX, CPF_Config),
		KPROPERTY(ResolutionSizeY, CPF_Config),
		KPROPERTY(FullscreenMode, CPF_Config),
		KPROPERTY(AudioQualityLevel, CPF_Config))

public:
	UGameUserSettings();

	// The engine's settings object (made on first use), or null without an engine.
	static UGameUserSettings* GetGameUserSettings();
	// The configured class (see the header comment); UGameUserSettings when unset or unknown.
	static UClass* GetConfiguredClass();

	// Reads the settings again (from disk when bForceReload), then validates them.
	virtual void LoadSettings(bool bForceReload = false);
	// Validates, then writes them to Saved/Config/. False when the write failed.
	virtual bool SaveSettings();
	virtual void ApplySettings(bool bCheckForCommandLineOverrides);
	virtual void ApplyNonResolutionSettings() {}
	virtual void SetToDefaults();
	// Resets to the defaults when the stored version is not the current one; clamps values.
	virtual void ValidateSettings();
	virtual bool IsVersionValid() const { return Version == GetCurrentVersion(); }
	virtual void UpdateVersion() { Version = GetCurrentVersion(); }
	// Subclasses raise this when their stored form changes.
	virtual int32 GetCurrentVersion() const { return 5; }

	float GetFrameRateLimit() const { return FrameRateLimit; }
	// Zero means no limit; negative values become zero.
	void SetFrameRateLimit(float NewLimit) { FrameRateLimit = NewLimit > 0.f ? NewLimit : 0.f; }
	bool IsVSyncEnabled() const { return bUseVSync; }
	void SetVSyncEnabled(bool bEnable) { bUseVSync = bEnable; }
	FIntPoint GetScreenResolution() const { return FIntPoint(ResolutionSizeX, ResolutionSizeY); }
	void SetScreenResolution(FIntPoint Resolution);
	EWindowMode::Type GetFullscreenMode() const { return static_cast<EWindowMode::Type>(FullscreenMode); }
	void SetFullscreenMode(EWindowMode::Type InMode) { FullscreenMode = static_cast<int32>(InMode); }
	int32 GetAudioQualityLevel() const { return AudioQualityLevel; }
	void SetAudioQualityLevel(int32 QualityLevel) { AudioQualityLevel = QualityLevel < 0 ? 0 : (QualityLevel > 3 ? 3 : QualityLevel); }

	FName GetCategoryName() const override { return FName(TEXT("Engine")); }

protected:
	int32 Version = 0;
	float FrameRateLimit = 0.f;
	bool bUseVSync = false;
	int32 ResolutionSizeX = 1280;
	int32 ResolutionSizeY = 720;
	int32 FullscreenMode = EWindowMode::Windowed;
	int32 AudioQualityLevel = 0;
};
