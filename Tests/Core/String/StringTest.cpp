/*
 * Checks the string type from formatting and comparison through searching, splitting and number
 * parsing to joining. Most tests run a table of inputs and expected texts through one loop, and
 * failures print the actual text or the case's label. Because == on strings ignores case, the
 * tables are compared with a case-sensitive Equals, while the single checks that use == accept a
 * difference in case. The final test expects an index past the end to stop the program.
 */
#include "Core/Containers/Map.h"
#include "Core/String/String.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <climits>
#include <string>

namespace
{
	// Wraps each piece in brackets so that empty pieces stay visible: a, an empty piece and b give
	// [a][][b], while an array without pieces gives an empty string.
	FString Joined(const TArray<FString>& Pieces)
	{
		FString Result;
		for (const FString& Piece : Pieces)
		{
			Result += TEXT("[");
			Result += Piece;
			Result += TEXT("]");
		}
		return Result;
	}
}

TEST(StringTest, PrintfFormats)
{
	const FString Name(TEXT("gnome"));
	struct FPrintfCase
	{
		FString Actual;
		const char* Expected;
	};
	// In the second case %5.2f pads 3.14 to five columns, %-4d fills 7 up on the right to four,
	// and %04x writes 255 as 00ff. The third case needs the full 64-bit and unsigned ranges, since
	// 4000000000 does not fit a signed 32-bit integer.
	const FPrintfCase Cases[] = {
		{FString::Printf(TEXT("%s has %d hats"), *Name, 3), "gnome has 3 hats"},
		{FString::Printf(TEXT("%5.2f|%-4d|%04x"), 3.14159, 7, 255), " 3.14|7   |00ff"},
		{FString::Printf(TEXT("%lld %u"), static_cast<long long>(INT64_MIN), 4000000000u), "-9223372036854775808 4000000000"},
		{FString::Printf(TEXT("%c%c%%"), 'o', 'k'), "ok%"},
		{FString::Printf(TEXT("%s"), ""), ""},
		{FString::Printf(TEXT("no arguments")), "no arguments"},
	};
	for (const FPrintfCase& Case : Cases)
	{
		EXPECT_TRUE(Case.Actual.Equals(Case.Expected, ESearchCase::CaseSensitive)) << *Case.Actual;
	}
}

TEST(StringTest, PrintfLongOutputIsComplete)
{
	// Past any internal buffer: the output must be neither cut nor padded.
	const std::string Long(5000, 'x');
	const FString Result = FString::Printf(TEXT("<%s|%d>"), Long.c_str(), 42);
	// The 5 extra characters are the opening bracket, the bar, the two digits of 42 and the
	// closing bracket.
	EXPECT_EQ(Result.Len(), 5000 + 5);
	EXPECT_TRUE(Result.StartsWith(TEXT("<xxx")));
	EXPECT_TRUE(Result.EndsWith(TEXT("x|42>")));
	// Strlen stops at the first terminator, so equal lengths show that there is none inside the
	// text and that Len does not count the final one.
	EXPECT_EQ(FCString::Strlen(*Result), Result.Len());

	FString Appended(TEXT("head:"));
	// Appendf adds behind the existing text, so the 5 characters of the head come on top of the
	// 5000.
	Appended.Appendf(TEXT("%s"), Long.c_str());
	EXPECT_EQ(Appended.Len(), 5005);
	EXPECT_TRUE(Appended.StartsWith(TEXT("head:xx")));
}

TEST(StringTest, ComparisonAndHashIgnoreCase)
{
	const FString Lower(TEXT("voxel"));
	const FString Upper(TEXT("VOXEL"));
	EXPECT_TRUE(Lower == Upper);
	// Without a case argument Equals is case-sensitive, unlike the == above.
	EXPECT_FALSE(Lower.Equals(Upper));
	EXPECT_TRUE(Lower.Equals(Upper, ESearchCase::IgnoreCase));
	// Strings that compare equal must hash alike, or the map lookup at the end of this test would
	// miss the entry.
	EXPECT_EQ(GetTypeHash(Lower), GetTypeHash(Upper));
	EXPECT_NE(GetTypeHash(Lower), GetTypeHash(FString(TEXT("voxels"))));
	// The two are equal when case is ignored, so neither is less than the other.
	EXPECT_FALSE(FString(TEXT("a")) < FString(TEXT("A")));
	EXPECT_TRUE(FString(TEXT("a")) < FString(TEXT("B")));
	// Compare without a case argument is case-sensitive, so B (66) comes before a (97). That is
	// the reverse of the < operator above, which ignores case.
	EXPECT_LT(FString(TEXT("B")).Compare(TEXT("a")), 0);
	EXPECT_GT(FString(TEXT("ab")).Compare(TEXT("a")), 0);
	TMap<FString, int32> Map;
	Map.Add(Lower, 1);
	EXPECT_EQ(Map.FindRef(Upper), 1);
}

TEST(StringTest, SearchAndSubstrings)
{
	const FString Text(TEXT("Gnome.Walk.Gnome"));
	// The text has 16 characters: Gnome at 0, dots at 5 and 10, Walk at 6 and the second Gnome at
	// 11. Find ignores case unless told otherwise.
	EXPECT_EQ(Text.Find(TEXT("gnome")), 0);
	EXPECT_EQ(Text.Find(TEXT("gnome"), ESearchCase::CaseSensitive), INDEX_NONE);
	EXPECT_EQ(Text.Find(TEXT("Gnome"), ESearchCase::IgnoreCase, ESearchDir::FromEnd), 11);
	// Starting at 1 skips the match at 0, so the one at 11 is found.
	EXPECT_EQ(Text.Find(TEXT("Gnome"), ESearchCase::IgnoreCase, ESearchDir::FromStart, 1), 11);
	// Searching backwards from 15 rules out the match at 11, which reaches through index 15, so
	// the search goes on to the one at 0.
	EXPECT_EQ(Text.Find(TEXT("Gnome"), ESearchCase::IgnoreCase, ESearchDir::FromEnd, 15), 0);
	EXPECT_TRUE(Text.Contains(TEXT("WALK")));
	int32 Index = 0;
	EXPECT_TRUE(Text.FindLastChar('.', Index));
	EXPECT_EQ(Index, 10);
	// A failed search overwrites the 10 left from the call above with INDEX_NONE, so callers
	// cannot rely on the old value surviving.
	EXPECT_FALSE(Text.FindChar('#', Index));
	EXPECT_EQ(Index, INDEX_NONE);

	struct FSubCase
	{
		FString Actual;
		const char* Expected;
	};
	// Counts and positions out of range are cut to fit: Mid(-2, 4) covers positions -2 to 1, of
	// which only 0 and 1 exist, giving Gn. LeftChop drops characters from the end and RightChop
	// from the start. Replace works from left to right and does not reuse matched characters, so
	// aaa becomes ba, and an empty search text changes nothing. The / operator leaves exactly one
	// slash between the two sides.
	const FSubCase Cases[] = {
		{Text.Left(5), "Gnome"},
		{Text.Left(100), "Gnome.Walk.Gnome"},
		{Text.Left(-1), ""},
		{Text.Right(5), "Gnome"},
		{Text.Mid(6, 4), "Walk"},
		{Text.Mid(6), "Walk.Gnome"},
		{Text.Mid(-2, 4), "Gn"},
		{Text.Mid(20, 2), ""},
		{Text.LeftChop(6), "Gnome.Walk"},
		{Text.RightChop(11), "Gnome"},
		{Text.RightChop(99), ""},
		{FString(TEXT("  \tpad \n")).TrimStartAndEnd(), "pad"},
		{FString(TEXT("  pad ")).TrimStart(), "pad "},
		{FString(TEXT("aXbxc")).Replace(TEXT("x"), TEXT("--")), "a--b--c"},
		{FString(TEXT("aXbxc")).Replace(TEXT("x"), TEXT(""), ESearchCase::CaseSensitive), "aXbc"},
		{FString(TEXT("aaa")).Replace(TEXT("aa"), TEXT("b")), "ba"},
		{FString(TEXT("abc")).Replace(TEXT(""), TEXT("z")), "abc"},
		{FString(TEXT("MiXeD 1")).ToUpper(), "MIXED 1"},
		{FString(TEXT("\"quoted\"")).TrimQuotes(), "quoted"},
		{FString(TEXT("Content")) / TEXT("Maps/"), "Content/Maps/"},
		{FString(TEXT("Content/")) / TEXT("/Maps"), "Content/Maps"},
	};
	for (const FSubCase& Case : Cases)
	{
		EXPECT_TRUE(Case.Actual.Equals(Case.Expected, ESearchCase::CaseSensitive)) << *Case.Actual << " vs " << Case.Expected;
	}
	FString Path(TEXT("/Game/Maps/Start"));
	// The prefix matches although its case differs. The failed removal on the next line must leave
	// the path as it is.
	EXPECT_TRUE(Path.RemoveFromStart(TEXT("/game/")));
	EXPECT_FALSE(Path.RemoveFromEnd(TEXT("Finish")));
	EXPECT_EQ(Path, FString(TEXT("Maps/Start")));
}

TEST(StringTest, SplitEdgeCases)
{
	struct FSplitCase
	{
		const char* Label;
		const char* Input;
		const char* Separator;
		ESearchDir::Type Direction;
		bool bFound;
		const char* Left;
		const char* Right;
	};
	// With a=b=c the direction decides which separator counts: from the start the parts are a and
	// b=c, from the end a=b and c. A separator at either edge still counts as found and gives an
	// empty part.
	const FSplitCase Cases[] = {
		{"first separator", "a=b=c", "=", ESearchDir::FromStart, true, "a", "b=c"},
		{"last separator", "a=b=c", "=", ESearchDir::FromEnd, true, "a=b", "c"},
		{"separator at the start", "=b", "=", ESearchDir::FromStart, true, "", "b"},
		{"separator at the end", "a=", "=", ESearchDir::FromStart, true, "a", ""},
		{"multi-character separator", "key::value", "::", ESearchDir::FromStart, true, "key", "value"},
		{"separator case is ignored", "leftSEPright", "sep", ESearchDir::FromStart, true, "left", "right"},
		{"no separator", "abc", "=", ESearchDir::FromStart, false, "untouched", "untouched"},
		{"empty input", "", "=", ESearchDir::FromStart, false, "untouched", "untouched"},
	};
	for (const FSplitCase& Case : Cases)
	{
		// Both outputs start with a marker, because a failed split must leave them alone and a
		// successful one must overwrite them, even with an empty part.
		FString Left(TEXT("untouched"));
		FString Right(TEXT("untouched"));
		EXPECT_EQ(FString(Case.Input).Split(Case.Separator, &Left, &Right, ESearchCase::IgnoreCase, Case.Direction), Case.bFound) << Case.Label;
		EXPECT_TRUE(Left.Equals(Case.Left, ESearchCase::CaseSensitive)) << Case.Label << ": " << *Left;
		EXPECT_TRUE(Right.Equals(Case.Right, ESearchCase::CaseSensitive)) << Case.Label << ": " << *Right;
	}
	// The output may be the string itself.
	FString Self(TEXT("head|tail"));
	// The left part is written over the string being split, so it must be complete before the
	// source changes. A null output means that the part is not wanted.
	EXPECT_TRUE(Self.Split(TEXT("|"), &Self, nullptr));
	EXPECT_EQ(Self, FString(TEXT("head")));
}

TEST(StringTest, ParseIntoArrayEdgeCases)
{
	struct FParseCase
	{
		const char* Label;
		const char* Input;
		const char* Delimiter;
		bool bCullEmpty;
		const char* Expected;
	};
	// When empty pieces are kept, each delimiter adds one piece: the four commas in the third case
	// give five pieces. Empty input is the exception and gives none. Unlike Split with IgnoreCase,
	// the delimiter must match in case, so the capital X stays inside a piece.
	const FParseCase Cases[] = {
		{"plain", "a,b,c", ",", true, "[a][b][c]"},
		{"empty pieces culled", ",a,,b,", ",", true, "[a][b]"},
		{"empty pieces kept", ",a,,b,", ",", false, "[][a][][b][]"},
		{"no delimiter present", "abc", ",", true, "[abc]"},
		{"only delimiters, culled", ",,,", ",", true, ""},
		{"only delimiters, kept", ",,", ",", false, "[][][]"},
		{"empty input gives nothing", "", ",", false, ""},
		{"multi-character delimiter", "a::b:c", "::", true, "[a][b:c]"},
		{"delimiter is case-sensitive", "aXbxc", "x", true, "[aXb][c]"},
		{"empty delimiter gives the whole string", "abc", "", true, "[abc]"},
	};
	for (const FParseCase& Case : Cases)
	{
		// The array starts with a stale entry to show that parsing replaces the contents instead
		// of appending.
		TArray<FString> Pieces = {TEXT("stale")};
		const int32 Count = FString(Case.Input).ParseIntoArray(Pieces, Case.Delimiter, Case.bCullEmpty);
		EXPECT_EQ(Count, Pieces.Num()) << Case.Label;
		EXPECT_TRUE(Joined(Pieces).Equals(Case.Expected, ESearchCase::CaseSensitive)) << Case.Label << ": " << *Joined(Pieces);
	}

	TArray<FString> Words;
	// Spaces, tabs and line breaks all separate words, and runs of them leave no empty pieces.
	EXPECT_EQ(FString(TEXT("  one\ttwo \r\n three ")).ParseIntoArrayWS(Words), 3);
	EXPECT_EQ(Joined(Words), FString(TEXT("[one][two][three]")));
	TArray<FString> Lines;
	// A carriage return followed by a line feed counts as one break, while a lone one of either
	// kind also ends a line. Four breaks therefore give five lines, with an empty one in the
	// middle and one at the end.
	EXPECT_EQ(FString(TEXT("l1\r\nl2\n\nl3\r")).ParseIntoArrayLines(Lines, false), 5);
	EXPECT_EQ(Joined(Lines), FString(TEXT("[l1][l2][][l3][]")));
}

TEST(StringTest, NumbersAndLex)
{
	struct FSanitizeCase
	{
		double Value;
		int32 MinDigits;
		const char* Expected;
	};
	// Trailing zeros are dropped until MinDigits decimals remain: 2.0 with 3 gives 2.000, and
	// 100.0 with 0 loses the point as well. One third shows where the digits stop, after six
	// decimals.
	const FSanitizeCase SanitizeCases[] = {
		{1.0, 1, "1.0"}, {0.25, 1, "0.25"}, {2.5, 0, "2.5"}, {2.0, 1, "2.0"}, {-3.5, 1, "-3.5"}, {100.0, 0, "100"}, {2.0, 3, "2.000"}, {1.0 / 3.0, 1, "0.333333"},
	};
	for (const FSanitizeCase& Case : SanitizeCases)
	{
		EXPECT_TRUE(FString::SanitizeFloat(Case.Value, Case.MinDigits).Equals(Case.Expected, ESearchCase::CaseSensitive))
			<< *FString::SanitizeFloat(Case.Value, Case.MinDigits);
	}
	EXPECT_EQ(FString::FromInt(-42), FString(TEXT("-42")));
	EXPECT_EQ(LexToString(true), FString(TEXT("true")));
	// Unlike SanitizeFloat, this conversion keeps all six decimals.
	EXPECT_EQ(LexToString(2.5f), FString(TEXT("2.500000")));
	EXPECT_EQ(LexToString(static_cast<uint64>(18446744073709551615ull)), FString(TEXT("18446744073709551615")));

	struct FNumericCase
	{
		const char* Text;
		bool bNumeric;
	};
	// A number here is an optional sign, digits and at most one point, with at least one digit.
	// Exponents do not count, although LexTryParseString below accepts one for a double.
	const FNumericCase NumericCases[] = {{"12", true}, {"-1.5", true}, {"+.5", true}, {"1.", true}, {"", false}, {"-", false}, {".", false}, {"1.2.3", false}, {"1e5", false}, {"12a", false}};
	for (const FNumericCase& Case : NumericCases)
	{
		EXPECT_EQ(FString(Case.Text).IsNumeric(), Case.bNumeric) << Case.Text;
	}

	int32 Int = 5;
	EXPECT_TRUE(LexTryParseString(Int, TEXT(" 17 ")));
	EXPECT_EQ(Int, 17);
	// Trailing text, a value beyond the int32 range and empty text all fail, and the 17 parsed
	// before must survive all three.
	EXPECT_FALSE(LexTryParseString(Int, TEXT("17x")));
	EXPECT_FALSE(LexTryParseString(Int, TEXT("99999999999")));
	EXPECT_FALSE(LexTryParseString(Int, TEXT("")));
	EXPECT_EQ(Int, 17);
	uint8 Byte = 1;
	// Values outside 0 to 255 are refused instead of wrapping around, which would turn 256 into 0
	// and -1 into 255.
	EXPECT_FALSE(LexTryParseString(Byte, TEXT("256")));
	EXPECT_FALSE(LexTryParseString(Byte, TEXT("-1")));
	EXPECT_TRUE(LexTryParseString(Byte, TEXT("255")));
	EXPECT_EQ(Byte, 255);
	double Double = 0;
	EXPECT_TRUE(LexTryParseString(Double, TEXT("-2.5e3")));
	EXPECT_DOUBLE_EQ(Double, -2500.0);
	bool Flag = false;
	EXPECT_TRUE(LexTryParseString(Flag, TEXT("True")));
	EXPECT_TRUE(Flag);
	EXPECT_FALSE(LexTryParseString(Flag, TEXT("maybe")));

	// LexFromString is the lenient counterpart: it takes the leading digits of 12abc and limits a
	// value that is too large to INT32_MAX, where LexTryParseString refuses such input.
	LexFromString(Int, TEXT("12abc"));
	EXPECT_EQ(Int, 12);
	LexFromString(Int, TEXT("99999999999"));
	EXPECT_EQ(Int, INT32_MAX);
	EXPECT_EQ(FCString::Atoi(TEXT("junk")), 0);
	EXPECT_FLOAT_EQ(FCString::Atof(TEXT("0.5m")), 0.5f);
	EXPECT_TRUE(FCString::ToBool(TEXT("yes")));
	EXPECT_FALSE(FCString::ToBool(TEXT("off")));
}

TEST(StringTest, JoinAndFmt)
{
	const TArray<FString> Parts = {TEXT("a"), TEXT("b"), TEXT("c")};
	EXPECT_EQ(FString::Join(Parts, TEXT(", ")), FString(TEXT("a, b, c")));
	EXPECT_EQ(FString::Join(TArray<FString>(), TEXT(",")), FString());
	// Elements that are not strings are converted to text while joining.
	EXPECT_EQ(FString::Join(TArray<int32>{1, 2}, TEXT("+")), FString(TEXT("1+2")));
	EXPECT_EQ(fmt::format("[{:>6}]", FString(TEXT("abc"))), "[   abc]");
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(StringDeathTest, OutOfRangeIndexStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe"); // other tests of this program run worker threads
	FString Text(TEXT("ab"));
	// The valid indices of ab are 0 and 1, so an index equal to the length must already stop the
	// program.
	EXPECT_DEATH((void)Text[2], "index out of bounds");
}
