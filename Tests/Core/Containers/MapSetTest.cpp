/*
 * Pins down what TMap and TSet promise beyond lookup: iteration walks the slots in order, a
 * removal leaves a hole, and a new key takes the latest hole before anything is appended. Scripts,
 * iterators and sorts check this order by turning the content into an array or a comma-separated
 * string. A random run compares TMap with a hand-kept model of the slots, and keys sharing one
 * hash stress lookup after removals. The death test shows that adding or removing during a
 * range-for stops the program, while iterators may remove their current element.
 */
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/String/String.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
	// A script of map operations and the key order expected after it.
	struct FOrderCase
	{
		const char* Label;
		const char* Script; // "+k" adds k, "-k" removes k, space separated
		const char* ExpectedOrder;
	};

	// Runs the steps on an empty map and returns the keys joined by commas, in iteration order. A
	// step's first character picks the operation and the rest is the key; whatever does not start
	// with + counts as a removal.
	FString RunScript(const char* Script)
	{
		TMap<FString, int32> Map;
		TArray<FString> Steps;
		FString(Script).ParseIntoArrayWS(Steps);
		int32 Counter = 0;
		for (const FString& Step : Steps)
		{
			const FString Key = Step.RightChop(1);
			if (Step[0] == '+')
			{
				Map.Add(Key, ++Counter);
			}
			else
			{
				Map.Remove(Key);
			}
		}
		TArray<FString> Keys;
		Map.GenerateKeyArray(Keys);
		return FString::Join(Keys, TEXT(","));
	}

	struct FTile
	{
		int32 X = 0;
		int32 Y = 0;
		int32 Z = 0;
		bool operator==(const FTile&) const = default;
		// Chaining the combines makes the hash depend on the order of the coordinates, so 1,2,3
		// and 3,2,1 are not forced onto one hash. It must use no more than operator== compares, or
		// equal tiles could hash apart.
		friend uint32 GetTypeHash(const FTile& Tile) { return HashCombine(HashCombine(GetTypeHash(Tile.X), GetTypeHash(Tile.Y)), GetTypeHash(Tile.Z)); }
	};

	// Every key hashes alike: all lookups go through one long probe run.
	struct FCollidingKey
	{
		int32 Value = 0;
		bool operator==(const FCollidingKey&) const = default;
		friend uint32 GetTypeHash(const FCollidingKey&) { return 42; }
	};

	// Lists the elements in iteration order, comma-separated, so that a single comparison checks
	// content and order; an empty set gives an empty string.
	template <typename SetType>
	FString SetToString(const SetType& Set)
	{
		FString Result;
		for (const auto& Element : Set)
		{
			if (!Result.IsEmpty())
			{
				Result += TEXT(",");
			}
			Result += LexToString(Element);
		}
		return Result;
	}
}

TEST(MapTest, IterationFollowsInsertionOrderAndReusesHoles)
{
	// Holes behave as a stack. In +a +b -a -b +c +d +e, a and b leave slots 0 and 1; c takes 1,
	// the latest, d takes 0, and e is appended as slot 2, which reads d,c,e.
	const FOrderCase Cases[] = {
		{"plain insertion order", "+a +b +c", "a,b,c"},
		{"re-adding an existing key keeps its place", "+a +b +c +a", "a,b,c"},
		{"the next addition fills the hole", "+a +b +c -b +d", "a,d,c"},
		{"the latest hole is filled first", "+a +b +c +d -b -c +e +f", "a,f,e,d"},
		{"holes beyond the end are filled before appending", "+a +b -a -b +c +d +e", "d,c,e"},
		{"re-adding a removed key takes its own hole", "+a +b +c -a +a", "a,b,c"},
		{"removing a missing key changes nothing", "+a +b -z +c", "a,b,c"},
		{"keys compare ignoring case", "+Key +KEY +other -key", "other"},
		{"everything removed, then refilled", "+a +b -a -b", ""},
	};
	for (const FOrderCase& Case : Cases)
	{
		EXPECT_EQ(RunScript(Case.Script), FString(Case.ExpectedOrder)) << Case.Label;
	}
}

TEST(MapTest, ReturnValuesOfAddFindFindOrAddRemove)
{
	TMap<int32, FString> Map;
	// Add returns a reference to the stored value, so the append changes the map's own copy.
	Map.Add(1, TEXT("one")) += TEXT("!");
	EXPECT_EQ(*Map.Find(1), FString(TEXT("one!")));
	EXPECT_EQ(Map.Find(2), nullptr);

	// Add replaces; FindOrAdd keeps.
	EXPECT_EQ(Map.Add(1, TEXT("uno")), FString(TEXT("uno")));
	EXPECT_EQ(Map.FindOrAdd(1, TEXT("ignored")), FString(TEXT("uno")));
	// Without a given value FindOrAdd stores a default one; the reference lets it be filled in
	// place.
	FString& Fresh = Map.FindOrAdd(2);
	EXPECT_TRUE(Fresh.IsEmpty());
	Fresh = TEXT("two");
	EXPECT_EQ(Map.FindRef(2), FString(TEXT("two")));
	// A miss returns a default or the given fallback and inserts nothing, as the count of 2 below
	// confirms.
	EXPECT_EQ(Map.FindRef(3), FString());
	EXPECT_EQ(Map.FindRef(3, TEXT("fallback")), FString(TEXT("fallback")));
	EXPECT_EQ(Map.Num(), 2);

	EXPECT_EQ(Map.Remove(1), 1);
	EXPECT_EQ(Map.Remove(1), 0);
	FString Removed;
	EXPECT_TRUE(Map.RemoveAndCopyValue(2, Removed));
	EXPECT_EQ(Removed, FString(TEXT("two")));
	EXPECT_FALSE(Map.RemoveAndCopyValue(2, Removed));
	EXPECT_TRUE(Map.IsEmpty());

	TMap<FString, int32> ByName = {{TEXT("a"), 1}, {TEXT("b"), 2}};
	ASSERT_NE(ByName.FindKey(2), nullptr);
	EXPECT_EQ(*ByName.FindKey(2), FString(TEXT("b")));
	EXPECT_EQ(ByName.FindKey(3), nullptr);
	EXPECT_EQ(ByName.FindAndRemoveChecked(TEXT("A")), 1);
	EXPECT_EQ(ByName.Num(), 1);
}

TEST(MapTest, AddReplacesTheWholePairInPlace)
{
	TMap<FString, int32> Map;
	Map.Add(TEXT("first"), 1);
	Map.Add(TEXT("second"), 2);
	Map.Add(TEXT("FIRST"), 3);
	TArray<FString> Keys;
	Map.GenerateKeyArray(Keys);
	// The pair keeps its place; the key takes the new spelling, as the value takes the new value.
	EXPECT_EQ(FString::Join(Keys, TEXT(",")), FString(TEXT("FIRST,second")));
	EXPECT_EQ(Map.FindChecked(TEXT("first")), 3);
}

TEST(MapTest, IteratorRemoveCurrentKeepsIterating)
{
	TMap<int32, int32> Map;
	for (int32 Index = 0; Index < 10; ++Index)
	{
		Map.Add(Index, Index * 10);
	}
	for (auto It = Map.CreateIterator(); It; ++It)
	{
		// Removes 0, 3, 6 and 9; the other values grow by one, so key 5 goes from 50 to 51.
		if (It.Key() % 3 == 0)
		{
			It.RemoveCurrent();
		}
		else
		{
			It.Value() += 1;
		}
	}
	TArray<int32> Keys;
	Map.GenerateKeyArray(Keys);
	EXPECT_EQ(Keys, (TArray<int32>{1, 2, 4, 5, 7, 8}));
	EXPECT_EQ(Map.FindRef(5), 51);
	EXPECT_FALSE(Map.Contains(9));

	// Removing everything through the iterator leaves an empty, reusable map.
	for (auto It = Map.CreateIterator(); It; ++It)
	{
		It.RemoveCurrent();
	}
	EXPECT_TRUE(Map.IsEmpty());
	EXPECT_EQ(Map.begin(), Map.end());
	Map.Add(100, 1);
	EXPECT_EQ(Map.FindRef(100), 1);
}

TEST(MapTest, SortingAndCompaction)
{
	TMap<FString, int32> Map = {{TEXT("c"), 1}, {TEXT("a"), 3}, {TEXT("b"), 2}, {TEXT("d"), 2}};
	Map.Remove(TEXT("c"));
	Map.KeySort([](const FString& A, const FString& B) { return A < B; });
	TArray<FString> Keys;
	Map.GenerateKeyArray(Keys);
	EXPECT_EQ(FString::Join(Keys, TEXT(",")), FString(TEXT("a,b,d")));

	// b and d both have value 2 and stay in the order the key sort gave them; a with 3 goes last.
	Map.ValueStableSort([](int32 A, int32 B) { return A < B; });
	Map.GenerateKeyArray(Keys);
	EXPECT_EQ(FString::Join(Keys, TEXT(",")), FString(TEXT("b,d,a")));
	// The pairs have moved, so lookups must still lead to their new places.
	EXPECT_EQ(Map.FindRef(TEXT("a")), 3);

	// After sorting, a new key goes to the end (no hole is left).
	Map.Add(TEXT("e"), 0);
	Map.GenerateKeyArray(Keys);
	EXPECT_EQ(Keys.Last(), FString(TEXT("e")));
}

TEST(MapTest, CopyMoveAndAppend)
{
	TMap<int32, FString> Source = {{1, TEXT("a")}, {2, TEXT("b")}};
	TMap<int32, FString> Copy = Source;
	Copy.Add(3, TEXT("c"));
	EXPECT_EQ(Source.Num(), 2);
	TMap<int32, FString> Moved = MoveTemp(Copy);
	EXPECT_EQ(Moved.Num(), 3);
	EXPECT_TRUE(Copy.IsEmpty());
	Copy.Add(9, TEXT("reused after move"));
	EXPECT_EQ(Copy.FindRef(9), FString(TEXT("reused after move")));

	// Both source keys exist already, so their values are replaced and the count stays 3.
	Moved.Append(Source);
	EXPECT_EQ(Moved.Num(), 3);
	EXPECT_TRUE(Moved.OrderIndependentCompareEqual(TMap<int32, FString>{{3, TEXT("c")}, {2, TEXT("b")}, {1, TEXT("a")}}));
	EXPECT_FALSE(Moved.OrderIndependentCompareEqual(Source));
}

TEST(MapTest, MatchesReferenceUnderRandomOperations)
{
	// Many adds and removes through colliding and ordinary keys exercise the probe runs and the
	// backward-shift removal; an ordered reference predicts the iteration order.
	std::mt19937 Random(1234);
	TMap<int32, int32> Map;
	std::vector<std::pair<int32, int32>> Slots; // the expected slot layout, -1 key = hole
	std::vector<int32> FreeSlots;
	std::map<int32, int32> Reference;
	for (int32 Step = 0; Step < 20000; ++Step)
	{
		// Keys lie in 0 to 599, which leaves -1 free to mark a hole in Slots.
		const int32 Key = static_cast<int32>(Random() % 600);
		// About two thirds of the steps add and one third remove, so the map fills while holes
		// keep appearing.
		if (Random() % 3 != 0)
		{
			const int32 Value = Step;
			Map.Add(Key, Value);
			// Has to be asked before Reference[Key] is written below, or the key would seem to be
			// present already and no slot would be assigned.
			if (Reference.count(Key) == 0)
			{
				if (!FreeSlots.empty())
				{
					// The back of FreeSlots is the most recently freed slot, the one the map
					// should reuse first.
					Slots[FreeSlots.back()] = {Key, Value};
					FreeSlots.pop_back();
				}
				else
				{
					Slots.push_back({Key, Value});
				}
			}
			else
			{
				for (auto& Slot : Slots)
				{
					if (Slot.first == Key)
					{
						Slot.second = Value;
					}
				}
			}
			Reference[Key] = Value;
		}
		else
		{
			const int32 Removed = Map.Remove(Key);
			ASSERT_EQ(Removed, static_cast<int32>(Reference.erase(Key)));
			if (Removed)
			{
				for (SIZE_T Index = 0; Index < Slots.size(); ++Index)
				{
					if (Slots[Index].first == Key)
					{
						Slots[Index].first = -1;
						FreeSlots.push_back(static_cast<int32>(Index));
					}
				}
			}
		}
		ASSERT_EQ(Map.Num(), static_cast<int32>(Reference.size()));
	}
	for (const auto& [Key, Value] : Reference)
	{
		ASSERT_NE(Map.Find(Key), nullptr) << Key;
		EXPECT_EQ(*Map.Find(Key), Value);
	}
	std::vector<std::pair<int32, int32>> Iterated;
	for (const auto& Pair : Map)
	{
		Iterated.push_back({Pair.Key, Pair.Value});
	}
	std::vector<std::pair<int32, int32>> Expected;
	for (const auto& Slot : Slots)
	{
		if (Slot.first != -1)
		{
			Expected.push_back(Slot);
		}
	}
	// Compares order as well as content, which the lookups above would not show.
	EXPECT_EQ(Iterated, Expected);
}

TEST(MapTest, CollidingHashesStayFindable)
{
	TMap<FCollidingKey, int32> Map;
	for (int32 Index = 0; Index < 200; ++Index)
	{
		Map.Add(FCollidingKey{Index}, Index);
	}
	// Takes the even keys out of the shared run; the odd ones between them must not be cut off
	// from lookup.
	for (int32 Index = 0; Index < 200; Index += 2)
	{
		EXPECT_EQ(Map.Remove(FCollidingKey{Index}), 1);
	}
	for (int32 Index = 0; Index < 200; ++Index)
	{
		EXPECT_EQ(Map.Contains(FCollidingKey{Index}), Index % 2 == 1) << Index;
	}
}

TEST(MapTest, TileKeysAndStructuredBindings)
{
	TMap<FTile, int32> Costs;
	Costs.Add({1, 2, 3}, 5);
	Costs.Add({3, 2, 1}, 7);
	EXPECT_EQ(Costs.FindRef({1, 2, 3}), 5);
	EXPECT_EQ(Costs.FindRef({3, 2, 1}), 7);
	EXPECT_FALSE(Costs.Contains({2, 1, 3}));
	int32 Sum = 0;
	for (const auto& [Tile, Cost] : Costs)
	{
		Sum += Tile.X * Cost;
	}
	EXPECT_EQ(Sum, 1 * 5 + 3 * 7);
	EXPECT_NE(HashCombine(1, 2), HashCombine(2, 1));
}

TEST(MapTest, ResetAndEmptyForgetEverything)
{
	TMap<int32, int32> Map;
	for (int32 Index = 0; Index < 100; ++Index)
	{
		Map.Add(Index, Index);
	}
	// Leaves a hole before Reset; 7 and 8 coming out in insertion order afterwards shows that it
	// is not carried over.
	Map.Remove(5);
	Map.Reset();
	EXPECT_EQ(Map.Num(), 0);
	EXPECT_FALSE(Map.Contains(1));
	Map.Add(7, 7);
	Map.Add(8, 8);
	TArray<int32> Keys;
	Map.GenerateKeyArray(Keys);
	EXPECT_EQ(Keys, (TArray<int32>{7, 8}));
	Map.Empty();
	EXPECT_EQ(Map.Find(7), nullptr);
	EXPECT_EQ(Map.GetAllocatedSize(), 0u);
}

TEST(SetTest, AddReportsPresenceAndKeepsOrder)
{
	TSet<FString> Set;
	// Starts true so that the false below proves Add wrote it.
	bool bAlreadyInSet = true;
	const FSetElementId First = Set.Add(TEXT("alpha"), &bAlreadyInSet);
	EXPECT_FALSE(bAlreadyInSet);
	// Equal ignoring case, so the id stays the same, but the stored text becomes the new spelling.
	// FindOrAdd further down leaves that text alone.
	const FSetElementId Again = Set.Add(TEXT("ALPHA"), &bAlreadyInSet);
	EXPECT_TRUE(bAlreadyInSet);
	EXPECT_EQ(First, Again);
	EXPECT_EQ(Set[First], FString(TEXT("ALPHA")));
	EXPECT_EQ(Set.FindOrAdd(TEXT("alpha")), FString(TEXT("ALPHA")));

	Set.Add(TEXT("beta"));
	Set.Add(TEXT("gamma"));
	EXPECT_EQ(Set.Remove(TEXT("beta")), 1);
	EXPECT_EQ(Set.Remove(TEXT("beta")), 0);
	Set.Add(TEXT("delta"));
	EXPECT_EQ(SetToString(Set), FString(TEXT("ALPHA,delta,gamma")));
	EXPECT_FALSE(Set.FindId(TEXT("beta")).IsValidId());
	ASSERT_NE(Set.Find(TEXT("Gamma")), nullptr);
	EXPECT_EQ(*Set.Find(TEXT("Gamma")), FString(TEXT("gamma")));
}

TEST(SetTest, Algebra)
{
	const TSet<int32> A = {5, 1, 3, 7};
	const TSet<int32> B = {3, 9, 5};
	struct FAlgebraCase
	{
		const char* Label;
		TSet<int32> Result;
		const char* Expected;
	};
	const FAlgebraCase Cases[] = {
		{"union keeps A's order, then B's new elements", A.Union(B), "5,1,3,7,9"},
		{"intersection in A's order", A.Intersect(B), "5,3"},
		{"difference A - B", A.Difference(B), "1,7"},
		{"difference B - A", B.Difference(A), "9"},
		{"with an empty set", A.Intersect(TSet<int32>()), ""},
	};
	for (const FAlgebraCase& Case : Cases)
	{
		EXPECT_EQ(SetToString(Case.Result), FString(Case.Expected)) << Case.Label;
	}
	EXPECT_TRUE(A.Includes(A.Intersect(B)));
	EXPECT_FALSE(A.Includes(B));
	EXPECT_TRUE(A.Includes(TSet<int32>()));
	// The two unions iterate as 5,1,3,7,9 and 3,9,5,1,7; set equality ignores that order.
	EXPECT_TRUE(A.Union(B) == B.Union(A));
	EXPECT_EQ(A.Array(), (TArray<int32>{5, 1, 3, 7}));
}

TEST(SetTest, IteratorRemoveCurrentAndIds)
{
	TSet<int32> Set = {1, 2, 3, 4, 5, 6};
	for (auto It = Set.CreateIterator(); It; ++It)
	{
		if (*It % 2 == 0)
		{
			It.RemoveCurrent();
		}
	}
	EXPECT_EQ(SetToString(Set), FString(TEXT("1,3,5")));
	const FSetElementId Id = Set.FindId(3);
	ASSERT_TRUE(Set.IsValidId(Id));
	Set.Remove(Id);
	EXPECT_FALSE(Set.IsValidId(Id));
	EXPECT_FALSE(Set.Contains(3));
	// The hole left by 3 (the latest) is filled first.
	Set.Add(10);
	EXPECT_EQ(SetToString(Set), FString(TEXT("1,10,5")));
	// Closes the holes left by 2, 4 and 6 without changing the order, so 11 is appended.
	Set.CompactStable();
	Set.Add(11);
	EXPECT_EQ(SetToString(Set), FString(TEXT("1,10,5,11")));
}

TEST(SetTest, PointerAndEnumElements)
{
	enum class EColour : uint8
	{
		Red,
		Green
	};
	TSet<EColour> Colours = {EColour::Green};
	EXPECT_TRUE(Colours.Contains(EColour::Green));
	EXPECT_FALSE(Colours.Contains(EColour::Red));

	// The values are all zero, so the 64 separate entries show that pointers are told apart by
	// address, not by pointee.
	int32 Values[64] = {};
	TSet<int32*> Pointers;
	for (int32& Value : Values)
	{
		Pointers.Add(&Value);
	}
	EXPECT_EQ(Pointers.Num(), 64);
	EXPECT_TRUE(Pointers.Contains(&Values[17]));
}

TEST(MapSetDeathTest, ChangingAContainerDuringRangeForStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe"); // other tests of this program run worker threads
	TMap<int32, int32> Map = {{1, 1}, {2, 2}};
	// The statement runs in a child process, so Map here keeps its two pairs and the value change
	// below starts from them: key 2 ends at 3.
	EXPECT_DEATH(
		{
			for (const auto& Pair : Map)
			{
				Map.Add(Pair.Key + 10, 0);
			}
		},
		"changed during ranged-for iteration");
	TSet<int32> Set = {1, 2, 3};
	EXPECT_DEATH(
		{
			for (const int32 Value : Set)
			{
				Set.Remove(Value);
			}
		},
		"changed during ranged-for iteration");
	// Changing values in place is fine.
	for (auto& Pair : Map)
	{
		Pair.Value += 1;
	}
	EXPECT_EQ(Map.FindRef(2), 3);
}
