/*
 * Translates each debug-draw call into one FDebugDrawEntry and adds it to the world's recorder.
 * The shape functions fill in only the fields their shape uses and pass the entry to Record, which
 * sets the common ones and does the adding. Since all shapes share one entry type, a field's
 * meaning depends on Shape: Radius may be a point's size, an arrow's head size or a font scale,
 * and End may be an extent or a normal. Code that reads entries must therefore look at Shape
 * first.
 */
#include "Engine/Debug/DrawDebugHelpers.h"

#include "Physics/Debug/DebugDrawRecorder.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

namespace
{
// Overwrites the lifetime, depth and thickness fields, so values a caller puts there beforehand
// are lost. The null check here covers every shape function, which is why none of them tests the
// world itself.
void Record(const UWorld* InWorld, FDebugDrawEntry&& Entry, bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
	if (InWorld == nullptr)
	{
		return;
	}
	Entry.bPersistent = bPersistentLines;
	Entry.LifeTime = LifeTime;
	Entry.DepthPriority = DepthPriority;
	Entry.Thickness = Thickness;
	InWorld->GetDebugDrawRecorder().Add(std::move(Entry));
}
} // namespace

void DrawDebugLine(const UWorld* InWorld, const FVector& LineStart, const FVector& LineEnd, const FColor& Color, bool bPersistentLines,
	float LifeTime, uint8 DepthPriority, float Thickness)
{
	FDebugDrawEntry Entry;
	Entry.Shape = EDebugDrawShape::Line;
	Entry.Start = LineStart;
	Entry.End = LineEnd;
	Entry.Color = Color;
	Record(InWorld, std::move(Entry), bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugPoint(const UWorld* InWorld, const FVector& Position, float Size, const FColor& PointColor, bool bPersistentLines,
	float LifeTime, uint8 DepthPriority)
{
	FDebugDrawEntry Entry;
	Entry.Shape = EDebugDrawShape::Point;
	Entry.Start = Position;
	// A point has no radius of its own, so its size travels in that field; its thickness is passed
	// as 0.
	Entry.Radius = Size;
	Entry.Color = PointColor;
	Record(InWorld, std::move(Entry), bPersistentLines, LifeTime, DepthPriority, 0.f);
}

void DrawDebugDirectionalArrow(const UWorld* InWorld, const FVector& LineStart, const FVector& LineEnd, float ArrowSize, const FColor& Color,
	bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
	FDebugDrawEntry Entry;
	Entry.Shape = EDebugDrawShape::DirectionalArrow;
	Entry.Start = LineStart;
	Entry.End = LineEnd;
	// The head's size is kept in Radius, while the shaft's width goes to Thickness through Record.
	Entry.Radius = ArrowSize;
	Entry.Color = Color;
	Record(InWorld, std::move(Entry), bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FColor& Color, bool bPersistentLines,
	float LifeTime, uint8 DepthPriority, float Thickness)
{
	// The quaternion argument selects the overload below, so both forms record the same kind of
	// entry.
	DrawDebugBox(InWorld, Center, Extent, FQuat::Identity, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FQuat& Rotation, const FColor& Color,
	bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
	FDebugDrawEntry Entry;
	Entry.Shape = EDebugDrawShape::Box;
	Entry.Start = Center;
	// End is the extent measured from the centre along the box's own axes, not a second position;
	// adding it to Start gives a corner only for an unrotated box.
	Entry.End = Extent;
	Entry.Rotation = Rotation;
	Entry.Color = Color;
	Record(InWorld, std::move(Entry), bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugSphere(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines,
	float LifeTime, uint8 DepthPriority, float Thickness)
{
	FDebugDrawEntry Entry;
	Entry.Shape = EDebugDrawShape::Sphere;
	Entry.Start = Center;
	Entry.Radius = Radius;
	Entry.Segments = Segments;
	Entry.Color = Color;
	Record(InWorld, std::move(Entry), bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugCapsule(const UWorld* InWorld, const FVector& Center, float HalfHeight, float Radius, const FQuat& Rotation, const FColor& Color,
	bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
	FDebugDrawEntry Entry;
	Entry.Shape = EDebugDrawShape::Capsule;
	Entry.Start = Center;
	// Measured from the centre to the tip, caps included: DrawDebugSweptSphere passes half the
	// segment plus the radius.
	Entry.HalfHeight = HalfHeight;
	Entry.Radius = Radius;
	Entry.Rotation = Rotation;
	Entry.Color = Color;
	Record(InWorld, std::move(Entry), bPersistentLines, LifeTime, DepthPriority, Thickness);
}

// With the default axes (0,1,0) and (0,0,1) the cross product is (1,0,0), a circle facing along X.
// The axes need not be unit length, as the result is normalized, but they must not be parallel,
// because their cross product is then zero and names no plane.
void DrawDebugCircle(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines,
	float LifeTime, uint8 DepthPriority, float Thickness, const FVector& YAxis, const FVector& ZAxis, bool bDrawAxis)
{
	FDebugDrawEntry Entry;
	Entry.Shape = EDebugDrawShape::Circle;
	Entry.Start = Center;
	// The circle's plane is kept as its normal (the X axis of the Y/Z pair).
	Entry.End = (YAxis ^ ZAxis).GetSafeNormal();
	Entry.Radius = Radius;
	Entry.Segments = Segments;
	Entry.Color = Color;
	Record(InWorld, std::move(Entry), bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugString(const UWorld* InWorld, const FVector& TextLocation, const FString& Text, AActor* TestBaseActor, const FColor& TextColor,
	float Duration, bool bDrawShadow, float FontScale)
{
	FDebugDrawEntry Entry;
	Entry.Shape = EDebugDrawShape::String;
	// With a base actor the location is relative to it (taken where the actor stands now).
	Entry.Start = TestBaseActor ? TestBaseActor->GetActorLocation() + TextLocation : TextLocation;
	// Stores the name and not the pointer, so the entry does not depend on the actor staying
	// alive.
	Entry.BaseActorName = TestBaseActor ? TestBaseActor->GetName() : FString();
	Entry.bDrawShadow = bDrawShadow;
	Entry.Text = Text;
	Entry.Color = TextColor;
	Entry.Radius = FontScale;
	// Strings are never persistent: their lifetime comes from Duration alone, and depth priority
	// and thickness are 0.
	Record(InWorld, std::move(Entry), false, Duration, 0, 0.f);
}

// Like drawing, flushing with a null world does nothing, so callers can use it without a check.
void FlushPersistentDebugLines(const UWorld* InWorld)
{
	if (InWorld != nullptr)
	{
		InWorld->GetDebugDrawRecorder().FlushPersistent();
	}
}

// Strings have their own flush because they are not recorded as persistent lines.
void FlushDebugStrings(const UWorld* InWorld)
{
	if (InWorld != nullptr)
	{
		InWorld->GetDebugDrawRecorder().FlushStrings();
	}
}
