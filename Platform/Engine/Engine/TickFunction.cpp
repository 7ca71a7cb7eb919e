/*
 * Decides which tick functions run in a frame, in what order and with what delta. Functions
 * register with a world's FTickTaskManager, which keeps them in reusable slots and keeps a sorted
 * order per tick group, rebuilt only when marked dirty. StartFrame filters that order into the
 * frame's plan, RunTickGroup executes one group of the plan, and EndFrame clears it, so the calls
 * must come in that sequence. Slot index plus serial identifies a registration throughout: an
 * entry whose serial no longer matches its slot is stale and is skipped.
 */
#include "Engine/Engine/TickFunction.h"

#include "Core/Logging/Log.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

namespace
{
	// Absorbs the rounding of summed fixed-step deltas (see FTimerManager).
	constexpr double DueTolerance = 1e-6;
}

FTickPrerequisite::FTickPrerequisite(UObject* InObject, FTickFunction& InTickFunction)
	: PrerequisiteObject(InObject)
	, PrerequisiteTickFunction(&InTickFunction)
{
}

FTickFunction* FTickPrerequisite::Get() const
{
	// The tick function is held by plain pointer, so it is handed out only while the object it was
	// registered with tests valid.
	return PrerequisiteObject.IsValid() ? PrerequisiteTickFunction : nullptr;
}

FTickFunction::~FTickFunction()
{
	UnRegisterTickFunction();
}

void FTickFunction::RegisterTickFunction(UWorld* World)
{
	if (!World || Manager || !bCanEverTick)
	{
		return;
	}
	// bStartWithTickEnabled is only a default: a SetTickFunctionEnable call made before
	// registration, or between two registrations, keeps its effect.
	if (!bEnableSetExplicitly)
	{
		bEnabled = bStartWithTickEnabled;
	}
	World->GetTickTaskManager().AddTickFunction(*this);
}

void FTickFunction::UnRegisterTickFunction()
{
	if (Manager)
	{
		Manager->RemoveTickFunction(*this);
	}
}

void FTickFunction::SetTickFunctionEnable(bool bInEnabled)
{
	if (bInEnabled && !bEnabled)
	{
		// Ticks at the next frame, then on its interval again.
		NextTickGameTimeSeconds = -1.0;
	}
	bEnabled = bInEnabled;
	bEnableSetExplicitly = true;
}

void FTickFunction::AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
	if (&TargetTickFunction == this || !TargetObject)
	{
		return;
	}
	const FTickPrerequisite Prerequisite(TargetObject, TargetTickFunction);
	if (std::find(Prerequisites.begin(), Prerequisites.end(), Prerequisite) == Prerequisites.end())
	{
		Prerequisites.push_back(Prerequisite);
		// An unregistered function needs no mark here, since AddTickFunction marks the order dirty
		// anyway.
		if (Manager)
		{
			Manager->MarkOrderDirty();
		}
	}
}

void FTickFunction::RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
	const FTickPrerequisite Prerequisite(TargetObject, TargetTickFunction);
	Prerequisites.erase(std::remove(Prerequisites.begin(), Prerequisites.end(), Prerequisite), Prerequisites.end());
	if (Manager)
	{
		Manager->MarkOrderDirty();
	}
}

void FTickFunction::UpdateTickIntervalAndCoolDown(float NewTickInterval)
{
	TickInterval = NewTickInterval;
	// Counts the new interval from the last run: last run at 2.0 with a new interval of 0.5 gives
	// 2.5. A function that has not run since it registered, or has no interval, gets -1, which
	// IsDue treats as due.
	if (LastTickGameTimeSeconds >= 0.0 && TickInterval > 0.f)
	{
		NextTickGameTimeSeconds = LastTickGameTimeSeconds + TickInterval;
	}
	else
	{
		NextTickGameTimeSeconds = -1.0;
	}
}

FTickTaskManager::~FTickTaskManager()
{
	// Functions may outlive the manager; clearing their back pointers keeps their destructors from
	// calling into a destroyed one.
	for (FSlot& Slot : Slots)
	{
		if (Slot.Function)
		{
			Slot.Function->Manager = nullptr;
			Slot.Function->SlotIndex = INDEX_NONE;
		}
	}
}

void FTickTaskManager::AddTickFunction(FTickFunction& Function)
{
	if (Function.Manager)
	{
		return;
	}
	int32 Index;
	if (!FreeSlots.empty())
	{
		Index = FreeSlots.back();
		FreeSlots.pop_back();
	}
	else
	{
		Index = static_cast<int32>(Slots.size());
		Slots.emplace_back();
	}
	// The new serial tells this registration from earlier users of the slot. If slot 3 held serial
	// 7 and is reused with serial 12, order and plan entries that still say 7 no longer match.
	Slots[Index] = FSlot{&Function, NextSerial++};
	Function.Manager = this;
	Function.SlotIndex = Index;
	Function.LastTickGameTimeSeconds = -1.0;
	Function.NextTickGameTimeSeconds = -1.0;
	bOrderDirty = true;
}

void FTickTaskManager::RemoveTickFunction(FTickFunction& Function)
{
	if (Function.Manager != this)
	{
		return;
	}
	// The kept order stays valid without it (its entry is skipped); it is compacted when the order
	// is next rebuilt.
	Slots[Function.SlotIndex] = FSlot{};
	FreeSlots.push_back(Function.SlotIndex);
	Function.Manager = nullptr;
	Function.SlotIndex = INDEX_NONE;
}

int32 FTickTaskManager::GetNumRegisteredTickFunctions() const
{
	return static_cast<int32>(Slots.size() - FreeSlots.size());
}

bool FTickTaskManager::IsDue(const FTickFunction& Function) const
{
	if (!Function.bEnabled)
	{
		return false;
	}
	if (TickType == LEVELTICK_PauseTick && !Function.bTickEvenWhenPaused)
	{
		return false;
	}
	if (bDedicatedServer && !Function.bAllowTickOnDedicatedServer)
	{
		return false;
	}
	// A negative next time means no slot on the interval grid yet, so the function is due at once.
	// The tolerance lets a world time of 0.4999995 meet a tick due at 0.5 instead of missing it by
	// a whole frame.
	if (Function.TickInterval > 0.f && Function.NextTickGameTimeSeconds >= 0.0)
	{
		return WorldTimeSeconds + DueTolerance >= Function.NextTickGameTimeSeconds;
	}
	return true;
}

void FTickTaskManager::StartFrame(double InWorldTimeSeconds, float InDeltaSeconds, ELevelTick InTickType, bool bInDedicatedServer)
{
	WorldTimeSeconds = InWorldTimeSeconds;
	DeltaSeconds = InDeltaSeconds;
	TickType = InTickType;
	bDedicatedServer = bInDedicatedServer;
	for (std::vector<FPlanned>& Group : Plan)
	{
		Group.clear();
	}
	// The plan has been cleared by now, so a time-only frame runs no tick functions.
	if (TickType == LEVELTICK_TimeOnly)
	{
		return;
	}

	// A function moved to another group since the order was made: make it again.
	for (int32 Group = 0; Group < TG_MAX && !bOrderDirty; ++Group)
	{
		for (const FOrdered& Entry : Order[Group])
		{
			const FSlot& Slot = Slots[Entry.Slot];
			if (Slot.Function && Slot.Serial == Entry.Serial && Slot.Function->TickGroup != Entry.BuiltGroup)
			{
				bOrderDirty = true;
				break;
			}
		}
	}
	if (bOrderDirty)
	{
		RebuildOrder();
	}

	// The plan is fixed here, before the first group runs. A function registered or enabled later
	// in the frame waits for the next StartFrame, while one disabled or removed is still dropped
	// by RunTickGroup.
	for (int32 Group = 0; Group < TG_MAX; ++Group)
	{
		for (const FOrdered& Entry : Order[Group])
		{
			const FSlot& Slot = Slots[Entry.Slot];
			if (!Slot.Function || Slot.Serial != Entry.Serial || !IsDue(*Slot.Function))
			{
				continue;
			}
			const FTickFunction& Function = *Slot.Function;
			float FunctionDelta = DeltaSeconds;
			// An interval function receives the time since its own last run: last run at 1.0 and
			// world time 1.52 give 0.52, not the frame's delta. On its first run the last time is
			// -1, so it gets the frame's delta.
			if (Function.TickInterval > 0.f && Function.LastTickGameTimeSeconds >= 0.0)
			{
				FunctionDelta = static_cast<float>(WorldTimeSeconds - Function.LastTickGameTimeSeconds);
			}
			Plan[Group].push_back(FPlanned{Entry.Slot, Entry.Serial, FunctionDelta});
		}
	}
}

void FTickTaskManager::RebuildOrder()
{
	bOrderDirty = false;
	for (std::vector<FOrdered>& Group : Order)
	{
		Group.clear();
	}

	// Registered functions, in registration order.
	std::vector<int32> Registered;
	Registered.reserve(Slots.size());
	for (int32 SlotIndex = 0; SlotIndex < static_cast<int32>(Slots.size()); ++SlotIndex)
	{
		if (Slots[SlotIndex].Function)
		{
			Registered.push_back(SlotIndex);
		}
	}
	// Freed slots are reused, so slot order is not registration order; the serial is.
	std::sort(Registered.begin(), Registered.end(), [this](int32 A, int32 B) { return Slots[A].Serial < Slots[B].Serial; });
	std::unordered_map<const FTickFunction*, int32> IndexOf;
	IndexOf.reserve(Registered.size());
	for (int32 Index = 0; Index < static_cast<int32>(Registered.size()); ++Index)
	{
		IndexOf.emplace(Slots[Registered[Index]].Function, Index);
	}

	// Effective group: the latest of its own and its prerequisites' groups.
	std::vector<int32> Effective(Registered.size(), -1);
	std::vector<uint8> Visiting(Registered.size(), 0);
	// Follows prerequisites recursively and stores each result in Effective. A TG_PrePhysics
	// function that waits for a TG_PostPhysics one lands in TG_PostPhysics, because it could not
	// run after it otherwise. Visiting marks the functions on the current path, which ends the
	// recursion on a cycle.
	auto Resolve = [&](auto&& Self, int32 Index) -> int32
	{
		if (Effective[Index] >= 0)
		{
			return Effective[Index];
		}
		const FTickFunction& Function = *Slots[Registered[Index]].Function;
		if (Visiting[Index])
		{
			// A cycle: fall back to the function's own group.
			return Function.TickGroup;
		}
		Visiting[Index] = 1;
		int32 Group = Function.TickGroup;
		for (const FTickPrerequisite& Prerequisite : Function.Prerequisites)
		{
			if (FTickFunction* Other = Prerequisite.Get())
			{
				auto Found = IndexOf.find(Other);
				if (Found != IndexOf.end())
				{
					Group = std::max(Group, Self(Self, Found->second));
				}
			}
		}
		Visiting[Index] = 0;
		Effective[Index] = Group;
		return Group;
	};

	for (int32 Index = 0; Index < static_cast<int32>(Registered.size()); ++Index)
	{
		const int32 Group = std::min<int32>(Resolve(Resolve, Index), TG_MAX - 1);
		const FSlot& Slot = Slots[Registered[Index]];
		// Stores the function's own group beside the effective one it was filed under. StartFrame
		// compares against the own group; comparing against the effective one would force a
		// rebuild every frame for each function that was moved later.
		Order[Group].push_back(FOrdered{Registered[Index], Slot.Serial, Slot.Function->TickGroup});
	}
	for (std::vector<FOrdered>& Group : Order)
	{
		SortGroup(Group);
	}
}

void FTickTaskManager::SortGroup(std::vector<FOrdered>& Group)
{
	const int32 Count = static_cast<int32>(Group.size());
	if (Count < 2)
	{
		return;
	}
	std::unordered_map<const FTickFunction*, int32> IndexOf;
	IndexOf.reserve(Count);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		IndexOf.emplace(Slots[Group[Index].Slot].Function, Index);
	}

	// Edges Before -> After.
	std::vector<std::vector<int32>> Out(Count);
	std::vector<int32> InDegree(Count, 0);
	auto AddEdge = [&](int32 Before, int32 After)
	{
		Out[Before].push_back(After);
		++InDegree[After];
	};
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Only prerequisites in this same group become edges. One in an earlier group has already
		// had its turn, and an unregistered one imposes no order.
		for (const FTickPrerequisite& Prerequisite : Slots[Group[Index].Slot].Function->Prerequisites)
		{
			if (FTickFunction* Other = Prerequisite.Get())
			{
				auto Found = IndexOf.find(Other);
				if (Found != IndexOf.end() && Found->second != Index)
				{
					AddEdge(Found->second, Index);
				}
			}
		}
	}

	// Implicit prerequisites, unless the graph already orders the pair the other way.
	std::vector<uint32> SeenStamp(Count, 0);
	uint32 Stamp = 0;
	std::vector<int32> Stack;
	// Depth-first search along the edges. Raising Stamp makes all earlier marks out of date, so
	// SeenStamp needs no clearing between searches.
	auto Reaches = [&](int32 From, int32 To)
	{
		++Stamp;
		Stack.assign(1, From);
		SeenStamp[From] = Stamp;
		while (!Stack.empty())
		{
			const int32 Node = Stack.back();
			Stack.pop_back();
			if (Node == To)
			{
				return true;
			}
			for (int32 Next : Out[Node])
			{
				if (SeenStamp[Next] != Stamp)
				{
					SeenStamp[Next] = Stamp;
					Stack.push_back(Next);
				}
			}
		}
		return false;
	};
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const FTickFunction* Implicit = Slots[Group[Index].Slot].Function->GetImplicitPrerequisite();
		if (!Implicit)
		{
			continue;
		}
		auto Found = IndexOf.find(Implicit);
		// Without edges of its own, nothing can order this function before its implicit prerequisite.
		if (Found != IndexOf.end() && Found->second != Index && (Out[Index].empty() || !Reaches(Index, Found->second)))
		{
			// Repeating an explicit edge does no harm: it is counted twice in InDegree and taken
			// off twice when the earlier function is placed.
			AddEdge(Found->second, Index);
		}
	}

	// Kahn's algorithm, lowest registration serial first among the ready ones.
	using FReady = std::pair<uint64, int32>;
	std::priority_queue<FReady, std::vector<FReady>, std::greater<FReady>> Ready;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (InDegree[Index] == 0)
		{
			Ready.emplace(Group[Index].Serial, Index);
		}
	}
	std::vector<FOrdered> Sorted;
	Sorted.reserve(Count);
	std::vector<uint8> Placed(Count, 0);
	// Places one function at a time as its prerequisites are done. With serials 1, 2 and 3, where
	// 1 waits for 3, the ready set starts as 2 and 3 and the result is 2, 3, 1.
	while (static_cast<int32>(Sorted.size()) < Count)
	{
		if (Ready.empty())
		{
			// A prerequisite cycle: break it at the earliest registered function left.
			if (!bReportedCycle)
			{
				bReportedCycle = true;
				UE_LOG(LogEngine, Warning, TEXT("FTickTaskManager::SortGroup: tick prerequisites form a cycle; breaking it at %s."),
					*Slots[Group[0].Slot].Function->DiagnosticMessage());
			}
			int32 Best = INDEX_NONE;
			for (int32 Index = 0; Index < Count; ++Index)
			{
				if (!Placed[Index] && (Best == INDEX_NONE || Group[Index].Serial < Group[Best].Serial))
				{
					Best = Index;
				}
			}
			// Its unmet edges are given up. When their sources are placed later, the Placed test
			// below skips the decrement, so the count stays at zero and the function is not queued
			// again.
			InDegree[Best] = 0;
			Ready.emplace(Group[Best].Serial, Best);
		}
		const int32 Index = Ready.top().second;
		Ready.pop();
		if (Placed[Index])
		{
			continue;
		}
		Placed[Index] = 1;
		Sorted.push_back(Group[Index]);
		for (int32 Next : Out[Index])
		{
			if (!Placed[Next] && --InDegree[Next] == 0)
			{
				Ready.emplace(Group[Next].Serial, Next);
			}
		}
	}
	Group = std::move(Sorted);
}

void FTickTaskManager::RunTickGroup(ETickingGroup Group)
{
	if (Group >= TG_MAX)
	{
		return;
	}
	// Copy: a tick may unregister functions (their slots are checked) but never touches the plan.
	const std::vector<FPlanned> Planned = Plan[Group];
	for (const FPlanned& Entry : Planned)
	{
		// Looked up afresh for each entry, because an earlier tick may have registered functions
		// and made Slots reallocate.
		FSlot& Slot = Slots[Entry.Slot];
		FTickFunction* Function = Slot.Function;
		if (!Function || Slot.Serial != Entry.Serial || !Function->bEnabled)
		{
			continue;
		}
		Function->LastTickGameTimeSeconds = WorldTimeSeconds;
		if (Function->TickInterval > 0.f)
		{
			// Steps from the planned time, not the actual one, so late frames do not shift the
			// grid: interval 0.5, due at 1.0 and run at 1.03, next is 1.5. Run at 1.6 instead, 1.5
			// has already passed and next becomes 2.1.
			double Next = Function->NextTickGameTimeSeconds >= 0.0 ? Function->NextTickGameTimeSeconds + Function->TickInterval
				: WorldTimeSeconds + Function->TickInterval;
			if (Next <= WorldTimeSeconds + DueTolerance)
			{
				// Fell behind by more than one interval: restart the grid from now.
				Next = WorldTimeSeconds + Function->TickInterval;
			}
			Function->NextTickGameTimeSeconds = Next;
		}
		// Comes last, after the times are stored, so a tick that changes its own interval or
		// enabled state is not overwritten. Function and Slot are not touched afterwards, as the
		// tick may have removed either.
		Function->ExecuteTick(Entry.DeltaTime, TickType);
	}
}

void FTickTaskManager::EndFrame()
{
	// Clears the plan only; the sorted order is kept for the next frame.
	for (std::vector<FPlanned>& Group : Plan)
	{
		Group.clear();
	}
}

std::vector<const FTickFunction*> FTickTaskManager::GetFramePlan(ETickingGroup Group) const
{
	std::vector<const FTickFunction*> Result;
	if (Group < TG_MAX)
	{
		for (const FPlanned& Entry : Plan[Group])
		{
			const FSlot& Slot = Slots[Entry.Slot];
			// Leaves out functions that were unregistered after the plan was made.
			if (Slot.Function && Slot.Serial == Entry.Serial)
			{
				Result.push_back(Slot.Function);
			}
		}
	}
	return Result;
}
