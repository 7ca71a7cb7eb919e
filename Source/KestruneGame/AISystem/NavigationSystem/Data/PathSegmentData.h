// FPathSegmentData: where a path follower stands in a two-level path plan: the current target tile of
// the tile path and its location, the current grid tile part and the tile its tile path ends at, and
// the end of the whole path once the last grid tile part is entered. Every operation takes the pinned
// plan; none keeps it.
// Plain data; game thread.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAgentTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Object/UObject/Object.h"

struct FKestruneGridTilePart;

struct FPathSegmentData
{
	KSTRUCT(FPathSegmentData,
		KPROPERTY(AgentData, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(SegmentIndex, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Target_NextSegmentLocation, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GridTilePartSegmentIndex, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Target_GridTilePartLocation, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Target_EndLocation, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FAgentMovementData AgentData;
	// Index in the tile path of the current target tile.
	int32 SegmentIndex = -1;
	FVector Target_NextSegmentLocation = PathPlan::InvalidLocation;
	TOptional<FKestruneTile> SegmentTile;
	// Index in the grid-tile-part path of the current grid tile part.
	int32 GridTilePartSegmentIndex = -1;
	FVector Target_GridTilePartLocation = PathPlan::InvalidLocation;
	// Last tile of the tile path when the current grid tile part was entered.
	TOptional<FKestruneTile> GridTilePartEndTile;
	TWeakPtr<FKestruneGridTilePart> SegmentGridTilePart;
	// End of the whole path: set when the last grid tile part is entered.
	FVector Target_EndLocation = PathPlan::InvalidLocation;
	TOptional<FKestruneTile> EndTile;
	TOptional<FKestruneTile> PreviousSegmentTile;

	// Starts at the first grid tile part and its first tile; false when either cannot be entered.
	bool Initialize(const TSharedPtr<FGX_PathPlan>& Plan);
	bool SetNextGridTilePartSegment(const TSharedPtr<FGX_PathPlan>& Plan);
	bool SetNextSegment(const TSharedPtr<FGX_PathPlan>& Plan);
	bool HasNextGridTilePartSegment(const TSharedPtr<FGX_PathPlan>& Plan) const;
	bool HasNextSegment(const TSharedPtr<FGX_PathPlan>& Plan) const;
	const FGX_TilePath* GetTilePath(const TSharedPtr<FGX_PathPlan>& Plan) const { return Plan.IsValid() ? &Plan->TilePath : nullptr; }
	void SetAgentMovementData(const FAgentMovementData& InAgentData) { AgentData = InAgentData; }
};
