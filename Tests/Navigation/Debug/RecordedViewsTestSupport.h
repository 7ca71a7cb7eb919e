// Helpers of the tests of the recorded-analysis debug views: a world that the navigation debug primitives
// draw into, hand-built tile records, and counts of what the recorder and its export hold.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

class AActor;
class UWorld;

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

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

// The entries of one shape, in order.
TArray<FDebugDrawEntry> OfShape(const TArray<FDebugDrawEntry>& Entries, EDebugDrawShape Shape);

// An actor with a registered scene root at Location (what the editor's start and end markers are).
AActor* SpawnMarker(UWorld* World, const FVector& Location);

// Kind name of the export ("lines", "boxes", ...) to the number of its entries.
using FExportCounts = std::map<std::string, int>;

// The recorder's export, read back (its columns checked by the import): the number of entries of every kind
// that has any.
FExportCounts ExportCounts(const FDebugDrawRecorder& Recorder);

class FRecordedViewsTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	FDebugDrawRecorder& Recorder() const;
	TArray<FDebugDrawEntry> Entries() const { return Recorder().GetEntries(); }
	// What one drawing call adds, the recorder emptied before.
	TArray<FDebugDrawEntry> Record(const std::function<void()>& Draw) const;

	std::unique_ptr<FTestWorld> World;
};
