/*
 * Exercises TArray one group of operations at a time: a test builds a small array, applies calls
 * and compares the content, the returned index or count, or the capacity. Removals run from a
 * table whose rows carry their own operation and expected result. Other tests cover arguments that
 * alias the array, sorting through pointers, removal while iterating and references returned by
 * adders. Out-of-range accesses sit in a death test, since a failed bounds check ends the process.
 */
#include "Core/Containers/Array.h"
#include "Core/String/String.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
	// One table row. Operations that report nothing return -1 from their lambda, which no real
	// count can be, so that all rows share one signature.
	struct FRemovalCase
	{
		const char* Label;
		std::function<int32(TArray<int32>&)> Operation; // returns the reported count (or -1)
		int32 ExpectedReturn;
		TArray<int32> Expected;
	};
}

TEST(ArrayTest, RemovalVariants)
{
	const TArray<int32> Start = {1, 2, 3, 2, 4, 2, 5};
	// A swap removal must also catch matches among the elements it moves in: RemoveSwap(2) puts 5
	// at index 1, then at index 3 the trailing 2 goes too and 4 lands there, giving 1,5,3,4. The
	// last row passes a reference into the array itself, so the sought value has to survive the
	// shifting.
	const FRemovalCase Cases[] = {
		{"Remove takes every equal element, keeping order", [](TArray<int32>& A) { return A.Remove(2); }, 3, {1, 3, 4, 5}},
		{"Remove of a missing value", [](TArray<int32>& A) { return A.Remove(9); }, 0, {1, 2, 3, 2, 4, 2, 5}},
		{"RemoveSingle takes the first only", [](TArray<int32>& A) { return A.RemoveSingle(2); }, 1, {1, 3, 2, 4, 2, 5}},
		{"RemoveSwap fills holes from the end", [](TArray<int32>& A) { return A.RemoveSwap(2); }, 3, {1, 5, 3, 4}},
		{"RemoveSingleSwap", [](TArray<int32>& A) { return A.RemoveSingleSwap(1); }, 1, {5, 2, 3, 2, 4, 2}},
		{"RemoveAt a range", [](TArray<int32>& A) { A.RemoveAt(1, 3); return -1; }, -1, {1, 4, 2, 5}},
		{"RemoveAt the last element", [](TArray<int32>& A) { A.RemoveAt(6); return -1; }, -1, {1, 2, 3, 2, 4, 2}},
		{"RemoveAtSwap moves the tail into the gap", [](TArray<int32>& A) { A.RemoveAtSwap(1, 2); return -1; }, -1, {1, 2, 5, 2, 4}},
		{"RemoveAtSwap of a range reaching the end", [](TArray<int32>& A) { A.RemoveAtSwap(5, 2); return -1; }, -1, {1, 2, 3, 2, 4}},
		{"RemoveAll by predicate", [](TArray<int32>& A) { return A.RemoveAll([](int32 V) { return V % 2 == 1; }); }, 3, {2, 2, 4, 2}},
		{"RemoveAllSwap by predicate", [](TArray<int32>& A) { return A.RemoveAllSwap([](int32 V) { return V < 3; }); }, 4, {5, 4, 3}},
		{"Remove with an element of the array itself", [](TArray<int32>& A) { return A.Remove(A[1]); }, 3, {1, 3, 4, 5}},
	};
	for (const FRemovalCase& Case : Cases)
	{
		TArray<int32> Values = Start;
		EXPECT_EQ(Case.Operation(Values), Case.ExpectedReturn) << Case.Label;
		EXPECT_EQ(Values, Case.Expected) << Case.Label;
	}
}

TEST(ArrayTest, AddingAndInserting)
{
	TArray<FString> Names;
	EXPECT_EQ(Names.Add(TEXT("b")), 0);
	EXPECT_EQ(Names.Emplace(TEXT("d")), 1);
	EXPECT_EQ(Names.Insert(TEXT("a"), 0), 0);
	Names.Insert({TEXT("c")}, 2);
	EXPECT_EQ(FString::Join(Names, TEXT("")), FString(TEXT("abcd")));
	// FString equality ignores case, so C finds the c at index 2 and nothing is added.
	EXPECT_EQ(Names.AddUnique(TEXT("C")), 2);
	EXPECT_EQ(Names.AddUnique(TEXT("e")), 4);
	// Returns the index of the first of the two new elements; with five present that is 5.
	EXPECT_EQ(Names.AddDefaulted(2), 5);
	EXPECT_EQ(Names.Num(), 7);
	EXPECT_TRUE(Names.Last().IsEmpty());

	TArray<int32> Numbers = {1, 2};
	Numbers.Append(Numbers);
	EXPECT_EQ(Numbers, (TArray<int32>{1, 2, 1, 2}));
	// Source and destination are the same array: the old values 1,2,1,2 go in after the first
	// element, unaffected by the shift that makes room.
	Numbers.Insert(Numbers, 1);
	EXPECT_EQ(Numbers, (TArray<int32>{1, 1, 2, 1, 2, 2, 1, 2}));
	// Appending or inserting a slice of the array itself.
	TArray<int32> Slice = {1, 2, 3};
	// The pointer aims into the array's own storage, which growth may move, so the values have to
	// be those from before the call.
	Slice.Append(Slice.GetData() + 1, 2);
	EXPECT_EQ(Slice, (TArray<int32>{1, 2, 3, 2, 3}));
	Slice.Insert(Slice.GetData(), 3, 0);
	EXPECT_EQ(Slice, (TArray<int32>{1, 2, 3, 1, 2, 3, 2, 3}));

	Numbers.SetNumZeroed(10);
	EXPECT_EQ(Numbers[9], 0);
	Numbers.SetNum(2);
	EXPECT_EQ(Numbers, (TArray<int32>{1, 1}));
	EXPECT_EQ(Numbers.Pop(), 1);
	EXPECT_EQ(Numbers.Num(), 1);
	Numbers.Init(7, 3);
	EXPECT_EQ(Numbers, (TArray<int32>{7, 7, 7}));
	Numbers.Reset();
	EXPECT_TRUE(Numbers.IsEmpty());
	// Reset drops the elements but keeps the allocation; Empty below gives that up as well.
	EXPECT_GE(Numbers.Max(), 3);
	Numbers.Empty();
	EXPECT_EQ(Numbers.Max(), 0);
}

TEST(ArrayTest, SearchAndFilter)
{
	const TArray<int32> Values = {4, 8, 15, 16, 23, 42, 8};
	EXPECT_EQ(Values.Find(8), 1);
	EXPECT_EQ(Values.FindLast(8), 6);
	EXPECT_EQ(Values.Find(99), INDEX_NONE);
	// Starts at 0 so that INDEX_NONE afterwards proves the failed search wrote to it.
	int32 Index = 0;
	EXPECT_FALSE(Values.Find(99, Index));
	EXPECT_EQ(Index, INDEX_NONE);
	EXPECT_EQ(Values.IndexOfByPredicate([](int32 V) { return V > 15; }), 3);
	EXPECT_EQ(Values.FindLastByPredicate([](int32 V) { return V < 10; }), 6);
	ASSERT_NE(Values.FindByPredicate([](int32 V) { return V > 20; }), nullptr);
	EXPECT_EQ(*Values.FindByPredicate([](int32 V) { return V > 20; }), 23);
	EXPECT_EQ(Values.FindByKey(5), nullptr);
	EXPECT_TRUE(Values.ContainsByPredicate([](int32 V) { return V == 42; }));
	EXPECT_EQ(Values.FilterByPredicate([](int32 V) { return V % 2 == 0; }), (TArray<int32>{4, 8, 16, 42, 8}));
}

TEST(ArrayTest, SortingPointersComparesPointees)
{
	int32 Storage[] = {30, 10, 20};
	TArray<int32*> Pointers = {&Storage[0], &Storage[1], &Storage[2]};
	Pointers.Sort();
	EXPECT_EQ(*Pointers[0], 10);
	EXPECT_EQ(*Pointers[2], 30);
	// The predicate receives the pointed-to values, not the pointers, although the elements are
	// int32*.
	Pointers.Sort([](const int32& A, const int32& B) { return A > B; });
	EXPECT_EQ(*Pointers[0], 30);

	struct FItem
	{
		int32 Key;
		int32 Order;
	};
	TArray<FItem> Items = {{2, 0}, {1, 1}, {2, 2}, {1, 3}};
	Items.StableSort([](const FItem& A, const FItem& B) { return A.Key < B.Key; });
	EXPECT_EQ(Items[0].Order, 1);
	EXPECT_EQ(Items[1].Order, 3);
	EXPECT_EQ(Items[2].Order, 0);
	EXPECT_EQ(Items[3].Order, 2);

	// Long enough to go through the merge passes, with many ties.
	TArray<FItem> Many;
	for (int32 Index = 0; Index < 500; ++Index)
	{
		// 7919 leaves remainder 2 modulo 13, so the keys cycle through 13 values and each occurs
		// 38 or 39 times.
		Many.Add({(Index * 7919) % 13, Index});
	}
	Many.StableSort([](const FItem& A, const FItem& B) { return A.Key < B.Key; });
	for (int32 Index = 1; Index < Many.Num(); ++Index)
	{
		const bool bOrdered = Many[Index - 1].Key < Many[Index].Key ||
			(Many[Index - 1].Key == Many[Index].Key && Many[Index - 1].Order < Many[Index].Order);
		ASSERT_TRUE(bOrdered) << "at " << Index;
	}
}

TEST(ArrayTest, IteratorRemoveCurrent)
{
	TArray<int32> Values = {1, 2, 3, 4, 5, 6};
	for (auto It = Values.CreateIterator(); It; ++It)
	{
		if (*It % 2 == 0)
		{
			// The loop still increments after a removal, so RemoveCurrent has to leave the
			// iterator where ++It reaches the element that moved down.
			It.RemoveCurrent();
		}
	}
	EXPECT_EQ(Values, (TArray<int32>{1, 3, 5}));
}

TEST(ArrayTest, BoolArrayHoldsRealBools)
{
	TArray<bool> Flags;
	Flags.Add(true);
	Flags.AddZeroed(2);
	Flags[2] = true;
	bool* Data = Flags.GetData();
	EXPECT_TRUE(Data[0]);
	EXPECT_FALSE(Data[1]);
	EXPECT_TRUE(Data[2]);
	bool& First = Flags[0];
	First = false;
	EXPECT_EQ(Flags.Find(false), 0);
	EXPECT_EQ(Flags.Remove(false), 2);
	EXPECT_EQ(Flags.Num(), 1);
}

TEST(ArrayDeathTest, OutOfRangeAccessStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe"); // other tests of this program run worker threads
	TArray<int32> Values = {1, 2, 3};
	EXPECT_DEATH((void)Values[3], "index out of bounds");
	EXPECT_DEATH((void)Values[-1], "index out of bounds");
	// The start index is valid, but two elements from index 2 would reach past the three present.
	EXPECT_DEATH(Values.RemoveAt(2, 2), "index out of bounds");
	EXPECT_DEATH(Values.Insert(4, 5), "index out of bounds");
	TArray<int32> Empty;
	EXPECT_DEATH((void)Empty.Pop(), "index out of bounds");
}

// The reference returned by the _GetRef adders must point at the new element even when the
// addition reallocates the storage.
TEST(ArrayGetRef, ReferencesSurviveReallocation)
{
	for (int32 Round = 0; Round < 4; ++Round)
	{
		TArray<FString> Strings;
		FString& A = Strings.AddDefaulted_GetRef();
		// Each reference is used before the next addition to its array, which may move the storage
		// and leave earlier references dangling.
		A = TEXT("first");
		FString& B = Strings.Add_GetRef(FString(TEXT("second")));
		B += TEXT("!");
		FString& C = Strings.Emplace_GetRef(TEXT("third"));
		C += TEXT("?");
		TArray<int32> Ints;
		int32& Z = Ints.AddZeroed_GetRef();
		Z = 7;
		EXPECT_EQ(Strings[0], FString(TEXT("first")));
		EXPECT_EQ(Strings[1], FString(TEXT("second!")));
		EXPECT_EQ(Strings[2], FString(TEXT("third?")));
		EXPECT_EQ(Ints[0], 7);
	}
}
