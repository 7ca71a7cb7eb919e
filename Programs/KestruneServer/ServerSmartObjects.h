// The server's smart objects: the stations of the default content (a list in the server's smart-object
// config section) placed on the terrain in a ring around the creatures' centre once the world is built,
// and the activity creatures that use them: each runs the activity state tree (eat, drink, then sit: for
// each claim a free slot nearby that offers it, find its entrance, walk there, perform the activity,
// release it) again and again.
//
// The log shows each station as it is placed (its slots and activity contexts), whether each slot can be
// reached once the navigation around the creatures is up, every state change of a context, each use as it
// starts and as it ends (creature, object, slot, activity tag, result), and at exit, after the creatures'
// trees are stopped, the uses counted per result and whether every slot is free and every context Ready;
// then what the in-process client received (the contexts, found by their slot), and the smart-object
// debug texts on the host's HUD while "ks.stt.ShowSmartObject" is on.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityTypes.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <optional>

class AGX_CharacterBase;
class UAITask;
class UGX_ActivityContext;
class UGX_SmartObjectComponent;
class UGX_StateTreeComponent;
class UWorld;

namespace KestruneServer
{
	class FServerNetwork;

	class AServerSmartObjects : public AActor
	{
		KCLASS(AServerSmartObjects, AActor)

	public:
		// The stations stand this far from the creatures' centre.
		static constexpr double StationRingRadius = 700.0;
		// Whether the slots can be reached is asked this long after the start (the navigation around the
		// creatures is built by then).
		static constexpr double ReachabilityCheckSeconds = 3.0;

		AServerSmartObjects();

		// Places the configured stations and spawns NumCreatures activity creatures among them (the
		// configured number when unset). False, with errors in the log, when a station or creature could
		// not be placed or its tree does not load (the others are still placed).
		bool Setup(std::optional<int32> NumCreatures);
		void Tick(float DeltaSeconds) override;

		// Stops the activity creatures' trees (ending their uses) and logs the uses and the state of every
		// slot and context.
		void Finish();
		// Logs what the in-process client received of each station: its contexts, each found by its slot.
		// False when one is missing or not found.
		bool VerifyClient(const FServerNetwork& Network) const;

		int32 GetNumStations() const { return Stations.Num(); }

	private:
		struct FStation
		{
			TWeakObjectPtr<AActor> Actor;
			TWeakObjectPtr<UGX_SmartObjectComponent> Component;
			// The slots' states as last seen (by slot index).
			TArray<uint8> SlotStates;
		};
		struct FUse
		{
			TWeakObjectPtr<UAITask> Task;
			TWeakObjectPtr<UGX_ActivityContext> Context;
			FString Creature;
			FString Describe;
			double StartSeconds = 0.0;
			bool bEnded = false;
		};

		void LogStation(const FStation& Station) const;
		void LogReachability() const;
		void HandleStateChange(UGX_ActivityContext* Context, EActivityContextState State);
		// "BP_Bench_C_0 slot 1, Activity.Rest.Sit".
		static FString DescribeContext(const UGX_ActivityContext* Context);
		void NoticeUses();
		void NoticeSlotStates();
		// The use ends with its task's result.
		void BindUseResult(FUse& Use);
		void EndUse(FUse& Use, bool bSucceeded);
		double Now() const;

		TArray<FStation> Stations;
		TArray<TWeakObjectPtr<UGX_StateTreeComponent>> CreatureTrees;
		TArray<FUse> Uses;
		int32 NumSucceeded = 0;
		int32 NumFailed = 0;
		bool bReachabilityLogged = false;
		FString TreePath;
	};

	// Spawns the smart objects' keeper and sets it up (see AServerSmartObjects::Setup). Null, with an error
	// in the log, when it cannot be spawned.
	AServerSmartObjects* StartSmartObjects(UWorld* World, std::optional<int32> NumCreatures);
}
