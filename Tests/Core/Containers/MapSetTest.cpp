#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/String/Text.h"

#include <gtest/gtest.h>

TEST(MapTest, HoleReuse)
{
	TMap<FString, int32> Map;
	Map.Add(TEXT("a"), 1);
	Map.Add(TEXT("b"), 2);
	Map.Add(TEXT("c"), 3);
	EXPECT_EQ(Map.Remove(TEXT("b")), 1);
	Map.Add(TEXT("d"), 4);
	TArray<FString> Keys;
	Map.GenerateKeyArray(Keys);
	EXPECT_EQ(FString::Join(Keys, TEXT(",")), FString(TEXT("a,d,c")));
	EXPECT_EQ(FText::Format(NSLOCTEXT("T", "K", "{0} and {Name}"), 1234).ToString(), FString(TEXT("1,234 and {Name}")));
	EXPECT_EQ(FName(TEXT("Foo")), FName(TEXT("FOO")));
	TSet<int32> Set = {1, 2, 3};
	EXPECT_TRUE(Set.Contains(2));
}
