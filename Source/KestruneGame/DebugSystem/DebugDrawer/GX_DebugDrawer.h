// FGX_DebugDrawer: a small value that remembers where and how to draw (world, rotation, colour, life
// time, depth priority, segment count, line thickness) so that debug code can pass one drawer around
// and draw lines, shapes, circles and arrows with it. Drawing records into the world's debug-draw
// recorder; without a world it draws nothing.
//
// Game thread (the recorder itself accepts any thread).
// Leaves out: the visual log (this program has no visual logger); Owner and Category are kept for it.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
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

	// Used for shapes and for the facing of circles (a circle faces the rotation's X axis).
	FQuat Rotation = FQuat::Identity;
	FColor Color = FColor(255, 255, 255, 255);
	float LifeTime = -1.f;
	uint8 DepthPriority = 0;
	int32 Segments = 16;
	float Thickness = 0.f;

	TWeakObjectPtr<UWorld> World;
	TWeakObjectPtr<UObject> Owner;
	FName Category;

	void SetWorld(const UWorld* InWorld);
	UWorld* GetWorld() const;
	// True while there is somewhere to draw.
	bool CanDraw() const;

	void DrawLine(const FVector& Start, const FVector& End) const;
	// A box, capsule or sphere for the shape at Location with the drawer's rotation; a line draws nothing.
	void DrawCollisionShape(const FVector& Location, const FCollisionShape& Shape) const;
	void DrawCircle(const FVector& Center, float Radius) const;
	// Nothing for a zero delta; otherwise a line along Delta with an arrow head of HeadSize.
	void DrawArrowDelta(const FVector& Start, const FVector& Delta, float HeadSize) const;

	// The rotation whose X axis is XAxis and whose Z axis is as close to ZAxis as an orthonormal frame
	// allows (another up axis is chosen when the two are parallel).
	static FQuat MakeRotationFromXZ(const FVector& XAxis, const FVector& ZAxis);
	// A rotation whose X axis is XAxis.
	static FQuat MakeRotationFromX(const FVector& XAxis);
};
