// Float curves: values per key kind (constant, linear, cubic with tangents), before and after the keys,
// an empty curve, and curve assets as content with their validation.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Curves/CurveFloat.h"

#include <gtest/gtest.h>

#include <optional>

// Checks how a float curve turns keys into values. The first test builds curves in code and
// evaluates them inside, before and after their keys. The second writes JSON curve assets into a
// temporary project, loads them by object path and evaluates the loaded curve. It also checks that
// bad key data gives a null object and an error naming the asset.
TEST(CurveFloatTest, ValuesFollowTheLeftKeysInterpolation)
{
	FRichCurve Curve;
	EXPECT_FLOAT_EQ(Curve.Eval(3.f), 0.f) << "a curve without keys is 0";
	// The keys go in as 2, 0, 4, 6, so insertion has to sort them. AddKey returns the index in the
	// sorted array, which is 3 for the key at 6.
	Curve.AddKey(2.f, 10.f, RCIM_Linear);
	Curve.AddKey(0.f, 0.f, RCIM_Constant);
	Curve.AddKey(4.f, 0.f, RCIM_Cubic);
	const int32 Last = Curve.AddKey(6.f, 10.f, RCIM_Linear);
	EXPECT_EQ(Last, 3);
	ASSERT_EQ(Curve.GetNumKeys(), 4);
	EXPECT_FLOAT_EQ(Curve.Keys[1].Time, 2.f) << "keys stay in time order";

	struct FRow
	{
		const char* Label;
		float Time;
		float Value;
	};
	const FRow Rows[] = {
		{"before the first key", -5.f, 0.f},
		{"constant segment", 1.9f, 0.f},
		{"on a key", 2.f, 10.f},
		{"linear segment", 3.f, 5.f},
		// Flat tangents: a Hermite ease between 0 and 10 (3a^2 - 2a^3).
		{"cubic quarter", 4.5f, 10.f * (3.f * 0.0625f - 2.f * 0.015625f)},
		{"cubic middle", 5.f, 5.f},
		{"after the last key", 9.f, 10.f},
	};
	// At 4.5 the fraction is 0.5 / 2 = 0.25, so the cubic row expects 10 * (0.1875 - 0.03125) =
	// 1.5625.
	for (const FRow& Row : Rows)
	{
		EXPECT_NEAR(Curve.Eval(Row.Time), Row.Value, 1e-4f) << Row.Label;
	}

	// Tangents in value per second shape the cubic segment: a steep start overshoots the straight line.
	FRichCurve Tangent;
	Tangent.AddKey(0.f, 0.f, RCIM_Cubic);
	Tangent.AddKey(1.f, 1.f, RCIM_Cubic);
	Tangent.Keys[0].LeaveTangent = 3.f;
	Tangent.Keys[1].ArriveTangent = 0.f;
	// h00 = 0, h10 = a - 2a^2 + a^3, h01 = 3a^2 - 2a^3 at a = 0.25.
	const float A = 0.25f;
	// With a = 0.25 this is 3 * 0.140625 + 0.15625 = 0.578125, well above the 0.25 of a straight
	// line.
	const float Expected = 3.f * (A - 2.f * A * A + A * A * A) + (3.f * A * A - 2.f * A * A * A);
	EXPECT_NEAR(Tangent.Eval(0.25f), Expected, 1e-5f);
	EXPECT_GT(Tangent.Eval(0.25f), 0.25f);

	Curve.AddKey(2.f, 20.f, RCIM_Linear);
	EXPECT_EQ(Curve.GetNumKeys(), 4) << "a key at the same time is replaced";
	EXPECT_FLOAT_EQ(Curve.Eval(2.f), 20.f);
}

TEST(CurveFloatTest, CurveAssetsLoadAndMalformedOnesAreRefused)
{
	UCurveFloat::StaticClass();
	ContentLoader::InstallLoaderHooks();
	EngineTest::FTempProject Project;
	Project.Write("Content/CurveTest/C_Pitch.json", R"({"$Class": "/Script/Engine.CurveFloat", "FloatCurve": {"Keys": [
  {"Time": -90, "Value": -45, "InterpMode": "RCIM_Linear"}, {"Time": 90, "Value": 45, "InterpMode": "RCIM_Linear"}]}})");
	UCurveFloat* Pitch = LoadObject<UCurveFloat>(nullptr, TEXT("/Game/CurveTest/C_Pitch.C_Pitch"));
	ASSERT_NE(Pitch, nullptr);
	// 60 lies 150 / 180 of the way between the keys: -45 + 90 * 150 / 180 = 30.
	EXPECT_FLOAT_EQ(Pitch->GetFloatValue(60.f), 30.f);
	float Min = 0.f;
	float Max = 0.f;
	Pitch->GetTimeRange(Min, Max);
	EXPECT_FLOAT_EQ(Min, -90.f);
	EXPECT_FLOAT_EQ(Max, 90.f);

	// Without a FloatCurve property the asset still loads and evaluates like a curve without keys.
	Project.Write("Content/CurveTest/C_Empty.json", R"({"$Class": "/Script/Engine.CurveFloat"})");
	UCurveFloat* Empty = LoadObject<UCurveFloat>(nullptr, TEXT("/Game/CurveTest/C_Empty.C_Empty"));
	ASSERT_NE(Empty, nullptr);
	EXPECT_FLOAT_EQ(Empty->GetFloatValue(12.f), 0.f);

	Project.Write("Content/CurveTest/C_Backwards.json", R"({"$Class": "/Script/Engine.CurveFloat", "FloatCurve": {"Keys": [
  {"Time": 1, "Value": 0}, {"Time": 0, "Value": 1}]}})");
	FScopedLogCapture Capture(true);
	FString Error;
	EXPECT_EQ(LoadObject<UCurveFloat>(nullptr, TEXT("/Game/CurveTest/C_Backwards.C_Backwards"), &Error), nullptr);
	EXPECT_TRUE(Error.Contains(TEXT("C_Backwards")) && Error.Contains(TEXT("does not come after"))) << *Error;
	Project.Write("Content/CurveTest/C_BadMode.json", R"({"$Class": "/Script/Engine.CurveFloat", "FloatCurve": {"Keys": [
  {"Time": 0, "Value": 0, "InterpMode": "Wobbly"}]}})");
	// Error still holds the text of the previous load, so the check for C_BadMode passes only if
	// this load wrote its own message.
	EXPECT_EQ(LoadObject<UCurveFloat>(nullptr, TEXT("/Game/CurveTest/C_BadMode.C_BadMode"), &Error), nullptr);
	EXPECT_TRUE(Error.Contains(TEXT("C_BadMode"))) << *Error;
}
