// UGameInstance: the object that lives for the whole run of the game, above every world: it owns
// the game-instance subsystems and its own timers, and starts the game world.
// Later layers derive the game's instance from it (session hosting, travel).
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Engine/EngineTypes.h"
#include "Object/UObject/Object.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Engine/Subsystems/SubsystemCollection.h"

#include <memory>

class APlayerController;
class UEngine;
class ULocalPlayer;
class UWorld;
class FTimerManager;

class UGameInstance : public UObject
{
	KCLASS(UGameInstance, UObject)

public:
	UGameInstance();
	~UGameInstance() override;

	// Creates the game-instance subsystems. Call Super first when overriding.
	virtual void Init();
	// Deinitialises the subsystems and clears the timers. Call Super last when overriding.
	virtual void Shutdown();
	// Creates the game world (when there is none) with the engine's start net mode, initialises its
	// actors and begins play, then calls OnStart.
	virtual void StartGameInstance();
	virtual void OnStart() {}

	bool IsInitialized() const { return bInitialized; }

	UEngine* GetEngine() const;
	UWorld* GetWorld() const override { return World; }
	// The world this instance plays in (set by StartGameInstance, or by travel later).
	void SetWorld(UWorld* InWorld) { World = InWorld; }
	bool IsDedicatedServerInstance() const;

	FTimerManager& GetTimerManager() const { return *TimerManager; }

	template <class T>
	T* GetSubsystem() const
	{
		return static_cast<T*>(SubsystemCollection.GetSubsystemInternal(T::StaticClass()));
	}
	template <class T>
	static T* GetSubsystem(const UGameInstance* GameInstance)
	{
		return GameInstance ? GameInstance->GetSubsystem<T>() : nullptr;
	}
	template <class T>
	TArray<T*> GetSubsystemArrayCopy() const
	{
		return SubsystemCollection.GetSubsystemArrayCopy<T>();
	}
	// Creates a subsystem of SubsystemClass by hand, whatever its ShouldCreateSubsystem answers.
	// Null for a class that is not a concrete UGameInstanceSubsystem or before Init.
	UGameInstanceSubsystem* AddSubsystem(UClass* SubsystemClass);

	// Local players (defined with the game framework classes, Engine/GameFramework/).
	// Creates a local player of the configured class (LocalPlayerClassName in
	// [/Script/Engine.Engine]) and, with bSpawnPlayerController and a world, logs it in there.
	ULocalPlayer* CreateLocalPlayer(int32 ControllerId, FString& OutError, bool bSpawnPlayerController);
	virtual int32 AddLocalPlayer(ULocalPlayer* NewPlayer, int32 ControllerId);
	virtual bool RemoveLocalPlayer(ULocalPlayer* ExistingPlayer);
	const TArray<ULocalPlayer*>& GetLocalPlayers() const { return LocalPlayers; }
	int32 GetNumLocalPlayers() const { return LocalPlayers.Num(); }
	ULocalPlayer* GetFirstGamePlayer() const { return LocalPlayers.IsEmpty() ? nullptr : LocalPlayers[0]; }
	// The first local player's controller in World (the instance's world when null).
	APlayerController* GetFirstLocalPlayerController(const UWorld* World = nullptr) const;
	APlayerController* GetPrimaryPlayerController(bool bRequiresValidUniqueId = true) const;
	// Called when the instance moves to another world (travel); call Super.
	virtual void OnWorldChanged(UWorld* OldWorld, UWorld* NewWorld) {}

private:
	TArray<ULocalPlayer*> LocalPlayers;

	FSubsystemCollection<UGameInstanceSubsystem> SubsystemCollection;
	std::unique_ptr<FTimerManager> TimerManager;
	UWorld* World = nullptr;
	bool bInitialized = false;
};
