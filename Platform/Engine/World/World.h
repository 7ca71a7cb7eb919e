// UWorld: the container of actors, their tick schedule, timers and world subsystems, and (through
// FWorldCollisionQueries) the collision scene and its queries.
//
// Life of a world: CreateWorld (subsystems created, OnPostWorldInitialization) ->
// InitializeActorsForPlay -> BeginPlay (actors, then subsystems' OnWorldBeginPlay, then
// OnWorldBeginPlay) -> Tick ... -> CleanupWorld (bIsTearingDown; actors end play, subsystems
// deinitialise) -> DestroyWorld.
//
// One frame of Tick: time advances; collision queries' per-frame step; tick groups TG_PrePhysics
// to TG_PostPhysics; timers; tickable objects and tickable world subsystems; TG_PostUpdateWork and
// TG_LastDemotable.
// Streamed levels: the world lists its ULevelStreaming entries (their load and visibility wishes);
// no level content is loaded.
// Leaves out: levels and their content, world settings, game mode and players (later layers add them),
// and physics simulation. Pausing is a tick kind (LEVELTICK_PauseTick): game time and timers stand
// still and only what ticks when paused runs.
//
// Game thread only, except the collision queries (see FWorldCollisionQueries).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Engine/Engine/EngineTypes.h"
#include "Engine/Engine/TickFunction.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/Object.h"
#include "Physics/WorldCollisionQueries.h"
#include "Engine/Subsystems/SubsystemCollection.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/World/WorldDelegates.h"

#include <memory>

class AActor;
class AController;
class AGameModeBase;
class AGameStateBase;
class APlayerController;
class AWorldSettings;
class UGameInstance;
class ULevelStreaming;
class UPlayer;
class FTimerManager;
struct FURL;
struct FUniqueNetIdRepl;

// A snapshot of a world's player controllers, in the order they joined (game framework).
class FConstPlayerControllerIterator
{
public:
	explicit FConstPlayerControllerIterator(const TArray<TWeakObjectPtr<APlayerController>>& InControllers)
		: Controllers(InControllers)
	{
	}
	explicit operator bool() const { return Controllers.IsValidIndex(Index); }
	FConstPlayerControllerIterator& operator++()
	{
		++Index;
		return *this;
	}
	const TWeakObjectPtr<APlayerController>& operator*() const { return Controllers[Index]; }
	const TWeakObjectPtr<APlayerController>* operator->() const { return &Controllers[Index]; }

private:
	TArray<TWeakObjectPtr<APlayerController>> Controllers;
	int32 Index = 0;
};

struct FActorSpawnParameters
{
	// A unique name is made from the class name when None; a name already used in the world fails
	// the spawn.
	FName Name;
	AActor* Owner = nullptr;
	// Leaves the actor after construction and component registration: the caller sets it up and
	// calls FinishSpawning.
	bool bDeferConstruction = false;
	// Without it a failed spawn is logged as an error; with it as a warning too, since we have no
	// collision-based placement that could fail.
	bool bNoFail = false;
};

struct FWorldInitializationValues
{
	bool bCreateNavigation = true;
	bool bCreateAISystem = true;
	bool bEnableTraceCollision = true;
};

class UWorld : public UObject, public FWorldCollisionQueries
{
	KCLASS(UWorld, UObject)

public:
	using InitializationValues = FWorldInitializationValues;

	UWorld();
	~UWorld() override;

	EWorldType::Type WorldType = EWorldType::None;
	// Set from the start of CleanupWorld on.
	bool bIsTearingDown = false;

	// Creates and initialises a world (its subsystems exist when this returns). With
	// bInformEngineOfWorld the engine ticks it.
	static UWorld* CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld = true, FName WorldName = NAME_None,
		UGameInstance* InGameInstance = nullptr, ENetMode InNetMode = NM_Standalone,
		const FWorldInitializationValues& IVS = FWorldInitializationValues());

	void InitializeActorsForPlay();
	// Begins play for every actor, then OnWorldBeginPlay of every subsystem.
	void BeginPlay();
	// Ends play for every actor and deinitialises the subsystems; the world is then torn down.
	void CleanupWorld(bool bSessionEnded = true, bool bCleanupResources = true);
	// Cleans up (when not done yet), forgets every actor and marks the world as garbage.
	void DestroyWorld(bool bInformEngineOfWorld);

	void Tick(ELevelTick TickType, float DeltaSeconds);

	ENetMode GetNetMode() const { return NetMode; }
	bool IsNetMode(ENetMode Mode) const { return NetMode == Mode; }
	// For the net layer: the mode of a world that joins or hosts a session.
	void SetNetMode(ENetMode InNetMode) { NetMode = InNetMode; }
	bool IsGameWorld() const;
	bool IsEditorWorld() const;
	bool IsPlayInEditor() const { return WorldType == EWorldType::PIE; }
	bool IsInitialized() const { return bIsWorldInitialized; }
	bool AreActorsInitialized() const { return bActorsInitialized; }
	bool HasBegunPlay() const { return bBegunPlay; }
	// Set once CleanupWorld has run.
	bool IsCleanedUp() const { return bCleanedUp; }

	// Game time: the sum of the deltas this world was ticked with, except paused ticks.
	double GetTimeSeconds() const { return TimeSeconds; }
	double GetUnpausedTimeSeconds() const { return UnpausedTimeSeconds; }
	// Wall-clock seconds since the world was created.
	double GetRealTimeSeconds() const;
	float GetDeltaSeconds() const { return DeltaTimeSeconds; }
	double TimeSince(double Time) const { return GetTimeSeconds() - Time; }
	uint64 GetFrameCount() const { return FrameCount; }

	// Spawning. Class must be a non-abstract subclass of T; a bad class, a used name or a world
	// that is tearing down gives null (logged).
	AActor* SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
	template <class T>
	T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(T::StaticClass(), nullptr, SpawnParameters));
	}
	template <class T>
	T* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, SpawnParameters));
	}
	template <class T>
	T* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation,
		const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		const FTransform Transform(Rotation, Location);
		return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, SpawnParameters));
	}
	template <class T>
	T* SpawnActor(const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return SpawnActor<T>(T::StaticClass(), Location, Rotation, SpawnParameters);
	}
	// Spawns without running construction and initialisation; call FinishSpawning on the result.
	template <class T>
	T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr)
	{
		FActorSpawnParameters Params;
		Params.Owner = Owner;
		Params.bDeferConstruction = true;
		return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, Params));
	}

	// Whether TestActor's collision (its root primitive, when that answers queries) placed at
	// TestLocation and TestRotation overlaps geometry that blocks it, ignoring the actor itself. With
	// ProposedAdjustment, also the offset that pushes it out of the bodies it starts inside (zero when
	// none can be measured).
	bool EncroachingBlockingGeometry(const AActor* TestActor, const FVector& TestLocation, const FRotator& TestRotation,
		FVector* ProposedAdjustment = nullptr) const;
	// Finds a spot at or near TestLocation where TestActor does not encroach blocking geometry and
	// writes it to TestLocation: the spot itself, else the measured push out, else the nearest free spot
	// up to two shape extents away. True at once for an actor without query collision; false (and
	// TestLocation unchanged) when nothing nearby is free.
	bool FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, FRotator TestRotation) const;

	// Same as Actor->Destroy().
	bool DestroyActor(AActor* Actor, bool bNetForce = false, bool bShouldModifyLevel = true);

	// The world's actors in spawn order; entries of destroyed actors are null until the end of the
	// frame. Prefer TActorIterator.
	const TArray<AActor*>& GetActorList() const { return Actors; }
	int32 GetActorCount() const;

	FTimerManager& GetTimerManager() const { return *TimerManager; }
	FTickTaskManager& GetTickTaskManager() { return TickTaskManager; }

	// Subsystem lookup: an instance of T or of a class derived from T, or null.
	template <class T>
	T* GetSubsystem() const
	{
		return static_cast<T*>(SubsystemCollection.GetSubsystemInternal(T::StaticClass()));
	}
	template <class T>
	static T* GetSubsystem(const UWorld* World)
	{
		return World ? World->GetSubsystem<T>() : nullptr;
	}
	UWorldSubsystem* GetSubsystemBase(UClass* SubsystemClass) const
	{
		return static_cast<UWorldSubsystem*>(SubsystemCollection.GetSubsystemInternal(SubsystemClass));
	}
	template <class T>
	TArray<T*> GetSubsystemArrayCopy() const
	{
		return SubsystemCollection.GetSubsystemArrayCopy<T>();
	}
	// Creates a subsystem of SubsystemClass by hand, whatever its ShouldCreateSubsystem answers
	// (for subsystems that the world never creates by itself). It is initialised at once, and gets
	// OnWorldBeginPlay at once when the world already plays. An existing instance of exactly that
	// class is returned instead of a second one. Null for a class that is not a concrete
	// UWorldSubsystem or when the world is tearing down.
	UWorldSubsystem* AddSubsystem(UClass* SubsystemClass);
	template <class T>
	T* AddSubsystem()
	{
		return static_cast<T*>(AddSubsystem(T::StaticClass()));
	}

	UGameInstance* GetGameInstance() const { return OwningGameInstance; }
	template <class T>
	T* GetGameInstance() const
	{
		return Cast<T>(OwningGameInstance);
	}
	void SetGameInstance(UGameInstance* InGameInstance) { OwningGameInstance = InGameInstance; }

	UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

	DECLARE_MULTICAST_DELEGATE(FOnWorldBeginPlay);
	// Broadcast after every actor and subsystem has begun play.
	FOnWorldBeginPlay OnWorldBeginPlay;

	// Engine-internal: actors call these from Destroy and spawning.
	void RemoveActor(AActor* Actor);

	// Game framework (defined with the game framework classes, Engine/GameFramework/).
	// Spawns the game mode of the URL's "game" option (else the world settings' or the configured
	// default) and runs its InitGame; only where this machine has authority. False on error.
	bool SetGameMode(const FURL& InURL);
	AGameModeBase* GetAuthGameMode() const { return AuthorityGameMode; }
	template <class T>
	T* GetAuthGameMode() const
	{
		return Cast<T>(AuthorityGameMode);
	}
	AGameStateBase* GetGameState() const { return GameState; }
	template <class T>
	T* GetGameState() const
	{
		return Cast<T>(GameState);
	}
	void SetGameState(AGameStateBase* NewGameState) { GameState = NewGameState; }
	// The world settings actor, spawned on first use (WorldSettingsClassName in [/Script/Engine.Engine]).
	AWorldSettings* GetWorldSettings() const;
	// The world settings actor when one exists (null before the first use); spawns nothing.
	AWorldSettings* FindWorldSettings() const;
	// Logs a player in through the game mode (Login, then PostLogin); null with Error filled when refused.
	APlayerController* SpawnPlayActor(UPlayer* Player, ENetRole RemoteRole, const FURL& InURL, const FUniqueNetIdRepl& UniqueId,
		FString& Error, uint8 InNetPlayerIndex = 0);
	APlayerController* GetFirstPlayerController() const;
	// The frame's views: every player controller's camera update, then the render-visibility stamp of
	// the primitives that the local players' views see.
	void UpdatePlayerViews(float DeltaSeconds);
	// An editor world's viewports-only tick before play: the actors that ShouldTickIfViewportsOnly and
	// whose tick is enabled, in spawn order, each followed by its ticking components.
	void TickViewportsOnlyActors(float DeltaSeconds);
	FConstPlayerControllerIterator GetPlayerControllerIterator() const
	{
		return FConstPlayerControllerIterator(PlayerControllerList);
	}
	int32 GetNumPlayerControllers() const { return PlayerControllerList.Num(); }
	void AddController(AController* Controller);
	void RemoveController(AController* Controller);
	// Asks the game mode to travel the server (and its players) to another map; false when refused.
	bool ServerTravel(const FString& InURL, bool bAbsolute = false, bool bShouldSkipGameNotify = false);
	// The URL this world was loaded with.
	const FString& GetMapURL() const { return MapURL; }
	void SetMapURL(const FString& InURL) { MapURL = InURL; }
	// Set while a server travel is pending; the engine performs it at the end of the frame.
	FString NextURL;

	// The world's streamed levels, in the order they were added.
	const TArray<ULevelStreaming*>& GetStreamingLevels() const { return StreamingLevels; }
	// Adds a streamed level (owned by this world) unless it is null or listed already.
	void AddStreamingLevel(ULevelStreaming* StreamingLevel);
	// The streamed level of that package name, or null.
	ULevelStreaming* FindStreamingLevel(FName PackageName) const;

private:
	void InitWorld(const InitializationValues& IVS);
	void CompactActorList();

	AGameModeBase* AuthorityGameMode = nullptr;
	AGameStateBase* GameState = nullptr;
	mutable AWorldSettings* WorldSettings = nullptr;
	TArray<TWeakObjectPtr<APlayerController>> PlayerControllerList;
	FString MapURL;
	TArray<ULevelStreaming*> StreamingLevels;

	std::unique_ptr<FTimerManager> TimerManager;
	FTickTaskManager TickTaskManager;
	FSubsystemCollection<UWorldSubsystem> SubsystemCollection;
	TArray<AActor*> Actors;
	UGameInstance* OwningGameInstance = nullptr;
	ENetMode NetMode = NM_Standalone;
	double TimeSeconds = 0.0;
	double UnpausedTimeSeconds = 0.0;
	double RealTimeStart = 0.0;
	float DeltaTimeSeconds = 0.f;
	uint64 FrameCount = 0;
	int32 NumDestroyedThisFrame = 0;
	bool bIsWorldInitialized = false;
	bool bActorsInitialized = false;
	bool bBegunPlay = false;
	bool bCleanedUp = false;
	bool bInformedEngine = false;
	bool bInTick = false;
};
