/*
 * Finds, creates and validates this machine's settings object, and keeps the viewport's overlay
 * list. The settings live on GEngine and are made on first request from the configured class;
 * loading, saving and creation all pass through ValidateSettings. The viewport takes its size from
 * those settings and holds overlays through weak pointers, so listing them does not keep them
 * alive.
 */
#include "Engine/GameFramework/GameUserSettings.h"

#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/World/World.h"

UGameUserSettings::UGameUserSettings() = default;

UClass* UGameUserSettings::GetConfiguredClass()
{
	FString ClassName;
	if (GConfig && GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("GameUserSettingsClassName"), ClassName, GEngineIni))
	{
		// Spaces go first, since quotes can be stripped only once they are the outermost
		// characters.
		ClassName = ClassName.TrimStartAndEnd().TrimQuotes();
		UClass* Class = ClassName.IsEmpty() ? nullptr : FindClass(ClassName);
		if (Class && Class->IsChildOf(UGameUserSettings::StaticClass()) && !Class->HasAnyClassFlags(CLASS_Abstract))
		{
			return Class;
		}
		// An empty name counts as unset and falls back without an error in the log.
		if (!ClassName.IsEmpty())
		{
			UE_LOG(LogGameMode, Error, TEXT("GameUserSettingsClassName=%s is not a game user settings class; using GameUserSettings."), *ClassName);
		}
	}
	return UGameUserSettings::StaticClass();
}

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
	if (!GEngine)
	{
		return nullptr;
	}
	if (!IsValid(GEngine->GameUserSettings))
	{
		// Created with GEngine as its outer, and made again if the stored object is no longer
		// valid.
		GEngine->GameUserSettings = NewObject<UGameUserSettings>(GEngine, GetConfiguredClass());
		if (GEngine->GameUserSettings)
		{
			GEngine->GameUserSettings->ValidateSettings();
		}
	}
	return GEngine->GameUserSettings;
}

void UGameUserSettings::LoadSettings(bool bForceReload)
{
	if (bForceReload)
	{
		ReloadConfig();
	}
	else
	{
		LoadConfig();
	}
	ValidateSettings();
}

bool UGameUserSettings::SaveSettings()
{
	// Validating first keeps out-of-range values set directly on the fields from reaching the
	// config.
	ValidateSettings();
	return SaveConfig();
}

void UGameUserSettings::ApplySettings(bool bCheckForCommandLineOverrides)
{
	ApplyNonResolutionSettings();
}

void UGameUserSettings::SetToDefaults()
{
	FrameRateLimit = 0.f;
	bUseVSync = false;
	ResolutionSizeX = 1280;
	ResolutionSizeY = 720;
	FullscreenMode = EWindowMode::Windowed;
	AudioQualityLevel = 0;
}

void UGameUserSettings::ValidateSettings()
{
	if (!IsVersionValid())
	{
		// Version starts at 0, so settings that were never stored take the defaults silently,
		// while a stored 4 against a current 5 is logged.
		if (Version != 0)
		{
			UE_LOG(LogGameMode, Log, TEXT("Game user settings of version %d replaced by the defaults of version %d."), Version, GetCurrentVersion());
		}
		SetToDefaults();
		UpdateVersion();
	}
	// Passing the fields through their own setters clamps loaded values: a limit of -30 becomes 0
	// and an audio level of 7 becomes 3.
	SetFrameRateLimit(FrameRateLimit);
	SetAudioQualityLevel(AudioQualityLevel);
	// The mode is held as a plain int32, so config can supply a number outside the enum that
	// GetFullscreenMode would cast unchecked.
	if (FullscreenMode < EWindowMode::Fullscreen || FullscreenMode > EWindowMode::Windowed)
	{
		FullscreenMode = EWindowMode::Windowed;
	}
	SetScreenResolution(GetScreenResolution());
}

void UGameUserSettings::SetScreenResolution(FIntPoint Resolution)
{
	// A size the screen cannot have falls back to the default.
	if (Resolution.X < 1 || Resolution.Y < 1 || Resolution.X > 16384 || Resolution.Y > 16384)
	{
		// Both sides are replaced together: 0 x 1080 becomes 1280 x 720.
		Resolution = FIntPoint(1280, 720);
	}
	ResolutionSizeX = Resolution.X;
	ResolutionSizeY = Resolution.Y;
}

void UGameViewportClient::Init(UGameInstance* OwningGameInstance)
{
	GameInstance = OwningGameInstance;
}

UWorld* UGameViewportClient::GetWorld() const
{
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}

void UGameViewportClient::GetViewportSize(FVector2D& OutViewportSize) const
{
	const UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
	const FIntPoint Resolution = Settings ? Settings->GetScreenResolution() : FIntPoint(1280, 720);
	OutViewportSize = FVector2D(double(Resolution.X), double(Resolution.Y));
}

void UGameViewportClient::AddViewportWidgetContent(UObject* Content, int32 ZOrder)
{
	if (!Content)
	{
		return;
	}
	// Removing first means that adding the same content again moves it to its new order instead of
	// listing it twice.
	RemoveViewportWidgetContent(Content);
	int32 InsertAt = Contents.Num();
	for (int32 Index = 0; Index < Contents.Num(); ++Index)
	{
		// The strict comparison places equal orders after each other: adding 5 to 0, 5, 10 inserts
		// at index 2, behind the older 5.
		if (Contents[Index].ZOrder > ZOrder)
		{
			InsertAt = Index;
			break;
		}
	}
	FContent Entry;
	Entry.Object = FWeakObjectPtr(Content);
	Entry.ZOrder = ZOrder;
	Contents.Insert(Entry, InsertAt);
}

void UGameViewportClient::RemoveViewportWidgetContent(UObject* Content)
{
	// Entries whose object has died are dropped here too, whatever Content is.
	Contents.RemoveAll([Content](const FContent& Entry) { return !Entry.Object.IsValid() || Entry.Object.Get() == Content; });
}

TArray<UObject*> UGameViewportClient::GetViewportWidgetContents() const
{
	TArray<UObject*> Result;
	for (const FContent& Entry : Contents)
	{
		if (UObject* Object = Entry.Object.Get())
		{
			Result.Add(Object);
		}
	}
	return Result;
}
