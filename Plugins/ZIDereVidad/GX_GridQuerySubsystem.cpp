/*
 * Owns the managers and the spatial hashes of a world and connects the two. AddNewManager assigns
 * the id and makes sure the tag's grid exists; the manager then files its instances through
 * FindOrAddGrid. Filing uses exact tags, while queries match tags by hierarchy and may therefore
 * gather from several grids. Removal leaves an empty slot, which keeps all other ids pointing at
 * their managers.
 */
#include "ZIDereVidad/GX_GridQuerySubsystem.h"

#include "Core/Logging/Log.h"
#include "Engine/World/World.h"
#include "ZIDereVidad/GX_GridQueryManager.h"
#include "ZIDereVidad/GX_GridQuerySpatialHash.h"

DEFINE_LOG_CATEGORY_STATIC(LogGXGridQuery, Log, All)

UGX_GridQuerySubsystem::UGX_GridQuerySubsystem() : CellSize(FGX_GridQuerySpatialHash::DefaultCellSize) {}

// Defined here because destroying the unique_ptr members needs the complete hash type, which the
// header only declares.
UGX_GridQuerySubsystem::~UGX_GridQuerySubsystem() = default;

UGX_GridQuerySubsystem* UGX_GridQuerySubsystem::Get(const UObject* WorldContextObject)
{
	const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	return World ? World->GetSubsystem<UGX_GridQuerySubsystem>() : nullptr;
}

UGX_GridQueryManager* UGX_GridQuerySubsystem::AddNewManager(UObject* InOwner, TSubclassOf<UGX_GridQueryManager> ManagerClass,
	FGameplayTag GridTag)
{
	if (!IsValid(InOwner))
	{
		UE_LOG(LogGXGridQuery, Error, TEXT("AddNewManager: no owner given; no manager made."));
		return nullptr;
	}
	if (!GridTag.IsValid())
	{
		UE_LOG(LogGXGridQuery, Error, TEXT("AddNewManager: %s asked for a manager without a grid tag; no manager made."), *InOwner->GetName());
		return nullptr;
	}
	UClass* Class = ManagerClass ? ManagerClass.Get() : UGX_GridQueryManager::StaticClass();
	UGX_GridQueryManager* Manager = NewObject<UGX_GridQueryManager>(this, Class);
	if (Manager == nullptr)
	{
		return nullptr;
	}
	Manager->Owner = InOwner;
	Manager->OwnerClass = InOwner->GetClass();
	Manager->GridTag = GridTag;
	// The id is the index of the slot that the next line fills, so nothing may be added to
	// Managers in between.
	Manager->ManagerId = Managers.Num();
	Managers.Add(Manager);
	// Creating the grid now fixes its cell size; a later SetCellSize does not alter it.
	FindOrAddGrid(GridTag);
	return Manager;
}

void UGX_GridQuerySubsystem::RemoveManager(UGX_GridQueryManager* Manager)
{
	// The slot must hold this very manager, which makes a second removal, or a manager of another
	// world, a no-op.
	if (Manager == nullptr || !Managers.IsValidIndex(Manager->ManagerId) || Managers[Manager->ManagerId] != Manager)
	{
		return;
	}
	// Must come before the slot is cleared: the manager reaches its grid through GetSubsystem,
	// which requires the slot to hold it. Otherwise its entries would stay in the hash.
	Manager->RemoveAllInstances();
	Managers[Manager->ManagerId] = nullptr;
	Manager->MarkAsGarbage();
}

UGX_GridQueryManager* UGX_GridQuerySubsystem::GetManager(int32 ManagerId) const
{
	if (!Managers.IsValidIndex(ManagerId))
	{
		return nullptr;
	}
	UGX_GridQueryManager* Manager = Managers[ManagerId];
	return IsValid(Manager) ? Manager : nullptr;
}

int32 UGX_GridQuerySubsystem::GetNumManagers() const
{
	int32 Count = 0;
	for (const UGX_GridQueryManager* Manager : Managers)
	{
		Count += IsValid(Manager) ? 1 : 0;
	}
	return Count;
}

void UGX_GridQuerySubsystem::SetCellSize(double InCellSize)
{
	// Zero, negative and NaN sizes are ignored and the previous size stays.
	if (InCellSize > 0.0)
	{
		CellSize = InCellSize;
	}
}

FGX_GridQuerySpatialHash& UGX_GridQuerySubsystem::FindOrAddGrid(const FGameplayTag& GridTag)
{
	if (FGX_GridQuerySpatialHash* Existing = FindGrid(GridTag))
	{
		return *Existing;
	}
	FTagGrid& Grid = Grids.AddDefaulted_GetRef();
	Grid.GridTag = GridTag;
	Grid.Hash = std::make_unique<FGX_GridQuerySpatialHash>(CellSize);
	// The hash lives on the heap, so this reference survives Grids growing and moving its
	// elements.
	return *Grid.Hash;
}

FGX_GridQuerySpatialHash* UGX_GridQuerySubsystem::FindGrid(const FGameplayTag& GridTag) const
{
	for (const FTagGrid& Grid : Grids)
	{
		if (Grid.GridTag == GridTag)
		{
			return Grid.Hash.get();
		}
	}
	return nullptr;
}

template <typename FQuery>
TArray<FGX_GridQueryItem> UGX_GridQuerySubsystem::QueryGrids(const FGameplayTagContainer& GridTags, const FQuery& Query) const
{
	TArray<FGX_GridQueryItem> Items;
	for (const FTagGrid& Grid : Grids)
	{
		// A manager files under one tag only, so an instance cannot be found in two grids and the
		// results need no merging. They come grouped by grid, in the order the grids were created.
		if (Grid.GridTag.MatchesAny(GridTags))
		{
			Query(*Grid.Hash, Items);
		}
	}
	return Items;
}

TArray<FGX_GridQueryItem> UGX_GridQuerySubsystem::QueryBox(const FBox& Box, const FGameplayTagContainer& GridTags) const
{
	return QueryGrids(GridTags, [&Box](const FGX_GridQuerySpatialHash& Hash, TArray<FGX_GridQueryItem>& Out) { Hash.QueryBox(Box, Out); });
}

TArray<FGX_GridQueryItem> UGX_GridQuerySubsystem::QuerySphere(const FVector& Center, double Radius, const FGameplayTagContainer& GridTags) const
{
	return QueryGrids(GridTags,
		[&Center, Radius](const FGX_GridQuerySpatialHash& Hash, TArray<FGX_GridQueryItem>& Out) { Hash.QuerySphere(Center, Radius, Out); });
}

void UGX_GridQuerySubsystem::Deinitialize()
{
	for (UGX_GridQueryManager* Manager : Managers)
	{
		if (Manager != nullptr)
		{
			// The grids are dropped whole below, so taking entries out one by one would be wasted
			// work; clearing the record is enough.
			Manager->InstanceBoxes.Empty();
			Manager->MarkAsGarbage();
		}
	}
	// With the slots gone, GetManager answers null for every id, and a manager still referenced
	// elsewhere can no longer file anything.
	Managers.Empty();
	Grids.Empty();
	Super::Deinitialize();
}
