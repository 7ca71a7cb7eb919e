/*
 * Places the configured smart-object stations in a ring, sets creatures with an activity state
 * tree among them, and records how the slots are used. StartSmartObjects spawns the keeper actor
 * and runs Setup, which fills the station and creature lists that the later steps read. Tick then
 * polls slot states and context tasks and logs what changed, while delegates report context states
 * and the results of uses. Finish should run while the world still exists: it stops the creatures'
 * trees and sums up what is left. VerifyClient compares the stations with their replicas on the
 * in-process client.
 */
#include "ServerSmartObjects.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Core/Math/MathUtility.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/Assets/ContentClasses.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/SmartObjects/GX_UseActivityDefinitionStateTree.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "ServerCharacters.h"
#include "ServerNetwork.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "StateTree/StateTree.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerSmartObjects, Log, All)

namespace KestruneServer
{
	namespace
	{
		const TCHAR* const SmartObjectsSection = TEXT("/Script/KestruneServer.Server.SmartObjects");

		// Where the Index-th of Num stations stands round the ring (radians).
		double StationAngle(int32 Index, int32 Num)
		{
			// The quarter of pi turns the ring off the axes: four stations stand at 45, 135, 225
			// and 315 degrees. Num is raised to at least 1, so that an empty ring does not divide
			// by zero.
			return 2.0 * UE_DOUBLE_PI * double(Index) / double(FMath::Max(Num, 1)) + 0.25 * UE_DOUBLE_PI;
		}

		FString NameOf(const UObject* Object)
		{
			return Object ? Object->GetName() : FString(TEXT("(none)"));
		}

		FString TagOf(const UGX_ActivityContext* Context)
		{
			const UGX_SmartObjectActivityDefinition* Definition = Context ? Context->GetActivityDefinition() : nullptr;
			return Definition ? Definition->GetActivityTag().ToString() : FString(TEXT("(no activity)"));
		}

		// The contexts of the component, slot by slot in the subsystem's order.
		TArray<FSmartObjectSlotHandle> SlotsOf(const UGX_SmartObjectComponent& Component)
		{
			TArray<FSmartObjectSlotHandle> Slots;
			Component.GetSmartObjectSlotHandles(Slots);
			return Slots;
		}

		// A slot can carry several activities, each with its own context, so this filters the
		// component's contexts by slot handle. Invalid entries are dropped, and callers may
		// therefore use the results without checking them again.
		TArray<UGX_ActivityContext*> ContextsOfSlot(const UGX_SmartObjectComponent& Component, const FSmartObjectSlotHandle& Slot)
		{
			TArray<UGX_ActivityContext*> Contexts;
			for (UGX_ActivityContext* Context : Component.GetActivityContextAsArray())
			{
				if (IsValid(Context) && Context->GetSlotHandle() == Slot)
				{
					Contexts.Add(Context);
				}
			}
			return Contexts;
		}
	}

	AServerSmartObjects::AServerSmartObjects()
	{
		PrimaryActorTick.bCanEverTick = true;
	}

	double AServerSmartObjects::Now() const
	{
		const UWorld* World = GetWorld();
		// World time, so the durations and the reachability delay count game seconds and not
		// wall-clock seconds.
		return World ? World->GetTimeSeconds() : 0.0;
	}

	FString AServerSmartObjects::DescribeContext(const UGX_ActivityContext* Context)
	{
		// Takes null as well: the text then reads "(none)" for the owner, INDEX_NONE for the slot
		// and "(no activity)" for the tag.
		return FString::Printf(TEXT("%s slot %d, %s"), *NameOf(Context ? Context->GetOwnerActor() : nullptr),
			Context ? Context->GetSlotHandle().GetSlotIndex() : INDEX_NONE, *TagOf(Context));
	}

	// Stations come first and creatures second. A station or creature that fails is logged and
	// left out while the others go on, and the answer becomes false. A state tree or creature kind
	// that does not load ends the method at once, with the stations already placed and still
	// watched.
	bool AServerSmartObjects::Setup(std::optional<int32> NumCreatures)
	{
		UWorld* World = GetWorld();
		bool bAllPlaced = true;
		TArray<FString> StationClasses;
		GConfig->GetArray(SmartObjectsSection, TEXT("Stations"), StationClasses, GGameIni);
		const FVector Center = GetCreatureCenter(World);
		for (int32 Index = 0; Index < StationClasses.Num(); ++Index)
		{
			FString Error;
			UClass* Class = ContentClasses::FindOrLoadClass(StationClasses[Index], &Error);
			// The class comes from a config string, so it may load and still not be an actor,
			// which could not be spawned into the world.
			if (Class == nullptr || !Class->IsChildOf(AActor::StaticClass()))
			{
				UE_LOG(LogKestruneServerSmartObjects, Error, TEXT("Smart-object station %s refused: %s."), *StationClasses[Index],
					Class ? TEXT("not an actor class") : *Error);
				bAllPlaced = false;
				continue;
			}
			// Evenly round the ring, each turned so that the entrances (ahead of its slots) face the centre.
			const double Angle = StationAngle(Index, StationClasses.Num());
			// The angle depends on the configured index and count, not on how many stations
			// succeeded, so a refused station leaves a gap in the ring and the others keep their
			// places.
			const FVector Location = GroundedLocation(World, Center.X + StationRingRadius * FMath::Cos(Angle),
				Center.Y + StationRingRadius * FMath::Sin(Angle), Center.Z, 0.0);
			// The station stands at Angle as seen from the centre, so adding 180 degrees turns it
			// back towards the centre: a station at 45 degrees gets a yaw of 225.
			const FTransform Transform(FRotator(0.0, FMath::RadiansToDegrees(Angle) + 180.0, 0.0), Location);
			FActorSpawnParameters Params;
			Params.bNoFail = true;
			AActor* Actor = World->SpawnActor(Class, &Transform, Params);
			UGX_SmartObjectComponent* Component = Actor ? Actor->FindComponentByClass<UGX_SmartObjectComponent>() : nullptr;
			// An actor whose component did not register has no slots in the subsystem to claim or
			// watch, so it is not entered as a station.
			if (Component == nullptr || !Component->GetRegisteredHandle().IsValid())
			{
				UE_LOG(LogKestruneServerSmartObjects, Error, TEXT("Smart-object station %s: %s."), *StationClasses[Index],
					Actor ? TEXT("it is no registered smart object") : TEXT("it could not be spawned"));
				bAllPlaced = false;
				continue;
			}
			FStation& Station = Stations.AddDefaulted_GetRef();
			Station.Actor = Actor;
			Station.Component = Component;
			// Slots are assumed free at the start, so the first polling pass logs a slot just when
			// it is in some other state by then.
			Station.SlotStates.Init(uint8(ESmartObjectSlotState::Free), SlotsOf(*Component).Num());
			for (UGX_ActivityContext* Context : Component->GetActivityContextAsArray())
			{
				if (IsValid(Context))
				{
					// Bound to the contexts that exist now, right after the spawn. The delegate
					// reports state changes as they happen, while the slot states are polled in
					// Tick.
					Context->OnActivityContextStateChange.AddUObject(this, &AServerSmartObjects::HandleStateChange);
				}
			}
			LogStation(Station);
		}

		int32 Creatures = 0;
		GConfig->GetInt(SmartObjectsSection, TEXT("ActivityCreatures"), Creatures, GGameIni);
		// A count given by the caller wins over the config, zero included: with 4 configured, a
		// passed 0 spawns no creatures, and no value at all spawns 4.
		Creatures = NumCreatures.value_or(Creatures);
		FString KindPath;
		GConfig->GetString(SmartObjectsSection, TEXT("ActivityCreatureKind"), KindPath, GGameIni);
		GConfig->GetString(SmartObjectsSection, TEXT("ActivityStateTree"), TreePath, GGameIni);
		UStateTree* Tree = nullptr;
		UClass* Kind = nullptr;
		// Without creatures neither the tree nor the kind is loaded, so a config that places
		// stations alone need not name them.
		if (Creatures > 0)
		{
			FString Error;
			Tree = LoadObject<UStateTree>(nullptr, TreePath, &Error);
			// A tree can load as an object and still not be ready to run. The message then takes
			// the tree's own load error, while the loader's error explains a missing object.
			if (Tree == nullptr || !Tree->IsReadyToRun())
			{
				UE_LOG(LogKestruneServerSmartObjects, Error, TEXT("The activity state tree %s does not load: %s."), *TreePath,
					Tree ? *Tree->GetLoadError() : *Error);
				return false;
			}
			Kind = LoadCreatureKind(KindPath);
			if (Kind == nullptr)
			{
				return false;
			}
		}
		for (int32 Index = 0; Index < Creatures; ++Index)
		{
			// Inside the ring, each on the way from the centre to a station (in turn), a little aside.
			const int32 NumStations = FMath::Max(StationClasses.Num(), 1);
			// Creatures take the stations in turn, and each further round is turned by another
			// 0.35 radians so that they do not stand on one spot. With four stations, creature 0
			// stands at 45 + 20 = 65 degrees, and creature 5 belongs to station 1 in the second
			// round: 135 + 40 = 175 degrees.
			const double Angle = StationAngle(Index % NumStations, NumStations) + 0.35 * double(Index / NumStations + 1);
			const double Radius = 0.45 * StationRingRadius;
			const FVector Location = GroundedLocation(World, Center.X + Radius * FMath::Cos(Angle), Center.Y + Radius * FMath::Sin(Angle), Center.Z, 100.0);
			AGX_CharacterBase* Creature = SpawnCreature(World, Kind, KindPath, Location);
			if (Creature == nullptr)
			{
				bAllPlaced = false;
				continue;
			}
			// The tree is set before the component joins the play, which starts it on the authority.
			UGX_StateTreeComponent* Component = NewObject<UGX_StateTreeComponent>(Creature, UGX_StateTreeComponent::StaticClass(), FName(TEXT("ActivityStateTree")));
			FStateTreeReference Reference;
			Reference.SetStateTree(Tree);
			Component->SetStateTreeReference(Reference);
			Component->RegisterComponent();
			// Registering is what starts the tree, so a tree that is not running here did not
			// start. The creature stays in the world, but its component is not listed among those
			// that Finish stops.
			if (!Component->IsRunning())
			{
				UE_LOG(LogKestruneServerSmartObjects, Error, TEXT("Creature %s: the activity state tree %s does not run."), *Creature->GetName(), *TreePath);
				bAllPlaced = false;
				continue;
			}
			CreatureTrees.Add(Component);
		}
		// Counted from the components after all placing is done, so the summary covers the
		// stations that were accepted and not the configured number.
		int32 NumSlots = 0;
		int32 NumContexts = 0;
		for (const FStation& Station : Stations)
		{
			NumSlots += SlotsOf(*Station.Component).Num();
			NumContexts += Station.Component->GetActivityContextAsArray().Num();
		}
		UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Smart objects: %d placed, %d slots, %d activity contexts; %d creatures use them by the state tree %s."),
			Stations.Num(), NumSlots, NumContexts, CreatureTrees.Num(), *TreePath);
		return bAllPlaced;
	}

	void AServerSmartObjects::LogStation(const FStation& Station) const
	{
		const UGX_SmartObjectComponent& Component = *Station.Component;
		const TArray<FSmartObjectSlotHandle> Slots = SlotsOf(Component);
		UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Smart object %s (%s) placed at %s: %d slots, %d activity contexts."), *NameOf(Station.Actor.Get()),
			*NameOf(Component.GetDefinition()), *Station.Actor->GetActorLocation().ToString(), Slots.Num(), Component.GetActivityContextAsArray().Num());
		for (const FSmartObjectSlotHandle& Slot : Slots)
		{
			FString Contexts;
			for (const UGX_ActivityContext* Context : ContextsOfSlot(Component, Slot))
			{
				// Contexts of one slot are joined into a single line, with a comma put before each
				// one but the first.
				Contexts += FString::Printf(TEXT("%s%s (%s, %s)"), Contexts.IsEmpty() ? TEXT("") : TEXT(", "), *TagOf(Context), *Context->GetName(),
					*LexToString(Context->GetActivityState()));
			}
			const USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
			// Without a subsystem the transform stays unset and the slot is logged as "(nowhere)".
			const TOptional<FTransform> Transform = Subsystem ? Subsystem->GetSlotTransform(Slot) : TOptional<FTransform>();
			UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Smart object %s slot %d at %s: %s."), *NameOf(Station.Actor.Get()), Slot.GetSlotIndex(),
				Transform.IsSet() ? *Transform.GetValue().GetLocation().ToString() : TEXT("(nowhere)"),
				Contexts.IsEmpty() ? TEXT("no activity") : *Contexts);
		}
	}

	void AServerSmartObjects::LogReachability() const
	{
		for (const FStation& Station : Stations)
		{
			const UGX_SmartObjectComponent* Component = Station.Component.Get();
			if (Component == nullptr)
			{
				continue;
			}
			for (const FSmartObjectSlotHandle& Slot : SlotsOf(*Component))
			{
				const TArray<UGX_ActivityContext*> Contexts = ContextsOfSlot(*Component, Slot);
				if (Contexts.IsEmpty())
				{
					continue;
				}
				// Whether a slot can be reached is asked through its first context alone, and the
				// answer is logged once for the slot. Slots without a context have nothing to ask
				// and are left out.
				const FSmartObjectSlotEntranceLocationResult Reach = Contexts[0]->CanBeReached();
				if (Reach.bIsValid)
				{
					UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Smart object %s slot %d: reachable, entrance at %s."), *NameOf(Station.Actor.Get()),
						Slot.GetSlotIndex(), *Reach.Location.ToString());
				}
				else
				{
					UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Smart object %s slot %d: not reachable."), *NameOf(Station.Actor.Get()), Slot.GetSlotIndex());
				}
			}
		}
	}

	void AServerSmartObjects::HandleStateChange(UGX_ActivityContext* Context, EActivityContextState State)
	{
		UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Activity context %s (%s): %s."), *NameOf(Context), *DescribeContext(Context), *LexToString(State));
	}

	void AServerSmartObjects::Tick(float DeltaSeconds)
	{
		Super::Tick(DeltaSeconds);
		// Runs once, on the first tick at or after the set time. The flag is shared with Finish,
		// which makes up for the check when the run ends earlier.
		if (!bReachabilityLogged && Now() >= ReachabilityCheckSeconds)
		{
			bReachabilityLogged = true;
			LogReachability();
		}
		NoticeSlotStates();
		NoticeUses();
	}

	// Logs a slot when its state differs from the one seen on the last pass. What changes and
	// changes back between two passes leaves no line.
	void AServerSmartObjects::NoticeSlotStates()
	{
		const USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
		if (Subsystem == nullptr)
		{
			return;
		}
		for (FStation& Station : Stations)
		{
			const UGX_SmartObjectComponent* Component = Station.Component.Get();
			if (Component == nullptr)
			{
				continue;
			}
			for (const FSmartObjectSlotHandle& Slot : SlotsOf(*Component))
			{
				const ESmartObjectSlotState State = Subsystem->GetSlotState(Slot);
				const int32 Index = Slot.GetSlotIndex();
				// The stored states are indexed by slot index, so the array grows to fit: index 3
				// with two entries stored makes it four long.
				if (Station.SlotStates.Num() <= Index)
				{
					Station.SlotStates.SetNum(Index + 1);
				}
				if (Station.SlotStates[Index] == uint8(State))
				{
					continue;
				}
				Station.SlotStates[Index] = uint8(State);
				// The user is asked for after the change was seen, so a slot that has just become
				// free is usually logged without a name.
				const AActor* User = Subsystem->GetSlotUser(Slot);
				UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Smart object %s slot %d: %s%s."), *NameOf(Station.Actor.Get()), Index,
					*StaticEnum<ESmartObjectSlotState>()->GetNameStringByValue(int64(State)),
					User ? *FString::Printf(TEXT(" by %s"), *User->GetName()) : TEXT(""));
			}
		}
	}

	// Finds new uses by looking for contexts that have a task. The task identifies the use: the
	// same task on the next tick is already listed, while a new task on the same context opens a
	// second entry. Ended uses stay in the list for the summary in Finish.
	void AServerSmartObjects::NoticeUses()
	{
		for (const FStation& Station : Stations)
		{
			const UGX_SmartObjectComponent* Component = Station.Component.Get();
			if (Component == nullptr)
			{
				continue;
			}
			for (UGX_ActivityContext* Context : Component->GetActivityContextAsArray())
			{
				UAITask* Task = IsValid(Context) ? Context->GetTaskOwner() : nullptr;
				if (Task == nullptr || Uses.ContainsByPredicate([Task](const FUse& Use) { return Use.Task.Get() == Task; }))
				{
					continue;
				}
				FUse& Use = Uses.AddDefaulted_GetRef();
				Use.Task = Task;
				Use.Context = Context;
				// Name and description are copied as text now, because the creature or the context
				// may be gone when the result is logged.
				Use.Creature = NameOf(Context->GetTaskPerformer());
				Use.Describe = DescribeContext(Context);
				Use.StartSeconds = Now();
				UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Creature %s uses smart object %s."), *Use.Creature, *Use.Describe);
				// Called last, when the entry is filled in, so that a result arriving afterwards
				// finds the task, the texts and the start time.
				BindUseResult(Use);
			}
		}
	}

	// Connects the task's two results to EndUse. A task of another class offers no such delegates
	// here, so its use gets no result and counts as still running in the summary.
	void AServerSmartObjects::BindUseResult(FUse& Use)
	{
		UGX_UseActivityDefinitionStateTree* Task = Cast<UGX_UseActivityDefinitionStateTree>(Use.Task.Get());
		if (Task == nullptr)
		{
			return;
		}
		// The lambdas keep the task as a weak key and look the entry up again when they fire. A
		// reference to Use would dangle once Uses grows and moves its elements.
		const TWeakObjectPtr<UAITask> Key = Task;
		const auto Ended = [this, Key](bool bSucceeded) {
			if (FUse* Found = Uses.FindByPredicate([&Key](const FUse& Candidate) { return Candidate.Task == Key; }))
			{
				EndUse(*Found, bSucceeded);
			}
		};
		// Bound weakly to this actor, so a task that outlives the keeper does not call into a
		// destroyed object.
		Task->OnSucceeded.AddWeakLambda(this, [Ended]() { Ended(true); });
		Task->OnFailed.AddWeakLambda(this, [Ended]() { Ended(false); });
	}

	void AServerSmartObjects::EndUse(FUse& Use, bool bSucceeded)
	{
		// The first result counts. A later one for the same use would otherwise add to the totals
		// twice.
		if (Use.bEnded)
		{
			return;
		}
		Use.bEnded = true;
		++(bSucceeded ? NumSucceeded : NumFailed);
		UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Creature %s used smart object %s: %s after %.2f s."), *Use.Creature, *Use.Describe,
			bSucceeded ? TEXT("Succeeded") : TEXT("Failed"), Now() - Use.StartSeconds);
	}

	// The order matters: uses are noticed first, then the trees are stopped, and the slots and
	// contexts are counted last. The totals thus include the results that stopping brings at once,
	// and a slot still held afterwards stands out.
	void AServerSmartObjects::Finish()
	{
		// A run shorter than the check still tells whether the slots can be reached.
		if (!bReachabilityLogged)
		{
			bReachabilityLogged = true;
			LogReachability();
		}
		// The uses still running end now, as the creatures' trees stop.
		NoticeUses();
		// Held weakly, because a creature may have been destroyed during the run; its tree is then
		// skipped.
		for (const TWeakObjectPtr<UGX_StateTreeComponent>& Tree : CreatureTrees)
		{
			if (UGX_StateTreeComponent* Component = Tree.Get())
			{
				Component->StopStateTree();
			}
		}
		const USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
		int32 NumSlots = 0;
		int32 FreeSlots = 0;
		int32 NumContexts = 0;
		int32 ReadyContexts = 0;
		for (const FStation& Station : Stations)
		{
			const UGX_SmartObjectComponent* Component = Station.Component.Get();
			// Without the subsystem no slot state can be read, so the station adds nothing to
			// either the slot or the context totals.
			if (Component == nullptr || Subsystem == nullptr)
			{
				continue;
			}
			for (const FSmartObjectSlotHandle& Slot : SlotsOf(*Component))
			{
				++NumSlots;
				const ESmartObjectSlotState State = Subsystem->GetSlotState(Slot);
				FreeSlots += State == ESmartObjectSlotState::Free ? 1 : 0;
				if (State != ESmartObjectSlotState::Free)
				{
					UE_LOG(LogKestruneServerSmartObjects, Warning, TEXT("Smart object %s slot %d is %s at exit (held by %s)."), *NameOf(Station.Actor.Get()),
						Slot.GetSlotIndex(), *StaticEnum<ESmartObjectSlotState>()->GetNameStringByValue(int64(State)), *NameOf(Subsystem->GetSlotUser(Slot)));
				}
			}
			for (const UGX_ActivityContext* Context : Component->GetActivityContextAsArray())
			{
				++NumContexts;
				// Invalid contexts count towards the total but not as Ready, so they show up as a
				// difference: three contexts with one invalid give at most 2 of 3.
				ReadyContexts += IsValid(Context) && Context->GetActivityState() == EActivityContextState::Ready ? 1 : 0;
			}
		}
		int32 Running = 0;
		for (const FUse& Use : Uses)
		{
			// The uses not marked as ended after the trees were stopped. Together with the
			// succeeded and failed ones they make up the length of Uses.
			Running += Use.bEnded ? 0 : 1;
		}
		UE_LOG(LogKestruneServerSmartObjects, Log,
			TEXT("Smart objects at exit: %d uses ended (Succeeded %d, Failed %d), %d still running; %d of %d slots free, %d of %d activity contexts Ready."),
			NumSucceeded + NumFailed, NumSucceeded, NumFailed, Running, FreeSlots, NumSlots, ReadyContexts, NumContexts);

		// With the console variable on, this counts the HUD texts that carry the activity context
		// heading, to be compared with the number of contexts. A missing player or HUD gives 0
		// texts and is not an error.
		if (KestruneConsoleVariables::CVarShowSmartObject.GetValueOnGameThread())
		{
			UWorld* World = GetWorld();
			const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
			const APlayerController* Player = GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr;
			const AHUD* HUD = Player ? Player->GetHUD() : nullptr;
			int32 Texts = 0;
			if (HUD)
			{
				for (const FDebugTextInfo& Text : HUD->GetDebugTextList())
				{
					Texts += Text.DebugText.Contains(TEXT("--- Activity Context ---")) ? 1 : 0;
				}
			}
			UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Smart-object debug text: %d texts of %d activity contexts on the HUD of %s."), Texts, NumContexts,
				*NameOf(Player));
		}
	}

	// Passes when the replica of each station has as many valid contexts as the server's component
	// lists, and each of them can be looked up again. A station that fails does not end the loop,
	// so the log covers the rest too.
	bool AServerSmartObjects::VerifyClient(const FServerNetwork& Network) const
	{
		bool bAllFound = true;
		for (const FStation& Station : Stations)
		{
			const AActor* Replica = Cast<AActor>(Network.ClientReplicaOf(Station.Actor.Get()));
			const UGX_SmartObjectComponent* Component = Replica ? Replica->FindComponentByClass<UGX_SmartObjectComponent>() : nullptr;
			if (Component == nullptr)
			{
				UE_LOG(LogKestruneServerSmartObjects, Error, TEXT("Client: smart object %s did not arrive."), *NameOf(Station.Actor.Get()));
				bAllFound = false;
				continue;
			}
			int32 Received = 0;
			int32 FoundBySlot = 0;
			TArray<FSmartObjectSlotHandle> Slots;
			for (UGX_ActivityContext* Context : Component->GetActivityContextAsArray())
			{
				if (!IsValid(Context))
				{
					continue;
				}
				++Received;
				Slots.AddUnique(Context->GetSlotHandle());
				// Looks the context up by its own slot and definition and expects the same object
				// back. This shows that the client's lookup works, beyond the contexts merely
				// being in the list.
				FoundBySlot += Component->GetActivityContext(Context->GetSlotHandle(), Context->GetActivityDefinition()) == Context ? 1 : 0;
			}
			const int32 Expected = Station.Component.IsValid() ? Station.Component->GetActivityContextAsArray().Num() : 0;
			UE_LOG(LogKestruneServerSmartObjects, Log, TEXT("Client: smart object %s arrived with %d of %d activity contexts over %d slots (%d counted), %d found by their slot."),
				*NameOf(Replica), Received, Expected, Slots.Num(), Component->GetTotalSlots(), FoundBySlot);
			// With 4 contexts on the server, 3 received and 3 found fails on the first comparison,
			// and 4 received with 3 found fails on the second.
			bAllFound = bAllFound && Received == Expected && FoundBySlot == Received;
		}
		return bAllFound;
	}

	AServerSmartObjects* StartSmartObjects(UWorld* World, std::optional<int32> NumCreatures)
	{
		AServerSmartObjects* SmartObjects = World ? World->SpawnActor<AServerSmartObjects>() : nullptr;
		if (SmartObjects == nullptr)
		{
			UE_LOG(LogKestruneServerSmartObjects, Error, TEXT("StartSmartObjects: the smart objects' keeper could not be spawned."));
			return nullptr;
		}
		// Setup's answer is not passed on: the keeper is returned even when some stations or
		// creatures were refused, and the log tells which. Null means that the keeper itself is
		// missing.
		SmartObjects->Setup(NumCreatures);
		return SmartObjects;
	}
}
