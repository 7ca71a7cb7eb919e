// Debug drawing against its plain references, both sides alternating batch by batch in one benchmark
// so that the machine's noise falls on both:
// - lines and boxes recorded into a world against appending the same records to a std::vector
//   (counter "ratio": recorder rate / plain rate; the goal is at least 0.5);
// - the export of 200,000 boxes (the snapshot file, written atomically) against fwrite of the same
//   numbers as doubles, both made durable with fsync (counters "ratio" = export time / fwrite time,
//   and the two file sizes);
// - FGX_DebugDrawer::DrawSphere at 16 segments against recording the same precomputed segments
//   directly (the goal is at least 0.8), with the heap allocations per sphere in steady state (the
//   goal is none).
#include "Core/Misc/FileHelper.h"
#include "Engine/Debug/DebugDrawSnapshot.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/World/World.h"
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawer.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "TestSupport/TestWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>
#include <vector>

// Every heap allocation of the process is counted, so that a benchmark can tell how many its shapes made.
// (The replaced operators pair malloc with free, which the compiler cannot see through.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace
{
	std::atomic<uint64_t> GAllocations{0};
}

void* operator new(std::size_t Size)
{
	GAllocations.fetch_add(1, std::memory_order_relaxed);
	if (void* Block = std::malloc(Size ? Size : 1))
	{
		return Block;
	}
	throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return operator new(Size); }
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete[](void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }
void operator delete[](void* Block, std::size_t) noexcept { std::free(Block); }

namespace
{
	using FClock = std::chrono::steady_clock;

	double Seconds(FClock::duration Duration) { return std::chrono::duration<double>(Duration).count(); }

	constexpr int32 Batch = 4096;

	FVector Along(int32 I) { return FVector(double(I % 97), double(I % 89), double(I % 83)); }

	// The record DrawDebugLine makes, built the same way for the plain side.
	FDebugDrawEntry LineRecord(int32 I)
	{
		FDebugDrawEntry Entry;
		Entry.Shape = EDebugDrawShape::Line;
		Entry.Start = Along(I);
		Entry.End = Along(I + 1);
		Entry.Color = FColor(255, 0, 0, 255);
		Entry.LifeTime = 5.f;
		return Entry;
	}

	FDebugDrawEntry BoxRecord(int32 I)
	{
		FDebugDrawEntry Entry;
		Entry.Shape = EDebugDrawShape::Box;
		Entry.Start = Along(I);
		Entry.End = FVector(10.0, 20.0, 30.0);
		Entry.Rotation = FQuat::Identity;
		Entry.Color = FColor(0, 255, 0, 255);
		Entry.LifeTime = 5.f;
		return Entry;
	}

	template <typename TRecorded, typename TPlain>
	void Alternate(benchmark::State& State, TRecorded&& Recorded, TPlain&& Plain)
	{
		double RecordedSeconds = 0.0, PlainSeconds = 0.0;
		for (auto _ : State)
		{
			const FClock::time_point A = FClock::now();
			Recorded();
			const FClock::time_point B = FClock::now();
			Plain();
			const FClock::time_point C = FClock::now();
			RecordedSeconds += Seconds(B - A);
			PlainSeconds += Seconds(C - B);
		}
		const double Entries = double(State.iterations()) * Batch;
		State.counters["recorded_per_s"] = Entries / RecordedSeconds;
		State.counters["plain_per_s"] = Entries / PlainSeconds;
		State.counters["ratio"] = PlainSeconds / RecordedSeconds;
		State.SetItemsProcessed(int64_t(Entries) * 2);
	}

	void BM_RecordLinesVsVector(benchmark::State& State)
	{
		FTestWorld World;
		FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();
		std::vector<FDebugDrawEntry> Plain;
		Alternate(
			State,
			[&] {
				for (int32 I = 0; I < Batch; ++I)
				{
					DrawDebugLine(World, Along(I), Along(I + 1), FColor(255, 0, 0, 255), false, 5.f);
				}
				benchmark::DoNotOptimize(Recorder.Num());
				Recorder.Clear();
			},
			[&] {
				for (int32 I = 0; I < Batch; ++I)
				{
					Plain.push_back(LineRecord(I));
				}
				benchmark::DoNotOptimize(Plain.data());
				Plain.clear();
			});
	}
	BENCHMARK(BM_RecordLinesVsVector)->Unit(benchmark::kMicrosecond);

	void BM_RecordBoxesVsVector(benchmark::State& State)
	{
		FTestWorld World;
		FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();
		std::vector<FDebugDrawEntry> Plain;
		Alternate(
			State,
			[&] {
				for (int32 I = 0; I < Batch; ++I)
				{
					DrawDebugBox(World, Along(I), FVector(10.0, 20.0, 30.0), FColor(0, 255, 0, 255), false, 5.f);
				}
				benchmark::DoNotOptimize(Recorder.Num());
				Recorder.Clear();
			},
			[&] {
				for (int32 I = 0; I < Batch; ++I)
				{
					Plain.push_back(BoxRecord(I));
				}
				benchmark::DoNotOptimize(Plain.data());
				Plain.clear();
			});
	}
	BENCHMARK(BM_RecordBoxesVsVector)->Unit(benchmark::kMicrosecond);

	// The numbers of a box entry as the export writes them: start, half extent, rotation, colour,
	// thickness, depth priority, persistence, life time and time added.
	constexpr int32 NumbersPerBox = 3 + 3 + 4 + 4 + 5;

	void BM_ExportBoxesVsFwrite(benchmark::State& State)
	{
		constexpr int32 NumBoxes = 200000;
		FTestWorld World;
		for (int32 I = 0; I < NumBoxes; ++I)
		{
			DrawDebugBox(World, FVector(I * 0.5, I * 0.25, I * 0.125), FVector(10.0, 20.0, 30.0), FColor(0, 255, 0, 255), true);
		}
		std::vector<double> Numbers;
		Numbers.reserve(size_t(NumBoxes) * NumbersPerBox);
		for (const FDebugDrawEntry& Entry : World->GetDebugDrawRecorder().GetEntries())
		{
			const double Row[NumbersPerBox] = {Entry.Start.X, Entry.Start.Y, Entry.Start.Z, Entry.End.X, Entry.End.Y, Entry.End.Z,
				Entry.Rotation.X, Entry.Rotation.Y, Entry.Rotation.Z, Entry.Rotation.W, double(Entry.Color.R), double(Entry.Color.G),
				double(Entry.Color.B), double(Entry.Color.A), Entry.Thickness, double(Entry.DepthPriority), Entry.bPersistent ? 1.0 : 0.0,
				Entry.LifeTime, Entry.AddedTime};
			Numbers.insert(Numbers.end(), Row, Row + NumbersPerBox);
		}
		const std::filesystem::path Folder = std::filesystem::temp_directory_path() / ("kestrune-bench-" + std::to_string(::getpid()));
		std::filesystem::create_directories(Folder);
		const FString SnapshotFile((Folder / "snapshot.json").string().c_str());
		const std::string PlainFile = (Folder / "numbers.bin").string();
		double ExportSeconds = 0.0, PlainSeconds = 0.0;
		uint64 Serial = 0;
		for (auto _ : State)
		{
			const FClock::time_point A = FClock::now();
			if (!FDebugDrawSnapshot::Write(World, SnapshotFile, Serial))
			{
				State.SkipWithError("the snapshot could not be written");
				break;
			}
			const FClock::time_point B = FClock::now();
			std::FILE* File = std::fopen(PlainFile.c_str(), "wb");
			std::fwrite(Numbers.data(), sizeof(double), Numbers.size(), File);
			std::fflush(File);
			::fsync(fileno(File));
			std::fclose(File);
			const FClock::time_point C = FClock::now();
			ExportSeconds += Seconds(B - A);
			PlainSeconds += Seconds(C - B);
		}
		State.counters["export_s"] = ExportSeconds / double(State.iterations());
		State.counters["fwrite_s"] = PlainSeconds / double(State.iterations());
		State.counters["ratio"] = ExportSeconds / PlainSeconds;
		State.counters["export_bytes"] = double(std::filesystem::file_size(SnapshotFile.ToStdString()));
		State.counters["fwrite_bytes"] = double(std::filesystem::file_size(PlainFile));
		std::filesystem::remove_all(Folder);
	}
	BENCHMARK(BM_ExportBoxesVsFwrite)->Unit(benchmark::kMillisecond)->Iterations(5);

	void BM_DrawSphereVsPrecomputedSegments(benchmark::State& State)
	{
		constexpr int32 Spheres = 16;
		FTestWorld World;
		FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();
		FGX_DebugDrawer Drawer(World.Get());
		Drawer.SetSegmentCount(16);
		Drawer.SetColor(FColor(0, 0, 255, 255));
		Drawer.SetDuration(5.f);

		// The segments the drawer makes, taken from one sphere it drew.
		Drawer.DrawSphere(FVector(0.0, 0.0, 0.0), 50.f);
		std::vector<std::pair<FVector, FVector>> Segments;
		for (const FDebugDrawEntry& Entry : Recorder.GetEntries())
		{
			Segments.emplace_back(Entry.Start, Entry.End);
		}
		Recorder.Clear();

		double DrawerSeconds = 0.0, DirectSeconds = 0.0;
		uint64_t DrawerAllocations = 0;
		// The first batch grows the recorder's buffer; every later one reuses it.
		bool bFirst = true;
		for (auto _ : State)
		{
			const uint64_t Before = GAllocations.load(std::memory_order_relaxed);
			const FClock::time_point A = FClock::now();
			for (int32 S = 0; S < Spheres; ++S)
			{
				Drawer.DrawSphere(FVector(0.0, 0.0, 0.0), 50.f);
			}
			const FClock::time_point B = FClock::now();
			DrawerAllocations += bFirst ? 0 : GAllocations.load(std::memory_order_relaxed) - Before;
			bFirst = false;
			Recorder.Clear();
			const FClock::time_point C = FClock::now();
			for (int32 S = 0; S < Spheres; ++S)
			{
				for (const auto& [From, To] : Segments)
				{
					DrawDebugLine(World, From, To, FColor(0, 0, 255, 255), false, 5.f);
				}
			}
			const FClock::time_point D = FClock::now();
			Recorder.Clear();
			DrawerSeconds += Seconds(B - A);
			DirectSeconds += Seconds(D - C);
		}
		const double Shapes = double(State.iterations()) * Spheres;
		State.counters["segments_per_sphere"] = double(Segments.size());
		State.counters["drawer_spheres_per_s"] = Shapes / DrawerSeconds;
		State.counters["direct_spheres_per_s"] = Shapes / DirectSeconds;
		State.counters["ratio"] = DirectSeconds / DrawerSeconds;
		State.counters["allocs_per_sphere"] = State.iterations() > 1 ? double(DrawerAllocations) / (Shapes - Spheres) : 0.0;
	}
	BENCHMARK(BM_DrawSphereVsPrecomputedSegments)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
