// FRichCurve and UCurveFloat: a value over time given by keys. Between two keys the left key's
// interpolation holds: constant (the left value), linear, or cubic (a Hermite segment with the left key's
// leave tangent and the right key's arrive tangent, in value per second). Before the first key the curve
// holds the first value, after the last the last value; a curve without keys is 0 everywhere.
// As content (JSON): {"$Class": "/Script/Engine.CurveFloat", "FloatCurve": {"Keys": [{"Time": 0,
// "Value": 1, "InterpMode": "RCIM_Linear", "ArriveTangent": 0, "LeaveTangent": 0}, ...]}}; keys must
// stand in increasing time with finite values, else the load fails with an error naming the file.
// Leaves out: extrapolation modes, weighted and automatic tangents, curve editing tools.
//
// Evaluation is a pure read; safe on any thread once loaded.
#pragma once

#include "Engine/Assets/AssetDataCheck.h"
#include "Core/Containers/Array.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"

enum ERichCurveInterpMode : uint8
{
	RCIM_Linear,
	RCIM_Constant,
	RCIM_Cubic,
	RCIM_None,
};
KENUM(ERichCurveInterpMode, RCIM_Linear, RCIM_Constant, RCIM_Cubic, RCIM_None)

struct FRichCurveKey
{
	KSTRUCT(FRichCurveKey, KPROPERTY(InterpMode, CPF_Edit), KPROPERTY(Time, CPF_Edit), KPROPERTY(Value, CPF_Edit),
		KPROPERTY(ArriveTangent, CPF_Edit), KPROPERTY(LeaveTangent, CPF_Edit))
	bool operator==(const FRichCurveKey&) const = default;

	FRichCurveKey() = default;
	FRichCurveKey(float InTime, float InValue, ERichCurveInterpMode InInterpMode = RCIM_Linear)
		: InterpMode(InInterpMode), Time(InTime), Value(InValue)
	{
	}

	ERichCurveInterpMode InterpMode = RCIM_Linear;
	float Time = 0.f;
	float Value = 0.f;
	float ArriveTangent = 0.f;
	float LeaveTangent = 0.f;
};

struct FRichCurve
{
	KSTRUCT(FRichCurve, KPROPERTY(Keys, CPF_Edit))
	bool operator==(const FRichCurve&) const = default;

	TArray<FRichCurveKey> Keys;

	// Adds a key in time order (a key at the same time is replaced); its index.
	int32 AddKey(float InTime, float InValue, ERichCurveInterpMode InInterpMode = RCIM_Linear);
	float Eval(float InTime, float InDefaultValue = 0.f) const;
	int32 GetNumKeys() const { return Keys.Num(); }
	void GetTimeRange(float& MinTime, float& MaxTime) const;
	// Why the keys cannot be evaluated (not in increasing time, not finite); empty when they can.
	FString Validate() const;
};

class UCurveFloat : public UObject
{
	KCLASS(UCurveFloat, UObject, KCLASS_PACKAGE("Engine"), KPROPERTY(FloatCurve, CPF_Edit))

public:
	FRichCurve FloatCurve;

	float GetFloatValue(float InTime) const { return FloatCurve.Eval(InTime); }
	void GetTimeRange(float& MinTime, float& MaxTime) const { FloatCurve.GetTimeRange(MinTime, MaxTime); }

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Why the loaded data cannot be used (false with OutError), for IsDataValid.
	bool CheckData(FString& OutError) const;
};
