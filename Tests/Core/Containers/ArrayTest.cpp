#include "Core/Containers/Array.h"

#include <gtest/gtest.h>

TEST(ArrayTest, AddFindRemove)
{
	TArray<int32> Values = {1, 2, 3, 2};
	EXPECT_EQ(Values.Add(4), 4);
	EXPECT_EQ(Values.Find(2), 1);
	EXPECT_EQ(Values.Remove(2), 2);
	EXPECT_EQ(Values, (TArray<int32>{1, 3, 4}));
}
