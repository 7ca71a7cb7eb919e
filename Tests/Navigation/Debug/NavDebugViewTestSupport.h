// What the navigation debug view tests share: a world whose debug-draw recorder the views draw into, view
// settings made in one line, and the recorded entries of one kind.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace NavDebugViewTest
{
	inline FNavDebugDataSimple_Values Shown(const FColor& Color, float Thickness = 1.f, float SizeMultiplier = 1.f)
	{
		FNavDebugDataSimple_Values Values;
		Values.Show = true;
		Values.DebugData = FNavDebugData_Values{Color, Thickness, SizeMultiplier};
		return Values;
	}

	inline FNavDebugDataSimple_Values Hidden(const FColor& Color = FColor::Green)
	{
		FNavDebugDataSimple_Values Values = Shown(Color);
		Values.Show = false;
		return Values;
	}

	// A debug data asset with the two octree views and the octree depth given.
	inline const UNavDebugData& OctreeSettings(const FNavDebugDataSimple_Values& ShowOctree, const FNavDebugDataSimple_Values& ShowOnlyOverlappingOctree,
		int32 ShowOctreeDepth)
	{
		UNavDebugData* Asset = NewObject<UNavDebugData>();
		Asset->ShowOctree = ShowOctree;
		Asset->ShowOnlyOverlappingOctree = ShowOnlyOverlappingOctree;
		Asset->ShowOctreeDepth = ShowOctreeDepth;
		return *Asset;
	}

	inline TArray<FDebugDrawEntry> OfShape(const TArray<FDebugDrawEntry>& Entries, EDebugDrawShape Shape)
	{
		return Entries.FilterByPredicate([Shape](const FDebugDrawEntry& Entry) { return Entry.Shape == Shape; });
	}

	// Whether Entries hold a box at Center with half size HalfSize on every axis.
	inline bool HasBox(const TArray<FDebugDrawEntry>& Entries, const FVector& Center, double HalfSize)
	{
		return Entries.ContainsByPredicate([&](const FDebugDrawEntry& Entry) {
			return Entry.Shape == EDebugDrawShape::Box && Entry.Start.Equals(Center, 1e-3)
				&& Entry.End.Equals(FVector(HalfSize, HalfSize, HalfSize), 1e-3);
		});
	}

	// A world with the shared debug world set to it; each Record call returns what one drawing added.
	class FViewTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FTestWorld>();
			NavGridDebug::DebugWorld = World->Get();
			NavGridDebug::DrawDuration = 0.5f;
			Recorder().Clear();
		}

		void TearDown() override
		{
			NavGridDebug::DebugWorld.Reset();
			NavGridDebug::DrawDuration = 0.f;
		}

		FDebugDrawRecorder& Recorder() const { return (*World)->GetDebugDrawRecorder(); }

		TArray<FDebugDrawEntry> Record(const std::function<void()>& Draw) const
		{
			Recorder().Clear();
			Draw();
			return Recorder().GetEntries();
		}

		std::unique_ptr<FTestWorld> World;
	};
}
