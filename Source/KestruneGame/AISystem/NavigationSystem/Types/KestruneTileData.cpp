/*
 * Appends trace results to parallel arrays and lets the surface type of a stored result be
 * replaced later through its index.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"

#include "Core/Misc/AssertionMacros.h"

void FKestruneTileData::AddTraceResult(const FKestruneTile& FromTile, const FKestruneTile& ToTile, const FKestruneTile& HitTile,
	const FVector& ImpactPoint, const FVector& ImpactNormal, EImpactPointType ImpactType, ETileSurfaceType SurfaceType,
	const FVector& TracedFromPoint, EImpactPointComplexityType Complexity)
{
	// Keep all nine appends together: Num() counts ImpactPoints alone, and a skipped one would
	// shift later results against their index.
	TraceFromTiles.Add(FromTile);
	TraceToTiles.Add(ToTile);
	TraceHitTiles.Add(HitTile);
	ImpactPoints.Add(ImpactPoint);
	ImpactNormals.Add(ImpactNormal);
	ImpactPointTypes.Add(ImpactType);
	SurfaceTypes.Add(SurfaceType);
	TracedFromPoints.Add(TracedFromPoint);
	ImpactPointComplexityType.Add(Complexity);
}

void FKestruneTileData::SetSurfaceType(ETileSurfaceType SurfaceType, int32 Index)
{
	if (ensure(SurfaceTypes.IsValidIndex(Index)))
	{
		SurfaceTypes[Index] = SurfaceType;
	}
}
