// AActor: an object placed in a world, with components, a root scene component for its transform,
// an owner, tags, a network role and a tick function.
//
// Life of an actor: UWorld::SpawnActor constructs it (components made by CreateDefaultSubobject
// in the constructor), registers its components, runs construction, PreInitializeComponents,
// component initialisation and PostInitializeComponents, then BeginPlay when the world already
// plays (otherwise when the world begins play). Destroy() or world teardown call EndPlay on it and
// its components; Destroy() then calls Destroyed() and marks it as garbage.
// Input: InputComponent is the actor's input component, when one was given to it (pawns of local
// players get theirs on restart).
// Leaves out: replication (a later net layer drives Role/RemoteRole), levels and physics movement.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/HAL/PlatformMisc.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Engine/Engine/EngineTypes.h"
#include "Engine/Engine/TickFunction.h"
#include "Engine/Timer/TimerHandle.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UActorComponent;
class UGameInstance;
class UInputComponent;
class USceneComponent;
class UWorld;
class FTimerManager;
struct FHitResult;
struct FMinimalViewInfo;

struct FActorTickFunction : public FTickFunction
{
	AActor* Target = nullptr;

	void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
	FString DiagnosticMessage() const override;
};

// When a replicated actor stops sending property updates (the net layer reads it).
enum ENetDormancy : uint8
{
	// Never dormant.
	DORM_Never,
	// Sends updates; may be made dormant.
	DORM_Awake,
	// Sends nothing after its initial state until woken or flushed.
	DORM_DormantAll,
	// Dormant for some connections only (treated as awake here).
	DORM_DormantPartial,
	// Dormant from the start: clients receive the initial state only, until flushed.
	DORM_Initial,
	DORM_MAX,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FActorDestroyedSignature, AActor* /*DestroyedActor*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FActorEndPlaySignature, AActor* /*Actor*/, EEndPlayReason::Type /*EndPlayReason*/);

class AActor : public UObject
{
	KCLASS(AActor, UObject)

public:
	AActor();

	// Tick settings: bCanEverTick must be set in the constructor for the actor to tick at all.
	FActorTickFunction PrimaryActorTick;

	TArray<FName> Tags;

	// The component that receives this actor's input; null until one is created for it.
	UInputComponent* InputComponent = nullptr;

	// Whether a net layer should replicate this actor.
	bool bReplicates = false;
	// Relevancy: to every connection, or only to the connection that owns the actor.
	bool bAlwaysRelevant = false;
	bool bOnlyRelevantToOwner = false;
	// Most property updates sent per second.
	float NetUpdateFrequency = 100.f;
	ENetDormancy NetDormancy = DORM_Awake;

	void SetNetDormancy(ENetDormancy NewDormancy) { NetDormancy = NewDormancy; }
	// Sends the current state once to clients even while dormant.
	void FlushNetDormancy() { ++NetDormancyFlushCount; }
	// Sends the current state at the next replication, whatever NetUpdateFrequency says; a dormant
	// actor is flushed.
	void ForceNetUpdate()
	{
		bPendingNetUpdate = true;
		if (NetDormancy > DORM_Awake)
		{
			FlushNetDormancy();
		}
	}
	uint32 GetNetDormancyFlushCount() const { return NetDormancyFlushCount; }
	bool IsNetUpdatePending() const { return bPendingNetUpdate; }
	void ClearPendingNetUpdate() { bPendingNetUpdate = false; }

	// Objects (outer: this actor) replicated with it, besides its replicated components.
	void AddReplicatedSubObject(UObject* SubObject) { if (SubObject) { ReplicatedSubObjects.AddUnique(SubObject); } }
	void RemoveReplicatedSubObject(UObject* SubObject) { ReplicatedSubObjects.Remove(SubObject); }
	bool IsReplicatedSubObjectRegistered(const UObject* SubObject) const
	{
		return ReplicatedSubObjects.Contains(TWeakObjectPtr<UObject>(const_cast<UObject*>(SubObject)));
	}
	const TArray<TWeakObjectPtr<UObject>>& GetReplicatedSubObjects() const { return ReplicatedSubObjects; }
	bool IsSupportedForNetworking() const override { return true; }

	FActorDestroyedSignature OnDestroyed;
	FActorEndPlaySignature OnEndPlay;

	// Hooks of the actor's life, in the order they run.
	virtual void PostActorCreated() {}
	virtual void PostRegisterAllComponents() {}
	virtual void OnConstruction(const FTransform& Transform) {}
	virtual void PreInitializeComponents();
	virtual void PostInitializeComponents();
	virtual void BeginPlay();
	virtual void Tick(float DeltaSeconds);
	virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
	// Called by Destroy() after EndPlay, before the actor becomes garbage.
	virtual void Destroyed();

	// Ticks the actor once; calls Tick while the actor plays.
	virtual void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction);

	UWorld* GetWorld() const override;
	// An actor collected without Destroy (marked as garbage directly) leaves its world's lists.
	void BeginDestroy() override;
	UGameInstance* GetGameInstance() const;
	template <class T>
	T* GetGameInstance() const
	{
		return Cast<T>(GetGameInstance());
	}
	FTimerManager& GetWorldTimerManager() const;
	ENetMode GetNetMode() const;

	// Authority unless a net layer has made this machine's copy a proxy.
	bool HasAuthority() const { return Role == ROLE_Authority; }
	ENetRole GetLocalRole() const { return Role; }
	ENetRole GetRemoteRole() const { return RemoteRole; }
	void SetRole(ENetRole InRole) { Role = InRole; }
	void SetRemoteRoleForBackwardsCompat(ENetRole InRemoteRole) { RemoteRole = InRemoteRole; }
	void SetReplicates(bool bInReplicates);

	AActor* GetOwner() const { return Owner.Get(); }
	template <class T>
	T* GetOwner() const
	{
		return Cast<T>(GetOwner());
	}
	virtual void SetOwner(AActor* NewOwner);

	// Marks the actor for destruction: EndPlay (it and its components), Destroyed, removal from the
	// world, garbage. False when it is already being destroyed or has no world.
	bool Destroy();
	bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }
	// Starts loading the cache lines that IsValid, GetRootComponent and IsActorBeingDestroyed read. A
	// hint only: nothing is read.
	void PrefetchRootComponentState() const
	{
		FPlatformMisc::Prefetch(this);
		FPlatformMisc::Prefetch(&RootComponent);
		FPlatformMisc::Prefetch(&bActorIsBeingDestroyed);
	}

	// Life span: the actor destroys itself (LifeSpanExpired) once InLifespan seconds of its world's game
	// time have passed. Zero or less cancels a running life span. Needs a world; without one nothing is set.
	virtual void SetLifeSpan(float InLifespan);
	// Seconds left of the life span; 0 when none is running.
	virtual float GetLifeSpan() const;
	// Called when the life span runs out: destroys the actor.
	virtual void LifeSpanExpired();

	// False when the actor has left its world: below its world settings' KillZ (while those checks are
	// on), where it falls out of the world (FellOutOfWorld). Only the authority (or an actor without
	// networking) ever leaves: a proxy follows its server. Moving components call it before they move.
	virtual bool CheckStillInWorld();
	// The actor fell below KillZ: hides and destroys it.
	virtual void FellOutOfWorld();

	// Whether the actor is hidden in game. The headless program draws nothing: the flag is kept for the
	// code that reads it back.
	void SetActorHiddenInGame(bool bNewHidden) { bHidden = bNewHidden; }
	bool IsHidden() const { return bHidden; }
	// The latest render time of the actor's primitives (-1000 when none was ever seen) and whether one
	// was seen within the last Tolerance seconds of game time.
	float GetLastRenderTime() const;
	bool WasRecentlyRendered(float Tolerance = 0.2f) const;
	bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
	bool IsActorInitialized() const { return bActorInitialized; }

	// The view through this actor when a camera manager has it as view target: its first active camera
	// component when bFindCameraComponentWhenViewTarget, else its eyes.
	virtual void CalcCamera(float DeltaTime, FMinimalViewInfo& OutResult);
	bool bFindCameraComponentWhenViewTarget = true;
	// Where the actor looks from: its location and rotation (pawns add their eye height and look along
	// their control rotation).
	virtual void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const;

	// Root component and transform. Without a root the transform reads as identity and setters fail.
	USceneComponent* GetRootComponent() const { return RootComponent; }
	bool SetRootComponent(USceneComponent* NewRootComponent);
	FTransform GetActorTransform() const;
	FVector GetActorLocation() const;
	FRotator GetActorRotation() const;
	FQuat GetActorQuat() const;
	FVector GetActorScale3D() const;
	FVector GetActorForwardVector() const;
	FVector GetActorRightVector() const;
	FVector GetActorUpVector() const;
	// Moves without sweeping (bSweep is accepted for the engine's signature; no sweep hit is reported).
	bool SetActorLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	bool SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport = ETeleportType::None);
	bool SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport = ETeleportType::None);
	bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	bool SetActorTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetActorScale3D(const FVector& NewScale3D);
	// Moves the actor to DestLocation and DestRotation as a teleport. Unless bNoCheck, the spot must be
	// free: where the actor's collision would encroach blocking geometry, a nearby free spot is taken
	// (UWorld::FindTeleportSpot), and without one nothing moves and the answer is false. With bIsATest
	// nothing moves either way; the answer says whether the teleport would succeed.
	virtual bool TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest = false, bool bNoCheck = false);
	void AddActorWorldOffset(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
	void AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
	void DetachFromActor(const FDetachmentTransformRules& DetachmentRules);
	AActor* GetAttachParentActor() const;

	// Components, in the order they were created or added.
	const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }
	template <class T>
	void GetComponents(TArray<T*>& OutComponents) const
	{
		OutComponents.Reset();
		for (UActorComponent* Component : OwnedComponents)
		{
			if (T* Typed = Cast<T>(Component))
			{
				OutComponents.Add(Typed);
			}
		}
	}
	// The first component of ComponentClass (or a subclass), or null.
	UActorComponent* GetComponentByClass(UClass* ComponentClass) const;
	UActorComponent* FindComponentByClass(UClass* ComponentClass) const { return GetComponentByClass(ComponentClass); }
	template <class T>
	T* FindComponentByClass() const
	{
		return static_cast<T*>(GetComponentByClass(T::StaticClass()));
	}
	template <class T>
	T* GetComponentByClass() const
	{
		return FindComponentByClass<T>();
	}
	TArray<UActorComponent*> GetComponentsByTag(UClass* ComponentClass, FName Tag) const;
	// Adds a component created with NewObject(this, ...) that was not made in the constructor;
	// RegisterComponent does it too.
	void AddOwnedComponent(UActorComponent* Component);
	void RemoveOwnedComponent(UActorComponent* Component);

	void RegisterAllComponents();
	void UnregisterAllComponents();
	void InitializeComponents();
	void UninitializeComponents();

	bool ActorHasTag(FName Tag) const;

	// In an editor world that has not begun play, a viewports-only tick (LEVELTICK_ViewportsOnly) ticks
	// only the actors (and their components) that answer true.
	virtual bool ShouldTickIfViewportsOnly() const { return false; }
	void SetActorTickEnabled(bool bEnabled);
	bool IsActorTickEnabled() const;
	void SetActorTickInterval(float TickInterval);
	float GetActorTickInterval() const { return PrimaryActorTick.TickInterval; }
	void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
	void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
	void RemoveTickPrerequisiteActor(AActor* PrerequisiteActor);
	virtual void RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents);

	// Engine-internal steps, driven by UWorld.
	void PostSpawnInitialize(const FTransform& SpawnTransform, AActor* InOwner, bool bDeferConstruction);
	// Finishes a deferred spawn: construction, component initialisation and (when the world plays)
	// BeginPlay.
	void FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform = false);
	void DispatchBeginPlay();
	void RouteEndPlay(const EEndPlayReason::Type EndPlayReason);

protected:
	USceneComponent* RootComponent = nullptr;
	ENetRole Role = ROLE_Authority;
	ENetRole RemoteRole = ROLE_None;

private:
	FTimerHandle TimerHandle_LifeSpanExpired;
	bool bHidden = false;
	TArray<TWeakObjectPtr<UObject>> ReplicatedSubObjects;
	uint32 NetDormancyFlushCount = 0;
	bool bPendingNetUpdate = false;
	TWeakObjectPtr<AActor> Owner;
	TArray<UActorComponent*> OwnedComponents;
	bool bActorHasBegunPlay = false;
	bool bActorIsBeingDestroyed = false;
	bool bActorInitialized = false;
	bool bActorBeginningPlay = false;
	bool bHasFinishedSpawning = false;
	bool bEndPlayRouted = false;
};
