/*
 * Runs the life of a world: it creates it, starts and ends play, advances it frame by frame, and
 * spawns and removes its actors. CreateWorld must come first, since it runs InitWorld and so
 * brings up the subsystems; BeginPlay, Tick, CleanupWorld and DestroyWorld follow. These steps
 * share a few state flags that turn away repeated or late calls, so their order of setting
 * matters. The actor list is the other shared state: spawning appends to it, destruction during a
 * tick only blanks entries, and the end of the tick closes the gaps.
 */
#include "Engine/World/World.h"

#include "Physics/Debug/DebugDrawRecorder.h"

#include "Core/HAL/PlatformTime.h"
#include "Engine/Components/ActorComponent.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/Engine/TickableGameObject.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/LevelStreaming.h"

FWorldDelegates::FWorldEvent FWorldDelegates::OnPostWorldCreation;
FWorldDelegates::FWorldEvent FWorldDelegates::OnPreWorldInitialization;
FWorldDelegates::FWorldEvent FWorldDelegates::OnPostWorldInitialization;
FWorldDelegates::FOnWorldInitializedActors FWorldDelegates::OnWorldInitializedActors;
FWorldDelegates::FWorldEvent FWorldDelegates::OnWorldBeginPlay;
FWorldDelegates::FWorldEvent FWorldDelegates::OnWorldBeginTearDown;
FWorldDelegates::FWorldCleanupEvent FWorldDelegates::OnWorldCleanup;
FWorldDelegates::FWorldEvent FWorldDelegates::OnPreWorldFinishDestroy;
FWorldDelegates::FWorldTickEvent FWorldDelegates::OnWorldTickStart;
FWorldDelegates::FWorldTickEvent FWorldDelegates::OnWorldPostActorTick;

UWorld::UWorld()
	: TimerManager(std::make_unique<FTimerManager>())
	, RealTimeStart(FPlatformTime::Seconds())
{
}

// Defined here because the header only forward-declares FTimerManager, and destroying the
// unique_ptr needs the complete type.
UWorld::~UWorld() = default;

UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName,
	UGameInstance* InGameInstance, ENetMode InNetMode, const InitializationValues& IVS)
{
	UWorld* World = NewObject<UWorld>(nullptr, UWorld::StaticClass(), WorldName);
	if (!World)
	{
		UE_LOG(LogWorld, Error, TEXT("UWorld::CreateWorld: could not create the world %s."), *WorldName.ToString());
		return nullptr;
	}
	// Set before the first broadcast and before InitWorld, so that listeners and subsystems
	// already see the type, net mode and game instance.
	World->WorldType = InWorldType;
	World->NetMode = InNetMode;
	World->OwningGameInstance = InGameInstance;
	FWorldDelegates::OnPostWorldCreation.Broadcast(World);
	World->InitWorld(IVS);
	if (bInformEngineOfWorld && GEngine)
	{
		GEngine->AddWorld(World);
		// Remembered so that DestroyWorld takes the world off the engine even when its own
		// argument is false.
		World->bInformedEngine = true;
	}
	return World;
}

void UWorld::InitWorld(const InitializationValues& IVS)
{
	if (bIsWorldInitialized)
	{
		return;
	}
	FWorldDelegates::OnPreWorldInitialization.Broadcast(this);
	SubsystemCollection.Initialize(this);
	// A second pass, after the whole collection is initialised, so a subsystem's PostInitialize
	// can rely on the others being there.
	for (USubsystem* Subsystem : SubsystemCollection.GetAllSubsystems())
	{
		static_cast<UWorldSubsystem*>(Subsystem)->PostInitialize();
	}
	bIsWorldInitialized = true;
	FWorldDelegates::OnPostWorldInitialization.Broadcast(this);
}

bool UWorld::IsGameWorld() const
{
	// PIE counts both here and in IsEditorWorld, so the two answers do not exclude each other.
	return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview
		|| WorldType == EWorldType::GameRPC;
}

bool UWorld::IsEditorWorld() const
{
	return WorldType == EWorldType::Editor || WorldType == EWorldType::EditorPreview || WorldType == EWorldType::PIE;
}

double UWorld::GetRealTimeSeconds() const
{
	// Wall-clock time, independent of the tick deltas, so it also runs on through pauses and
	// between ticks.
	return FPlatformTime::Seconds() - RealTimeStart;
}

void UWorld::InitializeActorsForPlay()
{
	if (bActorsInitialized || bIsTearingDown)
	{
		return;
	}
	// Actors are registered and initialised as they spawn (there are no levels loaded from disk),
	// so this step only marks the world ready for play.
	bActorsInitialized = true;
	FWorldDelegates::OnWorldInitializedActors.Broadcast(FActorsInitializedParams{this, false});
}

void UWorld::BeginPlay()
{
	if (bBegunPlay || bIsTearingDown)
	{
		return;
	}
	if (!bActorsInitialized)
	{
		InitializeActorsForPlay();
	}
	// Set before the loop: an actor spawned from here on begins play by itself, and the copy taken
	// next leaves it out, so it does not begin twice.
	bBegunPlay = true;
	// Actors spawned by another actor's BeginPlay begin play as they spawn (the world already plays).
	const TArray<AActor*> ToBegin = Actors;
	for (AActor* Actor : ToBegin)
	{
		if (IsValid(Actor) && !Actor->IsActorBeingDestroyed() && Actor->IsActorInitialized())
		{
			Actor->DispatchBeginPlay();
		}
	}
	// Copied because OnWorldBeginPlay may call AddSubsystem. With bBegunPlay already set,
	// AddSubsystem notifies the newcomer itself, and the copy keeps this loop from notifying it
	// again.
	const TArray<USubsystem*> Subsystems = SubsystemCollection.GetAllSubsystems();
	for (USubsystem* Subsystem : Subsystems)
	{
		if (IsValid(Subsystem))
		{
			static_cast<UWorldSubsystem*>(Subsystem)->OnWorldBeginPlay(*this);
		}
	}
	OnWorldBeginPlay.Broadcast();
	FWorldDelegates::OnWorldBeginPlay.Broadcast(this);
}

void UWorld::CleanupWorld(bool bSessionEnded, bool bCleanupResources)
{
	if (bCleanedUp)
	{
		return;
	}
	// Raised before any callback runs: from here on SpawnActor and AddSubsystem refuse, and Tick
	// and BeginPlay return at once, so end-of-play code cannot bring the world back to life.
	bIsTearingDown = true;
	FWorldDelegates::OnWorldBeginTearDown.Broadcast(this);

	const EEndPlayReason::Type Reason = bSessionEnded ? EEndPlayReason::Quit : EEndPlayReason::LevelTransition;
	// Actors end play in spawn order; actors destroyed on the way are skipped.
	const TArray<AActor*> ToEnd = Actors;
	for (AActor* Actor : ToEnd)
	{
		if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
		{
			Actor->RouteEndPlay(Reason);
		}
	}
	bBegunPlay = false;

	// Sent after the actors have ended play but before the subsystems deinitialise, so listeners
	// can still use them. Components are unregistered only after both.
	FWorldDelegates::OnWorldCleanup.Broadcast(this, bSessionEnded, bCleanupResources);
	SubsystemCollection.Deinitialize();
	for (AActor* Actor : Actors)
	{
		if (IsValid(Actor))
		{
			Actor->UnregisterAllComponents();
		}
	}
	// A torn-down world shows nothing any more.
	GetDebugDrawRecorder().Clear();
	bCleanedUp = true;
}

void UWorld::DestroyWorld(bool bInformEngineOfWorld)
{
	if (!bCleanedUp)
	{
		// This path ends play with the reason Quit. A caller that wants LevelTransition has to run
		// CleanupWorld(false) first.
		CleanupWorld(true, true);
	}
	FWorldDelegates::OnPreWorldFinishDestroy.Broadcast(this);
	for (AActor* Actor : Actors)
	{
		if (IsValid(Actor))
		{
			for (UActorComponent* Component : Actor->GetComponents())
			{
				if (Component)
				{
					Component->MarkAsGarbage();
				}
			}
			Actor->MarkAsGarbage();
		}
	}
	Actors.Reset();
	if ((bInformEngineOfWorld || bInformedEngine) && GEngine)
	{
		GEngine->RemoveWorld(this);
		bInformedEngine = false;
	}
	MarkAsGarbage();
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters)
{
	if (!Class || !Class->IsChildOf(AActor::StaticClass()))
	{
		UE_LOG(LogWorld, Error, TEXT("UWorld::SpawnActor: %s is not an actor class."), Class ? *Class->GetName() : TEXT("null"));
		return nullptr;
	}
	if (Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogWorld, Error, TEXT("UWorld::SpawnActor: class %s is abstract."), *Class->GetName());
		return nullptr;
	}
	if (bIsTearingDown || bCleanedUp)
	{
		UE_LOG(LogWorld, Warning, TEXT("UWorld::SpawnActor: %s not spawned: the world %s is tearing down."), *Class->GetName(), *GetName());
		return nullptr;
	}
	// The name is looked up with this world as the outer. None skips the check, because a unique
	// name is then generated.
	if (!SpawnParameters.Name.IsNone() && StaticFindObject(nullptr, this, SpawnParameters.Name.ToString()))
	{
		UE_LOG(LogWorld, Error, TEXT("UWorld::SpawnActor: the name %s is already used in %s."), *SpawnParameters.Name.ToString(), *GetName());
		return nullptr;
	}
	AActor* Actor = NewObject<AActor>(this, Class, SpawnParameters.Name);
	if (!Actor)
	{
		return nullptr;
	}
	// Listed before PostSpawnInitialize, so that an actor destroyed during its own construction is
	// found by RemoveActor.
	Actors.Add(Actor);
	const FTransform SpawnTransform = Transform ? *Transform : FTransform::Identity;
	Actor->PostSpawnInitialize(SpawnTransform, SpawnParameters.Owner, SpawnParameters.bDeferConstruction);
	if (!IsValid(Actor) || Actor->IsActorBeingDestroyed())
	{
		// Destroyed by its own construction.
		return nullptr;
	}
	return Actor;
}

bool UWorld::DestroyActor(AActor* Actor, bool bNetForce, bool bShouldModifyLevel)
{
	// The null test has to come first, as the next one calls through the pointer. An actor of
	// another world gives false and is left alone.
	return Actor && Actor->GetWorld() == this && Actor->Destroy();
}

void UWorld::RemoveActor(AActor* Actor)
{
	const int32 Index = Actors.Find(Actor);
	if (Index != INDEX_NONE)
	{
		// Leave a hole: iterators and the world's own loops may be walking the list.
		Actors[Index] = nullptr;
		// Counts the holes. Destroying B of [A, B, C] during a tick leaves [A, null, C] with a
		// count of 1, and the compaction at the end of the tick makes it [A, C].
		++NumDestroyedThisFrame;
		if (!bInTick)
		{
			CompactActorList();
		}
	}
}

void UWorld::CompactActorList()
{
	if (NumDestroyedThisFrame > 0)
	{
		Actors.RemoveAll([](const AActor* Actor) { return Actor == nullptr; });
		NumDestroyedThisFrame = 0;
	}
}

// Can be lower than GetActorList().Num(), which includes the holes.
int32 UWorld::GetActorCount() const
{
	int32 Count = 0;
	for (const AActor* Actor : Actors)
	{
		if (Actor && IsValid(Actor) && !Actor->IsActorBeingDestroyed())
		{
			++Count;
		}
	}
	return Count;
}

UWorldSubsystem* UWorld::AddSubsystem(UClass* SubsystemClass)
{
	if (bIsTearingDown || bCleanedUp)
	{
		UE_LOG(LogWorld, Warning, TEXT("UWorld::AddSubsystem: the world %s is tearing down."), *GetName());
		return nullptr;
	}
	if (!SubsystemClass || !SubsystemClass->IsChildOf(UWorldSubsystem::StaticClass()))
	{
		UE_LOG(LogWorld, Error, TEXT("UWorld::AddSubsystem: %s is not a world subsystem class."),
			SubsystemClass ? *SubsystemClass->GetName() : TEXT("null"));
		return nullptr;
	}
	// The count tells a new subsystem from an existing one: going from 3 to 4 means it was created
	// and needs the calls below, while staying at 3 means the existing instance came back and has
	// had them.
	const int32 CountBefore = SubsystemCollection.GetAllSubsystems().Num();
	UWorldSubsystem* Subsystem = static_cast<UWorldSubsystem*>(SubsystemCollection.AddAndInitializeSubsystem(SubsystemClass));
	if (Subsystem && SubsystemCollection.GetAllSubsystems().Num() > CountBefore)
	{
		// A new one: bring it up to the world's state.
		Subsystem->PostInitialize();
		if (bBegunPlay)
		{
			Subsystem->OnWorldBeginPlay(*this);
		}
	}
	return Subsystem;
}

void UWorld::Tick(ELevelTick TickType, float DeltaSeconds)
{
	if (bIsTearingDown || bCleanedUp)
	{
		return;
	}
	// While this is set, RemoveActor leaves its holes in place, so indices into the list stay
	// valid for the whole frame.
	bInTick = true;
	++FrameCount;
	const bool bPaused = TickType == LEVELTICK_PauseTick;
	// Also stored on paused ticks, so GetDeltaSeconds does not drop to zero during a pause.
	DeltaTimeSeconds = DeltaSeconds;
	// Game time stands still while paused; the unpaused clock always runs.
	if (!bPaused)
	{
		// With ticks of 0.5, 0.5 paused and 0.5, TimeSeconds gains 1.0 and UnpausedTimeSeconds
		// 1.5.
		TimeSeconds += DeltaSeconds;
	}
	UnpausedTimeSeconds += DeltaSeconds;
	FWorldDelegates::OnWorldTickStart.Broadcast(this, TickType, DeltaSeconds);

	TickCollisionQueries(TimeSeconds);

	// Actors only tick once play has begun; before that, an editor world's viewports tick the actors
	// that ask for it.
	const ELevelTick ActorTickType = bBegunPlay ? TickType : LEVELTICK_TimeOnly;
	if (!bBegunPlay && TickType == LEVELTICK_ViewportsOnly && IsEditorWorld())
	{
		TickViewportsOnlyActors(DeltaSeconds);
	}
	// Before play the type passed is LEVELTICK_TimeOnly, whatever the caller asked for.
	TickTaskManager.StartFrame(TimeSeconds, DeltaSeconds, ActorTickType, NetMode == NM_DedicatedServer);
	for (ETickingGroup Group : {TG_PrePhysics, TG_StartPhysics, TG_DuringPhysics, TG_EndPhysics, TG_PostPhysics})
	{
		TickTaskManager.RunTickGroup(Group);
	}
	if (!bPaused)
	{
		// Timers fire after TG_PostPhysics and before the tickable objects, so their callbacks see
		// this frame's actor movement.
		TimerManager->Tick(DeltaSeconds);
	}
	// Called on paused frames too, with the pause state passed along.
	FTickableGameObject::TickObjects(this, bPaused, DeltaSeconds);
	// Cameras last, once everything they follow has moved.
	UpdatePlayerViews(bPaused ? 0.f : DeltaSeconds);
	for (ETickingGroup Group : {TG_PostUpdateWork, TG_LastDemotable})
	{
		TickTaskManager.RunTickGroup(Group);
	}
	TickTaskManager.EndFrame();
	FWorldDelegates::OnWorldPostActorTick.Broadcast(this, TickType, DeltaSeconds);

	// Cleared before compacting; from here on, a removal closes its own gap at once.
	bInTick = false;
	CompactActorList();
}

void UWorld::AddStreamingLevel(ULevelStreaming* StreamingLevel)
{
	if (IsValid(StreamingLevel))
	{
		// Uniqueness is by pointer, so two entries may carry the same package name;
		// FindStreamingLevel then returns the one added first.
		StreamingLevels.AddUnique(StreamingLevel);
	}
}

ULevelStreaming* UWorld::FindStreamingLevel(FName PackageName) const
{
	for (ULevelStreaming* StreamingLevel : StreamingLevels)
	{
		if (IsValid(StreamingLevel) && StreamingLevel->GetWorldAssetPackageFName() == PackageName)
		{
			return StreamingLevel;
		}
	}
	return nullptr;
}

void UWorld::TickViewportsOnlyActors(float DeltaSeconds)
{
	// Copy: a tick may spawn or destroy actors.
	const TArray<AActor*> Snapshot = Actors;
	for (AActor* Actor : Snapshot)
	{
		// Checked again for each actor, because an earlier tick in this loop may have destroyed it
		// since the snapshot.
		if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || !Actor->ShouldTickIfViewportsOnly())
		{
			continue;
		}
		if (Actor->PrimaryActorTick.bCanEverTick && Actor->PrimaryActorTick.IsTickFunctionEnabled())
		{
			Actor->TickActor(DeltaSeconds, LEVELTICK_ViewportsOnly, Actor->PrimaryActorTick);
		}
		// Copied after the actor's own tick, so components which that tick added are included, and
		// a component's tick may change the actor's list. This is reached even when the actor's
		// own tick is disabled.
		const TArray<UActorComponent*> Components = Actor->GetComponents();
		for (UActorComponent* Component : Components)
		{
			if (IsValid(Component) && Component->IsRegistered() && Component->PrimaryComponentTick.bCanEverTick &&
				Component->PrimaryComponentTick.IsTickFunctionEnabled())
			{
				Component->TickComponent(DeltaSeconds, LEVELTICK_ViewportsOnly, &Component->PrimaryComponentTick);
			}
		}
	}
}
