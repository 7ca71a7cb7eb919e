/*
 * Runs the engine object's life cycle and holds the process-wide state around it, such as the
 * frame counter, the frame-rate averages and the exit flag. Init comes first and builds what the
 * later calls use, Start hands over to the game instance, each Tick runs one frame, and PreExit
 * takes everything down again. Worlds join and leave through AddWorld and RemoveWorld; Tick and
 * PreExit walk copies of that list, so it may change under them.
 */
#include "Engine/Engine/Engine.h"

#include "Core/Async/GameThreadQueue.h"
#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/Engine/TickableGameObject.h"
#include "Engine/GameFramework/GameFrameworkClasses.h"
#include "Engine/GameFramework/GameUserSettings.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"

#include <atomic>

DEFINE_LOG_CATEGORY(LogEngine);
DEFINE_LOG_CATEGORY(LogWorld);
DEFINE_LOG_CATEGORY(LogActor);
DEFINE_LOG_CATEGORY(LogSubsystemCollection);
DEFINE_LOG_CATEGORY(LogAssets);
DEFINE_LOG_CATEGORY(LogDeveloperSettings);

uint64 GFrameCounter = 0;
float GAverageFPS = 0.f;
float GAverageMS = 0.f;
UEngine* GEngine = nullptr;

namespace
{
	// Atomic, so an exit can be requested and polled from different threads without a lock.
	std::atomic<bool> GIsRequestingExit{false};

	const TCHAR* const EngineSection = TEXT("/Script/Engine.Engine");
	const TCHAR* const GameMapsSection = TEXT("/Script/EngineSettings.GameMapsSettings");
}

void RequestEngineExit(const TCHAR* ReasonString)
{
	// This only raises the flag: whoever polls IsEngineExitRequested has to stop, and the flag
	// stays up until ResetEngineExitRequest.
	GIsRequestingExit.store(true);
}

bool IsEngineExitRequested()
{
	return GIsRequestingExit.load();
}

void ResetEngineExitRequest()
{
	GIsRequestingExit.store(false);
}

bool IsRunningDedicatedServer()
{
	// Answers false while there is no engine yet.
	return GEngine && GEngine->StartNetMode == NM_DedicatedServer;
}

UClass* UEngine::GetConfiguredGameInstanceClass() const
{
	// An override of the wrong class is passed over silently, and the configured class is tried
	// next.
	if (GameInstanceClassOverride && GameInstanceClassOverride->IsChildOf(UGameInstance::StaticClass()))
	{
		return GameInstanceClassOverride;
	}
	FString ClassName;
	if (GConfig && GConfig->GetString(GameMapsSection, TEXT("GameInstanceClass"), ClassName, GEngineIni))
	{
		ClassName = ClassName.TrimStartAndEnd().TrimQuotes();
		// An empty value or "None" means unset and falls through to the default without an error.
		if (!ClassName.IsEmpty() && ClassName != TEXT("None"))
		{
			UClass* Class = FindClass(ClassName);
			// An abstract class is refused here because Init creates an object of the returned
			// class.
			if (Class && Class->IsChildOf(UGameInstance::StaticClass()) && !Class->HasAnyClassFlags(CLASS_Abstract))
			{
				return Class;
			}
			UE_LOG(LogEngine, Error, TEXT("GameInstanceClass=%s is not a known game instance class; using GameInstance."), *ClassName);
		}
	}
	return UGameInstance::StaticClass();
}

void UEngine::Init()
{
	if (bInitialized)
	{
		return;
	}
	if (GConfig)
	{
		bool bConfigFixed = bUseFixedFrameRate;
		if (GConfig->GetBool(EngineSection, TEXT("bUseFixedFrameRate"), bConfigFixed, GEngineIni))
		{
			bUseFixedFrameRate = bConfigFixed;
		}
		float ConfigRate = FixedFrameRate;
		if (GConfig->GetFloat(EngineSection, TEXT("FixedFrameRate"), ConfigRate, GEngineIni))
		{
			// With the default of 30, a configured 0 or 2000 is refused and 30 stays. NaN is
			// refused too, since it fails both comparisons.
			if (IsUsableFixedFrameRate(ConfigRate))
			{
				FixedFrameRate = ConfigRate;
			}
			else
			{
				UE_LOG(LogEngine, Error, TEXT("[%s] FixedFrameRate=%g in %s is outside %g to %g frames per second; keeping %g."), EngineSection,
					ConfigRate, GEngineIni, MinFixedFrameRate, MaxFixedFrameRate, FixedFrameRate);
			}
		}
	}

	// Soft references resolve through the content loader from now on.
	ContentLoader::InstallLoaderHooks();
	RegisterGameFrameworkClasses();
	// A new engine starts a new frame-rate average.
	GAverageFPS = 0.f;
	// Zero marks the average as empty, so Tick takes the first frame's time as it is.
	GAverageMS = 0.f;
	SubsystemCollection.Initialize(this);
	// Made before the game instance, whose Init below may already need assets.
	UAssetManager::CreateConfiguredAssetManager(this);

	UClass* InstanceClass = GetConfiguredGameInstanceClass();
	GameInstance = NewObject<UGameInstance>(this, InstanceClass);
	if (GameInstance)
	{
		GameInstance->Init();
		// StartNetMode has to be set before Init, because the viewport is decided here. On a
		// dedicated server GameViewport stays null, and the game instance's own Init runs before
		// the viewport exists.
		if (StartNetMode != NM_DedicatedServer)
		{
			GameViewport = NewObject<UGameViewportClient>(this);
			GameViewport->Init(GameInstance);
		}
	}
	bInitialized = true;
	UE_LOG(LogEngine, Log, TEXT("Engine initialised (%s, game instance %s)."),
		bUseFixedFrameRate ? *FString::Printf(TEXT("fixed %.2f Hz"), FixedFrameRate) : TEXT("real time"),
		*InstanceClass->GetName());
}

void UEngine::Start()
{
	if (GameInstance)
	{
		GameInstance->StartGameInstance();
	}
}

void UEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
	FGameThreadTaskQueue::Get().ProcessTasks();
	OnScreenMessages.Tick(DeltaSeconds);

	// Copy: a world's tick may create or destroy worlds.
	const TArray<UWorld*> WorldsToTick = Worlds;
	for (UWorld* World : WorldsToTick)
	{
		// A world removed by an earlier world's tick is skipped; one added during this loop waits
		// for the next frame.
		if (IsValid(World) && Worlds.Contains(World))
		{
			World->Tick(LEVELTICK_All, DeltaSeconds);
		}
	}
	if (GameInstance)
	{
		GameInstance->GetTimerManager().Tick(DeltaSeconds);
	}
	FTickableGameObject::TickObjects(nullptr, false, DeltaSeconds);
	// A zero step is left out because, as the first frame, it would make the division below divide
	// by zero.
	if (DeltaSeconds > 0.f)
	{
		const float FrameMS = DeltaSeconds * 1000.f;
		// Each frame counts for a tenth: an average of 20 ms and a frame of 30 ms give 18 + 3 = 21
		// ms, or about 47.6 frames per second.
		GAverageMS = GAverageMS > 0.f ? 0.9f * GAverageMS + 0.1f * FrameMS : FrameMS;
		GAverageFPS = 1000.f / GAverageMS;
	}
	// Advanced last, so everything ticked above still sees the number of the frame it runs in.
	++GFrameCounter;
	// Log lines carry the frame they were written in.
	FLogManager::SetFrameNumber(GFrameCounter);
}

void UEngine::AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop,
	const FVector2D& TextScale)
{
	OnScreenMessages.Add(Key, TimeToDisplay, DisplayColor, DebugMessage, bNewerOnTop, TextScale);
}

void UEngine::PreExit()
{
	// Worlds first, so that actors ending play can still reach the game instance's subsystems.
	const TArray<UWorld*> WorldsToDestroy = Worlds;
	// Goes backwards, so the world added last is destroyed first.
	for (int32 Index = WorldsToDestroy.Num() - 1; Index >= 0; --Index)
	{
		UWorld* World = WorldsToDestroy[Index];
		if (IsValid(World))
		{
			World->DestroyWorld(true);
		}
	}
	Worlds.Reset();
	if (GameInstance)
	{
		GameInstance->Shutdown();
		GameInstance->MarkAsGarbage();
		GameInstance = nullptr;
	}
	// Engine subsystems go after the game instance, so its Shutdown can still use them.
	SubsystemCollection.Deinitialize();
	if (AssetManager)
	{
		AssetManager->MarkAsGarbage();
		AssetManager = nullptr;
	}
	if (GameViewport)
	{
		GameViewport->MarkAsGarbage();
		GameViewport = nullptr;
	}
	if (GameUserSettings)
	{
		GameUserSettings->MarkAsGarbage();
		GameUserSettings = nullptr;
	}
	// Lets Init run again. The frame-rate settings are not reset, so they remain in force unless
	// the config replaces them.
	bInitialized = false;
}

UWorld* UEngine::GetGameWorld() const
{
	if (GameInstance && GameInstance->GetWorld())
	{
		return GameInstance->GetWorld();
	}
	for (UWorld* World : Worlds)
	{
		if (IsValid(World) && World->IsGameWorld())
		{
			return World;
		}
	}
	return nullptr;
}

void UEngine::AddWorld(UWorld* World)
{
	if (World)
	{
		// Added once only, since a duplicate would tick the world twice per frame.
		Worlds.AddUnique(World);
	}
}

void UEngine::RemoveWorld(UWorld* World)
{
	Worlds.Remove(World);
}
