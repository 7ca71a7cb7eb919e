/*
 * Drives a component through registration, activation, initialisation, play and destruction, with
 * one flag per state that guards against running a step twice. Registering can run straight on
 * into initialisation and BeginPlay when the owner is already that far; destruction undoes the
 * steps in reverse. The tick function joins the world's schedule when play begins and leaves it
 * when play ends or the component is unregistered. The owner is not stored but looked up through
 * the outer chain.
 */
#include "Engine/Components/ActorComponent.h"

#include "Engine/Engine/EngineLog.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

void FActorComponentTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
	// The tick function is registered just before BeginPlay, so a tick that arrives before the
	// component has begun play is dropped here. IsValid comes first because it also rejects a null
	// Target.
	if (IsValid(Target) && !Target->IsBeingDestroyed() && Target->HasBegunPlay())
	{
		Target->TickComponent(DeltaTime, TickType, this);
	}
}

FString FActorComponentTickFunction::DiagnosticMessage() const
{
	return Target ? Target->GetFullName() + FString(TEXT("[TickComponent]")) : FString(TEXT("[TickComponent]"));
}

const FTickFunction* FActorComponentTickFunction::GetImplicitPrerequisite() const
{
	AActor* Owner = Target ? Target->GetOwner() : nullptr;
	return Owner ? &Owner->PrimaryActorTick : nullptr;
}

UActorComponent::UActorComponent()
{
	PrimaryComponentTick.Target = this;
	PrimaryComponentTick.TickGroup = TG_DuringPhysics;
	PrimaryComponentTick.bCanEverTick = false;
	PrimaryComponentTick.bStartWithTickEnabled = true;
}

void UActorComponent::PostInitProperties()
{
	Super::PostInitProperties();
	if (IsTemplate())
	{
		return;
	}
	if (AActor* Owner = FindOwnerFromOuter())
	{
		// Registration adds the component again, so AddOwnedComponent has to accept one that is
		// already listed.
		Owner->AddOwnedComponent(this);
	}
}

void UActorComponent::BeginDestroy()
{
	// The tick function is a member of this object, so it must leave the schedule before the
	// memory goes away.
	PrimaryComponentTick.UnRegisterTickFunction();
	if (!IsTemplate())
	{
		if (AActor* Owner = GetOwner())
		{
			Owner->RemoveOwnedComponent(this);
		}
	}
	Super::BeginDestroy();
}

AActor* UActorComponent::FindOwnerFromOuter() const
{
	// Searches outward through the outers, so a component nested inside another component still
	// finds its actor.
	return GetTypedOuter<AActor>();
}

AActor* UActorComponent::GetOwner() const
{
	return FindOwnerFromOuter();
}

UWorld* UActorComponent::GetWorld() const
{
	// The registered world wins; before registration the answer comes from the owner and may be
	// null.
	if (RegisteredWorld)
	{
		return RegisteredWorld;
	}
	AActor* Owner = GetOwner();
	return Owner ? Owner->GetWorld() : nullptr;
}

ENetMode UActorComponent::GetNetMode() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetNetMode() : NM_Standalone;
}

void UActorComponent::RegisterComponent()
{
	AActor* Owner = GetOwner();
	UWorld* World = Owner ? Owner->GetWorld() : nullptr;
	if (!World)
	{
		UE_LOG(LogActor, Warning, TEXT("UActorComponent::RegisterComponent: %s has no owner in a world."), *GetName());
		return;
	}
	RegisterComponentWithWorld(World);
}

void UActorComponent::RegisterComponentWithWorld(UWorld* InWorld)
{
	if (bRegistered || !InWorld || IsTemplate() || bIsBeingDestroyed || !IsValid(this))
	{
		return;
	}
	AActor* Owner = GetOwner();
	if (Owner)
	{
		Owner->AddOwnedComponent(this);
	}
	// World and flag are set before OnRegister so that overrides can already use GetWorld and
	// IsRegistered.
	RegisteredWorld = InWorld;
	bRegistered = true;
	OnRegister();
	if (bAutoActivate && !bIsActive)
	{
		Activate(true);
	}

	// A component added to an actor that already plays catches up at once.
	if (Owner && Owner->IsActorInitialized() && !bHasBeenInitialized && bWantsInitializeComponent)
	{
		InitializeComponent();
	}
	if (Owner && Owner->HasActorBegunPlay() && !bHasBegunPlay)
	{
		BeginPlayFromOwner();
	}
}

void UActorComponent::UnregisterComponent()
{
	if (!bRegistered)
	{
		return;
	}
	RegisterComponentTickFunctions(false);
	// Runs while the world and the flag are still set, so overrides can reach the world they are
	// leaving.
	OnUnregister();
	bRegistered = false;
	RegisteredWorld = nullptr;
}

void UActorComponent::OnRegister()
{
}

void UActorComponent::OnUnregister()
{
}

void UActorComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	if (bIsActive)
	{
		Deactivate();
	}
}

void UActorComponent::DestroyComponent(bool bPromoteChildren)
{
	if (bIsBeingDestroyed)
	{
		return;
	}
	// Set before any teardown: a DestroyComponent call made from EndPlay returns at the check
	// above, and the component can no longer be registered or ticked.
	bIsBeingDestroyed = true;
	if (bHasBegunPlay)
	{
		EndPlayFromOwner(EEndPlayReason::Destroyed);
	}
	if (bHasBeenInitialized)
	{
		UninitializeComponent();
	}
	UnregisterComponent();
	OnComponentDestroyed(false);
	if (AActor* Owner = GetOwner())
	{
		Owner->RemoveOwnedComponent(this);
	}
	MarkAsGarbage();
}

void UActorComponent::Activate(bool bReset)
{
	// With bReset an active component passes through again, which turns its tick back on if it was
	// disabled separately.
	if (bReset || !bIsActive)
	{
		bIsActive = true;
		SetComponentTickEnabled(true);
	}
}

void UActorComponent::Deactivate()
{
	if (bIsActive)
	{
		bIsActive = false;
		SetComponentTickEnabled(false);
	}
}

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
	if (bNewActive)
	{
		Activate(bReset);
	}
	else
	{
		Deactivate();
	}
}

void UActorComponent::ToggleActive()
{
	SetActive(!bIsActive);
}

void UActorComponent::InitializeComponent()
{
	// An override that skips this base call leaves the flag false, and DestroyComponent then never
	// calls UninitializeComponent.
	bHasBeenInitialized = true;
}

void UActorComponent::UninitializeComponent()
{
	bHasBeenInitialized = false;
}

void UActorComponent::BeginPlay()
{
	bHasBegunPlay = true;
}

void UActorComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	bHasBegunPlay = false;
}

void UActorComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
}

void UActorComponent::BeginPlayFromOwner()
{
	if (bHasBegunPlay || !bRegistered)
	{
		return;
	}
	// Registered before BeginPlay so that BeginPlay can already adjust a scheduled tick, for
	// example disable it.
	RegisterComponentTickFunctions(true);
	BeginPlay();
	if (!bHasBegunPlay)
	{
		UE_LOG(LogActor, Error, TEXT("%s did not call Super::BeginPlay."), *GetFullName());
		// Forced on after the error; otherwise ExecuteTick would drop every tick and
		// EndPlayFromOwner would return early.
		bHasBegunPlay = true;
	}
}

void UActorComponent::EndPlayFromOwner(EEndPlayReason::Type EndPlayReason)
{
	if (!bHasBegunPlay)
	{
		return;
	}
	// The tick stops first, so none can reach the component once EndPlay has started tearing it
	// down.
	RegisterComponentTickFunctions(false);
	EndPlay(EndPlayReason);
	if (bHasBegunPlay)
	{
		UE_LOG(LogActor, Error, TEXT("%s did not call Super::EndPlay."), *GetFullName());
		// Cleared by force so that a later BeginPlayFromOwner is not turned away.
		bHasBegunPlay = false;
	}
}

void UActorComponent::RegisterComponentTickFunctions(bool bRegister)
{
	if (bRegister)
	{
		if (PrimaryComponentTick.bCanEverTick && !IsTemplate())
		{
			PrimaryComponentTick.Target = this;
			PrimaryComponentTick.RegisterTickFunction(GetWorld());
		}
	}
	else
	{
		// Not tied to bCanEverTick, so this also runs for a tick function that was never
		// registered.
		PrimaryComponentTick.UnRegisterTickFunction();
	}
}

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
	// For a component that cannot tick, Activate and Deactivate therefore change only the active
	// flag.
	if (PrimaryComponentTick.bCanEverTick && !IsTemplate())
	{
		PrimaryComponentTick.SetTickFunctionEnable(bEnabled);
	}
}

bool UActorComponent::IsComponentTickEnabled() const
{
	return PrimaryComponentTick.bCanEverTick && PrimaryComponentTick.IsTickFunctionEnabled();
}

void UActorComponent::SetComponentTickInterval(float TickInterval)
{
	PrimaryComponentTick.UpdateTickIntervalAndCoolDown(TickInterval);
}

void UActorComponent::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	// Both sides must be able to tick; otherwise the request is dropped silently.
	if (PrimaryComponentTick.bCanEverTick && IsValid(PrerequisiteActor) && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
	{
		PrimaryComponentTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void UActorComponent::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	if (PrimaryComponentTick.bCanEverTick && IsValid(PrerequisiteComponent) && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
	{
		PrimaryComponentTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}

bool UActorComponent::ComponentHasTag(FName Tag) const
{
	// NAME_None never matches, even if the list contains it.
	return !Tag.IsNone() && ComponentTags.Contains(Tag);
}
