// UGX_GridQuerySubsystem: the grid query of one world. Managers (UGX_GridQueryManager) file object
// instances under a grid tag; a query answers the instances whose boxes meet a box or a sphere, among
// the managers whose grid tag matches one of the query's tags (hierarchically: "GridQuery" finds
// "GridQuery.Pawn"; an empty tag container finds nothing). Each exact grid tag has its own spatial
// hash, so a query walks only the grids of the tags it asks for.
//
// Manager ids are the order of creation and are never reused: the id of a removed manager answers
// none for the rest of the world's life.
//
// Thread rules: AddNewManager, RemoveManager and every change of instances on the game thread only.
// GetManager, the managers' owner reads and the queries are safe from any thread while nothing
// registers, removes or changes instances (parallel conversions of query results rely on that).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SubclassOf.h"
#include "ZIDereVidad/GX_GridQueryTypes.h"

#include <memory>

class FGX_GridQuerySpatialHash;
class UGX_GridQueryManager;

class UGX_GridQuerySubsystem : public UWorldSubsystem
{
	KCLASS(UGX_GridQuerySubsystem, UWorldSubsystem)

public:
	UGX_GridQuerySubsystem();
	~UGX_GridQuerySubsystem() override;

	// The subsystem of the context object's world; null without one.
	static UGX_GridQuerySubsystem* Get(const UObject* WorldContextObject);

	// A new manager of ManagerClass (UGX_GridQueryManager when none is given) for InOwner, filed under
	// GridTag. Null, with an error in the log, for a null owner or an invalid tag.
	UGX_GridQueryManager* AddNewManager(UObject* InOwner, TSubclassOf<UGX_GridQueryManager> ManagerClass, FGameplayTag GridTag);
	// Takes the manager's instances out of the grid and forgets it; its id answers none from now on.
	void RemoveManager(UGX_GridQueryManager* Manager);
	// The live manager of that id; null for an id this subsystem does not know.
	UGX_GridQueryManager* GetManager(int32 ManagerId) const;
	int32 GetNumManagers() const;

	// The items whose boxes intersect Box (touching counts) among the managers whose tag matches one of
	// GridTags. Within one grid tag, items come in cell order.
	TArray<FGX_GridQueryItem> QueryBox(const FBox& Box, const FGameplayTagContainer& GridTags) const;
	// The items whose boxes lie within Radius of Center (touching counts), filtered as QueryBox.
	TArray<FGX_GridQueryItem> QuerySphere(const FVector& Center, double Radius, const FGameplayTagContainer& GridTags) const;

	// The cell size of the grids made from now on (world units, above 0); tests and tools set it.
	void SetCellSize(double InCellSize);

	void Deinitialize() override;

private:
	friend class UGX_GridQueryManager;

	struct FTagGrid
	{
		FGameplayTag GridTag;
		std::unique_ptr<FGX_GridQuerySpatialHash> Hash;
	};

	FGX_GridQuerySpatialHash& FindOrAddGrid(const FGameplayTag& GridTag);
	FGX_GridQuerySpatialHash* FindGrid(const FGameplayTag& GridTag) const;
	template <typename FQuery>
	TArray<FGX_GridQueryItem> QueryGrids(const FGameplayTagContainer& GridTags, const FQuery& Query) const;

	// Slot = manager id; a removed manager leaves a null slot.
	TArray<UGX_GridQueryManager*> Managers;
	TArray<FTagGrid> Grids;
	double CellSize;
};
