// UNavGenerationDataAsset: the navigation set of one character kind: its grid generation settings and the
// path-search tuning that move requests copy. One world grid controller exists per asset, so the asset is
// also the identity of a navigation set. Authored as JSON under Content/ (the default one is
// "/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter").
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Assets/DataAsset.h"
#include "Object/UObject/DataValidation.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "Physics/CollisionTypes.h"
#include "Core/Containers/Array.h"
#include "Object/UObject/WeakObjectPtr.h"

class AKestruneEditorNavSystem;

class UNavGenerationDataAsset : public UDataAsset
{
	KCLASS(UNavGenerationDataAsset, UDataAsset,
		KPROPERTY(DefaultAcceptableRadius, CPF_Edit),
		KPROPERTY(GridTileSearches, CPF_Edit),
		KPROPERTY(GridTilePartPathfindingGreediness, CPF_Edit),
		KPROPERTY(TilePathfindingGreediness, CPF_Edit),
		KPROPERTY(UseFunnelSmoothing, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(UseHierarchicalSearch, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(HierarchicalRefinementPasses, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(LOSCheckRadius, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(LOSCollisionChannel, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NavGenerationData, CPF_Edit))

public:
	UNavGenerationDataAsset() = default;

	// Distance (world units) at which a move counts as having reached its destination.
	float DefaultAcceptableRadius = 5.f;
	// How many grid partitions ahead the path planner computes.
	int32 GridTileSearches = 2;
	// 0-1: higher is faster but less exact.
	float GridTilePartPathfindingGreediness = 0.f;
	float TilePathfindingGreediness = 0.f;
	bool UseFunnelSmoothing = true;
	bool UseHierarchicalSearch = false;
	int32 HierarchicalRefinementPasses = 1;
	// Radius (world units) of the line-of-sight checks of the path post-processing.
	float LOSCheckRadius = 50.f;
	ECollisionChannel LOSCollisionChannel = ECC_Visibility;
	FNavGenerationData NavGenerationData;

	[[nodiscard]] const FNavGenerationData& GetNavGenerationData() const { return NavGenerationData; }

	// The ranges the validation allows: GridSize x TileSize stays far inside 32 bits, and the partitions
	// kept around one character stay few.
	static constexpr int32 MaxGridSize = 256;
	static constexpr int32 MaxTileSize = 100000;
	static constexpr int32 MaxTileIterationsPerGameFrame = 1000000;
	static constexpr int32 MaxCharacterGridCoverage = 8;

	// The grid size must be a power of two, else the error "Use a grid size dividable by 4 in Asset: "
	// and the asset's name; GridSize (1 to MaxGridSize), TileSize (1 to MaxTileSize),
	// TileIterationsPerGameFrame (1 to MaxTileIterationsPerGameFrame) and each axis of
	// CharacterGridCoverage (0 to MaxCharacterGridCoverage) outside their ranges add one error each,
	// naming the key and the asset. Run by the content loader when the asset loads, so a refused asset
	// never reaches the grid.
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

	// ---- The editor navigation test actors using this asset (weak; editor tooling) -----------------------
	// Adds the actor unless it is listed already, then drops every entry whose actor is gone (the order of
	// the others kept).
	void Add(const TWeakObjectPtr<AKestruneEditorNavSystem>& EditorNavSystem);
	// An editor button: every live listed actor resets its test grid.
	void ResetGrid() const;
	// After the base handling, drops the gone entries and lets every live actor regenerate its grids with
	// the edited settings.
	void PostEditChangeChainProperty(FPropertyChangedChainEvent& PropertyChangedEvent) override;
	[[nodiscard]] const TArray<TWeakObjectPtr<AKestruneEditorNavSystem>>& GetEditorNavSystems() const { return EditorNavSystems; }

private:
	void RemoveStaleEditorNavSystems();

	TArray<TWeakObjectPtr<AKestruneEditorNavSystem>> EditorNavSystems;
};
