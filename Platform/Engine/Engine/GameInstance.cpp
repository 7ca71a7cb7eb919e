/*
 * Manages the game instance's life: Init brings up the subsystems, StartGameInstance makes sure
 * there is a world and begins play in it, and Shutdown returns the object to its state before
 * Init. bInitialized guards both ends, so repeated calls do nothing.
 */
#include "Engine/Engine/GameInstance.h"

#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"

UGameInstance::UGameInstance()
	: TimerManager(std::make_unique<FTimerManager>())
{
}

UGameInstance::~UGameInstance() = default;

void UGameInstance::Init()
{
	if (bInitialized || IsTemplate())
	{
		return;
	}
	// Set before the subsystems start, so an Init call made from one of them returns at once.
	bInitialized = true;
	SubsystemCollection.Initialize(this);
}

void UGameInstance::Shutdown()
{
	if (!bInitialized)
	{
		return;
	}
	SubsystemCollection.Deinitialize();
	// A fresh manager drops the pending timers, yet GetTimerManager still has an object to
	// dereference.
	TimerManager = std::make_unique<FTimerManager>();
	World = nullptr;
	bInitialized = false;
}

void UGameInstance::StartGameInstance()
{
	if (!bInitialized)
	{
		Init();
	}
	// A world given earlier through SetWorld is used as it is.
	if (!World)
	{
		const UEngine* Engine = GetEngine();
		const ENetMode NetMode = Engine ? Engine->StartNetMode : NM_Standalone;
		World = UWorld::CreateWorld(EWorldType::Game, true, FName(TEXT("GameWorld")), this, NetMode);
	}
	if (!World)
	{
		UE_LOG(LogEngine, Error, TEXT("UGameInstance::StartGameInstance: no game world could be created."));
		return;
	}
	World->SetGameInstance(this);
	World->InitializeActorsForPlay();
	World->BeginPlay();
	OnStart();
}

UEngine* UGameInstance::GetEngine() const
{
	UEngine* Engine = GetTypedOuter<UEngine>();
	return Engine ? Engine : GEngine;
}

bool UGameInstance::IsDedicatedServerInstance() const
{
	// The world's own mode wins; the engine's start mode answers only until there is a world.
	if (World)
	{
		return World->GetNetMode() == NM_DedicatedServer;
	}
	const UEngine* Engine = GetEngine();
	return Engine && Engine->StartNetMode == NM_DedicatedServer;
}

UGameInstanceSubsystem* UGameInstance::AddSubsystem(UClass* SubsystemClass)
{
	if (!SubsystemClass || !SubsystemClass->IsChildOf(UGameInstanceSubsystem::StaticClass()))
	{
		UE_LOG(LogEngine, Error, TEXT("UGameInstance::AddSubsystem: %s is not a game instance subsystem class."),
			SubsystemClass ? *SubsystemClass->GetName() : TEXT("null"));
		return nullptr;
	}
	return static_cast<UGameInstanceSubsystem*>(SubsystemCollection.AddAndInitializeSubsystem(SubsystemClass));
}
