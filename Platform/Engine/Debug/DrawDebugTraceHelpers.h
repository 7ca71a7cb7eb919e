// The engine's drawings of one trace result: a line, sphere, capsule or box trace drawn into the
// world's debug-draw recorder the way the script trace functions draw them. None draws nothing;
// ForOneFrame lasts the frame; ForDuration lasts DrawTime seconds; Persistent stays until flushed.
//
// With a blocking hit (bHit and the hit's blocking flag), the part up to the hit is drawn in the
// trace colour, the rest in the hit colour, and the impact point as a point of size 16 in the trace
// colour. Without one, the whole trace is drawn in the trace colour. A sphere sweep is drawn as a
// capsule around the swept segment, a capsule sweep as the capsule at both ends joined by lines,
// a box sweep as the oriented box at both ends joined at its corners.
//
// Any thread (the recorder locks).
#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"

struct FHitResult;
class UWorld;

namespace EDrawDebugTrace
{
	enum Type : uint8
	{
		None,
		ForOneFrame,
		ForDuration,
		Persistent,
	};
}

void DrawDebugLineTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, EDrawDebugTrace::Type DrawDebugType, bool bHit,
	const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor, float DrawTime);
void DrawDebugSphereTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, float Radius, EDrawDebugTrace::Type DrawDebugType,
	bool bHit, const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor, float DrawTime);
void DrawDebugCapsuleTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, float Radius, float HalfHeight,
	EDrawDebugTrace::Type DrawDebugType, bool bHit, const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor,
	float DrawTime);
void DrawDebugBoxTraceSingle(const UWorld* World, const FVector& Start, const FVector& End, const FVector& HalfSize, const FRotator& Orientation,
	EDrawDebugTrace::Type DrawDebugType, bool bHit, const FHitResult& OutHit, const FLinearColor& TraceColor, const FLinearColor& TraceHitColor,
	float DrawTime);

// The pieces the trace drawings are made of, also used on their own.
void DrawDebugSweptSphere(const UWorld* World, const FVector& Start, const FVector& End, float Radius, const FColor& Color, bool bPersistent,
	float LifeTime);
void DrawDebugSweptBox(const UWorld* World, const FVector& Start, const FVector& End, const FRotator& Orientation, const FVector& HalfSize,
	const FColor& Color, bool bPersistent, float LifeTime);
