#include "Core/Profiling/CpuProfiler.h"

#include "Core/HAL/PlatformTLS.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/Profiling/CpuProfilerBuffers.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace Kestrune::Profiling
{
namespace
{
// One per thread that recorded anything. Its lock is taken by its own thread for every event and by
// the collector while it reads, so it is almost never contended.
struct FThreadBuffer
{
	std::mutex Mutex;
	std::vector<FCpuProfilerEvent> Events;
	std::atomic<bool> bThreadAlive{true};
};

struct FRegistry
{
	std::mutex Mutex;
	std::vector<std::shared_ptr<FThreadBuffer>> Buffers;
};

FRegistry& GetRegistry()
{
	static FRegistry* Registry = new FRegistry(); // never destroyed: threads may record during exit
	return *Registry;
}

// Registers the calling thread's buffer on first use and marks it ended when the thread ends.
struct FThreadBufferHandle
{
	std::shared_ptr<FThreadBuffer> Buffer;

	FThreadBufferHandle() : Buffer(std::make_shared<FThreadBuffer>())
	{
		FRegistry& Registry = GetRegistry();
		std::lock_guard<std::mutex> Guard(Registry.Mutex);
		Registry.Buffers.push_back(Buffer);
	}

	~FThreadBufferHandle() { Buffer->bThreadAlive.store(false); }
};

FThreadBuffer& GetThreadBuffer()
{
	thread_local FThreadBufferHandle Handle;
	return *Handle.Buffer;
}

struct FNameTable
{
	std::mutex Mutex;
	std::unordered_set<std::string> Names;
};

FNameTable& GetNameTable()
{
	static FNameTable* Table = new FNameTable(); // never destroyed: names must outlive every event
	return *Table;
}
}

void ForEachThreadEvents(const std::function<void(const FCpuProfilerEvent* Events, size_t Num)>& Visit)
{
	std::vector<std::shared_ptr<FThreadBuffer>> Buffers;
	{
		FRegistry& Registry = GetRegistry();
		std::lock_guard<std::mutex> Guard(Registry.Mutex);
		Buffers = Registry.Buffers;
	}
	for (const std::shared_ptr<FThreadBuffer>& Buffer : Buffers)
	{
		std::lock_guard<std::mutex> Guard(Buffer->Mutex);
		Visit(Buffer->Events.data(), Buffer->Events.size());
	}
}

void ResetBuffers()
{
	FRegistry& Registry = GetRegistry();
	std::lock_guard<std::mutex> Guard(Registry.Mutex);
	std::vector<std::shared_ptr<FThreadBuffer>> Kept;
	for (std::shared_ptr<FThreadBuffer>& Buffer : Registry.Buffers)
	{
		{
			std::lock_guard<std::mutex> BufferGuard(Buffer->Mutex);
			Buffer->Events.clear();
			Buffer->Events.shrink_to_fit();
		}
		if (Buffer->bThreadAlive.load())
		{
			Kept.push_back(std::move(Buffer));
		}
	}
	Registry.Buffers = std::move(Kept);
}
}

double FCpuProfilerEvent::GetDurationSeconds() const
{
	return EndCycles >= StartCycles ? FPlatformTime::ToSeconds64(EndCycles - StartCycles) : 0.0;
}

void FCpuProfiler::RecordEvent(const TCHAR* StaticName, uint64 StartCycles, uint64 EndCycles)
{
	Kestrune::Profiling::FThreadBuffer& Buffer = Kestrune::Profiling::GetThreadBuffer();
	FCpuProfilerEvent Event;
	Event.Name = StaticName;
	Event.ThreadId = FPlatformTLS::GetCurrentThreadId();
	Event.StartCycles = StartCycles;
	Event.EndCycles = EndCycles;
	std::lock_guard<std::mutex> Guard(Buffer.Mutex);
	Buffer.Events.push_back(Event);
}

const TCHAR* FCpuProfiler::InternName(const TCHAR* Name)
{
	Kestrune::Profiling::FNameTable& Table = Kestrune::Profiling::GetNameTable();
	std::lock_guard<std::mutex> Guard(Table.Mutex);
	// Set nodes never move, so the pointer stays valid as the table grows.
	return Table.Names.emplace(Name != nullptr ? Name : "").first->c_str();
}

void FCpuProfilerEventScope::Begin(const TCHAR* InName)
{
	Name = InName;
	StartCycles = FPlatformTime::Cycles64();
}

void FCpuProfilerEventScope::End()
{
	FCpuProfiler::RecordEvent(Name, StartCycles, FPlatformTime::Cycles64());
}
