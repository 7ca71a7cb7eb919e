/*
 * Runs the life of a world object from spawn to destruction and passes placement, camera and tick
 * requests on to its components. A spawn goes through PostSpawnInitialize and FinishSpawning,
 * which register and initialise the components, and then DispatchBeginPlay, which registers the
 * actor's tick and starts play. Destroy is the way out: it routes the end of play, tears the
 * components down and takes the actor off its world. Flags such as bActorIsBeingDestroyed and
 * bActorHasBegunPlay keep these steps in order and stop repeats. The actor's place in the world is
 * that of RootComponent.
 */
#include "Engine/GameFramework/Actor.h"

#include "Engine/Components/ActorComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Camera/CameraComponent.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"

// Target may be garbage or in the middle of its destruction when the tick comes round, so both
// states are checked before the call.
void FActorTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
	if (IsValid(Target) && !Target->IsActorBeingDestroyed())
	{
		Target->TickActor(DeltaTime, TickType, *this);
	}
}

FString FActorTickFunction::DiagnosticMessage() const
{
	return Target ? Target->GetFullName() + FString(TEXT("[TickActor]")) : FString(TEXT("[TickActor]"));
}

AActor::AActor()
{
	PrimaryActorTick.Target = this;
	PrimaryActorTick.TickGroup = TG_PrePhysics;
	PrimaryActorTick.bCanEverTick = false;
	PrimaryActorTick.bStartWithTickEnabled = true;
}

// Found by walking the chain of outers on each call, so it is null for an actor that does not live
// inside a world, such as a class default object.
UWorld* AActor::GetWorld() const
{
	return GetTypedOuter<UWorld>();
}

// Covers actors that are collected without Destroy having run. After a Destroy the same removals
// are simply requested again.
void AActor::BeginDestroy()
{
	RegisterAllActorTickFunctions(false, false);
	if (UWorld* World = GetWorld())
	{
		World->RemoveActor(this);
	}
	Super::BeginDestroy();
}

UGameInstance* AActor::GetGameInstance() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetGameInstance() : nullptr;
}

FTimerManager& AActor::GetWorldTimerManager() const
{
	UWorld* World = GetWorld();
	checkf(World, TEXT("%s has no world"), *GetName());
	return World->GetTimerManager();
}

ENetMode AActor::GetNetMode() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetNetMode() : NM_Standalone;
}

// Only the authority changes RemoteRole. Switching on fills it only when it is ROLE_None, so a
// role set earlier survives a repeated call; switching off resets it to ROLE_None.
void AActor::SetReplicates(bool bInReplicates)
{
	bReplicates = bInReplicates;
	if (bReplicates && Role == ROLE_Authority && RemoteRole == ROLE_None)
	{
		RemoteRole = ROLE_SimulatedProxy;
	}
	else if (!bReplicates && Role == ROLE_Authority)
	{
		RemoteRole = ROLE_None;
	}
}

// A null NewOwner skips the loop and clears the owner. If A is owned by B, then B.SetOwner(A)
// walks A, then B, finds itself and leaves its owner unchanged.
void AActor::SetOwner(AActor* NewOwner)
{
	// Refuse ownership cycles: an actor can never (indirectly) own itself.
	for (AActor* Check = NewOwner; Check; Check = Check->GetOwner())
	{
		if (Check == this)
		{
			UE_LOG(LogActor, Warning, TEXT("AActor::SetOwner: %s cannot be owned by %s (ownership cycle)."), *GetName(), *NewOwner->GetName());
			return;
		}
	}
	Owner = NewOwner;
}

bool AActor::Destroy()
{
	if (bActorIsBeingDestroyed || !IsValid(this))
	{
		return false;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return false;
	}
	// Set before any callback, so that a Destroy called from EndPlay, Destroyed or OnDestroyed
	// returns at the guard above instead of recursing.
	bActorIsBeingDestroyed = true;
	RouteEndPlay(EEndPlayReason::Destroyed);
	Destroyed();
	OnDestroyed.Broadcast(this);

	// Components go with the actor.
	const TArray<UActorComponent*> Components = OwnedComponents;
	// Last added goes first, over a copy of the list, because the callbacks may change
	// OwnedComponents while the loop runs.
	for (int32 Index = Components.Num() - 1; Index >= 0; --Index)
	{
		UActorComponent* Component = Components[Index];
		if (IsValid(Component))
		{
			Component->UnregisterComponent();
			Component->OnComponentDestroyed(true);
			Component->MarkAsGarbage();
		}
	}
	World->RemoveActor(this);
	MarkAsGarbage();
	return true;
}

void AActor::Destroyed()
{
}

// Zero or a negative value cancels: SetLifeSpan(5) destroys the actor after five seconds unless
// SetLifeSpan(0) comes first.
void AActor::SetLifeSpan(float InLifespan)
{
	UWorld* World = GetWorld();
	if (!World || bActorIsBeingDestroyed)
	{
		return;
	}
	if (InLifespan > 0.f)
	{
		World->GetTimerManager().SetTimer(TimerHandle_LifeSpanExpired, this, &AActor::LifeSpanExpired, InLifespan);
	}
	else
	{
		World->GetTimerManager().ClearTimer(TimerHandle_LifeSpanExpired);
	}
}

float AActor::GetLifeSpan() const
{
	const UWorld* World = GetWorld();
	if (!World)
	{
		return 0.f;
	}
	const float Remaining = World->GetTimerManager().GetTimerRemaining(TimerHandle_LifeSpanExpired);
	return Remaining != -1.f ? Remaining : 0.f;
}

void AActor::LifeSpanExpired()
{
	Destroy();
}

// False means the actor has no world, is already going away, or was sent to FellOutOfWorld by this
// very call, so a caller should stop working with it.
bool AActor::CheckStillInWorld()
{
	const UWorld* World = GetWorld();
	if (!IsValid(this) || IsActorBeingDestroyed() || World == nullptr)
	{
		return false;
	}
	// A proxy is left to its server, which destroys the actor there.
	if (Role != ROLE_Authority && Role != ROLE_None)
	{
		return true;
	}
	// A world that never asked for its settings has the defaults.
	const AWorldSettings* Settings = World->FindWorldSettings();
	const bool bChecks = Settings ? Settings->AreWorldBoundsChecksEnabled() : true;
	const float KillZ = Settings ? Settings->KillZ : AWorldSettings::DefaultKillZ;
	// The kill height itself is still inside: with KillZ at -1000 an actor at -1000 stays and one
	// at -1000.5 falls out.
	if (!bChecks || GetActorLocation().Z >= double(KillZ))
	{
		return true;
	}
	FellOutOfWorld();
	return false;
}

void AActor::FellOutOfWorld()
{
	SetActorHiddenInGame(true);
	Destroy();
}

void AActor::PreInitializeComponents()
{
}

void AActor::PostInitializeComponents()
{
	bActorInitialized = true;
}

void AActor::BeginPlay()
{
	// Components begin play with their owner, in creation order.
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->IsRegistered() && !Component->HasBegunPlay())
		{
			Component->BeginPlayFromOwner();
		}
	}
	// Set after the components, so the actor does not count as playing while they start.
	// DispatchBeginPlay also reads it to tell whether an override called Super.
	bActorHasBegunPlay = true;
}

void AActor::Tick(float DeltaSeconds)
{
}

void AActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Cleared first, so listeners and components already see an actor out of play; listeners run
	// before the components end theirs.
	bActorHasBegunPlay = false;
	OnEndPlay.Broadcast(this, EndPlayReason);
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->HasBegunPlay())
		{
			Component->EndPlayFromOwner(EndPlayReason);
		}
	}
}

void AActor::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	// Editor viewports tick the actors that ask for it without play having begun.
	const bool bViewportTick = TickType == LEVELTICK_ViewportsOnly && ShouldTickIfViewportsOnly();
	// DispatchBeginPlay registers the tick before BeginPlay runs, so the flag holds back ticks
	// until play has really begun.
	if ((bActorHasBegunPlay || bViewportTick) && !bActorIsBeingDestroyed)
	{
		Tick(DeltaTime);
	}
}

void AActor::DispatchBeginPlay()
{
	UWorld* World = GetWorld();
	if (bActorHasBegunPlay || bActorBeginningPlay || bActorIsBeingDestroyed || !World || !IsValid(this))
	{
		return;
	}
	// Blocks a nested call from inside BeginPlay, and lets RouteEndPlay know that an actor
	// destroyed halfway still needs its EndPlay.
	bActorBeginningPlay = true;
	bEndPlayRouted = false;
	RegisterAllActorTickFunctions(true, false);
	BeginPlay();
	bActorBeginningPlay = false;
	// RouteEndPlay clears bActorHasBegunPlay when the actor destroys itself in BeginPlay, so the
	// missing-Super error is reserved for actors not being destroyed.
	if (!bActorHasBegunPlay && !bActorIsBeingDestroyed)
	{
		UE_LOG(LogActor, Error, TEXT("%s did not call Super::BeginPlay."), *GetFullName());
		bActorHasBegunPlay = true;
	}
}

void AActor::RouteEndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (bEndPlayRouted)
	{
		return;
	}
	bEndPlayRouted = true;
	if (bActorHasBegunPlay || bActorBeginningPlay)
	{
		EndPlay(EndPlayReason);
		// AActor::EndPlay clears this too, but an override may not have called Super.
		bActorHasBegunPlay = false;
	}
	RegisterAllActorTickFunctions(false, true);
	UninitializeComponents();
}

// The root is placed before registration, so components register at the spawn spot instead of
// being moved afterwards. With bDeferConstruction the actor stays unfinished until the caller runs
// FinishSpawning.
void AActor::PostSpawnInitialize(const FTransform& SpawnTransform, AActor* InOwner, bool bDeferConstruction)
{
	if (InOwner)
	{
		SetOwner(InOwner);
	}
	if (RootComponent)
	{
		RootComponent->SetWorldTransform(SpawnTransform);
	}
	RegisterAllComponents();
	PostActorCreated();
	if (!bDeferConstruction)
	{
		FinishSpawning(SpawnTransform, true);
	}
}

// Runs once; the flag is set before the callbacks, so a nested call returns. The order matters:
// construction can still add components before InitializeComponents takes its copy of the list.
void AActor::FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform)
{
	if (bHasFinishedSpawning || bActorIsBeingDestroyed)
	{
		return;
	}
	bHasFinishedSpawning = true;
	if (!bIsDefaultTransform && RootComponent)
	{
		RootComponent->SetWorldTransform(Transform);
	}
	OnConstruction(GetActorTransform());
	PreInitializeComponents();
	InitializeComponents();
	PostInitializeComponents();
	if (!bActorInitialized && !bActorIsBeingDestroyed)
	{
		UE_LOG(LogActor, Error, TEXT("%s did not call Super::PostInitializeComponents."), *GetFullName());
		bActorInitialized = true;
	}
	UWorld* World = GetWorld();
	if (World && World->HasBegunPlay() && !bActorIsBeingDestroyed)
	{
		DispatchBeginPlay();
	}
}

// Null is accepted and leaves the actor without a root; a component of another actor is refused
// and the old root stays.
bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
	if (NewRootComponent && NewRootComponent->GetOwner() != this)
	{
		UE_LOG(LogActor, Warning, TEXT("AActor::SetRootComponent: %s does not belong to %s."), *NewRootComponent->GetName(), *GetName());
		return false;
	}
	RootComponent = NewRootComponent;
	return true;
}

// Without a root the getters from here on answer neutral values: identity, zero location and
// rotation, unit scale and the default axes.
FTransform AActor::GetActorTransform() const
{
	return RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
}

FVector AActor::GetActorLocation() const
{
	return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
}

FRotator AActor::GetActorRotation() const
{
	return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

FQuat AActor::GetActorQuat() const
{
	return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity;
}

FVector AActor::GetActorScale3D() const
{
	return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
}

FVector AActor::GetActorForwardVector() const
{
	return RootComponent ? RootComponent->GetForwardVector() : FVector::ForwardVector;
}

FVector AActor::GetActorRightVector() const
{
	return RootComponent ? RootComponent->GetRightVector() : FVector::RightVector;
}

FVector AActor::GetActorUpVector() const
{
	return RootComponent ? RootComponent->GetUpVector() : FVector::UpVector;
}

// True says only that there is a root to move. A sweep may stop short of NewLocation, so read
// OutSweepHitResult to learn about a hit.
bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	RootComponent->SetWorldLocation(NewLocation, bSweep, OutSweepHitResult, Teleport);
	return true;
}

bool AActor::SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	RootComponent->SetWorldRotation(NewRotation, false, nullptr, Teleport);
	return true;
}

bool AActor::SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	RootComponent->SetWorldRotation(NewRotation, false, nullptr, Teleport);
	return true;
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
	return true;
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (!RootComponent)
	{
		return false;
	}
	RootComponent->SetWorldTransform(NewTransform, bSweep, OutSweepHitResult, Teleport);
	return true;
}

// With bIsATest it reports whether the spot would do and moves nothing. FindTeleportSpot works on
// a copy of the destination, so the actor can land beside DestLocation when the spot was adjusted.
bool AActor::TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest, bool bNoCheck)
{
	UWorld* World = GetWorld();
	if (!RootComponent || !World)
	{
		return false;
	}
	FVector NewLocation = DestLocation;
	if (!bNoCheck && !World->FindTeleportSpot(this, NewLocation, DestRotation))
	{
		return false;
	}
	if (!bIsATest)
	{
		SetActorLocationAndRotation(NewLocation, DestRotation, false, nullptr, ETeleportType::TeleportPhysics);
	}
	return true;
}

void AActor::SetActorScale3D(const FVector& NewScale3D)
{
	if (RootComponent)
	{
		RootComponent->SetWorldScale3D(NewScale3D);
	}
}

void AActor::AddActorWorldOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent)
	{
		RootComponent->AddWorldOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
	if (ParentActor)
	{
		AttachToComponent(ParentActor->GetRootComponent(), AttachmentRules, SocketName);
	}
}

void AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
	if (RootComponent && Parent)
	{
		RootComponent->AttachToComponent(Parent, AttachmentRules, SocketName);
	}
}

void AActor::DetachFromActor(const FDetachmentTransformRules& DetachmentRules)
{
	if (RootComponent)
	{
		RootComponent->DetachFromComponent(DetachmentRules);
	}
}

AActor* AActor::GetAttachParentActor() const
{
	return RootComponent ? RootComponent->GetAttachParentActor() : nullptr;
}

UActorComponent* AActor::GetComponentByClass(UClass* ComponentClass) const
{
	if (!ComponentClass)
	{
		return nullptr;
	}
	for (UActorComponent* Component : OwnedComponents)
	{
		if (IsValid(Component) && Component->IsA(ComponentClass))
		{
			return Component;
		}
	}
	return nullptr;
}

TArray<UActorComponent*> AActor::GetComponentsByTag(UClass* ComponentClass, FName Tag) const
{
	TArray<UActorComponent*> Result;
	for (UActorComponent* Component : OwnedComponents)
	{
		if (IsValid(Component) && (!ComponentClass || Component->IsA(ComponentClass)) && Component->ComponentHasTag(Tag))
		{
			Result.Add(Component);
		}
	}
	return Result;
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
	if (Component && !Component->IsTemplate())
	{
		OwnedComponents.AddUnique(Component);
	}
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
	OwnedComponents.Remove(Component);
	// Clearing the root here keeps it from pointing at a component the actor no longer owns.
	if (Component == RootComponent)
	{
		RootComponent = nullptr;
	}
}

void AActor::RegisterAllComponents()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// Parents before children, so that a child's first world transform sees its parent's.
	const TArray<UActorComponent*> Components = OwnedComponents;
	if (RootComponent && !RootComponent->IsRegistered())
	{
		RootComponent->RegisterComponentWithWorld(World);
	}
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && !Component->IsRegistered())
		{
			Component->RegisterComponentWithWorld(World);
		}
	}
	PostRegisterAllComponents();
}

void AActor::UnregisterAllComponents()
{
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (int32 Index = Components.Num() - 1; Index >= 0; --Index)
	{
		if (IsValid(Components[Index]))
		{
			Components[Index]->UnregisterComponent();
		}
	}
}

void AActor::InitializeComponents()
{
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->IsRegistered() && Component->bWantsInitializeComponent && !Component->HasBeenInitialized())
		{
			Component->InitializeComponent();
			// The flag is forced after the error so that UninitializeComponents still pairs with
			// this call.
			if (!Component->HasBeenInitialized())
			{
				UE_LOG(LogActor, Error, TEXT("%s did not call Super::InitializeComponent."), *Component->GetFullName());
				Component->bHasBeenInitialized = true;
			}
		}
	}
}

void AActor::UninitializeComponents()
{
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->HasBeenInitialized())
		{
			Component->UninitializeComponent();
			Component->bHasBeenInitialized = false;
		}
	}
}

bool AActor::ActorHasTag(FName Tag) const
{
	return !Tag.IsNone() && Tags.Contains(Tag);
}

// The choice outlasts registration: once made, bStartWithTickEnabled no longer decides the state.
void AActor::SetActorTickEnabled(bool bEnabled)
{
	if (PrimaryActorTick.bCanEverTick && !IsTemplate())
	{
		PrimaryActorTick.SetTickFunctionEnable(bEnabled);
	}
}

// bCanEverTick is tested first because an unregistered function reports bStartWithTickEnabled,
// which the constructor sets to true even for actors that never tick.
bool AActor::IsActorTickEnabled() const
{
	return PrimaryActorTick.bCanEverTick && PrimaryActorTick.IsTickFunctionEnabled();
}

void AActor::SetActorTickInterval(float TickInterval)
{
	PrimaryActorTick.UpdateTickIntervalAndCoolDown(TickInterval);
}

// Both sides must be able to tick; a prerequisite that never registers could not order anything,
// so the request is dropped silently.
void AActor::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	if (PrimaryActorTick.bCanEverTick && IsValid(PrerequisiteActor) && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
	{
		PrimaryActorTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void AActor::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	if (PrimaryActorTick.bCanEverTick && IsValid(PrerequisiteComponent) && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
	{
		PrimaryActorTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}

// Tests only for null, so a prerequisite on an actor already marked as garbage can still be
// removed.
void AActor::RemoveTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	if (PrerequisiteActor)
	{
		PrimaryActorTick.RemovePrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void AActor::RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents)
{
	if (IsTemplate())
	{
		return;
	}
	if (bRegister)
	{
		if (PrimaryActorTick.bCanEverTick)
		{
			PrimaryActorTick.Target = this;
			PrimaryActorTick.RegisterTickFunction(GetWorld());
		}
	}
	else
	{
		// Not tied to bCanEverTick, so a function registered earlier is removed even if the flag
		// was turned off since.
		PrimaryActorTick.UnRegisterTickFunction();
	}
	if (bDoComponents)
	{
		for (UActorComponent* Component : OwnedComponents)
		{
			if (IsValid(Component))
			{
				Component->RegisterComponentTickFunctions(bRegister);
			}
		}
	}
}

void AActor::CalcCamera(float DeltaTime, FMinimalViewInfo& OutResult)
{
	if (bFindCameraComponentWhenViewTarget)
	{
		for (UActorComponent* Component : OwnedComponents)
		{
			UCameraComponent* Camera = Cast<UCameraComponent>(Component);
			if (Camera && Camera->IsActive())
			{
				Camera->GetCameraView(DeltaTime, OutResult);
				return;
			}
		}
	}
	// Fills only location and rotation; the other fields of OutResult keep what the caller put in.
	GetActorEyesViewPoint(OutResult.Location, OutResult.Rotation);
}

void AActor::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	OutLocation = GetActorLocation();
	OutRotation = GetActorRotation();
}

float AActor::GetLastRenderTime() const
{
	// Stays at -1000 when no primitive component is owned, far enough back to read as not recently
	// rendered.
	float LastRenderTime = -1000.f;
	for (UActorComponent* Component : OwnedComponents)
	{
		if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
		{
			LastRenderTime = FMath::Max(LastRenderTime, Primitive->GetLastRenderTime());
		}
	}
	return LastRenderTime;
}

bool AActor::WasRecentlyRendered(float Tolerance) const
{
	const UWorld* World = GetWorld();
	return World && double(GetLastRenderTime()) > World->GetTimeSeconds() - double(Tolerance);
}
