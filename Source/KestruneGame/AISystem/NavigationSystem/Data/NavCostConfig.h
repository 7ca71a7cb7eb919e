// FNavCostConfig: the tile costs of every navigation set (the navigation developer settings hold one).
// The tile-cost rule that reads it is FKestrunePathTileData::DetermineTileCost.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/NavTileTypes.h"
#include "Object/UObject/Object.h"

struct FNavCostConfig
{
	KSTRUCT(FNavCostConfig,
		KPROPERTY(SurfaceBaseCosts, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(DefaultSurfaceCost, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(BorderTileCost, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ClimbableTileCost, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(TileDirectionsConsideredAsOpenArea, CPF_Config | CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible),
		KPROPERTY(DirectionCosts, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MinVerticalFactor, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MinZDistanceToAcknowledge, CPF_Config | CPF_Edit | CPF_BlueprintVisible))

	// Base cost of a tile by its dominant surface type.
	TMap<ETileSurfaceType, float> SurfaceBaseCosts;
	// Base cost when the surface type has no entry.
	float DefaultSurfaceCost = 2.f;
	// Added for a border tile.
	float BorderTileCost = 5.f;
	// Added for a climbable tile.
	float ClimbableTileCost = 10.f;
	// Open directions from which a tile counts as open area.
	int32 TileDirectionsConsideredAsOpenArea = 7;
	// Added by the number of open directions of a tile.
	TMap<int32, float> DirectionCosts;
	// Vertical-movement tuning of the path planning.
	float MinVerticalFactor = 0.3f;
	// Height difference (world units) the path planning acknowledges.
	float MinZDistanceToAcknowledge = 50.f;
};
