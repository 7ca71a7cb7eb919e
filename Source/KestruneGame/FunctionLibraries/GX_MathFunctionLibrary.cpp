/*
 * Turns rotators into axis vectors and adds two small numeric helpers. Both axis functions convert
 * to a quaternion and read its axes; one keeps the direction, the other only the size of each
 * component. No state is kept between calls.
 */
#include "KestruneGame/FunctionLibraries/GX_MathFunctionLibrary.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"

namespace
{
	FVector NormalisedOrZero(const FVector& Axis)
	{
		// The limit applies to the squared length, so 1e-8 stands for a length of 0.0001, and it
		// is tested before dividing.
		const double SizeSquared = Axis.SizeSquared();
		return SizeSquared < 1.e-8 ? FVector(0.0, 0.0, 0.0) : Axis / FMath::Sqrt(SizeSquared);
	}
}

void UGX_MathFunctionLibrary::BuildCameraBasis(const FRotator& CameraRotation, FVector& OutForward, FVector& OutRight, FVector& OutUp)
{
	const FQuat Rotation = CameraRotation.Quaternion();
	OutForward = NormalisedOrZero(Rotation.GetAxisX());
	OutRight = NormalisedOrZero(Rotation.GetAxisY());
	OutUp = NormalisedOrZero(Rotation.GetAxisZ());
}

FVector UGX_MathFunctionLibrary::GetScaledAxis(const FRotator& InRotator, EAxis::Type InAxis)
{
	const FQuat Rotation = InRotator.Quaternion();
	switch (InAxis)
	{
	case EAxis::X:
		return Rotation.GetAxisX().GetAbs();
	case EAxis::Y:
		return Rotation.GetAxisY().GetAbs();
	case EAxis::Z:
		return Rotation.GetAxisZ().GetAbs();
	default:
		return FVector(0.0, 0.0, 0.0);
	}
}

float UGX_MathFunctionLibrary::Min3(float A, float B, float C)
{
	return FMath::Min(A, FMath::Min(B, C));
}

int32 UGX_MathFunctionLibrary::RoundUpToPowerOfTwo(uint32 Arg)
{
	// Base-2 ceiling logarithm: 0 for 0 and 1, 32 above 2^31.
	uint32 CeilLog = 0;
	while (CeilLog < 32 && (uint64(1) << CeilLog) < uint64(Arg))
	{
		++CeilLog;
	}
	// Shifting a 32-bit value by 32 is undefined, so the remainder turns 32 into 0. Arg 5 ends the
	// loop at 3 and gives 8.
	return static_cast<int32>(uint32(1) << (CeilLog % 32));
}
