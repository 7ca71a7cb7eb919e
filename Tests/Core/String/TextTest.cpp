/*
 * Checks text meant for display: what a localized text remembers about its origin, how numbers are
 * written, and how patterns are filled with arguments. The pattern tests build on the number
 * rules, since numeric arguments go through the same grouping and rounding. Expected results are
 * compared with case, because == on strings ignores it.
 */
#include "Core/String/Text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

// LOCTEXT takes its namespace from this macro, so it must be defined before the first use; the
// Farewell text below reports TextTest for that reason.
#define LOCTEXT_NAMESPACE "TextTest"

TEST(TextTest, LocalizedTextKeepsNamespaceKeyAndSource)
{
	const FText Nsloc = NSLOCTEXT("Gnomes", "Greeting", "Hello");
	EXPECT_EQ(Nsloc.ToString(), FString(TEXT("Hello")));
	EXPECT_EQ(FTextInspector::GetNamespace(Nsloc).GetValue(), FString(TEXT("Gnomes")));
	EXPECT_EQ(FTextInspector::GetKey(Nsloc).GetValue(), FString(TEXT("Greeting")));
	EXPECT_EQ(*FTextInspector::GetSourceString(Nsloc), FString(TEXT("Hello")));

	const FText Loc = LOCTEXT("Farewell", "Bye");
	EXPECT_EQ(FTextInspector::GetNamespace(Loc).GetValue(), FString(TEXT("TextTest")));

	const FText Plain = FText::FromString(TEXT("plain"));
	// Text made from a plain string has no key, so the optional result is unset and must not be
	// read with GetValue.
	EXPECT_FALSE(FTextInspector::GetKey(Plain).IsSet());
	EXPECT_TRUE(FText().IsEmpty());
	EXPECT_TRUE(FText::GetEmpty().IsEmpty());
	EXPECT_TRUE(FText::FromString(TEXT(" \t")).IsEmptyOrWhitespace());
	EXPECT_TRUE(INVTEXT("x").IsCultureInvariant());
	EXPECT_EQ(FText::FromName(FName(TEXT("TextTestName"))).ToString(), FString(TEXT("TextTestName")));
	const FText Copy = Nsloc;
	// IdenticalTo asks whether two texts share one origin, so a copy passes and a separate text
	// reading Hello does not. EqualTo compares what is displayed.
	EXPECT_TRUE(Copy.IdenticalTo(Nsloc));
	EXPECT_FALSE(FText::FromString(TEXT("Hello")).IdenticalTo(Nsloc));
	EXPECT_TRUE(FText::FromString(TEXT("Hello")).EqualTo(Nsloc));
	EXPECT_EQ(fmt::format("{}", Nsloc), "Hello");
}

TEST(TextTest, AsNumber)
{
	FNumberFormattingOptions TwoDecimals;
	// Equal minimum and maximum fix the number of decimals, so 7 becomes 7.00 and 3.14159 becomes
	// 3.14.
	TwoDecimals.SetMinimumFractionalDigits(2).SetMaximumFractionalDigits(2);
	FNumberFormattingOptions Padded;
	// Without grouping, with three whole digits and a forced sign, 5 becomes +005.
	Padded.SetUseGrouping(false).SetMinimumIntegralDigits(3).SetAlwaysSign(true);
	struct FNumberCase
	{
		FText Actual;
		const char* Expected;
	};
	// By default thousands are grouped and at most three decimals are kept, so 1234.5678 gives
	// 1,234.568 and 2.0 gives 2. INT64_MIN is the edge case because its positive value does not
	// fit into int64. A percentage is scaled by 100 and rounded to a whole number: 0.256 is 25.6
	// and shows as 26%.
	const FNumberCase Cases[] = {
		{FText::AsNumber(0), "0"},
		{FText::AsNumber(999), "999"},
		{FText::AsNumber(1000), "1,000"},
		{FText::AsNumber(-1234567), "-1,234,567"},
		{FText::AsNumber(static_cast<int64>(INT64_MIN)), "-9,223,372,036,854,775,808"},
		{FText::AsNumber(1234.5678), "1,234.568"},
		{FText::AsNumber(0.5f), "0.5"},
		{FText::AsNumber(2.0), "2"},
		{FText::AsNumber(0.0625), "0.062"},  // half to even
		{FText::AsNumber(-0.0001), "0"},     // rounds to zero, no sign
		{FText::AsNumber(3.14159, &TwoDecimals), "3.14"},
		{FText::AsNumber(7, &TwoDecimals), "7.00"},
		{FText::AsNumber(5, &Padded), "+005"},
		{FText::AsNumber(12345, &FNumberFormattingOptions::DefaultNoGrouping()), "12345"},
		{FText::AsPercent(0.256), "26%"},
	};
	for (const FNumberCase& Case : Cases)
	{
		EXPECT_TRUE(Case.Actual.ToString().Equals(Case.Expected, ESearchCase::CaseSensitive)) << *Case.Actual.ToString() << " vs " << Case.Expected;
	}
}

TEST(TextTest, FormatArguments)
{
	FFormatNamedArguments Named;
	Named.Add(TEXT("Name"), FText::FromString(TEXT("Bram")));
	Named.Add(TEXT("Count"), 1500);
	struct FFormatCase
	{
		FText Actual;
		const char* Expected;
	};
	// A placeholder without a matching argument, or without its closing brace, stays in the output
	// as written. Names match regardless of case. A backquote makes the next brace or backquote
	// literal, so the escaped {0} survives beside the filled one. Numeric arguments are formatted
	// as numbers, which turns 1500 into 1,500, and FormatNamed takes names and values in turn.
	const FFormatCase Cases[] = {
		{FText::Format(LOCTEXT("Ordered", "{0} of {1}"), 3, 10), "3 of 10"},
		{FText::Format(LOCTEXT("Repeat", "{0}{0}{1}"), FText::FromString(TEXT("a")), FText::FromString(TEXT("b"))), "aab"},
		{FText::Format(LOCTEXT("Missing", "{0} and {5} and {x}"), 1), "1 and {5} and {x}"},
		{FText::Format(LOCTEXT("Named", "{Name} carries {Count} stones"), Named), "Bram carries 1,500 stones"},
		{FText::Format(LOCTEXT("NamedCase", "{name}"), Named), "Bram"},
		{FText::Format(LOCTEXT("Escape", "`{0`} is {0}, `` stays"), 7), "{0} is 7, ` stays"},
		{FText::Format(LOCTEXT("Unclosed", "open {0"), 1), "open {0"},
		{FText::Format(LOCTEXT("Float", "{0}"), 2.25), "2.25"},
		{FText::FormatNamed(LOCTEXT("FormatNamed", "{A}-{B}"), TEXT("A"), 1, TEXT("B"), FText::FromString(TEXT("two"))), "1-two"},
	};
	for (const FFormatCase& Case : Cases)
	{
		EXPECT_TRUE(Case.Actual.ToString().Equals(Case.Expected, ESearchCase::CaseSensitive)) << *Case.Actual.ToString() << " vs " << Case.Expected;
	}
	// Ordered arguments are numbered by the order of adding, so the first one fills {0}.
	FFormatOrderedArguments Ordered;
	Ordered.Add(FText::FromString(TEXT("x")));
	EXPECT_EQ(FText::Format(FText::FromString(TEXT("<{0}>")), Ordered).ToString(), FString(TEXT("<x>")));
}

#undef LOCTEXT_NAMESPACE
