// The two-level hash grid: which level and cell an item is filed in, queries that find every item whose
// bounds overlap the box (checked against a linear scan of seeded random items, small and oversized,
// with small and huge query boxes), removal of one filing, moves, and reset.
#include "Engine/AI/HierarchicalHashGrid2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
	using FGrid = THierarchicalHashGrid2D<2, 4, int32>;

	FBox BoxAt(double X, double Y, double HalfExtent)
	{
		return FBox::BuildAABB(FVector(X, Y, 0.0), FVector(HalfExtent, HalfExtent, HalfExtent));
	}

	bool OverlapsXY(const FBox& A, const FBox& B)
	{
		return A.Min.X <= B.Max.X && A.Max.X >= B.Min.X && A.Min.Y <= B.Max.Y && A.Max.Y >= B.Min.Y;
	}

	struct FCellCase
	{
		double X, Y, HalfExtent;
		int32 CellX, CellY, Level;
	};

	TEST(HierarchicalHashGrid2D, ItemsAreFiledAtTheLowestLevelTheirExtentFitsByTheirCentre)
	{
		const FGrid Grid(100.0f);
		EXPECT_FLOAT_EQ(Grid.GetCellSize(0), 100.0f);
		EXPECT_FLOAT_EQ(Grid.GetCellSize(1), 400.0f);
		const FCellCase Cases[] = {
			{150.0, -50.0, 50.0, 1, -1, 0},     // extent 100: fits level 0
			{0.0, 0.0, 10.0, 0, 0, 0},          // the origin is in cell (0, 0)
			{-0.5, -100.0, 10.0, -1, -1, 0},    // negative coordinates floor down
			{150.0, -50.0, 51.0, 0, -1, 1},     // extent 102: level 1, cells of 400
			{-900.0, 1700.0, 200.0, -3, 4, 1},  // extent 400: still level 1
			{5000.0, 5000.0, 5000.0, 12, 12, 1} // larger than the top level's cell: the top level
		};
		for (const FCellCase& Case : Cases)
		{
			const FGrid::FCellLocation Location = Grid.CalcCellLocation(BoxAt(Case.X, Case.Y, Case.HalfExtent));
			EXPECT_EQ(Location, FGrid::FCellLocation(Case.CellX, Case.CellY, Case.Level))
				<< Case.X << ", " << Case.Y << " ± " << Case.HalfExtent << " gave (" << Location.X << ", " << Location.Y << ", "
				<< Location.Level << ")";
		}
		// The Z extent plays no part.
		const FBox Tall(FVector(10.0, 10.0, -50000.0), FVector(20.0, 20.0, 50000.0));
		EXPECT_EQ(Grid.CalcCellLocation(Tall), FGrid::FCellLocation(0, 0, 0));
	}

	TEST(HierarchicalHashGrid2D, QueriesFindEveryOverlappingItemOfARandomWorld)
	{
		std::mt19937 Random(1337);
		std::uniform_real_distribution<double> Position(-20000.0, 20000.0);
		std::uniform_real_distribution<double> Unit(0.0, 1.0);
		FGrid Grid(1000.0f);
		std::vector<FBox> Items;
		for (int32 Index = 0; Index < 3000; ++Index)
		{
			// Mostly small items, some that need level 1, a few larger than a level-1 cell.
			const double Roll = Unit(Random);
			const double HalfExtent = Roll < 0.8 ? 100.0 : (Roll < 0.97 ? 1500.0 : 6000.0);
			Items.push_back(BoxAt(Position(Random), Position(Random), HalfExtent));
			Grid.Add(Index, Items.back());
		}
		EXPECT_EQ(Grid.GetNumItems(), 3000);
		EXPECT_GT(Grid.GetNumItemsAtLevel(0), 0);
		EXPECT_GT(Grid.GetNumItemsAtLevel(1), 0);

		int32 Found = 0;
		for (int32 QueryIndex = 0; QueryIndex < 200; ++QueryIndex)
		{
			// Small boxes walk the cell range, the huge ones the occupied cells.
			const double HalfExtent = QueryIndex % 10 == 0 ? 30000.0 : 50.0 + Unit(Random) * 3000.0;
			const FBox Query = BoxAt(Position(Random), Position(Random), HalfExtent);
			TArray<int32> Results;
			Grid.Query(Query, Results);
			std::vector<int32> Sorted(Results.begin(), Results.end());
			std::sort(Sorted.begin(), Sorted.end());
			EXPECT_EQ(std::adjacent_find(Sorted.begin(), Sorted.end()), Sorted.end()) << "an item came back twice";
			for (int32 Index = 0; Index < static_cast<int32>(Items.size()); ++Index)
			{
				if (OverlapsXY(Items[Index], Query))
				{
					++Found;
					EXPECT_TRUE(std::binary_search(Sorted.begin(), Sorted.end(), Index))
						<< "item " << Index << " overlaps query " << QueryIndex << " but was not found";
				}
			}
			if (HalfExtent < 1000.0)
			{
				// A small query looks at a few cells, not the whole world.
				EXPECT_LT(Results.Num(), 600) << "query " << QueryIndex;
			}
		}
		EXPECT_GT(Found, 0);
	}

	TEST(HierarchicalHashGrid2D, RemoveTakesOutOneFilingAndMoveRefiles)
	{
		FGrid Grid(100.0f);
		const FBox Here = BoxAt(50.0, 50.0, 10.0);
		const FBox There = BoxAt(5050.0, 50.0, 10.0);
		Grid.Add(7, Here);
		Grid.Add(7, Here);
		Grid.Add(8, Here);
		TArray<int32> Results;
		Grid.Query(Here, Results);
		EXPECT_EQ(Results.Num(), 3);

		EXPECT_TRUE(Grid.Remove(7, Here));
		Results.Reset();
		Grid.Query(Here, Results);
		EXPECT_EQ(Results.FilterByPredicate([](int32 ID) { return ID == 7; }).Num(), 1);
		// Nothing filed there, or not that id: nothing changes.
		EXPECT_FALSE(Grid.Remove(7, There));
		EXPECT_FALSE(Grid.Remove(9, Here));
		EXPECT_FALSE(Grid.Remove(7, FGrid::FCellLocation(0, 0, 5)));
		EXPECT_EQ(Grid.GetNumItems(), 2);

		Grid.Move(8, Here, There);
		Results.Reset();
		Grid.Query(Here, Results);
		EXPECT_EQ(Results, TArray<int32>({7}));
		Results.Reset();
		Grid.Query(There, Results);
		EXPECT_EQ(Results, TArray<int32>({8}));
		// Results are appended to.
		Grid.Query(Here, Results);
		EXPECT_EQ(Results, TArray<int32>({8, 7}));

		Grid.Reset();
		EXPECT_EQ(Grid.GetNumItems(), 0);
		Results.Reset();
		Grid.Query(BoxAt(0.0, 0.0, 100000.0), Results);
		EXPECT_TRUE(Results.IsEmpty());
		EXPECT_FLOAT_EQ(Grid.GetCellSize(0), 100.0f);
	}
}
