// Helpers of the tests of the recorded-analysis debug views, beside the shared view-test support: hand-built
// tile records, start and end markers, and counts of what the recorder's export holds.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"
#include "Navigation/Debug/NavDebugViewTestSupport.h"
#include "Physics/Debug/DebugDrawRecorder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

class AActor;
class UWorld;

// One impact point of a hand-built record.
struct FRecordedPoint
{
	FKestruneTile From;
	FVector Impact = FVector(0.0, 0.0, 0.0);
	FVector Normal = FVector(0.0, 0.0, 1.0);
	EImpactPointType Type = EImpactPointType::FoundImpactPoint;
	ETileSurfaceType Surface = ETileSurfaceType::Walkable;
	FVector TracedFrom = FVector(0.0, 0.0, 0.0);
	EImpactPointComplexityType Complexity = EImpactPointComplexityType::NoData;
};

FKestruneTileData MakeRecord(std::initializer_list<FRecordedPoint> Points);

// An actor with a registered scene root at Location (what the editor's start and end markers are).
AActor* SpawnMarker(UWorld* World, const FVector& Location);

// Kind name of the export ("lines", "boxes", ...) to the number of its entries.
using FExportCounts = std::map<std::string, int>;

// The recorder's export, read back (its columns checked by the import): the number of entries of every kind
// that has any.
FExportCounts ExportCounts(const FDebugDrawRecorder& Recorder);

// A world the primitives draw into, with Record returning what one drawing added.
using FRecordedViewsTest = NavDebugViewTest::FViewTest;
using NavDebugViewTest::OfShape;
