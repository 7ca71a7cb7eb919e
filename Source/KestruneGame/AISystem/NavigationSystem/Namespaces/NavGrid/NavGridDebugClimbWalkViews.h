// The views of how the grid connects two chosen tiles: the neighbour-trace sweep between their closest
// climbing points, one climb step replayed between them, and the walk test replayed between two chosen
// impact points with one chosen step drawn.
//
// The replays run their traces synchronously against the collision scene, with records local to the call;
// they never touch the grid's data or a worker's. Each view draws what it has reached when an input is
// missing (no start or end, a tile without a record, an index out of range, no climbing pair) and stops.
//
// Game thread only; drawn through the NavGridDebug primitives.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

class UNavDebugData;

namespace NavGridDebug
{
	using FPathTileRecordMap = TMap<FKestruneTile, FKestrunePathTileData>;

	struct FClimbingPair
	{
		// A climbable impact point of the start record and a climbable or walkable one of the end record.
		int32 StartIndex = INDEX_NONE;
		int32 EndIndex = INDEX_NONE;
	};

	// The pair with the smallest squared distance (single precision); of equal pairs the first found (lower
	// start index, then lower end index). Unset when either record has no such point.
	[[nodiscard]] TOptional<FClimbingPair> FindClosestClimbingPair(const FKestruneTileData& StartRecord, const FKestruneTileData& EndRecord);

	// The neighbour-trace shape swept between the closest climbing points of the tiles of the asset's start
	// and end locations, each moved out along its normal by the capsule radius.
	void ShowCapsuleTraces(const FTileRecordMap& Records, const UNavDebugData& Asset, const FNavGenerationData& Data,
		const FNavDebugDataSimple_Values& View);

	// One climb step between the closest climbing points of the tiles of the start and end actors: an arrow
	// 10 units above the stepped points and the step's sweep, in the view's colour, or red when it failed.
	void ShowClimbToAlgorithm(const FTileRecordMap& Records, const UNavDebugData& Asset, const FNavDebugDataSimple_Values& View,
		const FNavGenerationData& Data);

	// The walk test from impact point UseImpactPointIndexStartTile of the start actor's path tile to
	// UseImpactPointIndexEndTile of the end actor's (steps limited to ShowTraceStep + 3): the selected tiles,
	// the target's arrival sphere (red when the walk failed) and step ShowTraceStep (red unless it is the last
	// step of a successful walk).
	void ShowWalkToAlgorithm(const FPathTileRecordMap& PathTiles, const UNavDebugData& Asset, const FNavGenerationData& Data);
}
