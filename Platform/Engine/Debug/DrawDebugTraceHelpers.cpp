/*
 * Draws the outcome of line, sphere, capsule and box traces using the basic debug-draw functions.
 * Each trace function hands DrawTraceSingle the point where the sweep stopped and a lambda that
 * draws one piece of its shape. DrawTraceSingle turns the draw type into a persistence flag and a
 * lifetime, then calls the lambda once for a free sweep or twice for a blocked one. The swept
 * shapes are outlines made of capsules, boxes and lines, so one trace may record many entries.
 */
#include "Engine/Debug/DrawDebugTraceHelpers.h"

#include "Core/Math/Quat.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Physics/HitResult.h"

namespace
{
	constexpr float ImpactPointSize = 16.f;

	struct FTraceStyle
	{
		bool bDraw = false;
		bool bPersistent = false;
		float LifeTime = 0.f;
	};

	// DrawTime counts only for ForDuration: with a DrawTime of 5 that type gets a lifetime of 5,
	// while the others get 0. For a type that is neither None, Persistent nor ForDuration, this
	// means one frame.
	FTraceStyle StyleOf(EDrawDebugTrace::Type Type, float DrawTime)
	{
		FTraceStyle Style;
		Style.bDraw = Type != EDrawDebugTrace::None;
		Style.bPersistent = Type == EDrawDebugTrace::Persistent;
		Style.LifeTime = Type == EDrawDebugTrace::ForDuration ? DrawTime : 0.f;
		return Style;
	}

	// Both flags are needed: a result that touched something without blocking is drawn like a
	// miss.
	bool IsBlocking(bool bHit, const FHitResult& Hit)
	{
		return bHit && Hit.bBlockingHit;
	}

	// The rotation whose Z axis runs along Direction (identity for a zero direction).
	FQuat ZAlong(const FVector& Direction)
	{
		const FVector Normal = Direction.GetSafeNormal();
		if (Normal.IsNearlyZero())
		{
			return FQuat::Identity;
		}
		// X onto the direction, after a quarter turn about Y that takes Z onto X.
		constexpr double HalfSqrt2 = 0.70710678118654752;
		// The right-hand factor acts first. For the direction (0,1,0) the quarter turn takes Z to
		// X, and the orientation then takes X to Y. With the factors swapped Z would not end on
		// the direction. HalfSqrt2 is the sine and cosine of 45 degrees, half the turn's angle, as
		// quaternions require.
		return Normal.ToOrientationQuat() * FQuat(0.0, HalfSqrt2, 0.0, HalfSqrt2);
	}

	// The capsule stays upright however the sweep runs. Two lines join the tips at the top and at
	// the bottom; with a half height of 90 they run 90 above and below the path of the centre.
	void DrawSweptCapsule(const UWorld* World, const FVector& Start, const FVector& End, float HalfHeight, float Radius, const FColor& Color,
		bool bPersistent, float LifeTime)
	{
		DrawDebugCapsule(World, Start, HalfHeight, Radius, FQuat::Identity, Color, bPersistent, LifeTime);
		DrawDebugCapsule(World, End, HalfHeight, Radius, FQuat::Identity, Color, bPersistent, LifeTime);
		const FVector Up(0.0, 0.0, HalfHeight);
		DrawDebugLine(World, Start + Up, End + Up, Color, bPersistent, LifeTime);
		DrawDebugLine(World, Start - Up, End - Up, Color, bPersistent, LifeTime);
	}
}

// A sphere moved along a segment fills exactly a capsule, so one entry is enough. For a segment of
// length 100 and radius 10 the half height is 60: 50 for half the segment and 10 for the cap. When
// Start equals End the half height equals the radius and the capsule is a plain sphere.
void DrawDebugSweptSphere(const UWorld* World, const FVector& Start, const FVector& End, float Radius, const FColor& Color, bool bPersistent,
	float LifeTime)
{
	const FVector Segment = End - Start;
	const float HalfHeight = float(Segment.Size() * 0.5) + Radius;
	DrawDebugCapsule(World, Start + Segment * 0.5, HalfHeight, Radius, ZAlong(Segment), Color, bPersistent, LifeTime);
}

void DrawDebugSweptBox(const UWorld* World, const FVector& Start, const FVector& End, const FRotator& Orientation, const FVector& HalfSize,
	const FColor& Color, bool bPersistent, float LifeTime)
{
	const FQuat Rotation = Orientation.Quaternion();
	DrawDebugBox(World, Start, HalfSize, Rotation, Color, bPersistent, LifeTime);
	DrawDebugBox(World, End, HalfSize, Rotation, Color, bPersistent, LifeTime);
	// The three signs run through the 8 corners, giving 8 connecting lines besides the two boxes,
	// 10 entries in all.
	for (const double SX : {-1.0, 1.0})
	{
		for (const double SY : {-1.0, 1.0})
		{
			for (const double SZ : {-1.0, 1.0})
			{
				// The offset is rotated about the box's centre before it is added to either end,
				// so each line joins the same corner of both boxes and runs parallel to the sweep.
				const FVector Corner = Rotation.RotateVector(FVector(SX * HalfSize.X, SY * HalfSize.Y, SZ * HalfSize.Z));
				DrawDebugLine(World, Start + Corner, End + Corner, Color, bPersistent, LifeTime);
			}
		}
	}
}

namespace
{
	// The shared rule of the trace drawings: with a blocking hit, the sweep up to the hit's location in
	// the trace colour, the rest in the hit colour and the impact point; else the whole sweep in the trace
	// colour. DrawSweep(From, To, Color, bPersistent, LifeTime) draws one piece of the sweep.
	template <typename FDrawSweep>
	void DrawTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, const FVector& HitEnd, EDrawDebugTrace::Type DrawDebugType,
		bool bHit, const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor, float DrawTime,
		FDrawSweep&& DrawSweep)
	{
		const FTraceStyle Style = StyleOf(DrawDebugType, DrawTime);
		// Returns before any colour or shape is worked out, so a trace with drawing off costs
		// little.
		if (!Style.bDraw || World == nullptr)
		{
			return;
		}
		const FColor Trace = TraceColor.ToFColor(true);
		// HitEnd and the impact point are used only in this branch; after a miss the contents of
		// OutHit do not matter.
		if (IsBlocking(bHit, OutHit))
		{
			DrawSweep(Start, HitEnd, Trace, Style.bPersistent, Style.LifeTime);
			DrawSweep(HitEnd, End, TraceHitColor.ToFColor(true), Style.bPersistent, Style.LifeTime);
			// The point takes the trace colour, like the piece before the hit, and so stands out
			// from the piece after it.
			DrawDebugPoint(World, OutHit.ImpactPoint, ImpactPointSize, Trace, Style.bPersistent, Style.LifeTime);
		}
		else
		{
			DrawSweep(Start, End, Trace, Style.bPersistent, Style.LifeTime);
		}
	}
}

void DrawDebugLineTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, EDrawDebugTrace::Type DrawDebugType, bool bHit,
	const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor, float DrawTime)
{
	// A line has no width, so it is split at the impact point itself. The shape traces below pass
	// Location instead, where the shape's centre stopped: a sphere of radius 10 coming straight
	// down on a floor at height 0 touches at 0 but stops with its centre at 10.
	DrawTraceSingle(World, Start, End, OutHit.ImpactPoint, DrawDebugType, bHit, OutHit, TraceColor, TraceHitColor, DrawTime,
		[World](const FVector& From, const FVector& To, const FColor& Color, bool bPersistent, float LifeTime) {
			DrawDebugLine(World, From, To, Color, bPersistent, LifeTime);
		});
}

void DrawDebugSphereTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, float Radius, EDrawDebugTrace::Type DrawDebugType,
	bool bHit, const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor, float DrawTime)
{
	DrawTraceSingle(World, Start, End, OutHit.Location, DrawDebugType, bHit, OutHit, TraceColor, TraceHitColor, DrawTime,
		[World, Radius](const FVector& From, const FVector& To, const FColor& Color, bool bPersistent, float LifeTime) {
			DrawDebugSweptSphere(World, From, To, Radius, Color, bPersistent, LifeTime);
		});
}

void DrawDebugCapsuleTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, float Radius, float HalfHeight,
	EDrawDebugTrace::Type DrawDebugType, bool bHit, const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor,
	float DrawTime)
{
	// This function takes Radius before HalfHeight, while DrawSweptCapsule takes HalfHeight first.
	// Both are floats, so a swap would compile and draw a wrong shape.
	DrawTraceSingle(World, Start, End, OutHit.Location, DrawDebugType, bHit, OutHit, TraceColor, TraceHitColor, DrawTime,
		[World, Radius, HalfHeight](const FVector& From, const FVector& To, const FColor& Color, bool bPersistent, float LifeTime) {
			DrawSweptCapsule(World, From, To, HalfHeight, Radius, Color, bPersistent, LifeTime);
		});
}

void DrawDebugBoxTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, const FVector& HalfSize, const FRotator& Orientation,
	EDrawDebugTrace::Type DrawDebugType, bool bHit, const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor,
	float DrawTime)
{
	// Orientation and HalfSize are captured by reference, which holds because DrawTraceSingle
	// calls the lambda before it returns and does not keep it.
	DrawTraceSingle(World, Start, End, OutHit.Location, DrawDebugType, bHit, OutHit, TraceColor, TraceHitColor, DrawTime,
		[World, &Orientation, &HalfSize](const FVector& From, const FVector& To, const FColor& Color, bool bPersistent, float LifeTime) {
			DrawDebugSweptBox(World, From, To, Orientation, HalfSize, Color, bPersistent, LifeTime);
		});
}
