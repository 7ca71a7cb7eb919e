// The views of the standing test of the ground evaluation: the test replayed for one chosen impact point of
// the focus tile (its result, its height corrections and one chosen try), and the tiles coloured by how hard
// their points were to settle.
//
// The replay runs the standing test's traces synchronously against the collision scene, with a record local
// to the call: it never touches the grid's data or a worker's. Each view draws what it has reached when an
// input is missing (no focus, no record, an index out of range, a point that is not walkable) and stops.
//
// Game thread only; drawn through the NavGridDebug primitives.
#pragma once

#include "Core/Containers/Optional.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

class UNavDebugData;

namespace NavGridDebug
{
	// Replays the standing test for the asset's UseImpactPointIndex of its focused tile and draws the result
	// (SeventhPass_ShowResult; the last sweep red when no spot was found), the height corrections
	// (SeventhPass_TraceOverlapTest) and the try ShowTraceTestTry (SeventhPass_TraceTest).
	void ShowImpactPointTraceTest(const FTileRecordMap& Records, const UNavDebugData& Asset, const FNavGenerationData& Data);

	// With the view's tiles shown: a box per record, red at the first overlap, else green when a point stood
	// without overlap, else in the view's tile colour when a point needed a correction (each such point
	// marked when the view shows impact points); no box for a record without data. Only the focus tile when
	// one is given.
	void ShowTileComplexity(const FTileRecordMap& Records, const FNavDebugData_TileData& View, const FNavGenerationData& Data,
		const TOptional<FKestruneTile>& FocusTile);
}
