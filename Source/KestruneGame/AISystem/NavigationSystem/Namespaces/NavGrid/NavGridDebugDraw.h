// The navigation grid's debug primitives: boxes, lines, arrows, points, spheres, trace shapes and HUD text,
// each drawn into NavGridDebug::DebugWorld, not persistent, with life time NavGridDebug::DrawDuration (0 lasts
// one frame) and depth priority 0. While no live world is set (never set, or set to a world that is gone or
// being torn down) every primitive returns without drawing, so callers never check.
//
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/TraceProfile.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"

class AActor;

namespace NavGridDebug
{
	// The world the primitives draw into now: the shared world while it is alive and not tearing down; inside
	// a drawing pass on this thread, the one resolved when the pass began.
	[[nodiscard]] UWorld* GetDrawWorld();

	// One drawing pass on the calling thread: the world and the life time are resolved once when the
	// outermost pass begins, and every primitive drawn on this thread until it ends uses them, instead of
	// resolving the shared world per primitive. Nothing in a pass may change the shared world, tear the world
	// down or set a new life time (set DrawDuration before the pass). Passes nest; the inner ones change
	// nothing.
	class FDrawPass
	{
	public:
		FDrawPass();
		~FDrawPass();
		FDrawPass(const FDrawPass&) = delete;
		FDrawPass& operator=(const FDrawPass&) = delete;

	private:
		bool bOutermost = false;
	};

	// Arrow head size = SizeFactor x 20.
	void DrawArrow(const FVector& Start, const FVector& End, const FColor& Color, float Thickness, float SizeFactor);
	// An axis-aligned cube of half size HalfSize on every axis.
	void DrawBox(const FVector& Center, const FColor& Color, float HalfSize, float Thickness);
	void DrawLine(const FVector& Start, const FVector& End, const FColor& Color, float Thickness);
	void DrawPoint(const FVector& Location, const FColor& Color, float Size);
	// Eight segments.
	void DrawSphere(const FVector& Center, const FColor& Color, float Radius, float Thickness);
	// The shape at Location in OverlapColor when bOverlapped, else in FreeColor: a sphere of Radius, an upright
	// capsule of radius Radius and half height Extent, a cube of half size Extent. A line shape has no extent
	// to show: it is marked by a red point at Location of size Thickness (at least 1).
	void DrawOverlapShape(const FVector& Location, float Thickness, const FColor& OverlapColor, const FColor& FreeColor,
		const FTraceShapeArgs& Shape, bool bOverlapped);
	// The engine's single-trace drawing of the shape swept from Start to End (draw-for-duration mode, a default
	// hit result, hit colour red): a line, a sphere of Radius, a capsule of radius Radius and half height
	// Extent, an unrotated cube of half size Extent.
	void DrawShapeSweep(const FVector& Start, const FVector& End, const FLinearColor& TraceColor, const FTraceShapeArgs& Shape, bool bHit);
	// Adds Text to the debug texts of the HUD of every player controller of the world that has a player and a
	// HUD, in the world's order: relative to Actor (the world settings actor when null), at Location as an
	// absolute location kept attached to the actor, with DesiredOffset (Location itself when zero), without
	// the overwrite check, font scale 1 and a shadow. Nothing on a dedicated server.
	void DrawString(const FVector& Location, const FString& Text, const FColor& Color, float Duration, AActor* Actor = nullptr,
		const FVector& DesiredOffset = FVector(0.0, 0.0, 0.0));

	// The point at Fraction of the way from From to To (From when the two coincide); the distance along the
	// way is taken in single precision.
	[[nodiscard]] FVector GetScaledOffsetLocation(const FVector& From, const FVector& To, float Fraction);
}
