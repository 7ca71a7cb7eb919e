/*
 * Blocks threads on a condition variable until a mutex-guarded flag is set; the flag persists
 * after the notification, so a Trigger that comes before Wait is not lost.
 */
#include "Core/HAL/Event.h"

#include <chrono>

void FEvent::Trigger()
{
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		bTriggered = true;
	}
	if (bManualReset)
	{
		Condition.notify_all();
	}
	else
	{
		Condition.notify_one();
	}
}

void FEvent::Reset()
{
	std::lock_guard<std::mutex> Guard(Mutex);
	bTriggered = false;
}

bool FEvent::Wait(uint32 WaitTimeMs)
{
	std::unique_lock<std::mutex> Guard(Mutex);
	const auto IsTriggered = [this] { return bTriggered; };
	bool bSignalled = true;
	if (WaitTimeMs == WaitForever)
	{
		Condition.wait(Guard, IsTriggered);
	}
	else
	{
		bSignalled = Condition.wait_for(Guard, std::chrono::milliseconds(WaitTimeMs), IsTriggered);
	}
	// The mutex is still held here, so two waiters cannot both consume one trigger.
	if (bSignalled && !bManualReset)
	{
		bTriggered = false;
	}
	return bSignalled;
}
