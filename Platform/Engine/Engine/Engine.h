// UEngine: owns the game instance, the list of worlds it ticks and the engine subsystems, and
// runs one frame per Tick:
//   1. the game-thread task queue is drained (tasks posted from worker threads run here) and the
//      on-screen debug messages age;
//   2. every world ticks (tick groups, timers, tickables, tickable world subsystems);
//   3. the game instance's timers tick;
//   4. tickable objects without a world tick;
//   5. GFrameCounter advances.
// Headless: there is no rendering, audio or viewport.
//
// Config ([/Script/Engine.Engine] in the engine ini): bUseFixedFrameRate (default false) and
// FixedFrameRate (default 30, 1 to 1000) choose a fixed tick or real time for FEngineLoop;
// [/Script/EngineSettings.GameMapsSettings] GameInstanceClass names the game instance class
// (a class path such as "/Script/KestruneGame.KestruneGameInstance"; UGameInstance when unset).
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Engine/Debug/OnScreenDebugMessages.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineTypes.h"
#include "Object/UObject/Object.h"
#include "Engine/Subsystems/EngineSubsystem.h"
#include "Engine/Subsystems/SubsystemCollection.h"

class UAssetManager;
class UGameUserSettings;
class UGameViewportClient;
class UGameInstance;
class UWorld;

class UEngine : public UObject
{
	KCLASS(UEngine, UObject)

public:
	UEngine() = default;

	// Tick rate settings (read from config by Init). A fixed rate outside MinFixedFrameRate to
	// MaxFixedFrameRate is refused with an error and the previous rate kept: beyond them one frame's
	// time or the frames of a run no longer fit the integer counts derived from them.
	bool bUseFixedFrameRate = false;
	float FixedFrameRate = 30.f;
	static constexpr float MinFixedFrameRate = 1.f;
	static constexpr float MaxFixedFrameRate = 1000.f;
	[[nodiscard]] static bool IsUsableFixedFrameRate(float Rate) { return Rate >= MinFixedFrameRate && Rate <= MaxFixedFrameRate; }

	// The net mode of the game world that StartGameInstance creates.
	ENetMode StartNetMode = NM_Standalone;
	// When set, used instead of the configured game instance class.
	UClass* GameInstanceClassOverride = nullptr;

	// The asset manager (AssetManagerClassName in [/Script/Engine.Engine]), made by Init before the
	// game instance; see Engine/Assets/AssetManager.h.
	UAssetManager* AssetManager = nullptr;
	// Made on first use by UGameUserSettings::GetGameUserSettings.
	UGameUserSettings* GameUserSettings = nullptr;
	// The headless viewport of a game that is not a dedicated server (made by Init).
	UGameViewportClient* GameViewport = nullptr;

	// Reads the config, creates the engine subsystems and the game instance (and runs its Init).
	virtual void Init();
	// Starts the game instance (which creates and starts the game world).
	virtual void Start();
	virtual void Tick(float DeltaSeconds, bool bIdleMode = false);
	// Tears every world down, shuts the game instance down and deinitialises the engine subsystems.
	virtual void PreExit();

	UGameInstance* GetGameInstance() const { return GameInstance; }
	// The game instance's world, else the first game world the engine ticks.
	UWorld* GetGameWorld() const;
	const TArray<UWorld*>& GetWorlds() const { return Worlds; }
	void AddWorld(UWorld* World);
	void RemoveWorld(UWorld* World);

	// The game instance class from config: the configured class when it is a UGameInstance class,
	// else UGameInstance (a bad name is logged).
	UClass* GetConfiguredGameInstanceClass() const;

	template <class T>
	T* GetEngineSubsystem() const
	{
		return static_cast<T*>(SubsystemCollection.GetSubsystemInternal(T::StaticClass()));
	}

	bool IsInitialized() const { return bInitialized; }

	// On-screen debug messages (see Engine/Debug/OnScreenDebugMessages.h): Key -1 adds a line that is
	// never replaced, any other key replaces its line. They age at the start of every engine tick.
	void AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop = true,
		const FVector2D& TextScale = FVector2D(1.0, 1.0));
	void ClearOnScreenDebugMessages() { OnScreenMessages.Clear(); }
	const FOnScreenDebugMessageList& GetOnScreenDebugMessages() const { return OnScreenMessages; }

private:
	FSubsystemCollection<UEngineSubsystem> SubsystemCollection;
	UGameInstance* GameInstance = nullptr;
	TArray<UWorld*> Worlds;
	FOnScreenDebugMessageList OnScreenMessages;
	bool bInitialized = false;
};
