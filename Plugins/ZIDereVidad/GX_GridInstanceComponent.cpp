/*
 * Turns an actor or a mesh into an entry of the world's grid query and takes it back at the end of
 * play. Each filed object gets a manager of its own with a single instance, index 0. The owner is
 * filed from BeginPlay, which also decides whether ticking starts; each tick then hands the
 * owner's current box to its manager. Meshes are filed on request and are not followed. Both kinds
 * of manager are remembered here, because UnregisterAll can only remove what these members still
 * point to.
 */
#include "ZIDereVidad/GX_GridInstanceComponent.h"

#include "Core/Logging/Log.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"
#include "ZIDereVidad/GX_GridQueryManager.h"
#include "ZIDereVidad/GX_GridQuerySubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogGXGridInstance, Log, All)

KCLASS_DEFINE(UGX_GridInstanceComponent,
	KPROPERTY(GridTag, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(bRegisterOwnerAtBeginPlay, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(bFollowOwnerMovement, CPF_Edit | CPF_BlueprintVisible))

UGX_GridInstanceComponent::UGX_GridInstanceComponent()
{
	// Ticking is possible but starts switched off; BeginPlay turns it on only when there is an
	// owner entry to follow. The post-physics group makes the tick read bounds after the frame's
	// simulation has moved the owner.
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

FBox UGX_GridInstanceComponent::GetOwnerWorldBox(const AActor* Owner)
{
	if (Owner == nullptr)
	{
		// This box is marked invalid, so AddInstance and UpdateInstance both refuse it.
		return FBox(ForceInit);
	}
	if (const UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(Owner->GetRootComponent()))
	{
		return Root->Bounds.GetBox();
	}
	const FVector Location = Owner->GetActorLocation();
	// Minimum and maximum coincide, yet the box counts as valid, so an owner without a primitive
	// root still gets filed, in one cell.
	return FBox(Location, Location);
}

FGX_GridQueryItem UGX_GridInstanceComponent::RegisterInstance(UStaticMeshComponent* MeshComponent)
{
	UGX_GridQuerySubsystem* Subsystem = UGX_GridQuerySubsystem::Get(this);
	if (!IsValid(MeshComponent) || Subsystem == nullptr)
	{
		return FGX_GridQueryItem();
	}
	if (!GridTag.IsValid())
	{
		UE_LOG(LogGXGridInstance, Warning, TEXT("%s has no grid tag; %s is not filed in the grid query."), *GetName(), *MeshComponent->GetName());
		return FGX_GridQueryItem();
	}
	for (const UGX_GridQueryManager* Existing : MeshManagers)
	{
		// The answer for a mesh already filed carries the existing manager's id but index -1, so
		// callers must test the index and not the id.
		if (IsValid(Existing) && Existing->GetOwner() == MeshComponent)
		{
			return Existing->MakeItem(INDEX_NONE);
		}
	}
	UGX_GridQueryManager* Manager = Subsystem->AddNewManager(MeshComponent, UGX_GridQueryManager::StaticClass(), GridTag);
	if (Manager == nullptr)
	{
		return FGX_GridQueryItem();
	}
	const FTransform WorldTransform = MeshComponent->GetComponentTransform();
	const FGX_GridQueryItem Item = Manager->AddInstance(MeshComponent->CalcBounds(WorldTransform).GetBox(), WorldTransform, 0);
	if (Item.InstanceIndex == INDEX_NONE)
	{
		// Nothing was filed: the manager goes again, so that a later call can try once more.
		Subsystem->RemoveManager(Manager);
		return Item;
	}
	MeshManagers.Add(Manager);
	return Item;
}

void UGX_GridInstanceComponent::RegisterOwner()
{
	AActor* Owner = GetOwner();
	UGX_GridQuerySubsystem* Subsystem = UGX_GridQuerySubsystem::Get(this);
	if (!IsValid(Owner) || Subsystem == nullptr || OwnerManager != nullptr)
	{
		return;
	}
	if (!GridTag.IsValid())
	{
		UE_LOG(LogGXGridInstance, Warning, TEXT("%s of %s has no grid tag; its owner is not filed in the grid query."), *GetName(), *Owner->GetName());
		return;
	}
	// The OwnerManager test above keeps a second call from making another manager and losing the
	// pointer to the first.
	OwnerManager = Subsystem->AddNewManager(Owner, UGX_GridQueryManager::StaticClass(), GridTag);
	if (OwnerManager != nullptr)
	{
		OwnerManager->AddInstance(GetOwnerWorldBox(Owner), Owner->GetActorTransform(), 0);
	}
}

void UGX_GridInstanceComponent::UnregisterAll()
{
	UGX_GridQuerySubsystem* Subsystem = UGX_GridQuerySubsystem::Get(this);
	if (Subsystem != nullptr)
	{
		// RemoveManager ignores null, so an owner that was never filed needs no test here.
		Subsystem->RemoveManager(OwnerManager);
		for (UGX_GridQueryManager* Manager : MeshManagers)
		{
			Subsystem->RemoveManager(Manager);
		}
	}
	OwnerManager = nullptr;
	MeshManagers.Empty();
}

void UGX_GridInstanceComponent::BeginPlay()
{
	Super::BeginPlay();
	if (bRegisterOwnerAtBeginPlay)
	{
		RegisterOwner();
	}
	// Without an owner entry there is nothing to update. bFollowOwnerMovement is tested again in
	// every tick, so clearing it during play stops the updates.
	SetComponentTickEnabled(OwnerManager != nullptr && bFollowOwnerMovement);
}

void UGX_GridInstanceComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	UnregisterAll();
	Super::EndPlay(EndPlayReason);
}

void UGX_GridInstanceComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (IsValid(OwnerManager) && bFollowOwnerMovement)
	{
		// An unchanged box returns early in UpdateInstance, so an owner standing still costs a
		// lookup and a comparison.
		OwnerManager->UpdateInstance(GetOwnerWorldBox(GetOwner()), 0);
	}
}
