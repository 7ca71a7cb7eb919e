// FEvent: a thread wakes another. An auto-reset event releases one waiter per Trigger and resets
// itself; a manual-reset event stays triggered, releasing every waiter, until Reset.
// Leaves out: the engine's event pool (construct the event where it is needed).
#pragma once

#include "Core/CoreTypes.h"

#include <condition_variable>
#include <limits>
#include <mutex>

class FEvent
{
public:
	static constexpr uint32 WaitForever = std::numeric_limits<uint32>::max();

	explicit FEvent(bool bInIsManualReset = false) : bManualReset(bInIsManualReset) {}
	FEvent(const FEvent&) = delete;
	FEvent& operator=(const FEvent&) = delete;

	void Trigger();
	void Reset();

	// Waits until the event is triggered or the time is up. True when triggered (an auto-reset event
	// is then reset by this waiter); false on time-out. Wait(0) only tests.
	bool Wait(uint32 WaitTimeMs = WaitForever);

	bool IsManualReset() const { return bManualReset; }

private:
	std::mutex Mutex;
	std::condition_variable Condition;
	bool bTriggered = false;
	const bool bManualReset;
};
