/*
 * Stores a float curve as keys in increasing time and evaluates it by finding the segment around a
 * time and interpolating by its first key's mode. AddKey keeps the order that Eval's search relies
 * on. Validate checks that order for keys that came in another way, and UCurveFloat reports its
 * result as asset validation.
 */
#include "Engine/Curves/CurveFloat.h"

#include "Core/Math/MathUtility.h"

int32 FRichCurve::AddKey(float InTime, float InValue, ERichCurveInterpMode InInterpMode)
{
	int32 Index = 0;
	// Stops at the first key not earlier than the new one, which is the insertion point that keeps
	// times increasing.
	while (Index < Keys.Num() && Keys[Index].Time < InTime)
	{
		++Index;
	}
	if (Index < Keys.Num() && Keys[Index].Time == InTime)
	{
		// Replaces the whole key, tangents included, so times stay unique.
		Keys[Index] = FRichCurveKey(InTime, InValue, InInterpMode);
		return Index;
	}
	Keys.Insert(FRichCurveKey(InTime, InValue, InInterpMode), Index);
	return Index;
}

float FRichCurve::Eval(float InTime, float InDefaultValue) const
{
	const int32 NumKeys = Keys.Num();
	if (NumKeys == 0)
	{
		return InDefaultValue;
	}
	// Times outside the keys hold the end values, which also answers a curve with a single key.
	if (InTime <= Keys[0].Time)
	{
		return Keys[0].Value;
	}
	if (InTime >= Keys[NumKeys - 1].Time)
	{
		return Keys[NumKeys - 1].Value;
	}
	// The last key at or before the time (keys are in increasing time).
	int32 First = 0;
	int32 Last = NumKeys - 1;
	// With keys at 0, 1, 2 and 3, time 1.5 narrows indices 0..3 to 1..3, then to 1..2.
	while (Last - First > 1)
	{
		const int32 Middle = (First + Last) / 2;
		if (Keys[Middle].Time <= InTime)
		{
			First = Middle;
		}
		else
		{
			Last = Middle;
		}
	}
	const FRichCurveKey& Key1 = Keys[First];
	const FRichCurveKey& Key2 = Keys[Last];
	const float Diff = Key2.Time - Key1.Time;
	// The length check also keeps the division below from dividing by zero.
	if (Diff <= 0.f || Key1.InterpMode == RCIM_Constant || Key1.InterpMode == RCIM_None)
	{
		return Key1.Value;
	}
	const float Alpha = (InTime - Key1.Time) / Diff;
	if (Key1.InterpMode == RCIM_Linear)
	{
		return FMath::Lerp(Key1.Value, Key2.Value, Alpha);
	}
	// Tangents are per second: over the segment they scale with its length.
	return FMath::CubicInterp(Key1.Value, Key1.LeaveTangent * Diff, Key2.Value, Key2.ArriveTangent * Diff, Alpha);
}

void FRichCurve::GetTimeRange(float& MinTime, float& MaxTime) const
{
	if (Keys.Num() == 0)
	{
		MinTime = 0.f;
		MaxTime = 0.f;
		return;
	}
	MinTime = Keys[0].Time;
	MaxTime = Keys[Keys.Num() - 1].Time;
}

FString FRichCurve::Validate() const
{
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		const FRichCurveKey& Key = Keys[Index];
		// Tested before the order, since comparisons with NaN are false and would let such a key
		// through.
		if (!FMath::IsFinite(Key.Time) || !FMath::IsFinite(Key.Value) || !FMath::IsFinite(Key.ArriveTangent) ||
			!FMath::IsFinite(Key.LeaveTangent))
		{
			return FString::Printf(TEXT("key %d is not finite"), Index);
		}
		if (Index > 0 && Key.Time <= Keys[Index - 1].Time)
		{
			return FString::Printf(TEXT("key %d at %f does not come after the key before it"), Index, Key.Time);
		}
	}
	return FString();
}

bool UCurveFloat::CheckData(FString& OutError) const
{
	// An empty message means the curve is valid.
	OutError = FloatCurve.Validate();
	return OutError.IsEmpty();
}

EDataValidationResult UCurveFloat::IsDataValid(FDataValidationContext& Context) const
{
	FString Error;
	const bool bValid = CheckData(Error);
	return ReportDataCheck(bValid, Error, Context);
}
