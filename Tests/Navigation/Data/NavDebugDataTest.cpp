// The navigation debug data asset: its defaults and palette, the per-pass view tables, the focus tests,
// the performance-tracker synchronisation with a grid controller, and its JSON: what a damaged file still
// gives, and what a save keeps.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Engine/Assets/ContentLoader.h"
#include "Object/Reflection/Property.h"
#include "Object/Reflection/PropertyEditing.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Package.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
	// Log category of the field warnings, so the tests can count them apart from other log output.
	const FName LogSkarn(TEXT("LogSkarnNavigation"));

	// Registers what the asset tests need and offers two ways to get an asset: a new one with its
	// defaults, or one filled from JSON text.
	class NavDebugDataTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The navigation types are registered before a test creates an asset, because the
			// tests find views by reflection. The loader hooks serve the tests that use
			// LoadObject.
			KestruneNavigationDataTypes::RegisterTypes();
			ContentLoader::InstallLoaderHooks();
		}
		void TearDown() override { CollectGarbage(); }

		// Uses EXPECT because an ASSERT cannot be used in a function that returns a value; the
		// callers stop on null themselves.
		static UNavDebugData* MakeAsset()
		{
			UNavDebugData* Asset = NewObject<UNavDebugData>();
			EXPECT_NE(Asset, nullptr);
			return Asset;
		}

		// A fresh asset of its own name, read from JSON text by the content loader's reader.
		static UNavDebugData* ReadAsset(const std::string& Name, const std::string& JsonText)
		{
			// The name matters: warnings start with it, and a field is reported once per asset, so
			// a test that counts warnings needs a name no other test has used.
			UNavDebugData* Asset = NewObject<UNavDebugData>(GetTransientPackage(), FName(Name.c_str()));
			EXPECT_NE(Asset, nullptr);
			FString Error;
			// The parser throws on broken syntax, so the text must be well-formed JSON; any damage
			// under test lies in its fields. The read is expected to succeed even then.
			EXPECT_TRUE(UNavDebugData::ReadAssetJson(nlohmann::json::parse(JsonText), Asset, &Error)) << *Error;
			return Asset;
		}
	};

	// Every reflected tile view and simple view of the asset, by name.
	template <typename T>
	TArray<std::pair<FString, const T*>> ViewsOfType(const UNavDebugData& Asset)
	{
		TArray<std::pair<FString, const T*>> Views;
		// Walks the properties the class declares itself, so a view added to the asset is picked
		// up without touching this function.
		for (const FProperty* Property : UNavDebugData::StaticClass()->GetOwnProperties())
		{
			// The pointer is null when the property is not of type T, which is how the views are
			// filtered. The returned pointers lead into the asset and live no longer than it does.
			if (const T* View = Property->ContainerPtrToValuePtr<T>(&Asset))
			{
				Views.Add({Property->GetName(), View});
			}
		}
		return Views;
	}

	// The part of a view's style that differs from view to view. Thicknesses and the sizes of
	// points and arrows are the same for the whole palette and stand in ExpectPalette.
	struct FPaletteRow
	{
		const char* View;
		FColor Tiles;
		float TileSize;
		FColor ImpactPoints;
		FColor ImpactPointArrows;
		FColor Normals;
		FColor NormalArrows;
	};

	// The expected palette, written out in full so that a changed colour or size in the asset code
	// makes a test fail. A deliberate change there needs the matching row changed here.
	std::vector<FPaletteRow> PaletteRows()
	{
		const FColor E = FColor::Emerald;
		const FColor C = FColor::Cyan;
		const FColor Climb(160, 151, 144, 255);
		const FColor Unwalk(255, 167, 171, 255);
		const FColor Wrong(218, 176, 126, 255);
		return {
			{"SecondPass_FoundImpactPoint", E, 0.98f, E, E, C, C},
			{"SecondPass_FoundImpactPointOppositeNormal", FColor::Purple, 0.94f, FColor::Purple, FColor::Purple, FColor::Magenta, FColor::Magenta},
			{"SecondPass_FoundImpactPointWrongTile", FColor::Orange, 0.9f, FColor::Orange, FColor::Orange, FColor::Red, FColor::Red},
			{"SecondPass_NoImpactPoint", FColor::White, 0.86f, FColor::Red, FColor::White, FColor::Blue, FColor::Blue},
			{"SecondPass_IsOverlapping", FColor::Red, 0.82f, FColor::Red, FColor::Red, FColor::Red, FColor::Red},
			{"ThirdPass_ShowImpactPoints", FColor::Green, 0.98f, FColor::Green, FColor::Green, FColor::Orange, FColor::Orange},
			{"ThirdPass_NoImpactPoint", FColor::White, 0.86f, FColor::Red, FColor::White, FColor::Blue, FColor::Blue},
			{"FourthPass_ShowImpactPoints", E, 0.96f, E, E, FColor::Blue, FColor::Blue},
			{"FifthPass_ShowImpactPoints", E, 0.98f, E, E, FColor::Blue, FColor::Blue},
			{"FifthPass_ShowWalkableTiles", FColor::Green, 0.95f, FColor::Green, FColor::Green, FColor::Green, FColor::Green},
			{"FifthPass_ShowClimbableTiles", Climb, 0.92f, Climb, Climb, Climb, Climb},
			{"FifthPass_ShowHangingTiles", FColor::Red, 0.89f, FColor::Red, FColor::Red, FColor::Red, FColor::Red},
			{"SixthPass_ShowAllWalkableTiles", C, 0.98f, C, C, C, C},
			{"SixthPass_ShowWalkableTiles", E, 0.95f, E, E, E, E},
			{"SixthPass_ShowUnwalkableTiles", Unwalk, 0.92f, Unwalk, Unwalk, Unwalk, Unwalk},
			{"SeventhPass_ShowAllProcessedTiles", C, 0.98f, C, C, C, C},
			{"SeventhPass_ShowWalkableTiles", E, 0.95f, E, E, E, E},
			{"SeventhPass_ShowFoundImpactPointWrongTile", Wrong, 0.92f, Wrong, Wrong, Wrong, Wrong},
			{"SeventhPass_ShowStillOverlappingTiles", Unwalk, 0.92f, Unwalk, Unwalk, Unwalk, Unwalk},
		};
	}

	// Finds a view by property name, so the tables can name views as text. An unknown name, or a
	// property of another type, records a failure and the test goes on.
	const FNavDebugData_TileData& TileView(const UNavDebugData& Asset, const char* Name)
	{
		const FProperty* Property = UNavDebugData::StaticClass()->FindPropertyByName(FName(Name));
		const FNavDebugData_TileData* View = Property ? Property->ContainerPtrToValuePtr<FNavDebugData_TileData>(&Asset) : nullptr;
		if (View == nullptr)
		{
			ADD_FAILURE() << Name << " is not a tile view of the asset";
			// Static because a reference to it is returned and must outlive the call.
			static const FNavDebugData_TileData None;
			return None;
		}
		return *View;
	}

	// Checks the styles only, never the show flags, so it fits a new asset, an edited one after a
	// reset, and one loaded from content.
	void ExpectPalette(const UNavDebugData& Asset)
	{
		const FNavDebugData_TileData Defaults;
		for (const FPaletteRow& Row : PaletteRows())
		{
			SCOPED_TRACE(Row.View);
			const FNavDebugData_TileData& View = TileView(Asset, Row.View);
			// The values are colour, thickness and size multiplier. For SecondPass_NoImpactPoint
			// this expects white, 0.5 and 0.86, so stacked passes differ in tile size as well as
			// in colour.
			EXPECT_EQ(View.TileColor, FNavDebugData_Values(Row.Tiles, 0.5f, Row.TileSize));
			EXPECT_EQ(View.ImpactPointsColor, FNavDebugData_Values(Row.ImpactPoints, 8.f, 1.f));
			EXPECT_EQ(View.ImpactPointArrowColor, FNavDebugData_Values(Row.ImpactPointArrows, 0.5f, 5.f));
			EXPECT_EQ(View.NormalColor, FNavDebugData_Values(Row.Normals, 0.2f, 10.f));
			EXPECT_EQ(View.NormalArrowColor, FNavDebugData_Values(Row.NormalArrows, 0.5f, 5.f));
			EXPECT_EQ(View.TraceColor, FLinearColor(0.f, 1.f, 0.8f, 0.8f));
		}
		// Two views get their tile style only.
		EXPECT_EQ(Asset.ShowValidBorderTiles.TileColor, FNavDebugData_Values(FColor::White, 0.3f, 0.9f));
		EXPECT_EQ(Asset.ThirdPass_IsOverlappingNeighborGrid.TileColor, FNavDebugData_Values(FColor::Magenta, 0.5f, 0.98f));
		// Confirms that a view with only a tile style keeps its other styles at the struct
		// defaults.
		EXPECT_EQ(Asset.ShowValidBorderTiles.ImpactPointsColor, Defaults.ImpactPointsColor);
	}

	TEST_F(NavDebugDataTest, ValueStructsStartAtTheirDocumentedDefaults)
	{
		const FNavDebugData_Values Values;
		EXPECT_EQ(Values.Color, FColor(0, 0, 0, 0));
		EXPECT_EQ(Values.Thickness, 0.25f);
		EXPECT_EQ(Values.SizeMultiplier, 0.98f);
		const FNavDebugDataSimple_Values Simple;
		EXPECT_FALSE(Simple.Show);
		// A simple view starts with the same style as a bare values struct, so its colour is fully
		// transparent until something sets it.
		EXPECT_EQ(Simple.DebugData, Values);
		const FNavDebugData_TileData Tile;
		// One check for six flags: a single one that is on makes it fail.
		EXPECT_FALSE(Tile.ShowTiles || Tile.ShowImpactPoints || Tile.ShowImpactPointArrows || Tile.ShowNormals || Tile.ShowNormalArrows
			|| Tile.ShowTraces);
		EXPECT_EQ(Tile.TileColor, FNavDebugData_Values(FColor::Emerald, 0.5f, 0.98f));
		EXPECT_EQ(Tile.ImpactPointsColor, FNavDebugData_Values(FColor::Emerald, 8.f, 1.f));
		EXPECT_EQ(Tile.ImpactPointArrowColor, FNavDebugData_Values(FColor::Emerald, 0.5f, 5.f));
		EXPECT_EQ(Tile.NormalColor, FNavDebugData_Values(FColor::Cyan, 0.2f, 10.f));
		EXPECT_EQ(Tile.NormalArrowColor, FNavDebugData_Values(FColor::Cyan, 0.5f, 5.f));
		EXPECT_EQ(Tile.TraceColor, FLinearColor(0.f, 1.f, 0.8f, 0.8f));
	}

	TEST_F(NavDebugDataTest, NewAssetHasItsDefaultsAndThePalette)
	{
		const UNavDebugData* Asset = MakeAsset();
		ASSERT_NE(Asset, nullptr);
		EXPECT_TRUE(Asset->UseDebugValues);
		EXPECT_TRUE(Asset->GetUseDebugValues());
		EXPECT_EQ(Asset->ShowGridTileRange, FIntVector(1, 1, 1));
		EXPECT_EQ(Asset->UseImpactPointIndexEndTile, -1);
		EXPECT_EQ(Asset->UseImpactPointIndexStartTile, 0);
		EXPECT_EQ(Asset->HeightOffsetForConnectionLines, 50.f);
		EXPECT_EQ(Asset->ShowOctreeDepth, 0);
		EXPECT_EQ(Asset->TileBorderDirection, ETileDirection::Left);
		EXPECT_TRUE(Asset->GridTilePartIslandColors.IsEmpty());
		EXPECT_TRUE(Asset->FloodFillColors.IsEmpty());
		EXPECT_TRUE(Asset->PerformanceTrackers.IsEmpty()) << "no controller to synchronise with";
		EXPECT_EQ(Asset->ThirdPass.ToString(),
			FString(TEXT("Its a reiteration of the second pass where we take the tiles that had no impact point and made them empty neighbors instead")));

		// Every show flag is off: the plain ones, and those of every view.
		for (const FProperty* Property : UNavDebugData::StaticClass()->GetOwnProperties())
		{
			bool bValue = false;
			// The read returns false for properties that are not bool, which skips them.
			// UseDebugValues is left out because it is the one flag that starts true.
			if (Property->GetValue_InContainer<bool>(Asset, bValue) && Property->GetFName() != FName(TEXT("UseDebugValues")))
			{
				EXPECT_FALSE(bValue) << *Property->GetName();
			}
		}
		// The flags inside the views are not properties of the asset class itself, so the loop
		// above does not reach them.
		for (const auto& [Name, View] : ViewsOfType<FNavDebugData_TileData>(*Asset))
		{
			EXPECT_FALSE(View->ShowTiles || View->ShowImpactPoints || View->ShowImpactPointArrows || View->ShowNormals
				|| View->ShowNormalArrows || View->ShowTraces)
				<< *Name;
		}
		const TArray<std::pair<FString, const FNavDebugDataSimple_Values*>> SimpleViews = ViewsOfType<FNavDebugDataSimple_Values>(*Asset);
		// The 22 views styled from the settings below plus NinthPass_ShowBorderTiles. A new simple
		// view changes this number and belongs in the table or beside that exception.
		EXPECT_EQ(SimpleViews.Num(), 23);
		for (const auto& [Name, View] : SimpleViews)
		{
			EXPECT_FALSE(View->Show) << *Name;
		}

		// Simple views take their style from the navigation settings.
		const UKestruneNavigationDeveloperSettings* Settings = UKestruneNavigationDeveloperSettings::Get();
		ASSERT_NE(Settings, nullptr);
		// Pairs each view with the settings style it copies. The comparison uses the live settings
		// and not fixed values, so a changed project configuration does not break it. Two octree
		// styles serve two views each: ShowOctree and FirstPass_ShowNonOverlappingOctreeTiles both
		// use NonOverlappingOctreeTiles.
		const std::vector<std::pair<const FNavDebugDataSimple_Values*, const FNavDebugData_Values*>> FromSettings = {
			{&Asset->ShowLoadedGrids, &Settings->LoadedGrids},
			{&Asset->ShowOctree, &Settings->NonOverlappingOctreeTiles},
			{&Asset->ShowOnlyOverlappingOctree, &Settings->OverlappingOctreeTiles},
			{&Asset->AirTiles_ShowNavigatableOctreeTiles, &Settings->NavigatableOctreeTiles},
			{&Asset->AirTiles_ShowCornerTiles, &Settings->OctreeCornerTiles},
			{&Asset->AirTiles_ShowNavigatableOctreeTileConnections, &Settings->NavigatableOctreeTileConnections},
			{&Asset->AirTiles_ShowGroundToAirTileConnections, &Settings->GroundToAirTileConnections},
			{&Asset->AirTiles_ShowAirToGroundTileConnections, &Settings->AirToGroundTileConnections},
			{&Asset->AirTiles_ShowAirBorderTiles, &Settings->AirBorderTiles},
			{&Asset->AirTiles_ShowAirGridTileConnections, &Settings->AirGridTileConnections},
			{&Asset->AirTiles_ShowAirGridTileAirConnections, &Settings->AirGridTileAirConnections},
			{&Asset->AirTiles_ShowNeighborBorderAirTiles, &Settings->NeighborBorderAirTiles},
			{&Asset->AirTiles_ShowAirTileToGroundFlowField, &Settings->AirTileToGroundFlowField},
			{&Asset->FirstPass_ShowOverlappingOctreeTiles, &Settings->OverlappingOctreeTiles},
			{&Asset->FirstPass_ShowNonOverlappingOctreeTiles, &Settings->NonOverlappingOctreeTiles},
			{&Asset->Show_ClimbToAlgorithm, &Settings->ClimbToAlgorithm},
			{&Asset->EighthPass_ShowGroundConnections, &Settings->GroundConnections},
			{&Asset->EighthPass_ShowGroundConnectionPoints, &Settings->GroundConnectionPoints},
			{&Asset->EighthPass_ShowClimbingConnections, &Settings->ClimbingConnections},
			{&Asset->EighthPass_ShowClimbingConnectionPoints, &Settings->ClimbingConnectionPoints},
			{&Asset->EighthPass_ShowClimbingTraces, &Settings->ClimbingTraces},
			{&Asset->EighthPass_ShowGroundAndAirConnections, &Settings->GroundAndAirConnections},
		};
		for (const auto& [View, Style] : FromSettings)
		{
			EXPECT_EQ(View->DebugData, *Style);
		}
		// Compares the whole struct, so both the show flag and the style must be at their
		// defaults.
		EXPECT_EQ(Asset->NinthPass_ShowBorderTiles, FNavDebugDataSimple_Values()) << "the one simple view the settings do not style";

		ExpectPalette(*Asset);
		// Views outside the palette keep the struct defaults.
		for (const char* Name : {"ShowMainGridExtent", "ThirdPass_FoundImpactPointOppositeNormal", "SeventhPass_TileTraceComplexity",
				 "SeventhPass_ShowClimbableTiles", "ShowWalkToAlgorithm", "NinthPass_ShowFloodFill"})
		{
			EXPECT_EQ(TileView(*Asset, Name), FNavDebugData_TileData()) << Name;
		}

		// The editor tool's inputs start zero and unfocused.
		EXPECT_EQ(Asset->DrawDuration, 0.f);
		EXPECT_FALSE(Asset->ShowOnlySpecificTile);
		EXPECT_EQ(Asset->FocusGridTile, FKestruneTile(0, 0, 0));
		EXPECT_EQ(Asset->FocusTile, FKestruneTile(0, 0, 0));
		EXPECT_EQ(Asset->FocusLocation, FVector(0.0, 0.0, 0.0));
		EXPECT_EQ(Asset->GetStartLocation(), FVector(0.0, 0.0, 0.0));
		EXPECT_EQ(Asset->GetEndLocation(), FVector(0.0, 0.0, 0.0));
		EXPECT_EQ(Asset->WorldGridController.Get(), nullptr);
		// The focus getters return an unset value, not tile (0, 0, 0), so a caller can tell no
		// focus from a focus on the origin.
		EXPECT_FALSE(Asset->GetFocusedTile().IsSet());
		EXPECT_FALSE(Asset->GetFocusedLocation().IsSet());
	}

	TEST_F(NavDebugDataTest, ThePaletteRestoresStylesAndLeavesEverythingElseAsEdited)
	{
		UNavDebugData* Asset = MakeAsset();
		ASSERT_NE(Asset, nullptr);
		// The edits mix values the palette must restore, such as this view's tile style, with
		// values it must leave alone, such as this flag, the octree depth and the style of a
		// simple view.
		Asset->SecondPass_NoImpactPoint.ShowTiles = true;
		Asset->SecondPass_NoImpactPoint.TileColor = FNavDebugData_Values(FColor::Yellow, 3.f, 0.1f);
		Asset->SixthPass_ShowWalkableTiles.NormalArrowColor.Color = FColor::Black;
		Asset->SeventhPass_ShowStillOverlappingTiles.TraceColor = FLinearColor(1.f, 0.f, 0.f, 1.f);
		// This view has only its tile style in the palette: the thickness must return to 0.3,
		// while the normal colour set on the next line must stay black.
		Asset->ShowValidBorderTiles.TileColor.Thickness = 7.f;
		Asset->ShowValidBorderTiles.NormalColor.Color = FColor::Black;
		Asset->ShowGridTiles = true;
		Asset->ShowOctreeDepth = 3;
		Asset->UseImpactPointIndexEndTile = 4;
		Asset->FloodFillColors.Add(2, FColor::Blue);
		Asset->ShowOctree.Show = true;
		Asset->ShowOctree.DebugData.Color = FColor::Yellow;
		Asset->NinthPass_ShowFloodFill.TileColor.Color = FColor::Black;

		// Called on an edited asset, this must undo style edits in palette views only; the yellow
		// tile style above goes back to white, 0.5 and 0.86.
		Asset->SetDefaultDebugValues();

		ExpectPalette(*Asset);
		EXPECT_TRUE(Asset->SecondPass_NoImpactPoint.ShowTiles) << "show flags are not styles";
		EXPECT_EQ(Asset->ShowValidBorderTiles.NormalColor.Color, FColor::Black) << "a tile-style-only view keeps its other styles";
		EXPECT_TRUE(Asset->ShowGridTiles);
		EXPECT_EQ(Asset->ShowOctreeDepth, 3);
		EXPECT_EQ(Asset->UseImpactPointIndexEndTile, 4);
		ASSERT_NE(Asset->FloodFillColors.Find(2), nullptr);
		EXPECT_TRUE(Asset->ShowOctree.Show);
		EXPECT_EQ(Asset->ShowOctree.DebugData.Color, FColor::Yellow) << "simple views are not in the palette";
		EXPECT_EQ(Asset->NinthPass_ShowFloodFill.TileColor.Color, FColor::Black) << "views outside the palette are left alone";
	}

	// One getter under test: its name for failure messages, the call itself, and the keys with the
	// view each must hold, in the order they should appear.
	struct FGetterRow
	{
		const char* Getter;
		std::function<void(const UNavDebugData&, UNavDebugData::FImpactPointViews&)> Get;
		std::vector<std::pair<EImpactPointType, const char*>> Entries;
	};

	TEST_F(NavDebugDataTest, PassTablesListTheirViewsInOrder)
	{
		UNavDebugData* Asset = MakeAsset();
		ASSERT_NE(Asset, nullptr);
		// Give every tile view its own mark, so that the copy shows which view it is.
		int32 Mark = 0;
		for (const FProperty* Property : UNavDebugData::StaticClass()->GetOwnProperties())
		{
			if (FNavDebugData_TileData* View = Property->ContainerPtrToValuePtr<FNavDebugData_TileData>(Asset))
			{
				// Many views have equal default styles, so a getter that returned the wrong one
				// would pass unnoticed. Numbering them from 1 in the thickness makes each copy
				// traceable to its view.
				View->TileColor.Thickness = float(++Mark);
			}
		}
		using E = EImpactPointType;
		// View names are looked up by reflection and must be spelled exactly as the properties
		// are, including SixthPas_NeighborGrids_ShowAllWalkableTiles. In the second pass two keys,
		// IsOverlapping and IsOverlappingOutsideGrid, share one view.
		const std::vector<FGetterRow> Rows = {
			{"GetSecondPass", [](const UNavDebugData& A, auto& Out) { A.GetSecondPass(Out); },
				{{E::FoundImpactPoint, "SecondPass_FoundImpactPoint"}, {E::FoundImpactPointOppositeNormal, "SecondPass_FoundImpactPointOppositeNormal"},
					{E::FoundImpactPointWrongTile, "SecondPass_FoundImpactPointWrongTile"}, {E::NoImpactPoint, "SecondPass_NoImpactPoint"},
					{E::IsOverlapping, "SecondPass_IsOverlapping"}, {E::IsOverlappingOutsideGrid, "SecondPass_IsOverlapping"}}},
			{"GetThirdPass", [](const UNavDebugData& A, auto& Out) { A.GetThirdPass(Out); },
				{{E::FoundImpactPoint, "ThirdPass_ShowImpactPoints"}, {E::FoundImpactPointWrongTile, "ThirdPass_FoundImpactPointWrongTile"},
					{E::FoundImpactPointOppositeNormal, "ThirdPass_FoundImpactPointOppositeNormal"}, {E::NoImpactPoint, "ThirdPass_NoImpactPoint"},
					{E::IsOverlappingOutsideGrid, "ThirdPass_IsOverlappingNeighborGrid"}}},
			{"GetThirdPass_NeighborGrid", [](const UNavDebugData& A, auto& Out) { A.GetThirdPass_NeighborGrid(Out); },
				{{E::FoundImpactPoint, "ThirdPass_NeighborGrid_ImpactPoints"}, {E::FoundImpactPointWrongTile, "ThirdPass_NeighborGrid_ImpactPointsWrongTile"},
					{E::FoundImpactPointOppositeNormal, "ThirdPass_NeighborGrid_ImpactPointsOppositeNormal"},
					{E::NoImpactPoint, "ThirdPass_NeighborGrid_NoImpactPoints"}}},
			{"GetFourthPass", [](const UNavDebugData& A, auto& Out) { A.GetFourthPass(Out); }, {{E::FoundImpactPoint, "FourthPass_ShowImpactPoints"}}},
			{"GetFourthPass_NeighborGrid", [](const UNavDebugData& A, auto& Out) { A.GetFourthPass_NeighborGrid(Out); },
				{{E::FoundImpactPoint, "FourthPass_NeighborGrid_ShowImpactPoints"}}},
			{"GetFourthPass_NeighborGrid_Sorted", [](const UNavDebugData& A, auto& Out) { A.GetFourthPass_NeighborGrid_Sorted(Out); },
				{{E::FoundImpactPoint, "FourthPass_NeighborGrid_ShowSortedImpactPoints"}}},
			{"GetSixthPass", [](const UNavDebugData& A, auto& Out) { A.GetSixthPass(Out); },
				{{E::NotSet, "SixthPass_ShowAllWalkableTiles"}, {E::FoundImpactPoint, "SixthPass_ShowWalkableTiles"},
					{E::IsOverlapping, "SixthPass_ShowUnwalkableTiles"}}},
			{"GetSixthPass_NeighborGrid", [](const UNavDebugData& A, auto& Out) { A.GetSixthPass_NeighborGrid(Out); },
				{{E::NotSet, "SixthPas_NeighborGrids_ShowAllWalkableTiles"}, {E::FoundImpactPoint, "SixthPass_NeighborGrid_ShowWalkableTiles"},
					{E::IsOverlapping, "SixthPass_NeighborGrid_ShowUnwalkableTiles"}}},
			{"GetSeventhWalkablePass", [](const UNavDebugData& A, auto& Out) { A.GetSeventhWalkablePass(Out); },
				{{E::NotSet, "SeventhPass_ShowAllProcessedTiles"}, {E::FoundImpactPoint, "SeventhPass_ShowWalkableTiles"},
					{E::FoundImpactPointWrongTile, "SeventhPass_ShowFoundImpactPointWrongTile"}, {E::IsOverlapping, "SeventhPass_ShowStillOverlappingTiles"}}},
			{"GetSeventhPass_NeighborGrid", [](const UNavDebugData& A, auto& Out) { A.GetSeventhPass_NeighborGrid(Out); },
				{{E::NotSet, "SeventhPass_NeighborGrid_ShowAllProcessedTiles"}, {E::FoundImpactPoint, "SeventhPass_NeighborGrid_ShowWalkableTiles"},
					{E::FoundImpactPointWrongTile, "SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile"},
					{E::IsOverlapping, "SeventhPass_NeighborGrid_ShowStillOverlappingTiles"}}},
			{"GetSeventhClimbablePass", [](const UNavDebugData& A, auto& Out) { A.GetSeventhClimbablePass(Out); },
				{{E::FoundImpactPoint, "SeventhPass_ShowClimbableTiles"}}},
			{"GetSeventhClimbablePass_NeighborGrid", [](const UNavDebugData& A, auto& Out) { A.GetSeventhClimbablePass_NeighborGrid(Out); },
				{{E::FoundImpactPoint, "SeventhPass_NeighborGrid_ShowClimbableTiles"}}},
		};
		for (const FGetterRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Getter);
			// A new map for each row, because the getters do not clear what is already in it.
			UNavDebugData::FImpactPointViews Views;
			Row.Get(*Asset, Views);
			// Has to stop the test on a mismatch, since the loop below indexes the expected
			// entries by position.
			ASSERT_EQ(Views.Num(), int32(Row.Entries.size()));
			size_t Index = 0;
			// A map filled without removals is walked in the order of insertion, so this also
			// checks the order in which the getter adds its entries.
			for (const TPair<EImpactPointType, FNavDebugData_TileData>& Entry : Views)
			{
				EXPECT_EQ(Entry.Key, Row.Entries[Index].first) << "entry " << Index;
				EXPECT_EQ(Entry.Value, TileView(*Asset, Row.Entries[Index].second)) << Row.Entries[Index].second;
				++Index;
			}
		}

		// The fifth-pass tables are keyed by surface type.
		for (const bool bNeighborGrid : {false, true})
		{
			UNavDebugData::FSurfaceTypeViews Views;
			// The conditional only selects which of the two getters is called; neither result is
			// used.
			bNeighborGrid ? Asset->GetFifthPass_NeighborGrid(Views) : Asset->GetFifthPass(Views);
			const char* Prefix = bNeighborGrid ? "FifthPass_NeighborGrid_" : "FifthPass_";
			const std::vector<std::pair<ETileSurfaceType, std::string>> Expected = {{ETileSurfaceType::Walkable, "ShowWalkableTiles"},
				{ETileSurfaceType::Climbable, "ShowClimbableTiles"}, {ETileSurfaceType::Hangable, "ShowHangingTiles"}};
			ASSERT_EQ(Views.Num(), 3);
			size_t Index = 0;
			for (const TPair<ETileSurfaceType, FNavDebugData_TileData>& Entry : Views)
			{
				EXPECT_EQ(Entry.Key, Expected[Index].first);
				// The two tables differ only in the prefix: the neighbour version of the first
				// entry is FifthPass_NeighborGrid_ShowWalkableTiles.
				EXPECT_EQ(Entry.Value, TileView(*Asset, (Prefix + Expected[Index].second).c_str()));
				++Index;
			}
		}

		// A getter adds to what the map holds and replaces the keys it writes.
		UNavDebugData::FImpactPointViews Views;
		FNavDebugData_TileData Kept;
		// Sets the entry apart from the asset's views, whose trace flags are off, so a kept entry
		// can be told from a replaced one.
		Kept.ShowTraces = true;
		Views.Add(EImpactPointType::NotSet, Kept);
		Views.Add(EImpactPointType::FoundImpactPoint, Kept);
		// This getter writes a single key, FoundImpactPoint. The count stays at 2: that entry is
		// replaced and NotSet survives.
		Asset->GetFourthPass(Views);
		ASSERT_EQ(Views.Num(), 2);
		EXPECT_EQ(Views[EImpactPointType::NotSet], Kept);
		EXPECT_EQ(Views[EImpactPointType::FoundImpactPoint], Asset->FourthPass_ShowImpactPoints);
	}

	TEST_F(NavDebugDataTest, FocusedTileAndLocationNeedTheFocusOnlyFlag)
	{
		UNavDebugData* Asset = MakeAsset();
		ASSERT_NE(Asset, nullptr);
		// Both values are set while the flag is still off, so the first two checks show that the
		// flag decides and not the values.
		Asset->FocusTile = FKestruneTile(3, -2, 1);
		Asset->FocusLocation = FVector(350.0, -150.0, 120.0);
		EXPECT_FALSE(Asset->GetFocusedTile().IsSet());
		EXPECT_FALSE(Asset->GetFocusedLocation().IsSet());
		Asset->ShowOnlySpecificTile = true;
		ASSERT_TRUE(Asset->GetFocusedTile().IsSet());
		EXPECT_EQ(Asset->GetFocusedTile().GetValue(), FKestruneTile(3, -2, 1));
		ASSERT_TRUE(Asset->GetFocusedLocation().IsSet());
		EXPECT_EQ(Asset->GetFocusedLocation().GetValue(), FVector(350.0, -150.0, 120.0));
	}

	TEST_F(NavDebugDataTest, FocusTestsCompareGridTiles)
	{
		UNavDebugData* Asset = MakeAsset();
		ASSERT_NE(Asset, nullptr);
		// Grid tiles of 4 x 100 = 400 units; the focus is grid tile (1, 0, 0), world X 400 to 800.
		constexpr int32 GridSize = 4;
		constexpr int32 TileSize = 100;
		Asset->FocusGridTile = FKestruneTile(1, 0, 0);
		// One location checked against the focus grid tile, with the range for the second test and
		// the expected answer of all three tests.
		struct FRow
		{
			const char* Case;
			FVector Location;
			FIntVector Range;
			bool bFocus;
			bool bWithinRange;
			bool bNeighbor;
		};
		// Locations are turned into grid tiles by dividing by 400 and rounding down. The diagonal
		// case (850, -10, 410) is tile (2, -1, 1), one step from the focus (1, 0, 0) on each axis.
		// X 1250 is tile 3, two steps away, so it needs a range of 2 on X.
		const FRow Rows[] = {
			{"inside the focus grid", FVector(450.0, 10.0, 10.0), FIntVector(1, 1, 1), true, true, false},
			{"its last unit", FVector(799.0, 399.0, 399.0), FIntVector(1, 1, 1), true, true, false},
			{"face neighbour", FVector(850.0, 10.0, 10.0), FIntVector(1, 1, 1), false, true, true},
			{"diagonal neighbour", FVector(850.0, -10.0, 410.0), FIntVector(1, 1, 1), false, true, true},
			{"two grid tiles away", FVector(1250.0, 10.0, 10.0), FIntVector(1, 1, 1), false, false, false},
			{"two away with range 2", FVector(1250.0, 10.0, 10.0), FIntVector(2, 0, 0), false, true, false},
			{"range 0 on Y", FVector(450.0, 410.0, 10.0), FIntVector(1, 0, 1), false, false, true},
			{"negative range counts as 0", FVector(450.0, 410.0, 10.0), FIntVector(1, -5, 1), false, false, true},
			{"negative range keeps the focus grid", FVector(450.0, 10.0, 10.0), FIntVector(-1, -1, -1), true, true, false},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Case);
			Asset->ShowGridTileRange = Row.Range;
			EXPECT_EQ(Asset->IsFocusTile(Row.Location, GridSize, TileSize), Row.bFocus);
			// The range is compared per axis, with a negative one taken as 0. The focus grid is
			// therefore within range whatever the range says.
			EXPECT_EQ(Asset->IsGridTileWithinFocusTileRange(Row.Location, GridSize, TileSize), Row.bWithinRange);
			// Does not use the range: a neighbour is at most one grid tile away on each axis and
			// is not the focus grid itself. That is why the rows with a Y range of 0 or -5 are out
			// of range but still neighbours.
			EXPECT_EQ(Asset->IsNeighborTile(Row.Location, GridSize, TileSize), Row.bNeighbor);
		}
	}

	// Starts each test with a controller and an asset that disagree: the controller has A on and
	// B, the asset has A off and C. They are not yet linked; a test sets WorldGridController
	// itself.
	class NavDebugDataPerformanceTest : public NavDebugDataTest
	{
	protected:
		void SetUp() override
		{
			// The override hides the base version, so it is called by hand; the types must be
			// registered before the controller and asset are created.
			NavDebugDataTest::SetUp();
			Controller = NewObject<UGX_WorldGridController>();
			ASSERT_NE(Controller, nullptr);
			// The controller knows A (enabled) and B.
			Controller->AddPerformanceTimer(FName(TEXT("A")));
			// The opposite of the asset's flag for A, so the tests can see which side wins.
			Controller->SetRuntimePerformance(FName(TEXT("A")), true);
			Controller->AddPerformanceTimer(FName(TEXT("B")));
			Asset = MakeAsset();
			ASSERT_NE(Asset, nullptr);
			// The asset lists A disabled and C, which the controller does not know.
			Asset->PerformanceTrackers.Add(FName(TEXT("A")), false);
			Asset->PerformanceTrackers.Add(FName(TEXT("C")), true);
		}

		// The expected merge: the controller decides which names exist and the asset decides the
		// flag of a name both know. From A on and B off against A off and C on, both sides end
		// with A off and B off, and C is gone.
		void ExpectSynchronised() const
		{
			TMap<FName, bool> Runtime;
			Controller->GetRuntimePerformance(Runtime);
			ASSERT_NE(Runtime.Find(FName(TEXT("A"))), nullptr);
			EXPECT_FALSE(Runtime[FName(TEXT("A"))]) << "the asset's flag is pushed to a timer the controller knows";
			EXPECT_FALSE(Runtime.Contains(FName(TEXT("C")))) << "unknown names are not added to the controller";
			ASSERT_EQ(Asset->PerformanceTrackers.Num(), 2) << "the asset lists exactly the controller's timers";
			ASSERT_NE(Asset->PerformanceTrackers.Find(FName(TEXT("A"))), nullptr);
			EXPECT_FALSE(Asset->PerformanceTrackers[FName(TEXT("A"))]);
			ASSERT_NE(Asset->PerformanceTrackers.Find(FName(TEXT("B"))), nullptr);
			EXPECT_FALSE(Asset->PerformanceTrackers[FName(TEXT("B"))]) << "a timer the asset did not list comes with the controller's flag";
		}

		UGX_WorldGridController* Controller = nullptr;
		UNavDebugData* Asset = nullptr;
	};

	TEST_F(NavDebugDataPerformanceTest, EditingTheTrackersSynchronisesWithTheController)
	{
		Asset->WorldGridController = Controller;
		// Goes through the same notification as an edit by property name, so it also checks that
		// the asset reacts to this property.
		ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Asset, FName(TEXT("PerformanceTrackers"))));
		ExpectSynchronised();
	}

	TEST_F(NavDebugDataPerformanceTest, TheRefreshBoxSynchronisesAndUnticksItself)
	{
		// Without a controller nothing changes, and the box still unticks.
		Asset->RefreshPerformanceTrackers = true;
		// The box acts as a button: ticking it requests one synchronisation, and it has to untick
		// itself so that it can be used again.
		ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Asset, FName(TEXT("RefreshPerformanceTrackers"))));
		EXPECT_FALSE(Asset->RefreshPerformanceTrackers);
		EXPECT_EQ(Asset->PerformanceTrackers.Num(), 2);
		// C is the telltale in these tests: synchronising would drop it, so its presence shows
		// that nothing ran.
		EXPECT_TRUE(Asset->PerformanceTrackers.Contains(FName(TEXT("C"))));

		// The same edit again, now with a controller, so the difference in the result comes from
		// the controller alone.
		Asset->WorldGridController = Controller;
		Asset->RefreshPerformanceTrackers = true;
		ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Asset, FName(TEXT("RefreshPerformanceTrackers"))));
		EXPECT_FALSE(Asset->RefreshPerformanceTrackers);
		ExpectSynchronised();
	}

	TEST_F(NavDebugDataPerformanceTest, OtherEditsAndAGoneControllerLeaveTheTrackersAlone)
	{
		Asset->WorldGridController = Controller;
		// A controller is set here, so only the edited property's name keeps the trackers from
		// being synchronised.
		ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Asset, FName(TEXT("ShowGridTiles"))));
		FPropertyChangedEvent NoProperty;
		// A change event may carry no property at all, and the handler must cope with that without
		// treating it as a tracker edit.
		Asset->PostEditChangeProperty(NoProperty);
		EXPECT_TRUE(Asset->PerformanceTrackers.Contains(FName(TEXT("C"))));

		// Removes the controller while the asset still refers to it. The asset's reference must
		// then read as no controller, and the direct call below must leave the trackers as they
		// were.
		Controller->MarkAsGarbage();
		CollectGarbage();
		// The object has been collected, so the fixture's own pointer must not be used again.
		Controller = nullptr;
		Asset->SetPerformanceMap();
		EXPECT_EQ(Asset->PerformanceTrackers.Num(), 2);
		EXPECT_TRUE(Asset->PerformanceTrackers.Contains(FName(TEXT("C"))));
	}

	// ---- JSON ---------------------------------------------------------------------------------------------

	TEST_F(NavDebugDataTest, AFileKeepsEveryFieldItCanRead)
	{
		// Opened before the read, because the warnings are logged while the fields are being read.
		FScopedLogCapture Capture(false);
		// Mixes good fields with several kinds of damage: unknown names, wrong types, and numbers
		// out of range, both at the top level and inside nested structs.
		const UNavDebugData* Asset = ReadAsset("DA_Damaged", R"({
			"ShowGridTiles": true,
			"NoSuchField": 3,
			"ShowOctreeDepth": -2,
			"UseImpactPointIndex": "three",
			"ShowTraceStep": 2,
			"TileBorderDirection": 77,
			"HeightOffsetForConnectionLines": 20.0,
			"SecondPass_NoImpactPoint": {"ShowTiles": true, "TileColor": {"SizeMultiplier": -1.0, "Thickness": 2.0}, "Colour": 1},
			"ShowOctree": {"Show": true, "DebugData": {"SizeMultiplier": 0.5, "Color": "red"}},
			"FloodFillColors": [{"Key": 3, "Value": {"R": 0, "G": 0, "B": 255, "A": 255}}],
			"ShowGridTileRange": {"X": -1, "Y": 2, "Z": -3}
		})");
		ASSERT_NE(Asset, nullptr);
		// Rejected fields are compared with the class defaults and not with fixed numbers, so the
		// test holds when a default changes.
		const UNavDebugData* Defaults = GetDefault<UNavDebugData>();

		// What was readable is read.
		EXPECT_TRUE(Asset->ShowGridTiles);
		EXPECT_EQ(Asset->ShowTraceStep, 2);
		EXPECT_EQ(Asset->HeightOffsetForConnectionLines, 20.f);
		EXPECT_TRUE(Asset->SecondPass_NoImpactPoint.ShowTiles);
		EXPECT_EQ(Asset->SecondPass_NoImpactPoint.TileColor.Thickness, 2.f) << "a bad field does not cost its neighbours";
		EXPECT_TRUE(Asset->ShowOctree.Show);
		EXPECT_EQ(Asset->ShowOctree.DebugData.SizeMultiplier, 0.5f);
		ASSERT_NE(Asset->FloodFillColors.Find(3), nullptr);
		EXPECT_EQ(Asset->FloodFillColors[3], FColor(0, 0, 255, 255));
		// The range is the exception among the damaged fields: it is corrected and used, not
		// dropped, so Y keeps its 2. It still gets a warning.
		EXPECT_EQ(Asset->ShowGridTileRange, FIntVector(0, 2, 0)) << "components below 0 count as 0";

		// What was not keeps its default, with a warning naming it.
		EXPECT_EQ(Asset->ShowOctreeDepth, Defaults->ShowOctreeDepth);
		EXPECT_EQ(Asset->UseImpactPointIndex, Defaults->UseImpactPointIndex);
		EXPECT_EQ(Asset->TileBorderDirection, ETileDirection::Left);
		// A damaged nested value falls back to this view's own palette default, not to the default
		// of the plain struct.
		EXPECT_EQ(Asset->SecondPass_NoImpactPoint.TileColor.SizeMultiplier, Defaults->SecondPass_NoImpactPoint.TileColor.SizeMultiplier);
		EXPECT_EQ(Asset->ShowOctree.DebugData.Color, Defaults->ShowOctree.DebugData.Color);
		for (const TCHAR* Field : {TEXT("NoSuchField"), TEXT("ShowOctreeDepth"), TEXT("UseImpactPointIndex"), TEXT("TileBorderDirection"),
				 TEXT("SecondPass_NoImpactPoint.TileColor.SizeMultiplier"), TEXT("SecondPass_NoImpactPoint.Colour"),
				 TEXT("ShowOctree.DebugData.Color"), TEXT("ShowGridTileRange")})
		{
			// A nested field is named by its full path. The trailing space ends the name, so
			// UseImpactPointIndex is not confused with longer names such as
			// UseImpactPointIndexEndTile. The range has two bad components and still gives one
			// warning.
			EXPECT_EQ(Capture.Count(LogSkarn, ELogVerbosity::Warning, *(FString(TEXT("DA_Damaged: ")) + Field + TEXT(" "))), 1)
				<< *Field << "\n" << *Capture.ToString();
		}

		// Reading the file again (as the loader does: a check, then the asset) repeats no warning.
		const int32 Warnings = Capture.Count(LogSkarn, ELogVerbosity::Warning);
		// Needs a name of its own: NoSuchField was already reported for DA_Damaged and would add
		// no warning there.
		UNavDebugData* Same = NewObject<UNavDebugData>(GetTransientPackage(), FName(TEXT("DA_Damaged_Probe")));
		ASSERT_NE(Same, nullptr);
		ASSERT_TRUE(UNavDebugData::ReadAssetJson(nlohmann::json::parse(R"({"NoSuchField": 3})"), Same, nullptr));
		// The second read of the same field under the same name must stay silent, so the count
		// grows by one and not by two. Null is accepted for the error text.
		ASSERT_TRUE(UNavDebugData::ReadAssetJson(nlohmann::json::parse(R"({"NoSuchField": 3})"), Same, nullptr));
		EXPECT_EQ(Capture.Count(LogSkarn, ELogVerbosity::Warning), Warnings + 1) << "one warning per field, however often it is read";
	}

	TEST_F(NavDebugDataTest, ADocumentThatIsNotAnObjectIsRefused)
	{
		UNavDebugData* Asset = MakeAsset();
		ASSERT_NE(Asset, nullptr);
		FString Error;
		// Damage inside a document costs single fields, but a document of the wrong shape has no
		// fields to read, so the whole read fails with an error.
		EXPECT_FALSE(UNavDebugData::ReadAssetJson(nlohmann::json::array(), Asset, &Error));
		EXPECT_FALSE(Error.IsEmpty());
	}

	TEST_F(NavDebugDataTest, TheContentLoaderReadsDamagedAssetsFieldByField)
	{
		EngineTest::FTempProject Project;
		// The file goes into the temporary project's Content folder, which the loader addresses as
		// /Game; the $Class entry tells it what kind of object to create.
		Project.Write("Content/Debug/DA_LoaderDamaged.json",
			R"({"$Class": "/Script/KestruneGame.NavDebugData", "ShowTiles": true, "ShowOctreeDepth": "deep", "Unknown": 1})");
		FScopedLogCapture Capture(false);
		const UNavDebugData* Asset = LoadObject<UNavDebugData>(nullptr, TEXT("/Game/Debug/DA_LoaderDamaged"));
		ASSERT_NE(Asset, nullptr) << *Capture.ToString();
		EXPECT_TRUE(Asset->ShowTiles);
		EXPECT_EQ(Asset->ShowOctreeDepth, 0);
		// The loader goes through the file more than once, yet each bad field must be reported a
		// single time.
		EXPECT_EQ(Capture.Count(LogSkarn, ELogVerbosity::Warning, TEXT("DA_LoaderDamaged: Unknown ")), 1) << *Capture.ToString();
		EXPECT_EQ(Capture.Count(LogSkarn, ELogVerbosity::Warning, TEXT("DA_LoaderDamaged: ShowOctreeDepth ")), 1) << *Capture.ToString();
	}

	TEST_F(NavDebugDataTest, ColoursFilledWhileDrawingSurviveASaveAndLoad)
	{
		EngineTest::FTempProject Project;
		UPackage* Package = CreatePackage(TEXT("/Game/Debug/DA_SaveTest"));
		ASSERT_NE(Package, nullptr);
		// The asset has the same name as the last part of its package path, which gives the file
		// Content/Debug/DA_SaveTest.json that is read back below.
		UNavDebugData* Asset = NewObject<UNavDebugData>(Package, FName(TEXT("DA_SaveTest")));
		ASSERT_NE(Asset, nullptr);
		Asset->GridTilePartIslandColors.Add(3, FColor::Blue);
		Asset->GridTilePartIslandColors.Add(12, FColor(10, 20, 30, 255));
		// A negative key and an alpha other than 255 show that neither the sign nor the alpha is
		// lost on the way through JSON.
		Asset->FloodFillColors.Add(-4, FColor(1, 2, 3, 4));
		Asset->ShowOctreeDepth = 2;
		Asset->SeventhPass_TraceTest.ShowTraces = true;
		Asset->SeventhPass_TraceTest.TraceColor = FLinearColor(0.25f, 0.5f, 0.75f, 1.f);
		Asset->PerformanceTrackers.Add(FName(TEXT("FindPath")), true);
		// Not saved: the editor tool writes these each time.
		Asset->ShowOnlySpecificTile = true;
		Asset->FocusTile = FKestruneTile(1, 2, 3);

		FString Error;
		ASSERT_TRUE(Asset->SaveAsset(&Error)) << *Error;
		// A copy of the file under another name loads as a fresh asset.
		FString Text;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Debug/DA_SaveTest.json"))));
		EXPECT_TRUE(Text.Contains(TEXT("\"$Class\": \"/Script/KestruneGame.NavDebugData\"")));
		// Loading under a second name makes sure the values come from the file and not from the
		// object that was just saved.
		Project.Write("Content/Debug/DA_SaveCopy.json", std::string(*Text));

		FScopedLogCapture Capture(false);
		const UNavDebugData* Loaded = LoadObject<UNavDebugData>(nullptr, TEXT("/Game/Debug/DA_SaveCopy"));
		ASSERT_NE(Loaded, nullptr);
		EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning), 0) << "a saved asset reads back cleanly:\n" << *Capture.ToString();
		EXPECT_EQ(Loaded->GridTilePartIslandColors.Num(), 2);
		ASSERT_NE(Loaded->GridTilePartIslandColors.Find(3), nullptr);
		EXPECT_EQ(Loaded->GridTilePartIslandColors[3], FColor::Blue);
		ASSERT_NE(Loaded->GridTilePartIslandColors.Find(12), nullptr);
		EXPECT_EQ(Loaded->GridTilePartIslandColors[12], FColor(10, 20, 30, 255));
		ASSERT_NE(Loaded->FloodFillColors.Find(-4), nullptr);
		EXPECT_EQ(Loaded->FloodFillColors[-4], FColor(1, 2, 3, 4));
		EXPECT_EQ(Loaded->ShowOctreeDepth, 2);
		EXPECT_EQ(Loaded->SeventhPass_TraceTest, Asset->SeventhPass_TraceTest);
		// This view was not edited, so the palette style has to survive the round trip too.
		EXPECT_EQ(Loaded->SecondPass_NoImpactPoint, Asset->SecondPass_NoImpactPoint);
		EXPECT_TRUE(Loaded->PerformanceTrackers.Contains(FName(TEXT("FindPath"))));
		// Back at the defaults, although the saved object has the flag on and another tile.
		EXPECT_FALSE(Loaded->ShowOnlySpecificTile);
		EXPECT_EQ(Loaded->FocusTile, FKestruneTile(0, 0, 0));

		// Saving again over the file replaces it whole.
		Asset->GridTilePartIslandColors.Remove(12);
		ASSERT_TRUE(Asset->SaveAsset(&Error)) << *Error;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Debug/DA_SaveTest.json"))));
		nlohmann::json Saved;
		ASSERT_TRUE(FPropertyJson::ParseJson(Text, Saved));
		EXPECT_EQ(Saved["GridTilePartIslandColors"].size(), 1u);
	}

	TEST_F(NavDebugDataTest, AnAssetOutsideTheContentFolderIsNotSaved)
	{
		EngineTest::FTempProject Project;
		const UNavDebugData* Asset = MakeAsset();
		ASSERT_NE(Asset, nullptr);
		FString Error;
		// The asset was made without a content package, so there is no path to derive a file name
		// from; the save must report that and not pick a place of its own.
		EXPECT_FALSE(Asset->SaveAsset(&Error)) << "a transient asset has no content file";
		EXPECT_FALSE(Error.IsEmpty());
		// An explicit path is checked as well: the .. step would lead out of the content folder,
		// so the save is refused with an error.
		EXPECT_FALSE(Asset->SaveAsset(&Error, TEXT("/Game/../Outside"))) << "a path may not leave the content folder";
		EXPECT_FALSE(Error.IsEmpty());
	}

	TEST_F(NavDebugDataTest, TheDefaultContentLoadsCleanly)
	{
		FScopedLogCapture Capture(false);
		// No temporary project is set up here, so this reads the asset that comes with the
		// project.
		const UNavDebugData* Asset = LoadObject<UNavDebugData>(nullptr, TEXT("/Game/AISystem/Navigation/DA_NavDebugData"));
		ASSERT_NE(Asset, nullptr) << *Capture.ToString();
		EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning), 0) << *Capture.ToString();
		EXPECT_TRUE(Asset->GetUseDebugValues());
		// The stored asset has to agree with the palette in code, so a palette change must be made
		// in the content file as well.
		ExpectPalette(*Asset);
	}

	TEST_F(NavDebugDataTest, TheProjectConfigurationColoursEveryNavigationStyle)
	{
		// Uses a new object and loads the configuration into it explicitly, so the result reflects
		// the configuration file and not edits made to the shared settings.
		UKestruneNavigationDeveloperSettings* Settings = NewObject<UKestruneNavigationDeveloperSettings>();
		ASSERT_NE(Settings, nullptr);
		ASSERT_TRUE(Settings->LoadConfig());
		int32 Styles = 0;
		for (const FProperty* Property : UKestruneNavigationDeveloperSettings::StaticClass()->GetOwnProperties())
		{
			// Finds the styles by type, so a style added to the settings is checked without being
			// listed here.
			if (const FNavDebugData_Values* Style = Property->ContainerPtrToValuePtr<FNavDebugData_Values>(Settings))
			{
				++Styles;
				// A style the configuration does not mention keeps the struct default, whose alpha
				// is 0, and fails here.
				EXPECT_EQ(Style->Color.A, 255) << *Property->GetName() << " has a visible colour";
				EXPECT_GT(Style->Thickness, 0.f) << *Property->GetName();
				EXPECT_GT(Style->SizeMultiplier, 0.f) << *Property->GetName();
			}
		}
		// Guards the loop above, which would pass without checking anything if it found no styles.
		// Adding or removing a style means changing this number.
		EXPECT_EQ(Styles, 21);
	}
}
