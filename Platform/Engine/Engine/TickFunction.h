// Per-frame tick functions and the per-world manager that schedules them.
//
// A tick function belongs to one tick group; within a frame the groups run in ETickingGroup order.
// Within a group, prerequisites run first; a function whose prerequisite sits in a later group
// waits for that group. A function may name an implicit prerequisite (a component names its
// owning actor's tick): it is honoured unless explicit prerequisites demand the reverse order.
// Ties keep registration order, so the order never depends on addresses.
// The order is worked out for every registered function (ticking this frame or not) and kept until
// a function is registered, a prerequisite changes or a function's tick group changes; each frame
// then only picks the functions that are due. So a function waits for a later-group prerequisite
// also in frames where that prerequisite does not tick.
// A function with a TickInterval ticks at most once per interval, on a grid that carries the
// remainder over; it receives the game time since its previous tick.
// Leaves out: parallel ticking on worker threads (everything ticks on the game thread) and the
// engine's end-tick-group ranges.
//
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/Engine/EngineTypes.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <vector>

class UObject;
class UWorld;
class FTickTaskManager;
struct FTickFunction;

struct FTickPrerequisite
{
	TWeakObjectPtr<UObject> PrerequisiteObject;
	FTickFunction* PrerequisiteTickFunction = nullptr;

	FTickPrerequisite() = default;
	FTickPrerequisite(UObject* InObject, FTickFunction& InTickFunction);

	// The prerequisite function, or null once its object is gone.
	FTickFunction* Get() const;

	bool operator==(const FTickPrerequisite& Other) const
	{
		return PrerequisiteTickFunction == Other.PrerequisiteTickFunction
			&& PrerequisiteObject == Other.PrerequisiteObject;
	}
};

struct FTickFunction
{
	// The group this function ticks in (a prerequisite in a later group delays it).
	ETickingGroup TickGroup = TG_PrePhysics;
	// Still ticks while the world is paused.
	bool bTickEvenWhenPaused = false;
	// Without this the function is never registered.
	bool bCanEverTick = false;
	// Enabled as soon as it is registered.
	bool bStartWithTickEnabled = true;
	bool bAllowTickOnDedicatedServer = true;
	// Seconds between ticks; 0 ticks every frame.
	float TickInterval = 0.f;

	FTickFunction() = default;
	FTickFunction(const FTickFunction&) = delete;
	FTickFunction& operator=(const FTickFunction&) = delete;
	virtual ~FTickFunction();

	// The work of one tick. DeltaTime is the game time since this function's previous tick (the
	// frame delta for functions without an interval).
	virtual void ExecuteTick(float DeltaTime, ELevelTick TickType) = 0;
	virtual FString DiagnosticMessage() const { return FString(TEXT("FTickFunction")); }
	// A function that should run before this one when both tick in the same group, unless explicit
	// prerequisites say otherwise.
	virtual const FTickFunction* GetImplicitPrerequisite() const { return nullptr; }

	// Adds this function to the world's schedule (once). Enabled when bStartWithTickEnabled is set.
	void RegisterTickFunction(UWorld* World);
	void UnRegisterTickFunction();
	bool IsTickFunctionRegistered() const { return Manager != nullptr; }

	void SetTickFunctionEnable(bool bInEnabled);
	// Enabled state; before registration: whether it will start enabled.
	bool IsTickFunctionEnabled() const { return bEnableSetExplicitly || Manager ? bEnabled : bStartWithTickEnabled; }

	void AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
	void RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
	const std::vector<FTickPrerequisite>& GetPrerequisites() const { return Prerequisites; }

	// Changes the interval; the next tick is due one new interval after the previous one.
	void UpdateTickIntervalAndCoolDown(float NewTickInterval);

	// Game time of the last tick, or -1 when it has not ticked since it was registered.
	double GetLastTickGameTimeSeconds() const { return LastTickGameTimeSeconds; }

private:
	friend class FTickTaskManager;

	FTickTaskManager* Manager = nullptr;
	int32 SlotIndex = INDEX_NONE;
	bool bEnabled = true;
	// Set once SetTickFunctionEnable was called; registration then keeps that state.
	bool bEnableSetExplicitly = false;
	double LastTickGameTimeSeconds = -1.0;
	double NextTickGameTimeSeconds = -1.0;
	std::vector<FTickPrerequisite> Prerequisites;
};

// Schedules the tick functions of one world.
class FTickTaskManager
{
public:
	FTickTaskManager() = default;
	FTickTaskManager(const FTickTaskManager&) = delete;
	FTickTaskManager& operator=(const FTickTaskManager&) = delete;
	~FTickTaskManager();

	void AddTickFunction(FTickFunction& Function);
	void RemoveTickFunction(FTickFunction& Function);

	// Decides which functions tick this frame and in which order. Functions registered or enabled
	// later in the frame wait for the next frame.
	void StartFrame(double InWorldTimeSeconds, float InDeltaSeconds, ELevelTick InTickType, bool bInDedicatedServer);
	// Runs the functions planned for one group.
	void RunTickGroup(ETickingGroup Group);
	void EndFrame();

	int32 GetNumRegisteredTickFunctions() const;
	// The order in which the current (or last) frame ran or will run its functions.
	std::vector<const FTickFunction*> GetFramePlan(ETickingGroup Group) const;

private:
	struct FSlot
	{
		FTickFunction* Function = nullptr;
		uint64 Serial = 0;
	};

	struct FPlanned
	{
		int32 Slot;
		uint64 Serial;
		float DeltaTime;
	};

	// One function in the kept order.
	struct FOrdered
	{
		int32 Slot;
		uint64 Serial;
		// The function's own group when the order was made (a change forces a new order).
		ETickingGroup BuiltGroup;
	};

	friend struct FTickFunction;
	void MarkOrderDirty() { bOrderDirty = true; }
	bool IsDue(const FTickFunction& Function) const;
	void RebuildOrder();
	void SortGroup(std::vector<FOrdered>& Group);

	std::vector<FSlot> Slots;
	std::vector<int32> FreeSlots;
	// Every registered function, by the group it runs in, in run order.
	std::vector<FOrdered> Order[TG_MAX];
	std::vector<FPlanned> Plan[TG_MAX];
	bool bOrderDirty = true;
	uint64 NextSerial = 1;
	double WorldTimeSeconds = 0.0;
	float DeltaSeconds = 0.f;
	ELevelTick TickType = LEVELTICK_All;
	bool bDedicatedServer = false;
	bool bReportedCycle = false;
};
