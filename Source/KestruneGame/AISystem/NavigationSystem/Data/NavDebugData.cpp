/*
 * Holds the drawing settings of the navigation debug views and reads them from JSON assets.
 * Construction copies styles from the navigation settings and sets fixed colours for the analysis
 * passes; ReadAssetJson then overwrites the fields a document names, walking structs through
 * ReadFields and ReadField and dropping a bad value without losing its neighbours. The pass
 * getters sort the views into tables keyed by impact or surface type. The focus tests place a
 * world location relative to FocusGridTile, and SetPerformanceMap keeps PerformanceTrackers in
 * step with the world grid controller.
 */
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"

#include "Core/Containers/Set.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/Reflection/Property.h"
#include "Object/Reflection/PropertyChangedEvent.h"
#include "Object/Reflection/PropertyJson.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/System/KestruneLogChannels.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

// These names are also the keys ReadFields looks up in a document, so renaming a field makes older
// documents lose its value with a warning; spellings such as
// SixthPas_NeighborGrids_ShowAllWalkableTiles have to stay for the same reason. The focus fields
// and WorldGridController are not in the list, so a document cannot set them.
KCLASS_DEFINE(UNavDebugData,
	KPROPERTY(UseDebugValues, CPF_Edit),
	KPROPERTY(ShowGridTiles, CPF_Edit),
	KPROPERTY(ShowGridTileRange, CPF_Edit),
	KPROPERTY(ShowTiles, CPF_Edit),
	KPROPERTY(ShowConnections, CPF_Edit),
	KPROPERTY(ShowMainGridExtent, CPF_Edit),
	KPROPERTY(ShowLoadedGrids, CPF_Edit),
	KPROPERTY(ShowGridConnections, CPF_Edit),
	KPROPERTY(ShowTileBorderDirection, CPF_Edit),
	KPROPERTY(TileBorderDirection, CPF_Edit),
	KPROPERTY(ShowValidBorderTiles, CPF_Edit),
	KPROPERTY(ShowGridTilePartConnections, CPF_Edit),
	KPROPERTY(ShowGridTilePartIslands, CPF_Edit),
	KPROPERTY(GridTilePartIslandColors, CPF_Edit),
	KPROPERTY(IncludeNeighborGrid, CPF_Edit),
	KPROPERTY(ShowOctree, CPF_Edit),
	KPROPERTY(ShowOnlyOverlappingOctree, CPF_Edit),
	KPROPERTY(ShowOctreeDepth, CPF_Edit),
	KPROPERTY(AirTiles_ShowNavigatableOctreeTiles, CPF_Edit),
	KPROPERTY(AirTiles_ShowCornerTiles, CPF_Edit),
	KPROPERTY(AirTiles_ShowNavigatableOctreeTileConnections, CPF_Edit),
	KPROPERTY(AirTiles_ShowGroundToAirTileConnections, CPF_Edit),
	KPROPERTY(AirTiles_ShowAirToGroundTileConnections, CPF_Edit),
	KPROPERTY(AirTiles_ShowAirBorderTiles, CPF_Edit),
	KPROPERTY(AirTiles_ShowAirGridTileConnections, CPF_Edit),
	KPROPERTY(AirTiles_ShowAirGridTileAirConnections, CPF_Edit),
	KPROPERTY(AirTiles_ShowNeighborBorderAirTiles, CPF_Edit),
	KPROPERTY(AirTiles_ShowAirTileToGroundFlowField, CPF_Edit),
	KPROPERTY(FirstPass_ShowOverlappingOctreeTiles, CPF_Edit),
	KPROPERTY(FirstPass_ShowNonOverlappingOctreeTiles, CPF_Edit),
	KPROPERTY(SecondPass_FoundImpactPoint, CPF_Edit),
	KPROPERTY(SecondPass_FoundImpactPointOppositeNormal, CPF_Edit),
	KPROPERTY(SecondPass_FoundImpactPointWrongTile, CPF_Edit),
	KPROPERTY(SecondPass_NoImpactPoint, CPF_Edit),
	KPROPERTY(SecondPass_IsOverlapping, CPF_Edit),
	KPROPERTY(ThirdPass, CPF_Edit | CPF_EditConst),
	KPROPERTY(ThirdPass_ShowImpactPoints, CPF_Edit),
	KPROPERTY(ThirdPass_FoundImpactPointOppositeNormal, CPF_Edit),
	KPROPERTY(ThirdPass_FoundImpactPointWrongTile, CPF_Edit),
	KPROPERTY(ThirdPass_NoImpactPoint, CPF_Edit),
	KPROPERTY(ThirdPass_IsOverlappingNeighborGrid, CPF_Edit),
	KPROPERTY(ThirdPass_NeighborGrid_ImpactPoints, CPF_Edit),
	KPROPERTY(ThirdPass_NeighborGrid_ImpactPointsOppositeNormal, CPF_Edit),
	KPROPERTY(ThirdPass_NeighborGrid_ImpactPointsWrongTile, CPF_Edit),
	KPROPERTY(ThirdPass_NeighborGrid_NoImpactPoints, CPF_Edit),
	KPROPERTY(FourthPass_ShowImpactPoints, CPF_Edit),
	KPROPERTY(FourthPass_NeighborGrid_ShowImpactPoints, CPF_Edit),
	KPROPERTY(FourthPass_NeighborGrid_ShowSortedImpactPoints, CPF_Edit),
	KPROPERTY(ShowMainGridNeighborTiles, CPF_Edit),
	KPROPERTY(FifthPass_ShowImpactPoints, CPF_Edit),
	KPROPERTY(FifthPass_ShowWalkableTiles, CPF_Edit),
	KPROPERTY(FifthPass_ShowClimbableTiles, CPF_Edit),
	KPROPERTY(FifthPass_ShowHangingTiles, CPF_Edit),
	KPROPERTY(FifthPass_NeighborGrid_ShowImpactPoints, CPF_Edit),
	KPROPERTY(FifthPass_NeighborGrid_ShowWalkableTiles, CPF_Edit),
	KPROPERTY(FifthPass_NeighborGrid_ShowClimbableTiles, CPF_Edit),
	KPROPERTY(FifthPass_NeighborGrid_ShowHangingTiles, CPF_Edit),
	KPROPERTY(SixthPass_ShowAllWalkableTiles, CPF_Edit),
	KPROPERTY(SixthPass_ShowWalkableTiles, CPF_Edit),
	KPROPERTY(SixthPass_ShowUnwalkableTiles, CPF_Edit),
	KPROPERTY(SixthPas_NeighborGrids_ShowAllWalkableTiles, CPF_Edit),
	KPROPERTY(SixthPass_NeighborGrid_ShowWalkableTiles, CPF_Edit),
	KPROPERTY(SixthPass_NeighborGrid_ShowUnwalkableTiles, CPF_Edit),
	KPROPERTY(UseImpactPointIndex, CPF_Edit),
	KPROPERTY(ShowTraceTestTry, CPF_Edit),
	KPROPERTY(SeventhPass_TraceTest, CPF_Edit),
	KPROPERTY(SeventhPass_TraceOverlapTest, CPF_Edit),
	KPROPERTY(SeventhPass_ShowResult, CPF_Edit),
	KPROPERTY(SeventhPass_ShowAllProcessedTiles, CPF_Edit),
	KPROPERTY(SeventhPass_TileTraceComplexity, CPF_Edit),
	KPROPERTY(SeventhPass_ShowWalkableTiles, CPF_Edit),
	KPROPERTY(SeventhPass_ShowClimbableTiles, CPF_Edit),
	KPROPERTY(SeventhPass_NeighborGrid_ShowClimbableTiles, CPF_Edit),
	KPROPERTY(SeventhPass_ShowStillOverlappingTiles, CPF_Edit),
	KPROPERTY(SeventhPass_ShowFoundImpactPointWrongTile, CPF_Edit),
	KPROPERTY(SeventhPass_NeighborGrid_ShowAllProcessedTiles, CPF_Edit),
	KPROPERTY(SeventhPass_NeighborGrid_ShowWalkableTiles, CPF_Edit),
	KPROPERTY(SeventhPass_NeighborGrid_ShowStillOverlappingTiles, CPF_Edit),
	KPROPERTY(SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile, CPF_Edit),
	KPROPERTY(ShowTraceStep, CPF_Edit),
	KPROPERTY(ShowWalkToAlgorithm, CPF_Edit),
	KPROPERTY(ShowSelectedTiles, CPF_Edit),
	KPROPERTY(StartTile, CPF_Edit),
	KPROPERTY(UseImpactPointIndexStartTile, CPF_Edit),
	KPROPERTY(EndTile, CPF_Edit),
	KPROPERTY(UseImpactPointIndexEndTile, CPF_Edit),
	KPROPERTY(Show_ClimbToAlgorithm, CPF_Edit),
	KPROPERTY(EighthPass_ShowGroundConnections, CPF_Edit),
	KPROPERTY(EighthPass_ShowGroundConnectionPoints, CPF_Edit),
	KPROPERTY(EighthPass_ShowClimbingConnections, CPF_Edit),
	KPROPERTY(EighthPass_ShowClimbingConnectionPoints, CPF_Edit),
	KPROPERTY(EighthPass_ShowClimbingTraces, CPF_Edit),
	KPROPERTY(EighthPass_ShowGroundAndAirConnections, CPF_Edit),
	KPROPERTY(EighthPass_ShowOneWayConnections, CPF_Edit),
	KPROPERTY(HeightOffsetForConnectionLines, CPF_Edit),
	KPROPERTY(NinthPass_ShowFloodFill, CPF_Edit),
	KPROPERTY(FloodFillColors, CPF_Edit),
	KPROPERTY(NinthPass_ShowBorderTiles, CPF_Edit),
	KPROPERTY(ShowNavMemory, CPF_Edit),
	KPROPERTY(RefreshPerformanceTrackers, CPF_Edit),
	KPROPERTY(PerformanceTrackers, CPF_Edit))

namespace
{
	// Fills in only the style; whatever else the view holds keeps the default of its struct. The
	// style is copied, so later changes to the settings do not reach an asset already constructed.
	FNavDebugDataSimple_Values FromSettings(const FNavDebugData_Values& Values)
	{
		FNavDebugDataSimple_Values View;
		View.DebugData = Values;
		return View;
	}

	// All five styles and the trace colour of a tile view; every thickness and size multiplier but the tile
	// size keeps its struct default.
	void SetStyles(FNavDebugData_TileData& View, const FColor& Tiles, float TileSize, const FColor& ImpactPoints, const FColor& ImpactPointArrows,
		const FColor& Normals, const FColor& NormalArrows)
	{
		const FNavDebugData_TileData Defaults;
		View.TileColor = FNavDebugData_Values(Tiles, Defaults.TileColor.Thickness, TileSize);
		View.ImpactPointsColor = FNavDebugData_Values(ImpactPoints, Defaults.ImpactPointsColor.Thickness, Defaults.ImpactPointsColor.SizeMultiplier);
		View.ImpactPointArrowColor =
			FNavDebugData_Values(ImpactPointArrows, Defaults.ImpactPointArrowColor.Thickness, Defaults.ImpactPointArrowColor.SizeMultiplier);
		View.NormalColor = FNavDebugData_Values(Normals, Defaults.NormalColor.Thickness, Defaults.NormalColor.SizeMultiplier);
		View.NormalArrowColor = FNavDebugData_Values(NormalArrows, Defaults.NormalArrowColor.Thickness, Defaults.NormalArrowColor.SizeMultiplier);
		View.TraceColor = FNavDebugData_TileData::DefaultTraceColor();
	}

	// One colour for every style.
	void SetStyles(FNavDebugData_TileData& View, const FColor& Color, float TileSize)
	{
		SetStyles(View, Color, TileSize, Color, Color, Color, Color);
	}

	// ---- Reading ------------------------------------------------------------------------------------------

	// Each message is logged once per asset and field for the run, however often the asset is read.
	void WarnOnce(const UObject& Asset, const FString& FieldPath, const FString& Message)
	{
		static std::mutex Mutex;
		static TSet<FString> Warned;
		// The message is part of the key, so a field that reads -3 once and -5 later is logged
		// twice, while a repeated -3 is logged once.
		const FString Key = Asset.GetName() + TEXT("|") + FieldPath + TEXT("|") + Message;
		{
			// The test and the insertion share one lock, otherwise two threads could both find the
			// key absent and log it twice. The lock is released before the log call, which does
			// not touch the set.
			std::lock_guard Lock(Mutex);
			if (Warned.Contains(Key))
			{
				return;
			}
			Warned.Add(Key);
		}
		UE_LOG(LogSkarnNavigation, Warning, TEXT("Navigation debug data %s: %s %s"), *Asset.GetName(), *FieldPath, *Message);
	}

	// Why a value read for the field is refused, empty when it is accepted.
	FString CheckRange(const FProperty& Property, const UStruct* Owner, const void* Value)
	{
		// Owner is the struct being walked, so the rule applies to a SizeMultiplier inside a style
		// wherever that style is nested, and not to a field of that name elsewhere.
		if (Owner == FNavDebugData_Values::StaticStruct() && Property.GetFName() == FName(TEXT("SizeMultiplier")))
		{
			const float SizeMultiplier = *static_cast<const float*>(Value);
			if (SizeMultiplier < 0.f)
			{
				return FString::Printf(TEXT("is %g, below 0"), SizeMultiplier);
			}
		}
		if (Owner == UNavDebugData::StaticClass() && Property.GetFName() == FName(TEXT("ShowOctreeDepth")))
		{
			const int32 Depth = *static_cast<const int32*>(Value);
			// -1 is the lowest accepted depth. For -2 the answer reads "is -2, below -1", which
			// ReadField completes into the warning.
			if (Depth < -1)
			{
				return FString::Printf(TEXT("is %d, below -1"), Depth);
			}
		}
		if (Property.GetKind() == EPropertyKind::Enum)
		{
			if (const UEnum* Enum = Property.GetEnum())
			{
				int64 EnumValue = 0;
				// An empty name means that no enumerator has this value, so a number that parsed
				// well is still refused.
				if (Property.GetIntegerValue(Value, EnumValue) && Enum->GetNameStringByValue(EnumValue).IsEmpty())
				{
					return FString::Printf(TEXT("is %lld, not a value of %s"), static_cast<long long>(EnumValue), *Enum->GetFName().ToString());
				}
			}
		}
		return FString();
	}

	struct FReadContext
	{
		UObject& Asset;
	};

	// Declared ahead of its body because ReadField and ReadFields call each other, one level
	// deeper for each nested struct.
	void ReadFields(FReadContext& Context, const nlohmann::json& Json, const UStruct* Struct, void* Container, const FString& Path);

	void ReadField(FReadContext& Context, const FProperty& Property, const UStruct* Owner, const nlohmann::json& Json, void* Value,
		const FString& FieldPath)
	{
		// Structs of fields (not those with a text form of their own) are read field by field, so one bad
		// field does not cost its neighbours.
		const UScriptStruct* Struct = Property.GetKind() == EPropertyKind::Struct ? Property.GetStruct() : nullptr;
		if (Struct && Json.is_object() && Struct->GetCustomCodecs().FromJson == nullptr)
		{
			ReadFields(Context, Json, Struct, Value, FieldPath);
			return;
		}
		// The value is converted into a staging copy and reaches the asset only after the
		// conversion and the range check both pass, so a conversion that fails halfway spoils the
		// copy alone. The copy starts from the current value, so whatever the conversion does not
		// write stays as it was.
		FPropertyValueBuffer Staged(Property);
		Property.GetOps().Copy(Staged.Get(), Value);
		FString Error;
		if (!FPropertyJson::JsonToPropertyValue(Property, Json, Staged.Get(), &Context.Asset, &Error))
		{
			WarnOnce(Context.Asset, FieldPath, FString::Printf(TEXT("cannot be read (%s); it keeps its default"), *Error));
			return;
		}
		const FString Refused = CheckRange(Property, Owner, Staged.Get());
		if (!Refused.IsEmpty())
		{
			WarnOnce(Context.Asset, FieldPath, Refused + TEXT(", out of range; it keeps its default"));
			return;
		}
		Property.GetOps().Copy(Value, Staged.Get());
	}

	// Loops over the document's keys, not over the struct's fields, so a field the document leaves
	// out keeps the value it had. Container has to be an instance of Struct, because the value
	// pointers are worked out from it directly.
	void ReadFields(FReadContext& Context, const nlohmann::json& Json, const UStruct* Struct, void* Container, const FString& Path)
	{
		for (auto It = Json.begin(); It != Json.end(); ++It)
		{
			const FString Key(It.key());
			// Nested fields get dotted paths, such as ShowOctree.DebugData.SizeMultiplier; the top
			// level passes an empty path and so has no leading dot.
			const FString FieldPath = Path.IsEmpty() ? Key : Path + TEXT(".") + Key;
			const FProperty* Property = Struct->FindPropertyByName(FName(*Key));
			// Transient is the only flag tested, so a field that is read-only in the editor, such
			// as ThirdPass, can still be set by a document. An unknown key is skipped with a
			// warning and the rest of the document is read.
			if (Property == nullptr || Property->HasAnyPropertyFlags(CPF_Transient))
			{
				WarnOnce(Context.Asset, FieldPath, TEXT("is not a field of the asset; skipped"));
				continue;
			}
			ReadField(Context, *Property, Struct, It.value(), Property->ContainerPtrToValuePtr(Container), FieldPath);
		}
	}
}

UNavDebugData::UNavDebugData()
{
	if (const UKestruneNavigationDeveloperSettings* Settings = UKestruneNavigationDeveloperSettings::Get())
	{
		ShowLoadedGrids = FromSettings(Settings->LoadedGrids);
		// Two settings feed two views each: NonOverlappingOctreeTiles goes to ShowOctree and to
		// the first pass, OverlappingOctreeTiles to ShowOnlyOverlappingOctree and to the first
		// pass.
		ShowOctree = FromSettings(Settings->NonOverlappingOctreeTiles);
		ShowOnlyOverlappingOctree = FromSettings(Settings->OverlappingOctreeTiles);
		AirTiles_ShowNavigatableOctreeTiles = FromSettings(Settings->NavigatableOctreeTiles);
		AirTiles_ShowCornerTiles = FromSettings(Settings->OctreeCornerTiles);
		AirTiles_ShowNavigatableOctreeTileConnections = FromSettings(Settings->NavigatableOctreeTileConnections);
		AirTiles_ShowGroundToAirTileConnections = FromSettings(Settings->GroundToAirTileConnections);
		AirTiles_ShowAirToGroundTileConnections = FromSettings(Settings->AirToGroundTileConnections);
		AirTiles_ShowAirBorderTiles = FromSettings(Settings->AirBorderTiles);
		AirTiles_ShowAirGridTileConnections = FromSettings(Settings->AirGridTileConnections);
		AirTiles_ShowAirGridTileAirConnections = FromSettings(Settings->AirGridTileAirConnections);
		AirTiles_ShowNeighborBorderAirTiles = FromSettings(Settings->NeighborBorderAirTiles);
		AirTiles_ShowAirTileToGroundFlowField = FromSettings(Settings->AirTileToGroundFlowField);
		FirstPass_ShowOverlappingOctreeTiles = FromSettings(Settings->OverlappingOctreeTiles);
		FirstPass_ShowNonOverlappingOctreeTiles = FromSettings(Settings->NonOverlappingOctreeTiles);
		Show_ClimbToAlgorithm = FromSettings(Settings->ClimbToAlgorithm);
		EighthPass_ShowGroundConnections = FromSettings(Settings->GroundConnections);
		EighthPass_ShowGroundConnectionPoints = FromSettings(Settings->GroundConnectionPoints);
		EighthPass_ShowClimbingConnections = FromSettings(Settings->ClimbingConnections);
		EighthPass_ShowClimbingConnectionPoints = FromSettings(Settings->ClimbingConnectionPoints);
		EighthPass_ShowClimbingTraces = FromSettings(Settings->ClimbingTraces);
		EighthPass_ShowGroundAndAirConnections = FromSettings(Settings->GroundAndAirConnections);
	}
	ThirdPass = FName(TEXT("Its a reiteration of the second pass where we take the tiles that had no impact point and made them empty neighbors instead"));
	// This call and the next write fields that the settings block does not touch, so neither
	// overrides a configured style.
	SetPerformanceMap();
	SetDefaultDebugValues();
}

// Gives the analysis passes their fixed look. In the second pass the tile sizes step down, 0.98,
// 0.94, 0.9, 0.86 and 0.82, so views switched on together differ in size as well as in colour.
// Views not named here, such as those for the neighbour grid in the fifth to seventh passes, keep
// the styles of their declarations.
void UNavDebugData::SetDefaultDebugValues()
{
	const FColor Emerald = FColor::Emerald;
	const FColor Cyan = FColor::Cyan;
	const FColor Climbable(160, 151, 144, 255);
	const FColor Unwalkable(255, 167, 171, 255);
	const FColor WrongTile(218, 176, 126, 255);

	ShowValidBorderTiles.TileColor = FNavDebugData_Values(FColor::White, 0.3f, 0.9f);

	SetStyles(SecondPass_FoundImpactPoint, Emerald, 0.98f, Emerald, Emerald, Cyan, Cyan);
	SetStyles(SecondPass_FoundImpactPointOppositeNormal, FColor::Purple, 0.94f, FColor::Purple, FColor::Purple, FColor::Magenta, FColor::Magenta);
	SetStyles(SecondPass_FoundImpactPointWrongTile, FColor::Orange, 0.9f, FColor::Orange, FColor::Orange, FColor::Red, FColor::Red);
	SetStyles(SecondPass_NoImpactPoint, FColor::White, 0.86f, FColor::Red, FColor::White, FColor::Blue, FColor::Blue);
	SetStyles(SecondPass_IsOverlapping, FColor::Red, 0.82f);

	SetStyles(ThirdPass_ShowImpactPoints, FColor::Green, 0.98f, FColor::Green, FColor::Green, FColor::Orange, FColor::Orange);
	SetStyles(ThirdPass_NoImpactPoint, FColor::White, 0.86f, FColor::Red, FColor::White, FColor::Blue, FColor::Blue);
	ThirdPass_IsOverlappingNeighborGrid.TileColor = FNavDebugData_Values(FColor::Magenta, 0.5f, 0.98f);

	SetStyles(FourthPass_ShowImpactPoints, Emerald, 0.96f, Emerald, Emerald, FColor::Blue, FColor::Blue);

	SetStyles(FifthPass_ShowImpactPoints, Emerald, 0.98f, Emerald, Emerald, FColor::Blue, FColor::Blue);
	SetStyles(FifthPass_ShowWalkableTiles, FColor::Green, 0.95f);
	SetStyles(FifthPass_ShowClimbableTiles, Climbable, 0.92f);
	SetStyles(FifthPass_ShowHangingTiles, FColor::Red, 0.89f);

	// The view of all walkable tiles is largest at 0.98, with the walkable result at 0.95 and the
	// unwalkable one at 0.92, so the boxes do not coincide when all three views are on.
	SetStyles(SixthPass_ShowAllWalkableTiles, Cyan, 0.98f, Cyan, Cyan, Cyan, Cyan);
	SetStyles(SixthPass_ShowWalkableTiles, Emerald, 0.95f, Emerald, Emerald, Emerald, Emerald);
	SetStyles(SixthPass_ShowUnwalkableTiles, Unwalkable, 0.92f);

	SetStyles(SeventhPass_ShowAllProcessedTiles, Cyan, 0.98f, Cyan, Cyan, Cyan, Cyan);
	SetStyles(SeventhPass_ShowWalkableTiles, Emerald, 0.95f, Emerald, Emerald, Emerald, Emerald);
	SetStyles(SeventhPass_ShowFoundImpactPointWrongTile, WrongTile, 0.92f);
	SetStyles(SeventhPass_ShowStillOverlappingTiles, Unwalkable, 0.92f);
}

// Depends on ShowOnlySpecificTile: an empty result means that no single tile is singled out, and
// callers have to test for it before reading the value. FocusTile itself is not checked.
TOptional<FKestruneTile> UNavDebugData::GetFocusedTile() const
{
	return ShowOnlySpecificTile ? TOptional<FKestruneTile>(FocusTile) : TOptional<FKestruneTile>();
}

TOptional<FVector> UNavDebugData::GetFocusedLocation() const
{
	return ShowOnlySpecificTile ? TOptional<FVector>(FocusLocation) : TOptional<FVector>();
}

// Like the other pass getters, adds to OutViews without clearing it, so a caller that reuses one
// container can still find entries of an earlier pass in it. A type without an entry has no view
// in that pass.
void UNavDebugData::GetSecondPass(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(6);
	OutViews.Add(EImpactPointType::FoundImpactPoint, SecondPass_FoundImpactPoint);
	OutViews.Add(EImpactPointType::FoundImpactPointOppositeNormal, SecondPass_FoundImpactPointOppositeNormal);
	OutViews.Add(EImpactPointType::FoundImpactPointWrongTile, SecondPass_FoundImpactPointWrongTile);
	OutViews.Add(EImpactPointType::NoImpactPoint, SecondPass_NoImpactPoint);
	// Both overlap kinds share one view.
	OutViews.Add(EImpactPointType::IsOverlapping, SecondPass_IsOverlapping);
	OutViews.Add(EImpactPointType::IsOverlappingOutsideGrid, SecondPass_IsOverlapping);
}

void UNavDebugData::GetThirdPass(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(5);
	OutViews.Add(EImpactPointType::FoundImpactPoint, ThirdPass_ShowImpactPoints);
	OutViews.Add(EImpactPointType::FoundImpactPointWrongTile, ThirdPass_FoundImpactPointWrongTile);
	OutViews.Add(EImpactPointType::FoundImpactPointOppositeNormal, ThirdPass_FoundImpactPointOppositeNormal);
	OutViews.Add(EImpactPointType::NoImpactPoint, ThirdPass_NoImpactPoint);
	// Only the overlap outside the grid is shown here.
	OutViews.Add(EImpactPointType::IsOverlappingOutsideGrid, ThirdPass_IsOverlappingNeighborGrid);
}

void UNavDebugData::GetThirdPass_NeighborGrid(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(4);
	OutViews.Add(EImpactPointType::FoundImpactPoint, ThirdPass_NeighborGrid_ImpactPoints);
	OutViews.Add(EImpactPointType::FoundImpactPointWrongTile, ThirdPass_NeighborGrid_ImpactPointsWrongTile);
	OutViews.Add(EImpactPointType::FoundImpactPointOppositeNormal, ThirdPass_NeighborGrid_ImpactPointsOppositeNormal);
	OutViews.Add(EImpactPointType::NoImpactPoint, ThirdPass_NeighborGrid_NoImpactPoints);
}

void UNavDebugData::GetFourthPass(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(1);
	OutViews.Add(EImpactPointType::FoundImpactPoint, FourthPass_ShowImpactPoints);
}

void UNavDebugData::GetFourthPass_NeighborGrid(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(1);
	OutViews.Add(EImpactPointType::FoundImpactPoint, FourthPass_NeighborGrid_ShowImpactPoints);
}

// A getter of its own is needed because the sorted and the unsorted view both use the
// FoundImpactPoint key.
void UNavDebugData::GetFourthPass_NeighborGrid_Sorted(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(1);
	OutViews.Add(EImpactPointType::FoundImpactPoint, FourthPass_NeighborGrid_ShowSortedImpactPoints);
}

// Keyed by surface type instead of impact type. FifthPass_ShowImpactPoints is not part of the
// table, so a caller has to read that view from the field.
void UNavDebugData::GetFifthPass(FSurfaceTypeViews& OutViews) const
{
	OutViews.Reserve(3);
	OutViews.Add(ETileSurfaceType::Walkable, FifthPass_ShowWalkableTiles);
	OutViews.Add(ETileSurfaceType::Climbable, FifthPass_ShowClimbableTiles);
	OutViews.Add(ETileSurfaceType::Hangable, FifthPass_ShowHangingTiles);
}

void UNavDebugData::GetFifthPass_NeighborGrid(FSurfaceTypeViews& OutViews) const
{
	OutViews.Reserve(3);
	OutViews.Add(ETileSurfaceType::Walkable, FifthPass_NeighborGrid_ShowWalkableTiles);
	OutViews.Add(ETileSurfaceType::Climbable, FifthPass_NeighborGrid_ShowClimbableTiles);
	OutViews.Add(ETileSurfaceType::Hangable, FifthPass_NeighborGrid_ShowHangingTiles);
}

// The impact types serve as plain keys in this pass: NotSet selects the view of all walkable
// tiles, FoundImpactPoint the walkable result and IsOverlapping the unwalkable one. Code that
// looks a view up has to follow the same mapping.
void UNavDebugData::GetSixthPass(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(3);
	OutViews.Add(EImpactPointType::NotSet, SixthPass_ShowAllWalkableTiles);
	OutViews.Add(EImpactPointType::FoundImpactPoint, SixthPass_ShowWalkableTiles);
	OutViews.Add(EImpactPointType::IsOverlapping, SixthPass_ShowUnwalkableTiles);
}

void UNavDebugData::GetSixthPass_NeighborGrid(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(3);
	OutViews.Add(EImpactPointType::NotSet, SixthPas_NeighborGrids_ShowAllWalkableTiles);
	OutViews.Add(EImpactPointType::FoundImpactPoint, SixthPass_NeighborGrid_ShowWalkableTiles);
	OutViews.Add(EImpactPointType::IsOverlapping, SixthPass_NeighborGrid_ShowUnwalkableTiles);
}

// Takes a mapping like that of the sixth pass and adds the wrong-tile result. Climbable tiles are
// left to GetSeventhClimbablePass, since their view uses the FoundImpactPoint key that the
// walkable view holds here.
void UNavDebugData::GetSeventhWalkablePass(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(4);
	OutViews.Add(EImpactPointType::NotSet, SeventhPass_ShowAllProcessedTiles);
	OutViews.Add(EImpactPointType::FoundImpactPoint, SeventhPass_ShowWalkableTiles);
	OutViews.Add(EImpactPointType::FoundImpactPointWrongTile, SeventhPass_ShowFoundImpactPointWrongTile);
	OutViews.Add(EImpactPointType::IsOverlapping, SeventhPass_ShowStillOverlappingTiles);
}

void UNavDebugData::GetSeventhPass_NeighborGrid(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(4);
	OutViews.Add(EImpactPointType::NotSet, SeventhPass_NeighborGrid_ShowAllProcessedTiles);
	OutViews.Add(EImpactPointType::FoundImpactPoint, SeventhPass_NeighborGrid_ShowWalkableTiles);
	OutViews.Add(EImpactPointType::FoundImpactPointWrongTile, SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile);
	OutViews.Add(EImpactPointType::IsOverlapping, SeventhPass_NeighborGrid_ShowStillOverlappingTiles);
}

void UNavDebugData::GetSeventhClimbablePass(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(1);
	OutViews.Add(EImpactPointType::FoundImpactPoint, SeventhPass_ShowClimbableTiles);
}

void UNavDebugData::GetSeventhClimbablePass_NeighborGrid(FImpactPointViews& OutViews) const
{
	OutViews.Reserve(1);
	OutViews.Add(EImpactPointType::FoundImpactPoint, SeventhPass_NeighborGrid_ShowClimbableTiles);
}

// Compares whole grid tiles: every location inside the focused grid tile answers true.
// ShowOnlySpecificTile plays no part.
bool UNavDebugData::IsFocusTile(const FVector& Location, int32 GridSize, int32 TileSize) const
{
	return UTileFunctionLibrary::GetGridTileByWorld(Location, GridSize, TileSize) == FocusGridTile;
}

// Tests a box around FocusGridTile, each axis against its own range. With the focus at (2, 0, 0)
// and a range of (1, 0, 0), grid tiles with X from 1 to 3 pass if Y and Z are 0; (3, 1, 0) fails
// on Y.
bool UNavDebugData::IsGridTileWithinFocusTileRange(const FVector& Location, int32 GridSize, int32 TileSize) const
{
	const FKestruneTile GridTile = UTileFunctionLibrary::GetGridTileByWorld(Location, GridSize, TileSize);
	// In 64 bits: the difference of two extreme tiles does not fit 32.
	const auto Within = [](int32 A, int32 B, int32 Range)
	{
		// A range below 0 counts as 0, which leaves only the focus coordinate itself. For
		// 2147483647 and -1 the difference is 2147483648, one more than an int32 holds.
		return std::abs(int64(A) - int64(B)) <= int64(std::max(Range, 0));
	};
	return Within(GridTile.X, FocusGridTile.X, ShowGridTileRange.X) && Within(GridTile.Y, FocusGridTile.Y, ShowGridTileRange.Y)
		&& Within(GridTile.Z, FocusGridTile.Z, ShowGridTileRange.Z);
}

// What counts as a neighbour is decided by the tile type's IsNeighbor; ShowGridTileRange has no
// influence.
bool UNavDebugData::IsNeighborTile(const FVector& Location, int32 GridSize, int32 TileSize) const
{
	return FocusGridTile.IsNeighbor(UTileFunctionLibrary::GetGridTileByWorld(Location, GridSize, TileSize));
}

// Works in both directions: the switches set in the asset are first pushed to the controller, then
// the map is rebuilt from what the controller reports. The order matters, because rebuilding first
// would overwrite the edits before they arrive.
void UNavDebugData::SetPerformanceMap()
{
	// Without a controller the map is left exactly as it was.
	UGX_WorldGridController* Controller = WorldGridController.Get();
	if (Controller == nullptr)
	{
		return;
	}
	const TMap<FName, bool> Requested = PerformanceTrackers;
	for (const TPair<FName, bool>& Entry : Requested)
	{
		// Names the controller has no timer for are not pushed, and they drop out of the map when
		// it is emptied below.
		if (Controller->HasPerformanceTimer(Entry.Key))
		{
			Controller->SetRuntimePerformance(Entry.Key, Entry.Value);
		}
	}
	PerformanceTrackers.Empty();
	Controller->GetRuntimePerformance(PerformanceTrackers);
}

void UNavDebugData::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	Super::PostEditChangeProperty(PropertyChangedEvent);
	const FName Name = PropertyChangedEvent.GetPropertyName();
	if (Name == FName(TEXT("PerformanceTrackers")))
	{
		SetPerformanceMap();
	}
	// This field acts as a button: ticking it runs the exchange, and the reset to false makes it
	// ready to be ticked again.
	if (Name == FName(TEXT("RefreshPerformanceTrackers")))
	{
		SetPerformanceMap();
		RefreshPerformanceTrackers = false;
	}
}

// An empty ObjectPath saves the asset under its own path name. The result comes from ContentLoader
// unchanged.
bool UNavDebugData::SaveAsset(FString* OutError, const FString& ObjectPath) const
{
	return ContentLoader::SaveAsset(this, ObjectPath.IsEmpty() ? GetPathName() : ObjectPath, OutError);
}

// False is returned only when the asset has the wrong class or the document is no JSON object, and
// then nothing has been changed. Bad fields inside a valid document are logged and skipped, and
// the read still counts as successful.
bool UNavDebugData::ReadAssetJson(const nlohmann::json& Json, UObject* Asset, FString* OutError)
{
	UNavDebugData* DebugData = Cast<UNavDebugData>(Asset);
	if (DebugData == nullptr || !Json.is_object())
	{
		if (OutError)
		{
			*OutError = DebugData ? FString(TEXT("the document is not a JSON object")) : FString(TEXT("not a navigation debug data asset"));
		}
		return false;
	}
	FReadContext Context{*DebugData};
	// StaticClass is passed as the owner of the top-level fields, which is what the
	// ShowOctreeDepth rule in CheckRange compares against.
	ReadFields(Context, Json, StaticClass(), DebugData, FString());
	// Checked after the fields are read, because a negative component is raised to 0 instead of
	// costing the whole field: (-1, 2, 0) becomes (0, 2, 0).
	FIntVector& Range = DebugData->ShowGridTileRange;
	if (Range.X < 0 || Range.Y < 0 || Range.Z < 0)
	{
		WarnOnce(*DebugData, TEXT("ShowGridTileRange"),
			FString::Printf(TEXT("(%d, %d, %d) has components below 0; they count as 0"), Range.X, Range.Y, Range.Z));
		Range = FIntVector(std::max(Range.X, 0), std::max(Range.Y, 0), std::max(Range.Z, 0));
	}
	return true;
}

// Ties ReadAssetJson to this class in ContentLoader; it has to run before the first debug data
// asset is loaded, or that load does not go through the checks above.
void UNavDebugData::RegisterAssetReader()
{
	ContentLoader::RegisterAssetReader(StaticClass(), &UNavDebugData::ReadAssetJson);
}
