/*
 * Exposes FGX_DebugDrawer as static functions that take the drawer as their first argument. A
 * caller creates a drawer for the visual log or for a world, adjusts it with the Set functions,
 * then passes it to the Draw functions. Those take only the shape's geometry, so colour,
 * thickness, duration and the like must be set on the drawer beforehand. Apart from the two Create
 * functions and SetThickness, each function forwards its arguments unchanged.
 */
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawFunctionLibrary.h"

#include "Engine/World/World.h"
#include "Object/UObject/Object.h"

FGX_DebugDrawer UGX_DebugDrawFunctionLibrary::CreateVisualLogDrawer(const UObject* inObject, FName Category)
{
	// A visual log drawer needs both an owner and a category; if either is missing, the caller
	// gets a default-constructed drawer instead of an error.
	if (inObject == nullptr || Category.IsNone())
	{
		return FGX_DebugDrawer();
	}
	return FGX_DebugDrawer(inObject, Category);
}

FGX_DebugDrawer UGX_DebugDrawFunctionLibrary::CreateWorldDrawer(const UObject* WorldContextObject)
{
	const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	// A null context object and one without a world both give a default-constructed drawer, so
	// callers need no null check.
	return World ? FGX_DebugDrawer(World) : FGX_DebugDrawer();
}

void UGX_DebugDrawFunctionLibrary::DrawArc(const FGX_DebugDrawer& Drawer, const FVector& Location, float Radius, float TauRadians)
{
	Drawer.DrawArc(Location, Radius, TauRadians);
}

void UGX_DebugDrawFunctionLibrary::DrawArrow(const FGX_DebugDrawer& DebugDrawer, const FVector& From, const FVector& To, float Headsize)
{
	DebugDrawer.DrawArrow(From, To, Headsize);
}

// Delta is an offset from From, not an end point: From (10,0,0) with Delta (5,0,0) describes an
// arrow ending at (15,0,0).
void UGX_DebugDrawFunctionLibrary::DrawArrowDelta(const FGX_DebugDrawer& DebugDrawer, const FVector& From, const FVector& Delta, float HeadSize)
{
	DebugDrawer.DrawArrowDelta(From, Delta, HeadSize);
}

void UGX_DebugDrawFunctionLibrary::DrawBox(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, const FVector& Extents)
{
	DebugDrawer.DrawBox(Location, Extents);
}

void UGX_DebugDrawFunctionLibrary::DrawCapsule(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float HalfHeight, float Radius)
{
	DebugDrawer.DrawCapsule(Location, HalfHeight, Radius);
}

void UGX_DebugDrawFunctionLibrary::DrawCircle(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float Radius)
{
	DebugDrawer.DrawCircle(Location, Radius);
}

void UGX_DebugDrawFunctionLibrary::DrawCirclePercentage(const FGX_DebugDrawer& Drawer, const FVector& Location, float Radius, float Percentage)
{
	Drawer.DrawCirclePercentage(Location, Radius, Percentage);
}

void UGX_DebugDrawFunctionLibrary::DrawCoordinateSystem(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float Size)
{
	DebugDrawer.DrawCoordinateSystem(Location, Size);
}

void UGX_DebugDrawFunctionLibrary::DrawCoordinateSystemTransform(const FGX_DebugDrawer& DebugDrawer, const FTransform& Transform, float Size)
{
	// The location, transform and rotation variants have separate names here but reach overloads
	// of one DrawCoordinateSystem, chosen by argument type.
	DebugDrawer.DrawCoordinateSystem(Transform, Size);
}

void UGX_DebugDrawFunctionLibrary::DrawCoordinateSystemWithRotation(const FGX_DebugDrawer& DebugDrawer, const FVector& Location,
	const FQuat& inRotation, float Size)
{
	DebugDrawer.DrawCoordinateSystem(Location, inRotation, Size);
}

void UGX_DebugDrawFunctionLibrary::DrawHalfCircle(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float Radius)
{
	DebugDrawer.DrawHalfCircle(Location, Radius);
}

void UGX_DebugDrawFunctionLibrary::DrawLine(const FGX_DebugDrawer& DebugDrawer, const FVector& From, const FVector& To)
{
	DebugDrawer.DrawLine(From, To);
}

void UGX_DebugDrawFunctionLibrary::DrawLineDelta(const FGX_DebugDrawer& DebugDrawer, const FVector& From, const FVector& Delta)
{
	DebugDrawer.DrawLineDelta(From, Delta);
}

void UGX_DebugDrawFunctionLibrary::DrawSphere(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float Radius)
{
	DebugDrawer.DrawSphere(Location, Radius);
}

// The Set functions take the drawer by non-const reference, so they change the caller's own
// drawer, and a temporary cannot be passed.
void UGX_DebugDrawFunctionLibrary::SetColor(FGX_DebugDrawer& DebugDrawer, const FColor& Color)
{
	DebugDrawer.SetColor(Color);
}

void UGX_DebugDrawFunctionLibrary::SetDepthPriority(FGX_DebugDrawer& DebugDrawer, uint8 DepthPriority)
{
	DebugDrawer.SetDepthPriority(DepthPriority);
}

void UGX_DebugDrawFunctionLibrary::SetDuration(FGX_DebugDrawer& DebugDrawer, float Duration)
{
	DebugDrawer.SetDuration(Duration);
}

void UGX_DebugDrawFunctionLibrary::SetFacingRotation(FGX_DebugDrawer& DebugDrawer, const FVector& Direction)
{
	DebugDrawer.SetFacingRotation(Direction);
}

void UGX_DebugDrawFunctionLibrary::SetRotation(FGX_DebugDrawer& DebugDrawer, const FQuat& Rotation)
{
	DebugDrawer.SetRotation(Rotation);
}

void UGX_DebugDrawFunctionLibrary::SetRotationWithRotator(FGX_DebugDrawer& DebugDrawer, const FRotator& Rotator)
{
	// The quaternion, rotator and transform variants likewise select overloads of SetRotation by
	// argument type.
	DebugDrawer.SetRotation(Rotator);
}

void UGX_DebugDrawFunctionLibrary::SetRotationWithTransform(FGX_DebugDrawer& DebugDrawer, const FTransform& Transform)
{
	DebugDrawer.SetRotation(Transform);
}

void UGX_DebugDrawFunctionLibrary::SetSegmentCount(FGX_DebugDrawer& DebugDrawer, int32 SegmentCount)
{
	DebugDrawer.SetSegmentCount(SegmentCount);
}

void UGX_DebugDrawFunctionLibrary::SetThickness(FGX_DebugDrawer& DebugDrawer, float Thickness)
{
	// Truncation toward zero, then the low byte, as a narrowing cast does; values outside int32 keep 0.
	const double Truncated = double(Thickness);
	// Converting a floating value that int64 cannot hold is undefined in C++, so the limits sit
	// just inside its range of about 9.22e18. NaN fails both comparisons and becomes 0 too.
	const int64 Whole = (Truncated > -9.2e18 && Truncated < 9.2e18) ? int64(Truncated) : 0;
	// The mask wraps instead of clamping: 2.9 gives 2, 300 gives 44 (300 - 256), and -1.5 becomes
	// -1 and then 255. Going through uint64 makes the wrap of negative values well defined.
	DebugDrawer.SetThickness(uint8(uint64(Whole) & 0xFFu));
}
