/*
 * Checks 8-bit and floating-point colours and the conversions between them. Values go through the
 * sRGB curve, quantisation and HSV and are compared with hand-worked results or with the value
 * they started from. Exact comparison is used where results must be exact, such as 8-bit output,
 * and a small tolerance where float arithmetic rounds. Random colours are checked by properties
 * that hold whichever hue is drawn.
 */
#include "Core/Math/Color.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

TEST(Color, NamedColours)
{
	struct FCase
	{
		const char* Name;
		FColor Actual;
		FColor Expected;
	};
	const FCase Cases[] = {
		{"White", FColor::White, FColor(255, 255, 255, 255)},
		{"Black", FColor::Black, FColor(0, 0, 0, 255)},
		{"Transparent", FColor::Transparent, FColor(0, 0, 0, 0)},
		{"Red", FColor::Red, FColor(255, 0, 0, 255)},
		{"Green", FColor::Green, FColor(0, 255, 0, 255)},
		{"Blue", FColor::Blue, FColor(0, 0, 255, 255)},
		{"Yellow", FColor::Yellow, FColor(255, 255, 0, 255)},
		{"Cyan", FColor::Cyan, FColor(0, 255, 255, 255)},
		{"Magenta", FColor::Magenta, FColor(255, 0, 255, 255)},
		{"Orange", FColor::Orange, FColor(243, 156, 18, 255)},
		{"Purple", FColor::Purple, FColor(169, 7, 228, 255)},
		{"Turquoise", FColor::Turquoise, FColor(26, 188, 156, 255)},
		{"Silver", FColor::Silver, FColor(189, 195, 199, 255)},
		{"Emerald", FColor::Emerald, FColor(46, 204, 113, 255)},
	};
	// Collects the hashes of the named colours. Black and Transparent differ in alpha alone, so a
	// hash that ignored alpha would leave the set too small.
	std::set<uint32> Distinct;
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Actual, Case.Expected) << Case.Name;
		Distinct.insert(GetTypeHash(Case.Actual));
	}
	EXPECT_EQ(Distinct.size(), std::size(Cases));

	EXPECT_EQ(FLinearColor::White, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
	EXPECT_EQ(FLinearColor::Gray, FLinearColor(0.5f, 0.5f, 0.5f, 1.0f));
	EXPECT_EQ(FLinearColor::Black, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
	EXPECT_EQ(FLinearColor::Transparent, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
	EXPECT_EQ(FLinearColor::Red, FLinearColor(1.0f, 0.0f, 0.0f));
	EXPECT_EQ(FLinearColor::Green, FLinearColor(0.0f, 1.0f, 0.0f));
	EXPECT_EQ(FLinearColor::Blue, FLinearColor(0.0f, 0.0f, 1.0f));
	EXPECT_EQ(FLinearColor::Yellow, FLinearColor(1.0f, 1.0f, 0.0f));
}

TEST(Color, SRGBDecodeAndEncodeRoundTripEveryLevel)
{
	for (int32 Level = 0; Level < 256; ++Level)
	{
		// Runs several patterns through the channels at once: R and alpha rise, G falls and B
		// rises at half speed, so swapped colour channels show up.
		const FColor In(uint8(Level), uint8(255 - Level), uint8(Level / 2), uint8(Level));
		// Decoding and encoding must use matching curves, or some level would come back one off.
		EXPECT_EQ(FLinearColor(In).ToFColor(true), In) << Level;
		// The same trip without the curve in either direction: plain division by 255 and back.
		EXPECT_EQ(In.ReinterpretAsLinear().ToFColor(false), In) << Level;
	}
	// The curve itself: mid-grey decodes to about 0.2159, and alpha is never curved.
	const FLinearColor Mid(FColor(128, 128, 128, 128));
	EXPECT_NEAR(Mid.R, 0.2158605f, 1e-6f);
	EXPECT_NEAR(Mid.A, 128.0f / 255.0f, 1e-7f);
	// Blue at 1 gives 255, and alpha is scaled straight: 0.5 * 255 = 127.5 rounds up to 128.
	EXPECT_EQ(FLinearColor(0.2158605f, 0.0f, 1.0f, 0.5f).ToFColor(true), FColor(128, 0, 255, 128));
	EXPECT_TRUE(FLinearColor::FromSRGBColor(FColor::White).Equals(FLinearColor::White, 1e-6f));
}

TEST(Color, QuantisingClampsAndRounds)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	// Out-of-range channels clamp to 0 or 255 and NaN becomes 0. Clamping has to come before the
	// conversion, since converting an unrepresentable float to an integer is undefined.
	EXPECT_EQ(FLinearColor(1.5f, -1.0f, 0.5f, NaN).ToFColor(false), FColor(255, 0, 128, 0));
	// The same rules on the path that applies the sRGB curve.
	EXPECT_EQ(FLinearColor(1.5f, -1.0f, NaN, 2.0f).ToFColor(true), FColor(255, 0, 0, 255));
	// Rounds to the nearest level rather than cutting off: 0.499 gives 0 and 254.6 gives 255.
	EXPECT_EQ(FLinearColor(0.499f / 255.0f, 254.6f / 255.0f, 0.0f, 1.0f).ToFColor(false), FColor(0, 255, 0, 255));
}

TEST(Color, HueSaturationValue)
{
	struct FCase
	{
		FLinearColor RGB;
		float Hue, Saturation, Value;
	};
	// Hue is in degrees, saturation and value run from 0 to 1. For (0.2, 0.4, 0.8) the value is
	// 0.8, the saturation (0.8 - 0.2) / 0.8 = 0.75 and the hue 240 + 60 * (0.2 - 0.4) / 0.6 = 220.
	// Greys have no hue and report 0; black also reports saturation 0 instead of dividing by zero.
	const FCase Cases[] = {
		{FLinearColor(1.0f, 0.0f, 0.0f), 0.0f, 1.0f, 1.0f},
		{FLinearColor(0.0f, 1.0f, 0.0f), 120.0f, 1.0f, 1.0f},
		{FLinearColor(0.0f, 0.0f, 0.5f), 240.0f, 1.0f, 0.5f},
		{FLinearColor(1.0f, 0.0f, 1.0f), 300.0f, 1.0f, 1.0f},
		{FLinearColor(1.0f, 0.5f, 0.0f), 30.0f, 1.0f, 1.0f},
		{FLinearColor(0.5f, 0.5f, 0.5f), 0.0f, 0.0f, 0.5f},
		{FLinearColor(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f},
		{FLinearColor(0.2f, 0.4f, 0.8f, 0.3f), 220.0f, 0.75f, 0.8f},
	};
	for (const FCase& Case : Cases)
	{
		// The result reuses the colour type: R holds the hue, G the saturation, B the value, and
		// alpha passes through.
		const FLinearColor HSV = Case.RGB.LinearRGBToHSV();
		EXPECT_NEAR(HSV.R, Case.Hue, 1e-4f) << *Case.RGB.ToString();
		EXPECT_NEAR(HSV.G, Case.Saturation, 1e-6f) << *Case.RGB.ToString();
		EXPECT_NEAR(HSV.B, Case.Value, 1e-6f) << *Case.RGB.ToString();
		EXPECT_EQ(HSV.A, Case.RGB.A);
		EXPECT_TRUE(HSV.HSVToLinearRGB().Equals(Case.RGB, 1e-6f)) << *Case.RGB.ToString();
	}
	// Hues outside a turn wrap.
	EXPECT_TRUE(FLinearColor(480.0f, 1.0f, 1.0f).HSVToLinearRGB().Equals(FLinearColor(0.0f, 1.0f, 0.0f), 1e-6f));
	// -60 becomes 300, which is magenta; 480 above becomes 120, which is green.
	EXPECT_TRUE(FLinearColor(-60.0f, 1.0f, 1.0f).HSVToLinearRGB().Equals(FLinearColor(1.0f, 0.0f, 1.0f), 1e-6f));
	EXPECT_TRUE(FLinearColor::MakeFromHSV8(0, 255, 255).Equals(FLinearColor::Red, 1e-6f));
	// With no saturation the hue has no influence, so the result is white.
	EXPECT_TRUE(FLinearColor::MakeFromHSV8(128, 0, 255).Equals(FLinearColor::White, 1e-6f));
}

TEST(Color, LerpUsingHSVTakesTheShortWayRound)
{
	// The alphas differ, 0 and 1, so that the blend of alpha can be checked apart from the hue.
	const FLinearColor Red(1.0f, 0.0f, 0.0f, 0.0f);
	const FLinearColor Magenta(1.0f, 0.0f, 1.0f, 1.0f);
	EXPECT_TRUE(FLinearColor::LerpUsingHSV(Red, Magenta, 0.0f).Equals(Red, 1e-6f));
	EXPECT_TRUE(FLinearColor::LerpUsingHSV(Red, Magenta, 1.0f).Equals(Magenta, 1e-5f));
	// Red (0) to magenta (300) goes back through 330, not forward through green and blue.
	const FLinearColor Half = FLinearColor::LerpUsingHSV(Red, Magenta, 0.5f);
	// The short way runs from 360 down to 300, whose middle is 330. The long way would pass
	// through 150, where green is at its strongest.
	EXPECT_NEAR(Half.LinearRGBToHSV().R, 330.0f, 1e-3f);
	EXPECT_NEAR(Half.A, 0.5f, 1e-6f);
	// Exact: no green may leak in between magenta and red.
	EXPECT_EQ(Half.G, 0.0f);
	// Red to green goes through yellow.
	const FLinearColor Yellowish = FLinearColor::LerpUsingHSV(FLinearColor::Red, FLinearColor::Green, 0.5f);
	EXPECT_TRUE(Yellowish.Equals(FLinearColor::Yellow, 1e-6f)) << *Yellowish.ToString();
}

TEST(Color, RandomColoursAreVividAndSeededOnesRepeat)
{
	std::set<uint32> Seen;
	for (int32 Seed = 0; Seed < 64; ++Seed)
	{
		const FColor C = FColor::MakeRandomSeededColor(Seed);
		// The same seed must give the same colour on a second call.
		EXPECT_EQ(C, FColor::MakeRandomSeededColor(Seed)) << Seed;
		EXPECT_EQ(C.A, 255);
		// Full saturation and value: the strongest channel is 255, the weakest 0.
		EXPECT_EQ(FMath::Max3(C.R, C.G, C.B), 255) << *C.ToString();
		EXPECT_EQ(FMath::Min3(C.R, C.G, C.B), 0) << *C.ToString();
		Seen.insert(GetTypeHash(C));
	}
	// Different seeds may collide after rounding to 8 bits, so this asks for clear variety and not
	// for 64 distinct colours.
	EXPECT_GT(Seen.size(), 40u);
	// The unseeded colour cannot be predicted, so only the full-brightness rule is checked.
	const FColor Unseeded = FColor::MakeRandomColor();
	EXPECT_EQ(FMath::Max3(Unseeded.R, Unseeded.G, Unseeded.B), 255);
	const FLinearColor Linear = FLinearColor::MakeRandomColor();
	EXPECT_FLOAT_EQ(FMath::Max3(Linear.R, Linear.G, Linear.B), 1.0f);
	EXPECT_FLOAT_EQ(FMath::Min3(Linear.R, Linear.G, Linear.B), 0.0f);
}

TEST(Color, ArithmeticAndText)
{
	// 8-bit addition saturates: 200 + 100 stops at 255 instead of wrapping to 44, and alpha 255 +
	// 1 stays 255.
	FColor Sum(200, 10, 0, 255);
	Sum += FColor(100, 10, 5, 1);
	EXPECT_EQ(Sum, FColor(255, 20, 5, 255));
	EXPECT_EQ(FColor::Red.WithAlpha(7), FColor(255, 0, 0, 7));
	const FLinearColor A(0.5f, 0.25f, 1.0f, 1.0f);
	// Linear colours are not clamped by arithmetic, and alpha is scaled along with the rest.
	EXPECT_EQ(A * 2.0f, FLinearColor(1.0f, 0.5f, 2.0f, 2.0f));
	EXPECT_EQ(2.0f * A, A * 2.0f);
	EXPECT_EQ(A + A, A * 2.0f);
	// Alpha is subtracted too, so the result is Transparent and not Black.
	EXPECT_EQ(A - A, FLinearColor::Transparent);
	// The product (2, 1, 4, 4) is brought back to 1 in each channel only by this explicit clamp.
	EXPECT_EQ((A * 4.0f).GetClamped(), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
	EXPECT_EQ(A.CopyWithNewOpacity(0.0f).A, 0.0f);
	EXPECT_EQ(std::string(*FColor(1, 2, 3, 4).ToString()), "(R=1,G=2,B=3,A=4)");
	EXPECT_EQ(std::string(*FLinearColor(1.0f, 0.5f, 0.0f, 1.0f).ToString()), "(R=1.000000,G=0.500000,B=0.000000,A=1.000000)");
}
