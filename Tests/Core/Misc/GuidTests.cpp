/*
 * Checks the two text forms of a GUID against fixed words, then generates many GUIDs to test their
 * shape, validity and uniqueness.
 */
#include "Core/Misc/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

TEST(GuidTest, TextFormsPutTheWordsInOrder)
{
	// Small words such as 0x00000001 show that each word is padded to eight digits.
	const FGuid Guid(0x01234567u, 0x89ABCDEFu, 0x0A0B0C0Du, 0x00000001u);
	EXPECT_EQ(Guid.ToString(), FString(TEXT("0123456789ABCDEF0A0B0C0D00000001")));
	EXPECT_EQ(Guid.ToString(EGuidFormats::DigitsWithHyphens), FString(TEXT("01234567-89AB-CDEF-0A0B-0C0D00000001")));
	EXPECT_EQ(FGuid().ToString(EGuidFormats::DigitsWithHyphens), FString(TEXT("00000000-0000-0000-0000-000000000000")));
}

TEST(GuidTest, NewGuidsAreValidAndDistinct)
{
	std::set<std::string> Seen;
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		const FGuid Guid = FGuid::NewGuid();
		ASSERT_TRUE(Guid.IsValid());
		const std::string Text = *Guid.ToString(EGuidFormats::DigitsWithHyphens);
		ASSERT_TRUE(std::regex_match(Text, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << Text;
		// The insert reports false for a text already seen, so a repeated GUID fails here.
		EXPECT_TRUE(Seen.insert(Text).second) << Text;
	}
	FGuid Guid = FGuid::NewGuid();
	Guid.Invalidate();
	// Invalidating gives the same value as default construction.
	EXPECT_FALSE(Guid.IsValid());
	EXPECT_EQ(Guid, FGuid());
}
