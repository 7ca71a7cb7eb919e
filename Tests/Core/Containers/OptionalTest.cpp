/*
 * Checks that TOptional reports and clears its value, and that function wrappers call what they
 * hold.
 */
#include "Core/Containers/Optional.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/UniquePtr.h"

#include <gtest/gtest.h>

TEST(OptionalTest, SetAndReset)
{
	TOptional<int32> Value;
	EXPECT_FALSE(Value.IsSet());
	EXPECT_EQ(Value.Get(7), 7);
	Value = 3;
	EXPECT_EQ(Value.GetValue(), 3);
	Value.Reset();
	EXPECT_FALSE(Value.IsSet());
}

TEST(UniqueFunctionTest, HoldsMoveOnlyCapture)
{
	TUniquePtr<int32> Owned = MakeUnique<int32>(5);
	// The captured TUniquePtr makes the lambda move-only, so the wrapper must not need a copy of
	// it.
	TUniqueFunction<int32()> Function = [Owned = MoveTemp(Owned)]() { return *Owned; };
	EXPECT_EQ(Function(), 5);
	TFunction<int32(int32)> Doubler = [](int32 X) { return X * 2; };
	EXPECT_EQ(Doubler(4), 8);
}
