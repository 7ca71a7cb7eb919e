// FTraceProfile: one collision query recipe of the navigation grid (collision profile, shape, kind of query
// and the query switches), FTraceShapeArgs: the size of the shape a query sweeps or overlaps, and
// FTraceProfileDebugData: how the trace tester draws a profile's queries.
//
// How a profile turns into query parameters is SkarnTrace::MakeQueryParams (SkarnTrace.h).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/String/Name.h"
#include "Object/UObject/Object.h"
#include "Physics/CollisionTypes.h"

enum class ETraceShape : uint8
{
	Line = 0,
	Sphere = 1,
	Capsule = 2,
	Box = 3,
};
KENUM(ETraceShape, ETraceShape::Line, ETraceShape::Sphere, ETraceShape::Capsule, ETraceShape::Box)

enum class ETraceType : uint8
{
	// The first blocking hit.
	Single = 0,
	// All hits.
	Multi = 1,
	// Whether anything is hit; no hit results.
	Any = 2,
	// The blocking test (overlaps only).
	Blocking = 3,
};
KENUM(ETraceType, ETraceType::Single, ETraceType::Multi, ETraceType::Any, ETraceType::Blocking)

struct FTraceShapeArgs
{
	KSTRUCT(FTraceShapeArgs, KPROPERTY(CollisionShapeType, CPF_Edit), KPROPERTY(Radius, CPF_Edit), KPROPERTY(Extent, CPF_Edit))

	ETraceShape CollisionShapeType = ETraceShape::Line;
	// Sphere or capsule radius.
	float Radius = 0.f;
	// Capsule half height, or the half extent of a cube box on all three axes.
	float Extent = 0.f;

	bool operator==(const FTraceShapeArgs& Other) const = default;
};

struct FTraceProfile
{
	KSTRUCT(FTraceProfile,
		KPROPERTY(CollisionProfile),
		KPROPERTY(ShapeType, CPF_Edit),
		KPROPERTY(TraceType, CPF_Edit),
		KPROPERTY(TraceComplexAndSimple, CPF_Edit),
		KPROPERTY(TraceComplex, CPF_Edit),
		KPROPERTY(SkipNarrowPhase, CPF_Edit),
		KPROPERTY(FindInitialOverlaps, CPF_Edit),
		KPROPERTY(ReturnPhysicalMaterial, CPF_Edit),
		KPROPERTY(IgnoreBlocks, CPF_Edit),
		KPROPERTY(IgnoreTouches, CPF_Edit))

	// Overwritten from the generation data before a partition is generated.
	FName CollisionProfile = FName(TEXT("Gnome"));
	ETraceShape ShapeType = ETraceShape::Line;
	ETraceType TraceType = ETraceType::Multi;
	// Runs the query against both complex and simple collision.
	bool TraceComplexAndSimple = false;
	// Editable only while TraceComplexAndSimple is false.
	bool TraceComplex = true;
	bool SkipNarrowPhase = false;
	// Reports hits that start inside geometry.
	bool FindInitialOverlaps = true;
	bool ReturnPhysicalMaterial = false;
	// The queries' mobility filter.
	EQueryMobilityType MobilityType = EQueryMobilityType::Any;
	bool IgnoreBlocks = false;
	bool IgnoreTouches = true;

	// {ShapeType, Radius, Extent}; an extent of exactly -1 means the radius is used as the extent.
	[[nodiscard]] FTraceShapeArgs GetShapeArgs(float Radius, float Extent) const;
};

struct FTraceProfileDebugData
{
	KSTRUCT(FTraceProfileDebugData,
		KPROPERTY(ShapeColor, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(LineThickness, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(LineColor, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(BoxThickness, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(BoxColor, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(OverlapSuccessColor, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(OverlapFailureColor, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(ImpactPointThickness, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ImpactPointColor, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ImpactPointWrongNormalColor, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ArrowColorImpactPoint, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ArrowColorImpactNormal, CPF_Edit | CPF_BlueprintVisible))

	FLinearColor ShapeColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
	float LineThickness = 5.f;
	FColor LineColor = FColor::White;
	float BoxThickness = 5.f;
	FColor BoxColor = FColor::White;
	FColor OverlapSuccessColor = FColor::Green;
	FColor OverlapFailureColor = FColor::Orange;
	float ImpactPointThickness = 20.f;
	FColor ImpactPointColor = FColor::Green;
	// Hit points whose normal faces along the trace.
	FColor ImpactPointWrongNormalColor = FColor::Orange;
	FColor ArrowColorImpactPoint = FColor::Emerald;
	FColor ArrowColorImpactNormal = FColor::Cyan;
};
