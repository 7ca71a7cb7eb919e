/*
 * Turns debug shapes into straight segments and sends them to the drawer's world, to the visual
 * log, or to both. Circles, half circles and arcs sample points in the plane of Rotation's Y and Z
 * axes, so they are aimed by turning the X axis, and the capsule is put together from turned
 * copies of the drawer. The public DrawLine works out the targets for each segment, while
 * DrawSphere works them out once and calls the private overload. The static Make functions supply
 * the frames and return unit quaternions.
 */
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawer.h"

#include <cmath>

#include "Core/Logging/Log.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/World/World.h"

namespace
{
	constexpr float Tau = 6.28318530717958647692f;

	// A copy of Drawer turned to the frame (X, Y, Z), for the pieces of a capsule.
	FGX_DebugDrawer Turned(const FGX_DebugDrawer& Drawer, const FVector& X, const FVector& Y, const FVector& Z)
	{
		FGX_DebugDrawer Copy = Drawer;
		Copy.Rotation = FGX_DebugDrawer::MakeRotationFromAxes(X, Y, Z);
		return Copy;
	}

	// Angle 0 gives the point on +Y and a quarter turn the point on +Z. Y and Z must be unit
	// length and perpendicular, or the circle comes out as an ellipse.
	FVector CirclePoint(const FVector& Center, float Radius, const FVector& Y, const FVector& Z, float Angle)
	{
		return Center + (Y * double(std::cos(Angle)) + Z * double(std::sin(Angle))) * double(Radius);
	}

	// Axis must be unit length. A quaternion stores the sine and cosine of half the angle, hence
	// the halving.
	FQuat AboutAxis(const FVector& Axis, double Angle)
	{
		const double Half = Angle * 0.5;
		const double Sin = std::sin(Half);
		return FQuat(Axis.X * Sin, Axis.Y * Sin, Axis.Z * Sin, std::cos(Half));
	}
}

// The world is held weakly, so a drawer that outlives it turns invalid instead of keeping it
// alive. The cast is needed because GetWorld hands out a mutable pointer.
FGX_DebugDrawer::FGX_DebugDrawer(const UWorld* InWorld)
	: World(const_cast<UWorld*>(InWorld))
{
}

FGX_DebugDrawer::FGX_DebugDrawer(const UObject* InObject, FName InCategory)
	: DebugContext(InObject, InCategory)
{
}

UWorld* FGX_DebugDrawer::GetWorld() const
{
	return World.Get();
}

bool FGX_DebugDrawer::IsValid() const
{
	return World.IsValid() || DebugContext.IsValid();
}

void FGX_DebugDrawer::DrawLine(const FVector& From, const FVector& To) const
{
	// Recording is checked for each segment, so a drawer made earlier starts to log as soon as
	// recording is switched on.
	DrawLine(From, To, World.Get(), FVisualLogger::Get().IsRecording() && DebugContext.IsValid());
}

void FGX_DebugDrawer::DrawLine(const FVector& From, const FVector& To, const UWorld* DrawWorld, bool bToVisualLog) const
{
	// The two targets are independent: a drawer with both a world and a context draws to both, and
	// one with neither falls through.
	if (DrawWorld)
	{
		DrawDebugLine(DrawWorld, From, To, Color, false, Duration, DepthPriority, Thickness);
	}
	if (bToVisualLog)
	{
		// Color is the one drawing setting passed on to the log; Duration, DepthPriority and
		// Thickness affect world lines alone.
		FVisualLogger::Get().Segment(DebugContext.GetContextObject(), DebugContext.GetCategory(), ELogVerbosity::Log, From, To, Color, 0.f,
			FString());
	}
}

void FGX_DebugDrawer::DrawLineDelta(const FVector& From, const FVector& Delta) const
{
	DrawLine(From, From + Delta);
}

void FGX_DebugDrawer::DrawArrow(const FVector& From, const FVector& To, float HeadSize) const
{
	DrawArrowDelta(From, To - From, HeadSize);
}

void FGX_DebugDrawer::DrawArrowDelta(const FVector& From, const FVector& Delta, float HeadSize) const
{
	if (!IsValid() || (Delta.X == 0.0 && Delta.Y == 0.0 && Delta.Z == 0.0))
	{
		return;
	}
	DrawLineDelta(From, Delta);
	// A delta shorter than 0.0001 gets a zero direction, so both head lines shrink to a point at
	// the tip.
	const FVector Direction = Delta.SizeSquared() < 1e-8 ? FVector(0.0, 0.0, 0.0) : Delta.GetSafeNormal(0.0);
	const FVector Up = MakeFacingRotation(Direction).GetAxisZ();
	// Half-angle sine and cosine of 30 degrees.
	constexpr double HalfSin = 0.25881905;
	constexpr double HalfCos = 0.96592583;
	// Left and Right turn the direction by +30 and -30 degrees about Up, which keeps the head in
	// one plane with the shaft. For a delta of (100, 0, 0) and a head of 25, the head lines end
	// near (78.3, -12.5, 0) and (78.3, 12.5, 0).
	const FQuat Left(Up.X * HalfSin, Up.Y * HalfSin, Up.Z * HalfSin, HalfCos);
	const FQuat Right(-Up.X * HalfSin, -Up.Y * HalfSin, -Up.Z * HalfSin, HalfCos);
	const FVector Tip = From + Delta;
	DrawLine(Tip, Tip - Left.RotateVector(Direction) * double(HeadSize));
	DrawLine(Tip, Tip - Right.RotateVector(Direction) * double(HeadSize));
}

void FGX_DebugDrawer::DrawBox(FVector Center, FVector Extent) const
{
	if (!IsValid())
	{
		return;
	}
	auto Corner = [&](double SX, double SY, double SZ) { return Center + Rotation.RotateVector(FVector(SX * Extent.X, SY * Extent.Y, SZ * Extent.Z)); };
	for (const double S : {-1.0, 1.0})
	{
		// Edges along X, Y and Z, at each pair of signs of the other two axes.
		for (const double T : {-1.0, 1.0})
		{
			// S and T stand for the signs of a different pair of axes in each call, so four sign
			// pairs times three calls give the 12 edges, with none drawn twice.
			DrawLine(Corner(-1.0, S, T), Corner(1.0, S, T));
			DrawLine(Corner(S, -1.0, T), Corner(S, 1.0, T));
			DrawLine(Corner(S, T, -1.0), Corner(S, T, 1.0));
		}
	}
}

void FGX_DebugDrawer::DrawCircle(FVector Center, float Radius) const
{
	if (!IsValid())
	{
		return;
	}
	// At least four segments, which also keeps a zero or negative SegmentCount out of the division
	// below.
	const int32 Count = FMath::Max(SegmentCount, 4);
	const float Step = Tau / float(Count);
	const FVector Y = Rotation.GetAxisY();
	const FVector Z = Rotation.GetAxisZ();
	FVector Previous = CirclePoint(Center, Radius, Y, Z, 0.f);
	for (int32 K = 1; K <= Count; ++K)
	{
		const FVector Next = CirclePoint(Center, Radius, Y, Z, float(K) * Step);
		DrawLine(Previous, Next);
		Previous = Next;
	}
}

void FGX_DebugDrawer::DrawHalfCircle(const FVector& Center, float Radius) const
{
	if (!IsValid())
	{
		return;
	}
	const int32 Count = FMath::Max(SegmentCount, 2);
	const float Step = Tau / float(Count);
	const FVector Y = Rotation.GetAxisY();
	const FVector Z = Rotation.GetAxisZ();
	FVector Previous = Center + Y * double(Radius);
	// The step is that of a full circle and half the steps are taken: 16 segments give 8 steps of
	// 22.5 degrees, which is 180 degrees.
	for (int32 K = 1; K <= Count / 2; ++K)
	{
		const FVector Next = CirclePoint(Center, Radius, Y, Z, float(K) * Step);
		DrawLine(Previous, Next);
		Previous = Next;
	}
}

void FGX_DebugDrawer::DrawArc(const FVector& Center, float Radius, float AngleRadians) const
{
	if (!IsValid())
	{
		return;
	}
	// Anything above a full turn is cut to one, so the arc never overlaps itself on long angles.
	const double Angle = FMath::Min(double(AngleRadians), double(Tau));
	const int32 Count = FMath::Max(SegmentCount, 4);
	const FVector X = Rotation.GetAxisX();
	const FQuat StepRotation = AboutAxis(X, Angle / double(Count));
	// Starts half the span before +Z, so that Count equal steps end half the span after it. An
	// angle of pi with 16 segments starts at -90 degrees and takes 16 steps of 11.25 degrees to
	// +90.
	FVector Offset = AboutAxis(X, -Angle * 0.5).RotateVector(Rotation.GetAxisZ() * double(Radius));
	FVector Previous = Center + Offset;
	for (int32 K = 0; K < Count; ++K)
	{
		// Each offset is turned from the previous one, so the steps must run in order.
		Offset = StepRotation.RotateVector(Offset);
		const FVector Next = Center + Offset;
		DrawLine(Previous, Next);
		Previous = Next;
	}
}

void FGX_DebugDrawer::DrawCirclePercentage(const FVector& Center, float Radius, float Fraction) const
{
	if (Fraction < 1e-8f)
	{
		return;
	}
	// A fraction of 0.25 gives an arc of about 1.57 radians, centred on +Z. The validity check is
	// left to DrawArc.
	DrawArc(Center, Radius, FMath::Min(Fraction, 1.f) * Tau);
}

void FGX_DebugDrawer::DrawSphere(const FVector& Center, float Radius) const
{
	if (!IsValid())
	{
		return;
	}
	const int32 Count = FMath::Max(SegmentCount, 4);
	const float Step = Tau / float(Count);
	const double Scale = Radius;
	// The sines and cosines of the Count + 1 angles the sphere uses, computed once (on the stack for
	// the usual segment counts) instead of four times per segment; the points are the same.
	constexpr int32 MaxTabled = 128;
	// One entry more than MaxTabled, because index Count itself is read: with 128 segments the
	// last index is 128.
	float CosTable[MaxTabled + 1];
	float SinTable[MaxTabled + 1];
	const bool bTabled = Count <= MaxTabled;
	if (bTabled)
	{
		for (int32 K = 0; K <= Count; ++K)
		{
			const float Angle = float(K) * Step;
			CosTable[K] = std::cos(Angle);
			SinTable[K] = std::sin(Angle);
		}
	}
	// Above MaxTabled the tables stay unfilled, and both lambdas compute the value from the same
	// float angle instead.
	auto Cos = [&](int32 K) { return bTabled ? CosTable[K] : std::cos(float(K) * Step); };
	auto Sin = [&](int32 K) { return bTabled ? SinTable[K] : std::sin(float(K) * Step); };
	// Theta and Phi as multiples of Step; Phi 0 is index 0.
	auto Point = [&](int32 Theta, int32 Phi) {
		return Center + FVector(Cos(Phi) * Sin(Theta), Sin(Phi) * Sin(Theta), Cos(Theta)) * Scale;
	};
	// Its 2 * Count * Count segments go to the same targets: they are resolved once.
	const UWorld* DrawWorld = World.Get();
	// The private DrawLine does not check its targets again, so both must be settled before the
	// loops.
	const bool bToVisualLog = FVisualLogger::Get().IsRecording() && DebugContext.IsValid();
	for (int32 I = 0; I < Count; ++I)
	{
		FVector V1 = Point(I, 0);
		FVector V3 = Point(I + 1, 0);
		// V1 and V2 are neighbours on ring I, V3 and V4 the matching points on ring I + 1. Handing
		// V2 and V4 on to the next step saves computing them again. With 16 segments this sends
		// 512 lines.
		for (int32 J = 1; J <= Count; ++J)
		{
			const FVector V2 = Point(I, J);
			const FVector V4 = Point(I + 1, J);
			DrawLine(V1, V2, DrawWorld, bToVisualLog);
			DrawLine(V1, V3, DrawWorld, bToVisualLog);
			V1 = V2;
			V3 = V4;
		}
	}
}

void FGX_DebugDrawer::DrawCapsule(const FVector& Center, float HalfHeight, float Radius) const
{
	if (!IsValid())
	{
		return;
	}
	const FVector X = Rotation.GetAxisX();
	const FVector Y = Rotation.GetAxisY();
	const FVector Z = Rotation.GetAxisZ();
	// Distance from the centre to each cap's centre, as HalfHeight includes the cap. A half height
	// of 88 and a radius of 34 give 54. The floor of 1 keeps Top above Bottom when the radius
	// reaches or exceeds the half height.
	const double HalfAxis = FMath::Max(double(HalfHeight) - double(Radius), 1.0);
	const FVector Top = Center + Z * HalfAxis;
	const FVector Bottom = Center - Z * HalfAxis;
	FGX_DebugDrawer Pieces = *this;
	// The capsule uses 16 segments whatever the caller has set; the change stays in the copy.
	Pieces.SegmentCount = 16;
	// Circles in the X/Y plane; half circles bulging up at the top and down at the bottom.
	const FGX_DebugDrawer Ring = Turned(Pieces, Z, X, Y);
	Ring.DrawCircle(Top, Radius);
	Ring.DrawCircle(Bottom, Radius);
	// The sign of the first axis keeps each frame right-handed (-Y cross X is Z, Y cross X is -Z).
	// MakeRotationFromAxes needs this, since no quaternion can describe a mirrored frame.
	Turned(Pieces, -Y, X, Z).DrawHalfCircle(Top, Radius);
	Turned(Pieces, X, Y, Z).DrawHalfCircle(Top, Radius);
	Turned(Pieces, Y, X, -Z).DrawHalfCircle(Bottom, Radius);
	Turned(Pieces, -X, Y, -Z).DrawHalfCircle(Bottom, Radius);
	for (const FVector& Side : {X * double(Radius), X * -double(Radius), Y * double(Radius), Y * -double(Radius)})
	{
		Pieces.DrawLine(Top + Side, Bottom + Side);
	}
}

void FGX_DebugDrawer::DrawCollisionShape(const FVector& Location, const FCollisionShape& Shape) const
{
	switch (Shape.ShapeType)
	{
	case ECollisionShape::Box:
		DrawBox(Location, Shape.GetBox());
		break;
	case ECollisionShape::Sphere:
		DrawSphere(Location, Shape.GetSphereRadius());
		break;
	case ECollisionShape::Capsule:
		DrawCapsule(Location, Shape.GetCapsuleHalfHeight(), Shape.GetCapsuleRadius());
		break;
	default:
		break;
	}
}

void FGX_DebugDrawer::DrawCoordinateSystem(const FVector& Location, const FQuat& InRotation, float Size) const
{
	// The colours change on a copy, so the caller's colour is kept. Arrows do not read the
	// drawer's Rotation; InRotation alone sets the axes.
	FGX_DebugDrawer Axes = *this;
	const float HeadSize = 0.12f * Size;
	Axes.Color = FColor(0, 0, 255, 255);
	Axes.DrawArrowDelta(Location, InRotation.GetAxisZ() * double(Size), HeadSize);
	Axes.Color = FColor(255, 0, 0, 255);
	Axes.DrawArrowDelta(Location, InRotation.GetAxisX() * double(Size), HeadSize);
	Axes.Color = FColor(0, 255, 0, 255);
	Axes.DrawArrowDelta(Location, InRotation.GetAxisY() * double(Size), HeadSize);
}

void FGX_DebugDrawer::DrawCoordinateSystem(const FVector& Location, float Size) const
{
	DrawCoordinateSystem(Location, Rotation, Size);
}

void FGX_DebugDrawer::DrawCoordinateSystem(const FTransform& Transform, float Size) const
{
	DrawCoordinateSystem(Transform.GetLocation(), Transform.GetRotation(), Size);
}

FQuat FGX_DebugDrawer::MakeRotationFromAxes(const FVector& X, const FVector& Y, const FVector& Z)
{
	// Rotation matrix M with M * (1,0,0) = X etc.: M[row][col], column c is axis c.
	const double M00 = X.X, M01 = Y.X, M02 = Z.X;
	const double M10 = X.Y, M11 = Y.Y, M12 = Z.Y;
	const double M20 = X.Z, M21 = Y.Z, M22 = Z.Z;
	const double Trace = M00 + M11 + M22;
	FQuat Q;
	// Each branch takes its square root from a sum that is well above zero for its case, so the
	// divisions stay stable. A half turn about Z has trace -1 and goes to the last branch, where S
	// is 4 and the result is (0, 0, 1, 0).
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
	// Takes out rounding and slight scaling in the input axes; a zero quaternion becomes the
	// identity.
	const double Size = std::sqrt(Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W);
	return Size > 0.0 ? Q / Size : FQuat::Identity;
}

FQuat FGX_DebugDrawer::MakeFacingRotation(const FVector& Direction)
{
	const FVector NewX = Direction.GetSafeNormal();
	if (NewX.IsNearlyZero())
	{
		return FQuat::Identity;
	}
	// Up must not be parallel to NewX, or the cross product below would vanish and leave no Y
	// axis.
	const FVector Up = FMath::Abs(NewX.Z) < 0.9999 ? FVector(0.0, 0.0, 1.0) : FVector(1.0, 0.0, 0.0);
	const FVector NewY = (Up ^ NewX).GetSafeNormal();
	const FVector NewZ = NewX ^ NewY;
	return MakeRotationFromAxes(NewX, NewY, NewZ);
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
		// The absolute dot product above also catches an up axis pointing the opposite way. The
		// replacement is world up, or world X when NewX itself is nearly vertical.
		Norm = FMath::Abs(NewX.Z) < (1.0 - KINDA_SMALL_NUMBER) ? FVector(0.0, 0.0, 1.0) : FVector(1.0, 0.0, 0.0);
	}
	const FVector NewY = (Norm ^ NewX).GetSafeNormal();
	// Z is rebuilt from X and Y, so XAxis is kept exactly and ZAxis gives way. X (1, 0, 0) with Z
	// (1, 0, 1) ends with Z (0, 0, 1).
	const FVector NewZ = NewX ^ NewY;
	return MakeRotationFromAxes(NewX, NewY, NewZ);
}
