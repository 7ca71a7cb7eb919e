// UGX_MathFunctionLibrary: small math helpers for scripts (category "Math").
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

// The axes of a rotation, as the engine names them.
namespace EAxis
{
	enum Type : uint8
	{
		None,
		X,
		Y,
		Z,
	};
}

class UGX_MathFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_MathFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The X, Y and Z axes of the rotation, each normalised (zero when its squared length is below 1e-8).
	static void BuildCameraBasis(const FRotator& CameraRotation, FVector& OutForward, FVector& OutRight, FVector& OutUp);
	// The rotation's axis with every component made non-negative; zero for any other axis value.
	static FVector GetScaledAxis(const FRotator& InRotator, EAxis::Type InAxis);
	static float MaxFloat() { return 3.4028235e38f; }
	static float MinFloat() { return -3.4028235e38f; }
	static int32 MaxInt() { return 2147483647; }
	// The negated maximum, not the lowest int32.
	static int32 MinInt() { return -2147483647; }
	static float Min3(float A, float B, float C);
	// The smallest power of two not below Arg (1 for 0 and 1); on 32 bits, so above 2^31 it wraps to 1.
	static int32 RoundUpToPowerOfTwo(uint32 Arg);
};
