// Game-time timers of a world (or of a game instance): one-shot, looping and next-tick timers
// bound to delegates, object methods or plain callables.
//
// Semantics kept from the engine:
// - A timer set before the manager has ticked in the current frame counts its delay from the end of
//   this frame's tick; one set after it counts from the current manager time. Either way a timer
//   never fires in the tick that created it.
// - A rate of zero or less clears the timer and invalidates the handle.
// - A looping timer that comes due late fires once per elapsed period, at most
//   MaxLoopCallsPerTick times in one tick; further missed periods are skipped.
// - A timer bound to an object stops when that object is gone (garbage or freed): it never fires
//   again and reads as inactive.
// - Clearing a timer inside its own callback stops it; the callback finishes normally.
// Leaves out: dynamic (script) delegates and the engine's per-timer debug names.
//
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Engine/Timer/TimerHandle.h"

#include "Core/Templates/Function.h"

#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

DECLARE_DELEGATE(FTimerDelegate);

class FTimerManager
{
public:
	// Bounds the catch-up of a looping timer after a long frame.
	static constexpr int32 MaxLoopCallsPerTick = 32;

	FTimerManager() = default;
	FTimerManager(const FTimerManager&) = delete;
	FTimerManager& operator=(const FTimerManager&) = delete;

	// Calls InObj->InTimerMethod() (a method taking no arguments, const or not). A UObject target is
	// held weakly: the timer stops when it is gone.
	template <typename UserClass, typename MethodType>
		requires std::is_member_function_pointer_v<MethodType> && std::is_invocable_v<MethodType, UserClass*>
	void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, MethodType InTimerMethod, float InRate,
		bool bInLoop = false, float InFirstDelay = -1.f)
	{
		if (!InObj || !InTimerMethod)
		{
			// Nothing to call: like a zero rate, this clears the handle's timer.
			ClearTimer(InOutHandle);
			return;
		}
		FTimerCallback Callback = MakeMethodCallback(InObj, InTimerMethod);
		InternalSetTimer(InOutHandle, std::move(Callback), InRate, bInLoop, InFirstDelay);
	}

	// A delegate bound to an object that dies stops the timer (the delegate reports itself unbound).
	void SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, bool bInLoop,
		float InFirstDelay = -1.f);

	// A plain callable. It is not tied to any object: capture weak pointers where the target can die.
	void SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& InCallback, float InRate, bool bInLoop,
		float InFirstDelay = -1.f);

	// Fires once, at the next tick of this manager.
	template <typename UserClass>
	FTimerHandle SetTimerForNextTick(UserClass* InObj, void (UserClass::*InTimerMethod)())
	{
		if (!InObj || !InTimerMethod)
		{
			return FTimerHandle();
		}
		return InternalSetTimerForNextTick(MakeMethodCallback(InObj, InTimerMethod));
	}
	FTimerHandle SetTimerForNextTick(const FTimerDelegate& InDelegate);
	FTimerHandle SetTimerForNextTick(TFunction<void()>&& InCallback);

	// Stops the timer (also from inside its own callback) and invalidates the handle.
	void ClearTimer(FTimerHandle& InOutHandle);

	// Stops every timer whose target is Object (the object of a method timer, or the object a timer
	// delegate is bound to).
	void ClearAllTimersForObject(const void* Object);

	void PauseTimer(FTimerHandle InHandle);
	void UnPauseTimer(FTimerHandle InHandle);

	// Rate of the timer; -1 when the handle is not a live timer.
	float GetTimerRate(FTimerHandle InHandle) const;
	// Set and counting down (not paused).
	bool IsTimerActive(FTimerHandle InHandle) const;
	bool IsTimerPaused(FTimerHandle InHandle) const;
	// Set during this frame and not yet counting.
	bool IsTimerPending(FTimerHandle InHandle) const;
	bool TimerExists(FTimerHandle InHandle) const;
	// Seconds since the timer last fired or was set; -1 when not a live timer.
	float GetTimerElapsed(FTimerHandle InHandle) const;
	// Seconds until the timer fires; -1 when not a live timer.
	float GetTimerRemaining(FTimerHandle InHandle) const;

	// Advances the manager's clock and fires every timer that has come due, in order of due time
	// (timers due at the same time fire in the order they were set).
	void Tick(float DeltaTime);

	// The manager's own clock (sum of the deltas it has been ticked with).
	double GetTimeSeconds() const { return InternalTime; }

	// Number of live timers (active, pending or paused).
	int32 GetNumTimers() const;

private:
	struct FTimerCallback
	{
		std::function<void()> Invoke;
		// Empty when the timer is not tied to an object's life.
		std::function<bool()> IsAlive;
		const void* Object = nullptr;
		// For delegate timers: whether the delegate is bound to a given object.
		std::function<bool(const void*)> IsBoundToObject;
	};

	enum class ETimerStatus : uint8
	{
		Pending,
		Active,
		Paused,
		Executing,
		ActivePendingRemoval,
	};

	struct FTimerData
	{
		FTimerCallback Callback;
		double Rate = 0.0;
		// Absolute due time while active; the delay left while pending or paused.
		double ExpireTime = 0.0;
		uint64 Sequence = 0;
		// Identifies the one heap entry that is current for this timer.
		uint64 HeapStamp = 0;
		ETimerStatus Status = ETimerStatus::Pending;
		bool bLoop = false;
	};

	struct FHeapEntry
	{
		double ExpireTime;
		uint64 Sequence;
		uint64 Handle;
		uint64 HeapStamp;
	};

	template <typename UserClass, typename MethodType>
	static FTimerCallback MakeMethodCallback(UserClass* InObj, MethodType InTimerMethod)
	{
		FTimerCallback Callback;
		Callback.Object = InObj;
		if constexpr (std::is_base_of_v<UObject, UserClass>)
		{
			TWeakObjectPtr<UserClass> Weak(InObj);
			Callback.Invoke = [Weak, InTimerMethod]()
			{
				if (UserClass* Target = Weak.Get())
				{
					(Target->*InTimerMethod)();
				}
			};
			Callback.IsAlive = [Weak]() { return Weak.IsValid(); };
		}
		else
		{
			Callback.Invoke = [InObj, InTimerMethod]() { (InObj->*InTimerMethod)(); };
		}
		return Callback;
	}

	static FTimerCallback MakeDelegateCallback(const FTimerDelegate& InDelegate);

	void InternalSetTimer(FTimerHandle& InOutHandle, FTimerCallback&& Callback, float InRate, bool bInLoop,
		float InFirstDelay);
	FTimerHandle InternalSetTimerForNextTick(FTimerCallback&& Callback);
	FTimerHandle AddTimer(FTimerData&& Data);

	FTimerData* FindTimer(FTimerHandle InHandle);
	const FTimerData* FindTimer(FTimerHandle InHandle) const;
	void RemoveTimer(uint64 Handle);
	void PushActive(uint64 Handle, FTimerData& Data);
	bool HasBeenTickedThisFrame() const;
	static bool IsCallbackAlive(const FTimerCallback& Callback);

	std::unordered_map<uint64, FTimerData> Timers;
	// Min-heap by (ExpireTime, Sequence); entries whose timer has changed since are skipped.
	std::vector<FHeapEntry> ActiveHeap;
	std::vector<uint64> PendingTimers;
	double InternalTime = 0.0;
	uint64 LastTickedFrame = ~0ull;
	uint64 NextHandle = 1;
	uint64 NextSequence = 1;
	uint64 NextHeapStamp = 1;
	uint64 ExecutingHandle = 0;
	bool bInsideTick = false;
};
