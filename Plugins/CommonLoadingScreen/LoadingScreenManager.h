// ULoadingScreenManager: decides every frame whether the loading screen is up, and tells listeners
// when that changes (OnLoadingScreenVisibilityChangedDelegate).
//
// The screen is up while: there is no game world yet, or it has not begun play; the world has no
// game state yet (a client that waits for it); the game state, one of its components, a local
// player controller or one of its components implements ILoadingProcessInterface and asks for it;
// or a registered processor asks for it. After the last reason goes, the screen stays up for
// HoldLoadingScreenAdditionalSecs ([/Script/CommonLoadingScreen.CommonLoadingScreenSettings] in the
// game config, default 0).
// Headless, "shown" is a state with a reason text: GetDebugReasonForShowingOrHidingLoadingScreen
// always has it; GetDisplayedReason has it only while the console variable
// "GX.ShowLoadingScreenReason" is set (an empty text when the variable does not exist).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Engine/Engine/TickableGameObject.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Object/UObject/ScriptInterface.h"
#include "Object/UObject/WeakObjectPtr.h"

class ILoadingProcessInterface;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnLoadingScreenVisibilityChangedDelegate, bool);

class ULoadingScreenManager : public UGameInstanceSubsystem, public FTickableGameObject
{
	KCLASS(ULoadingScreenManager, UGameInstanceSubsystem)

public:
	ULoadingScreenManager() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Extra processors asked every frame (objects that are not found through the game state or
	// controllers, such as the asset manager). Dead objects are dropped.
	void RegisterLoadingProcessor(UObject* Processor);
	void UnregisterLoadingProcessor(UObject* Processor);

	bool GetLoadingScreenDisplayStatus() const { return bCurrentlyShowingLoadingScreen; }
	const FString& GetDebugReasonForShowingOrHidingLoadingScreen() const { return DebugReasonForShowingOrHidingLoadingScreen; }
	FString GetDisplayedReason() const;
	FOnLoadingScreenVisibilityChangedDelegate& OnLoadingScreenVisibilityChangedDelegate() { return LoadingScreenVisibilityChanged; }

	// Re-evaluates now (also done every frame).
	void UpdateLoadingScreen(float DeltaTime = 0.f);

	void Tick(float DeltaTime) override { UpdateLoadingScreen(DeltaTime); }
	ETickableTickType GetTickableTickType() const override;
	bool IsTickable() const override { return !IsTemplate(); }
	bool IsTickableWhenPaused() const override { return true; }

private:
	bool CheckForAnyNeedToShowLoadingScreen();
	bool ShouldShowLoadingScreen(float DeltaTime);

	TArray<FWeakObjectPtr> ExternalLoadingProcessors;
	FString DebugReasonForShowingOrHidingLoadingScreen;
	FOnLoadingScreenVisibilityChangedDelegate LoadingScreenVisibilityChanged;
	float SecondsSinceLastNeed = 0.f;
	bool bCurrentlyShowingLoadingScreen = false;
	bool bEvaluatedOnce = false;
};
