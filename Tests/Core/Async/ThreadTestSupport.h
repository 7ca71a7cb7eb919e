// Small helpers for the threading tests: work items that record what happened to them, and a gate
// that holds a pool thread until the test opens it.
#pragma once

#include "Core/Async/QueuedWork.h"
#include "Core/HAL/Event.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/HAL/PlatformTime.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ThreadTestSupport
{
// Waits until Predicate holds, or gives up after TimeoutSeconds; answers whether it held. A guard
// against hangs only: tests assert on the outcome, never on the time taken.
inline bool WaitUntil(const std::function<bool()>& Predicate, double TimeoutSeconds = 20.0)
{
	const double Deadline = FPlatformTime::Seconds() + TimeoutSeconds;
	while (!Predicate())
	{
		if (FPlatformTime::Seconds() > Deadline)
		{
			return false;
		}
		FPlatformProcess::Sleep(0.0005f);
	}
	return true;
}

// Thread-safe log of labels, in the order they were written.
class FRunLog
{
public:
	void Add(const std::string& Label)
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		Labels.push_back(Label);
	}
	std::vector<std::string> Get() const
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		return Labels;
	}

private:
	mutable std::mutex Mutex;
	std::vector<std::string> Labels;
};

// A work item that logs "<label>" when run and "abandon:<label>" when abandoned. It counts the live
// items so that tests can prove none was leaked, and deletes itself in either case.
class FRecordingWork final : public IQueuedWork
{
public:
	static inline std::atomic<int32> NumAlive{0};

	FRecordingWork(FRunLog& InLog, std::string InLabel, std::function<void()> InBody = {})
		: Log(InLog), Label(std::move(InLabel)), Body(std::move(InBody))
	{
		++NumAlive;
	}
	~FRecordingWork() override { --NumAlive; }

	void DoThreadedWork() override
	{
		if (Body)
		{
			Body();
		}
		Log.Add(Label);
		delete this;
	}

	void Abandon() override
	{
		Log.Add("abandon:" + Label);
		delete this;
	}

private:
	FRunLog& Log;
	std::string Label;
	std::function<void()> Body;
};

// Holds a pool thread: DoThreadedWork signals Started and waits for Open(). Owned by the test.
class FGateWork final : public IQueuedWork
{
public:
	void DoThreadedWork() override
	{
		Started.Trigger();
		Release.Wait();
		bFinished = true;
	}
	void Abandon() override { bAbandoned = true; }

	bool WaitStarted(uint32 TimeoutMs = 20000) { return Started.Wait(TimeoutMs); }
	void Open() { Release.Trigger(); }

	std::atomic<bool> bFinished{false};
	std::atomic<bool> bAbandoned{false};

private:
	FEvent Started{true};
	FEvent Release{true};
};
}
