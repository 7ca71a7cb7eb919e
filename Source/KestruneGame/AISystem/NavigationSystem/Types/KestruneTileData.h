// FKestruneTileData: the trace results recorded for one tile during the surface analysis. Nine arrays of
// equal length; element i of every array describes one trace result. Which tile a record is stored under
// depends on the map holding it.
// Plain value type, no lock.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/NavTileTypes.h"
#include "Object/UObject/Object.h"

struct FKestruneTileData
{
	KSTRUCT(FKestruneTileData,
		KPROPERTY(TraceFromTiles), KPROPERTY(TraceToTiles), KPROPERTY(TraceHitTiles), KPROPERTY(ImpactPoints),
		KPROPERTY(ImpactNormals), KPROPERTY(ImpactPointTypes), KPROPERTY(SurfaceTypes), KPROPERTY(TracedFromPoints),
		KPROPERTY(ImpactPointComplexityType))

	// Tile whose centre the trace started from.
	TArray<FKestruneTile> TraceFromTiles;
	// Tile the trace was aimed at.
	TArray<FKestruneTile> TraceToTiles;
	// Tile that holds the impact point (the target tile when nothing was hit).
	TArray<FKestruneTile> TraceHitTiles;
	// Zero when nothing was hit.
	TArray<FVector> ImpactPoints;
	TArray<FVector> ImpactNormals;
	TArray<EImpactPointType> ImpactPointTypes;
	// Unknown until the surface classification.
	TArray<ETileSurfaceType> SurfaceTypes;
	// World point the trace started from.
	TArray<FVector> TracedFromPoints;
	// NoData until the standing test.
	TArray<EImpactPointComplexityType> ImpactPointComplexityType;

	// Appends one element to each of the nine arrays.
	void AddTraceResult(const FKestruneTile& FromTile, const FKestruneTile& ToTile, const FKestruneTile& HitTile,
		const FVector& ImpactPoint, const FVector& ImpactNormal, EImpactPointType ImpactType, ETileSurfaceType SurfaceType,
		const FVector& TracedFromPoint, EImpactPointComplexityType Complexity);
	// An index outside the array is reported (ensure) and nothing is written.
	void SetSurfaceType(ETileSurfaceType SurfaceType, int32 Index);

	[[nodiscard]] int32 Num() const { return ImpactPoints.Num(); }
};
