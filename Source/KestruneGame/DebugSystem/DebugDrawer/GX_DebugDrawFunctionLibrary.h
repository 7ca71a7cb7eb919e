// Script access to FGX_DebugDrawer (a mixin library of the struct: the drawer is the first argument,
// so scripts call these as members). Drawing functions forward to the drawer. Game thread.
#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawer.h"

class UGX_DebugDrawFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_DebugDrawFunctionLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "FGX_DebugDrawer"))

public:
	// A drawer for that owner and category; a default drawer when the object is null or the category empty.
	static FGX_DebugDrawer CreateVisualLogDrawer(const UObject* inObject, FName Category);
	// A drawer for the object's world; a default drawer without an object or a world.
	static FGX_DebugDrawer CreateWorldDrawer(const UObject* WorldContextObject);

	static void DrawArc(const FGX_DebugDrawer& Drawer, const FVector& Location, float Radius, float TauRadians);
	static void DrawArrow(const FGX_DebugDrawer& DebugDrawer, const FVector& From, const FVector& To, float Headsize = 25.f);
	static void DrawArrowDelta(const FGX_DebugDrawer& DebugDrawer, const FVector& From, const FVector& Delta, float HeadSize = 25.f);
	static void DrawBox(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, const FVector& Extents);
	static void DrawCapsule(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float HalfHeight, float Radius);
	static void DrawCircle(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float Radius);
	// Percentage is the fraction of a turn, 0 to 1.
	static void DrawCirclePercentage(const FGX_DebugDrawer& Drawer, const FVector& Location, float Radius, float Percentage);
	static void DrawCoordinateSystem(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float Size = 100.f);
	// Script name "DrawCoordinateSystem".
	static void DrawCoordinateSystemTransform(const FGX_DebugDrawer& DebugDrawer, const FTransform& Transform, float Size = 100.f);
	// Script name "DrawCoordinateSystem".
	static void DrawCoordinateSystemWithRotation(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, const FQuat& inRotation,
		float Size = 100.f);
	static void DrawHalfCircle(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float Radius);
	static void DrawLine(const FGX_DebugDrawer& DebugDrawer, const FVector& From, const FVector& To);
	static void DrawLineDelta(const FGX_DebugDrawer& DebugDrawer, const FVector& From, const FVector& Delta);
	static void DrawSphere(const FGX_DebugDrawer& DebugDrawer, const FVector& Location, float Radius);

	static void SetColor(FGX_DebugDrawer& DebugDrawer, const FColor& Color);
	static void SetDepthPriority(FGX_DebugDrawer& DebugDrawer, uint8 DepthPriority);
	static void SetDuration(FGX_DebugDrawer& DebugDrawer, float Duration);
	static void SetFacingRotation(FGX_DebugDrawer& DebugDrawer, const FVector& Direction);
	static void SetRotation(FGX_DebugDrawer& DebugDrawer, const FQuat& Rotation);
	static void SetRotationWithRotator(FGX_DebugDrawer& DebugDrawer, const FRotator& Rotator);
	static void SetRotationWithTransform(FGX_DebugDrawer& DebugDrawer, const FTransform& Transform);
	static void SetSegmentCount(FGX_DebugDrawer& DebugDrawer, int32 SegmentCount);
	// The value is truncated to a whole number, of which only the low 8 bits are kept (300 keeps 44).
	static void SetThickness(FGX_DebugDrawer& DebugDrawer, float Thickness);
};
