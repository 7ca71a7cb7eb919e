// The engine's debug-draw functions. Each records into the world's debug-draw recorder
// (FWorldCollisionQueries::GetDebugDrawRecorder), which tests and tools read and export; nothing is
// rendered. A null world draws nothing. Lifetime: bPersistentLines keeps an entry until
// FlushPersistentDebugLines; a positive LifeTime keeps it that many seconds of world time; otherwise it
// lasts one frame. Any thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"

class AActor;
class UWorld;

void DrawDebugLine(const UWorld* InWorld, const FVector& LineStart, const FVector& LineEnd, const FColor& Color, bool bPersistentLines = false,
	float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
void DrawDebugPoint(const UWorld* InWorld, const FVector& Position, float Size, const FColor& PointColor, bool bPersistentLines = false,
	float LifeTime = -1.f, uint8 DepthPriority = 0);
void DrawDebugDirectionalArrow(const UWorld* InWorld, const FVector& LineStart, const FVector& LineEnd, float ArrowSize, const FColor& Color,
	bool bPersistentLines = false, float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FColor& Color, bool bPersistentLines = false,
	float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FQuat& Rotation, const FColor& Color,
	bool bPersistentLines = false, float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
void DrawDebugSphere(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines = false,
	float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
void DrawDebugCapsule(const UWorld* InWorld, const FVector& Center, float HalfHeight, float Radius, const FQuat& Rotation, const FColor& Color,
	bool bPersistentLines = false, float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
/** A circle in the plane of YAxis and ZAxis around Center. */
void DrawDebugCircle(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines = false,
	float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f, const FVector& YAxis = FVector(0.0, 1.0, 0.0),
	const FVector& ZAxis = FVector(0.0, 0.0, 1.0), bool bDrawAxis = true);
/** Duration below zero keeps the string for one frame, as other entries. With a base actor the location
    is relative to the actor where it stands at the call (the string does not follow it later). */
void DrawDebugString(const UWorld* InWorld, const FVector& TextLocation, const FString& Text, AActor* TestBaseActor = nullptr,
	const FColor& TextColor = FColor(255, 255, 255, 255), float Duration = -1.f, bool bDrawShadow = false, float FontScale = 1.f);

void FlushPersistentDebugLines(const UWorld* InWorld);
void FlushDebugStrings(const UWorld* InWorld);
