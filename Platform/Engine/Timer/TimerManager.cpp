/*
 * Runs timers from a map of timer data and a min-heap of due times. A new timer waits in
 * PendingTimers with a relative delay or, once this frame's tick is over, goes straight onto the
 * heap with an absolute time. Tick advances the clock, pops due entries, runs their callbacks and
 * finally moves pending timers onto the heap. Clearing or pausing leaves the heap entry behind,
 * and Tick drops it when the map entry, status or stamp no longer fits. ExpireTime switches
 * between relative and absolute with the status, so the two must change together.
 */
#include "Engine/Timer/TimerManager.h"

#include "Engine/Engine/EngineGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Absorbs the rounding of summed fixed-step deltas, so that a 1 s timer at 30 Hz fires on the
	// 30th frame rather than the 31st.
	constexpr double DueTolerance = 1e-6;
}

bool FTimerManager::IsCallbackAlive(const FTimerCallback& Callback)
{
	// An empty IsAlive means the timer is not tied to an object's life, so it counts as alive
	// until it ends or is cleared.
	return !Callback.IsAlive || Callback.IsAlive();
}

FTimerManager::FTimerCallback FTimerManager::MakeDelegateCallback(const FTimerDelegate& InDelegate)
{
	FTimerCallback Callback;
	// Object stays null for delegate timers, so ClearAllTimersForObject has to ask this function
	// instead.
	Callback.IsBoundToObject = [Delegate = InDelegate](const void* Object) { return Delegate.IsBoundToObject(Object); };
	Callback.Invoke = [Delegate = InDelegate]() { Delegate.ExecuteIfBound(); };
	Callback.IsAlive = [Delegate = InDelegate]() { return Delegate.IsBound(); };
	return Callback;
}

bool FTimerManager::HasBeenTickedThisFrame() const
{
	// False inside Tick as well, so a timer set by a callback goes to the pending list and cannot
	// fire in the running tick, even with a zero delay.
	return !bInsideTick && LastTickedFrame == GFrameCounter;
}

FTimerManager::FTimerData* FTimerManager::FindTimer(FTimerHandle InHandle)
{
	if (!InHandle.IsValid())
	{
		return nullptr;
	}
	auto It = Timers.find(InHandle.Handle);
	// A timer cleared inside its own callback is still in the map until the callback returns, but
	// must already look gone to callers.
	if (It == Timers.end() || It->second.Status == ETimerStatus::ActivePendingRemoval)
	{
		return nullptr;
	}
	return &It->second;
}

const FTimerManager::FTimerData* FTimerManager::FindTimer(FTimerHandle InHandle) const
{
	return const_cast<FTimerManager*>(this)->FindTimer(InHandle);
}

void FTimerManager::PushActive(uint64 Handle, FTimerData& Data)
{
	Data.Status = ETimerStatus::Active;
	// A fresh stamp makes older heap entries of this timer stale, such as the one left behind by a
	// pause.
	Data.HeapStamp = NextHeapStamp++;
	ActiveHeap.push_back(FHeapEntry{Data.ExpireTime, Data.Sequence, Handle, Data.HeapStamp});
	std::push_heap(ActiveHeap.begin(), ActiveHeap.end(), [](const FHeapEntry& A, const FHeapEntry& B)
	{
		// The comparison is reversed because the standard heap keeps the greatest element in
		// front: of due times 2.0 and 1.0, 1.0 comes first. It must order entries exactly as
		// HeapLess in Tick does, or the heap breaks.
		return A.ExpireTime != B.ExpireTime ? A.ExpireTime > B.ExpireTime : A.Sequence > B.Sequence;
	});
}

void FTimerManager::RemoveTimer(uint64 Handle)
{
	auto It = Timers.find(Handle);
	if (It == Timers.end())
	{
		return;
	}
	if (Handle == ExecutingHandle)
	{
		// Removed after its callback returns.
		It->second.Status = ETimerStatus::ActivePendingRemoval;
		return;
	}
	Timers.erase(It);
}

FTimerHandle FTimerManager::AddTimer(FTimerData&& Data)
{
	FTimerHandle Handle;
	Handle.Handle = NextHandle++;
	// Given once and kept through pauses and loops, so ties in due time follow the order of
	// setting.
	Data.Sequence = NextSequence++;
	auto [It, bInserted] = Timers.emplace(Handle.Handle, std::move(Data));
	FTimerData& Stored = It->second;
	if (HasBeenTickedThisFrame())
	{
		// Turns the delay into a due time: a delay of 2 at clock 10 gives 12. The pending branch
		// keeps the plain delay until the end of Tick.
		Stored.ExpireTime += InternalTime;
		PushActive(Handle.Handle, Stored);
	}
	else
	{
		Stored.Status = ETimerStatus::Pending;
		PendingTimers.push_back(Handle.Handle);
	}
	return Handle;
}

void FTimerManager::InternalSetTimer(FTimerHandle& InOutHandle, FTimerCallback&& Callback, float InRate,
	bool bInLoop, float InFirstDelay)
{
	// Clears the old timer before the rate is checked, so a rate of zero still stops it. Setting
	// again yields a new handle value.
	if (InOutHandle.IsValid())
	{
		ClearTimer(InOutHandle);
	}
	if (InRate <= 0.f)
	{
		return;
	}
	FTimerData Data;
	Data.Callback = std::move(Callback);
	Data.Rate = InRate;
	Data.bLoop = bInLoop;
	// A negative first delay stands for the rate, while zero is a real delay that comes due at the
	// next tick.
	Data.ExpireTime = InFirstDelay >= 0.f ? InFirstDelay : InRate;
	InOutHandle = AddTimer(std::move(Data));
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, bool bInLoop,
	float InFirstDelay)
{
	InternalSetTimer(InOutHandle, MakeDelegateCallback(InDelegate), InRate, bInLoop, InFirstDelay);
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& InCallback, float InRate, bool bInLoop,
	float InFirstDelay)
{
	if (!InCallback.IsSet())
	{
		ClearTimer(InOutHandle);
		return;
	}
	FTimerCallback Callback;
	Callback.Invoke = std::move(InCallback);
	InternalSetTimer(InOutHandle, std::move(Callback), InRate, bInLoop, InFirstDelay);
}

FTimerHandle FTimerManager::InternalSetTimerForNextTick(FTimerCallback&& Callback)
{
	FTimerData Data;
	Data.Callback = std::move(Callback);
	// Goes to AddTimer directly, since InternalSetTimer refuses a zero rate.
	Data.Rate = 0.0;
	Data.ExpireTime = 0.0;
	return AddTimer(std::move(Data));
}

FTimerHandle FTimerManager::SetTimerForNextTick(const FTimerDelegate& InDelegate)
{
	return InternalSetTimerForNextTick(MakeDelegateCallback(InDelegate));
}

FTimerHandle FTimerManager::SetTimerForNextTick(TFunction<void()>&& InCallback)
{
	if (!InCallback.IsSet())
	{
		return FTimerHandle();
	}
	FTimerCallback Callback;
	Callback.Invoke = std::move(InCallback);
	return InternalSetTimerForNextTick(std::move(Callback));
}

void FTimerManager::ClearTimer(FTimerHandle& InOutHandle)
{
	if (InOutHandle.IsValid())
	{
		RemoveTimer(InOutHandle.Handle);
	}
	InOutHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForObject(const void* Object)
{
	if (!Object)
	{
		return;
	}
	// Handles are collected first because erasing from the map during the loop would invalidate
	// its iterator.
	std::vector<uint64> ToRemove;
	for (const auto& [Handle, Data] : Timers)
	{
		if (Data.Callback.Object == Object || (Data.Callback.IsBoundToObject && Data.Callback.IsBoundToObject(Object)))
		{
			ToRemove.push_back(Handle);
		}
	}
	for (uint64 Handle : ToRemove)
	{
		RemoveTimer(Handle);
	}
}

void FTimerManager::PauseTimer(FTimerHandle InHandle)
{
	FTimerData* Data = FindTimer(InHandle);
	if (!Data || Data->Status == ETimerStatus::Paused)
	{
		return;
	}
	switch (Data->Status)
	{
	case ETimerStatus::Active:
		// Back to a relative delay: due at 12 with the clock at 10 leaves 2, so time spent paused
		// does not count.
		Data->ExpireTime = std::max(0.0, Data->ExpireTime - InternalTime);
		break;
	case ETimerStatus::Executing:
		// Paused from its own callback: a looping timer resumes with a full period.
		Data->ExpireTime = Data->Rate;
		break;
	case ETimerStatus::Pending:
		// A pending timer already holds a relative delay, so only its place in the list has to go.
		PendingTimers.erase(std::remove(PendingTimers.begin(), PendingTimers.end(), InHandle.Handle), PendingTimers.end());
		break;
	default:
		break;
	}
	Data->Status = ETimerStatus::Paused;
}

void FTimerManager::UnPauseTimer(FTimerHandle InHandle)
{
	FTimerData* Data = FindTimer(InHandle);
	if (!Data || Data->Status != ETimerStatus::Paused)
	{
		return;
	}
	if (HasBeenTickedThisFrame())
	{
		Data->ExpireTime += InternalTime;
		PushActive(InHandle.Handle, *Data);
	}
	else
	{
		Data->Status = ETimerStatus::Pending;
		PendingTimers.push_back(InHandle.Handle);
	}
}

float FTimerManager::GetTimerRate(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	return Data && IsCallbackAlive(Data->Callback) ? static_cast<float>(Data->Rate) : -1.f;
}

bool FTimerManager::IsTimerActive(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	// Pending and executing timers read as active too.
	return Data && Data->Status != ETimerStatus::Paused && IsCallbackAlive(Data->Callback);
}

bool FTimerManager::IsTimerPaused(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	return Data && Data->Status == ETimerStatus::Paused && IsCallbackAlive(Data->Callback);
}

bool FTimerManager::IsTimerPending(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	return Data && Data->Status == ETimerStatus::Pending && IsCallbackAlive(Data->Callback);
}

bool FTimerManager::TimerExists(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	return Data && IsCallbackAlive(Data->Callback);
}

float FTimerManager::GetTimerRemaining(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	if (!Data || !IsCallbackAlive(Data->Callback))
	{
		return -1.f;
	}
	switch (Data->Status)
	{
	case ETimerStatus::Active:
		return static_cast<float>(std::max(0.0, Data->ExpireTime - InternalTime));
	case ETimerStatus::Executing:
		return 0.f;
	default:
		// Pending and paused timers store the delay itself, so the clock is not subtracted.
		return static_cast<float>(Data->ExpireTime);
	}
}

float FTimerManager::GetTimerElapsed(FTimerHandle InHandle) const
{
	const FTimerData* Data = FindTimer(InHandle);
	if (!Data || !IsCallbackAlive(Data->Callback))
	{
		return -1.f;
	}
	const float Remaining = GetTimerRemaining(InHandle);
	// The clamp matters when the first delay exceeds the rate: with rate 1 and 5 seconds
	// remaining, this reads 0 rather than -4.
	return static_cast<float>(std::max(0.0, Data->Rate - Remaining));
}

int32 FTimerManager::GetNumTimers() const
{
	int32 Count = 0;
	for (const auto& [Handle, Data] : Timers)
	{
		// A timer whose target has died can stay in the map until it comes due, so the map's size
		// would count too many.
		if (Data.Status != ETimerStatus::ActivePendingRemoval && IsCallbackAlive(Data.Callback))
		{
			++Count;
		}
	}
	return Count;
}

void FTimerManager::Tick(float DeltaTime)
{
	bInsideTick = true;
	InternalTime += DeltaTime;

	const auto HeapLess = [](const FHeapEntry& A, const FHeapEntry& B)
	{
		return A.ExpireTime != B.ExpireTime ? A.ExpireTime > B.ExpireTime : A.Sequence > B.Sequence;
	};

	while (!ActiveHeap.empty() && ActiveHeap.front().ExpireTime <= InternalTime + DueTolerance)
	{
		std::pop_heap(ActiveHeap.begin(), ActiveHeap.end(), HeapLess);
		const FHeapEntry Entry = ActiveHeap.back();
		ActiveHeap.pop_back();

		auto It = Timers.find(Entry.Handle);
		if (It == Timers.end() || It->second.Status != ETimerStatus::Active || It->second.HeapStamp != Entry.HeapStamp)
		{
			continue;
		}
		if (!IsCallbackAlive(It->second.Callback))
		{
			Timers.erase(It);
			continue;
		}

		int32 CallCount = 1;
		if (It->second.bLoop && It->second.Rate > 0.0)
		{
			const double Late = InternalTime + DueTolerance - It->second.ExpireTime;
			// One call per period that has come due: rate 0.1, due at 1.0 and clock 1.25 give
			// floor(2.5) + 1 = 3 calls, for 1.0, 1.1 and 1.2. The cap is applied before the cast,
			// so a huge quotient cannot overflow int32.
			CallCount = static_cast<int32>(std::min<double>(std::floor(Late / It->second.Rate) + 1.0, MaxLoopCallsPerTick));
		}

		// The callback may add or clear timers, which can rehash the map: keep the callable alive
		// by value and look the timer up again afterwards.
		ExecutingHandle = Entry.Handle;
		It->second.Status = ETimerStatus::Executing;
		const std::function<void()> Invoke = It->second.Callback.Invoke;
		for (int32 Call = 0; Call < CallCount; ++Call)
		{
			Invoke();
			auto Current = Timers.find(Entry.Handle);
			// Ends the catch-up calls early once the callback has cleared or paused its timer, or
			// its target has died.
			if (Current == Timers.end() || Current->second.Status != ETimerStatus::Executing
				|| !IsCallbackAlive(Current->second.Callback))
			{
				break;
			}
		}
		ExecutingHandle = 0;

		auto After = Timers.find(Entry.Handle);
		if (After == Timers.end())
		{
			continue;
		}
		FTimerData& Data = After->second;
		if (Data.Status == ETimerStatus::Executing && Data.bLoop && IsCallbackAlive(Data.Callback))
		{
			// Counts on from the old due time, not from the clock, so lateness does not add up:
			// 1.0 plus 3 calls at 0.1 gives 1.3.
			Data.ExpireTime += CallCount * Data.Rate;
			if (Data.ExpireTime <= InternalTime + DueTolerance)
			{
				// More periods were missed than one tick may catch up: resume on the period grid
				// after now.
				const double Missed = std::floor((InternalTime + DueTolerance - Data.ExpireTime) / Data.Rate) + 1.0;
				// Example: rate 0.5, due at 1, clock 20.2. The 32 capped calls lead to 17, Missed
				// is floor(6.4) + 1 = 7, and the next due time is 20.5.
				Data.ExpireTime += Missed * Data.Rate;
			}
			PushActive(Entry.Handle, Data);
		}
		else if (Data.Status == ETimerStatus::Executing || Data.Status == ETimerStatus::ActivePendingRemoval)
		{
			// Reached by finished one-shot timers, by timers cleared in their callback and by
			// loops whose target has died.
			Timers.erase(After);
		}
		// A timer paused from its own callback stays paused.
	}

	bInsideTick = false;
	// From here HasBeenTickedThisFrame answers true, so timers set later in this frame skip the
	// pending list.
	LastTickedFrame = GFrameCounter;

	// Timers set during this frame start counting from now.
	std::vector<uint64> ToActivate;
	ToActivate.swap(PendingTimers);
	for (uint64 Handle : ToActivate)
	{
		auto It = Timers.find(Handle);
		// RemoveTimer does not touch the pending list, so a handle here may belong to a timer that
		// was already cleared.
		if (It != Timers.end() && It->second.Status == ETimerStatus::Pending)
		{
			It->second.ExpireTime += InternalTime;
			PushActive(Handle, It->second);
		}
	}
}
