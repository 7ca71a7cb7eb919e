#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawer.h"

#include <cmath>

#include "Core/Math/MathUtility.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/World/World.h"

FGX_DebugDrawer::FGX_DebugDrawer(const UWorld* InWorld)
{
	SetWorld(InWorld);
}

void FGX_DebugDrawer::SetWorld(const UWorld* InWorld)
{
	World = const_cast<UWorld*>(InWorld);
}

UWorld* FGX_DebugDrawer::GetWorld() const
{
	return World.Get();
}

bool FGX_DebugDrawer::CanDraw() const
{
	return World.IsValid();
}

void FGX_DebugDrawer::DrawLine(const FVector& Start, const FVector& End) const
{
	if (const UWorld* DrawWorld = GetWorld())
	{
		DrawDebugLine(DrawWorld, Start, End, Color, false, LifeTime, DepthPriority, Thickness);
	}
}

void FGX_DebugDrawer::DrawCollisionShape(const FVector& Location, const FCollisionShape& Shape) const
{
	const UWorld* DrawWorld = GetWorld();
	if (DrawWorld == nullptr)
	{
		return;
	}
	switch (Shape.ShapeType)
	{
	case ECollisionShape::Box:
		DrawDebugBox(DrawWorld, Location, Shape.GetBox(), Rotation, Color, false, LifeTime, DepthPriority, Thickness);
		break;
	case ECollisionShape::Sphere:
		DrawDebugSphere(DrawWorld, Location, Shape.GetSphereRadius(), Segments, Color, false, LifeTime, DepthPriority, Thickness);
		break;
	case ECollisionShape::Capsule:
		DrawDebugCapsule(DrawWorld, Location, Shape.GetCapsuleHalfHeight(), Shape.GetCapsuleRadius(), Rotation, Color, false, LifeTime,
			DepthPriority, Thickness);
		break;
	default:
		break;
	}
}

void FGX_DebugDrawer::DrawCircle(const FVector& Center, float Radius) const
{
	if (const UWorld* DrawWorld = GetWorld())
	{
		DrawDebugCircle(DrawWorld, Center, Radius, Segments, Color, false, LifeTime, DepthPriority, Thickness, Rotation.GetAxisY(),
			Rotation.GetAxisZ(), false);
	}
}

void FGX_DebugDrawer::DrawArrowDelta(const FVector& Start, const FVector& Delta, float HeadSize) const
{
	const UWorld* DrawWorld = GetWorld();
	if (DrawWorld == nullptr || Delta.IsNearlyZero(0.0))
	{
		return;
	}
	DrawDebugDirectionalArrow(DrawWorld, Start, Start + Delta, HeadSize, Color, false, LifeTime, DepthPriority, Thickness);
}

namespace
{
	// The quaternion of an orthonormal, right-handed frame given by its three axes (the matrix columns).
	FQuat QuatFromAxes(const FVector& X, const FVector& Y, const FVector& Z)
	{
		// Rotation matrix M with M * (1,0,0) = X etc.: M[row][col], column c is axis c.
		const double M00 = X.X, M01 = Y.X, M02 = Z.X;
		const double M10 = X.Y, M11 = Y.Y, M12 = Z.Y;
		const double M20 = X.Z, M21 = Y.Z, M22 = Z.Z;
		const double Trace = M00 + M11 + M22;
		FQuat Q;
		if (Trace > 0.0)
		{
			const double S = 0.5 / std::sqrt(Trace + 1.0);
			Q = FQuat((M21 - M12) * S, (M02 - M20) * S, (M10 - M01) * S, 0.25 / S);
		}
		else if (M00 > M11 && M00 > M22)
		{
			const double S = 2.0 * std::sqrt(1.0 + M00 - M11 - M22);
			Q = FQuat(0.25 * S, (M01 + M10) / S, (M02 + M20) / S, (M21 - M12) / S);
		}
		else if (M11 > M22)
		{
			const double S = 2.0 * std::sqrt(1.0 + M11 - M00 - M22);
			Q = FQuat((M01 + M10) / S, 0.25 * S, (M12 + M21) / S, (M02 - M20) / S);
		}
		else
		{
			const double S = 2.0 * std::sqrt(1.0 + M22 - M00 - M11);
			Q = FQuat((M02 + M20) / S, (M12 + M21) / S, 0.25 * S, (M10 - M01) / S);
		}
		const double Size = std::sqrt(Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W);
		return Size > 0.0 ? Q / Size : FQuat::Identity;
	}
}

FQuat FGX_DebugDrawer::MakeRotationFromXZ(const FVector& XAxis, const FVector& ZAxis)
{
	const FVector NewX = XAxis.GetSafeNormal();
	if (NewX.IsNearlyZero())
	{
		return FQuat::Identity;
	}
	FVector Norm = ZAxis.GetSafeNormal();
	// Parallel (or missing) up axis: take another one.
	if (FMath::IsNearlyEqual(FMath::Abs(NewX | Norm), 1.0) || Norm.IsNearlyZero())
	{
		Norm = FMath::Abs(NewX.Z) < (1.0 - KINDA_SMALL_NUMBER) ? FVector(0.0, 0.0, 1.0) : FVector(1.0, 0.0, 0.0);
	}
	const FVector NewY = (Norm ^ NewX).GetSafeNormal();
	const FVector NewZ = NewX ^ NewY;
	return QuatFromAxes(NewX, NewY, NewZ);
}

FQuat FGX_DebugDrawer::MakeRotationFromX(const FVector& XAxis)
{
	return MakeRotationFromXZ(XAxis, FVector(0.0, 0.0, 1.0));
}
