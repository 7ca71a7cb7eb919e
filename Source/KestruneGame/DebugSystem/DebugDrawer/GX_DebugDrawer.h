// FGX_DebugDrawer: a small copyable value that draws debug shapes into a world (debug lines with a
// lifetime) or into the visual log (segments under an owner object and a category). Every shape is
// broken into straight segments and every segment goes through DrawLine, which decides where it
// lands. The drawer carries its settings (rotation, colour, duration, depth priority, segment count,
// thickness), so callers set it up once and then issue shapes. A default drawer draws nothing.
//
// Game thread, like the engine's debug drawing and visual logger it calls.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "KestruneGame/DebugSystem/GX_DebugContext.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/CollisionShape.h"

class UObject;
class UWorld;

struct FGX_DebugDrawer
{
	KSTRUCT(FGX_DebugDrawer)

	FGX_DebugDrawer() = default;
	explicit FGX_DebugDrawer(const UWorld* InWorld);
	FGX_DebugDrawer(const UObject* InObject, FName InCategory);

	// The world of the world path.
	TWeakObjectPtr<UWorld> World;
	// Owner and category of visual-log segments.
	FGX_DebugContext DebugContext;
	// Orientation of boxes, circles, arcs, half circles, capsules and coordinate systems.
	FQuat Rotation = FQuat::Identity;
	FColor Color = FColor(255, 255, 255, 255);
	// Lifetime of world lines; not positive: one frame.
	float Duration = -1.f;
	uint8 DepthPriority = 0;
	// Segments of circles, arcs, half circles and spheres.
	int32 SegmentCount = 16;
	// Thickness of world lines; always a whole number from 0 to 255.
	float Thickness = 0.f;

	// True when the world or the visual-log context is valid.
	bool IsValid() const;
	UWorld* GetWorld() const;

	void SetColor(const FColor& InColor) { Color = InColor; }
	void SetDepthPriority(uint8 InDepthPriority) { DepthPriority = InDepthPriority; }
	void SetDuration(float InDuration) { Duration = InDuration; }
	void SetSegmentCount(int32 InSegmentCount) { SegmentCount = InSegmentCount; }
	void SetThickness(uint8 InThickness) { Thickness = float(InThickness); }
	void SetRotation(const FQuat& InRotation) { Rotation = InRotation; }
	void SetRotation(const FRotator& InRotation) { Rotation = InRotation.Quaternion(); }
	void SetRotation(const FTransform& InTransform) { Rotation = InTransform.GetRotation(); }
	// The rotation whose X axis is Direction (world up as the secondary axis, world X when the
	// direction is nearly vertical).
	void SetFacingRotation(const FVector& Direction) { Rotation = MakeFacingRotation(Direction); }

	void DrawLine(const FVector& From, const FVector& To) const;
	void DrawLineDelta(const FVector& From, const FVector& Delta) const;
	void DrawArrow(const FVector& From, const FVector& To, float HeadSize) const;
	// Nothing for a zero delta; else the shaft and two head lines 30 degrees off it.
	void DrawArrowDelta(const FVector& From, const FVector& Delta, float HeadSize) const;
	// The 12 edges of the box of that half extent, turned by Rotation.
	void DrawBox(FVector Center, FVector Extent) const;
	// A closed circle in the plane of Rotation's Y and Z axes, starting at +Y.
	void DrawCircle(FVector Center, float Radius) const;
	// From +Y over +Z to -Y.
	void DrawHalfCircle(const FVector& Center, float Radius) const;
	// An arc in the Y/Z plane centred on +Z, spanning AngleRadians (at most a full turn).
	void DrawArc(const FVector& Center, float Radius, float AngleRadians) const;
	// DrawArc over Fraction (at most 1) of a turn; nothing below 1e-8.
	void DrawCirclePercentage(const FVector& Center, float Radius, float Fraction) const;
	// A latitude/longitude wire sphere on the world axes: 2 * N * N segments.
	void DrawSphere(const FVector& Center, float Radius) const;
	void DrawCapsule(const FVector& Center, float HalfHeight, float Radius) const;
	// Box, sphere or capsule of the shape at Location; a line draws nothing.
	void DrawCollisionShape(const FVector& Location, const FCollisionShape& Shape) const;
	// Z in blue, X in red and Y in green, each an arrow of Size with a head of 0.12 * Size.
	void DrawCoordinateSystem(const FVector& Location, const FQuat& InRotation, float Size) const;
	void DrawCoordinateSystem(const FVector& Location, float Size) const;
	void DrawCoordinateSystem(const FTransform& Transform, float Size) const;

	// The rotation whose X axis is Direction, as SetFacingRotation builds it (identity for zero).
	static FQuat MakeFacingRotation(const FVector& Direction);
	// The rotation whose X axis is XAxis and whose Z axis is as close to ZAxis as an orthonormal frame
	// allows (another up axis is chosen when the two are parallel).
	static FQuat MakeRotationFromXZ(const FVector& XAxis, const FVector& ZAxis);
	// The proper rotation of an orthonormal frame given by its three axes.
	static FQuat MakeRotationFromAxes(const FVector& X, const FVector& Y, const FVector& Z);

private:
	// DrawLine with its targets resolved by the caller (the world, or null; whether the visual log takes
	// it), for shapes that send many segments at once.
	void DrawLine(const FVector& From, const FVector& To, const UWorld* DrawWorld, bool bToVisualLog) const;
};
