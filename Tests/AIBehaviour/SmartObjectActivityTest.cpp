// The game's smart-object component: one activity context per slot and activity definition, lookups by
// slot and tag, the contexts destroyed at end of play, the contexts and their slots reaching a client, the
// debug drawing behind "ks.stt.ShowSmartObject" and the data check.
#include "Core/Console/ConsoleManager.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystem.h"
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystemActor.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "Object/UObject/DataValidation.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// Tests how a smart-object component turns the slots of its definition into activity contexts and
// keeps them in step. MakeBench registers the types and tags and reads a four-slot definition from
// JSON; stations carry the component and get that definition, which registers it and creates five
// contexts. The tests then look contexts up, end play, replicate them to a client over a loopback
// network, and switch the debug drawing through console variables. Those variables are shared by
// the whole program, so a guard object puts them back after a test. Definitions must be made
// before the worlds that use them.
class ATestActivityStation : public AActor
{
	KCLASS(ATestActivityStation, AActor)

public:
	ATestActivityStation()
	{
		// The station replicates so that the network tests find a copy on the client; the
		// component is its root and comes with it as a default subobject.
		SetReplicates(true);
		SmartObject = CreateDefaultSubobject<UGX_SmartObjectComponent>(FName(TEXT("SmartObject")));
		SetRootComponent(SmartObject);
	}
	UGX_SmartObjectComponent* SmartObject = nullptr;
};

// A component whose owner answers that it is active: the debug switch is hooked at begin play.
class UTestActiveSmartObjectComponent : public UGX_SmartObjectComponent
{
	KCLASS(UTestActiveSmartObjectComponent, UGX_SmartObjectComponent)

public:
	UTestActiveSmartObjectComponent() = default;
	// Must be set before the station begins play, since that is when the answer decides whether
	// the switch is hooked; SpawnStation defers the spawn for this reason.
	bool bOwnerActive = true;
	// What an owner's script calls.
	void SetDefinitionAtRunTime(USmartObjectDefinition* InDefinition) { RegisterSmartObjectDefinitionToSubsystem(InDefinition); }

protected:
	// Replaces the component's own answer with the test's flag, so a test can have an active and
	// an idle owner side by side in one world.
	bool GetIsOwnerActive() const override { return bOwnerActive; }
};

class ATestActiveStation : public AActor
{
	KCLASS(ATestActiveStation, AActor)

public:
	ATestActiveStation()
	{
		// Replicates like the plain station, so that the test of the client side can check the
		// debug switch on a received copy.
		SetReplicates(true);
		SmartObject = CreateDefaultSubobject<UTestActiveSmartObjectComponent>(FName(TEXT("SmartObject")));
		SetRootComponent(SmartObject);
	}
	UTestActiveSmartObjectComponent* SmartObject = nullptr;
};

// The definition class is abstract: content names a concrete one.
class UTestStationActivity : public UGX_SmartObjectActivityDefinition
{
	KCLASS(UTestStationActivity, UGX_SmartObjectActivityDefinition)

public:
	UTestStationActivity() = default;
};

namespace
{
	// Slot 0 offers sitting and eating, slot 1 nothing, slot 2 sitting, slot 3 sleeping and eating (five
	// contexts over three slots).
	const char* const Bench = R"({ "Slots": [
		{ "BehaviorDefinitions": [ {"$Class": "TestStationActivity", "ActivityTag": "Activity.Rest.Sit"},
		                           {"$Class": "TestStationActivity", "ActivityTag": "Activity.Eat"} ] },
		{ },
		{ "BehaviorDefinitions": [ {"$Class": "TestStationActivity", "ActivityTag": "Activity.Rest.Sit"} ] },
		{ "BehaviorDefinitions": [ {"$Class": "TestStationActivity", "ActivityTag": "Activity.Rest.Sleep"},
		                           {"$Class": "TestStationActivity", "ActivityTag": "Activity.Eat"} ] } ] })";

	// Registers the tag as well as returning it, so a test can name a tag without caring whether
	// it has been used before; asking again for the same name gives an equal tag.
	FGameplayTag Tag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	// In the transient package unless AssetPath names a content package: then a client resolves the
	// definition (and its activity definitions) by path, as it does the game's content.
	USmartObjectDefinition* MakeBench(const TCHAR* AssetPath = nullptr)
	{
		// These calls are made for their effect: the classes have to be registered before ReadJson
		// meets a "$Class" name, and before the test worlds are created, which is why the fixtures
		// call MakeBench first.
		KestruneAIBehaviourTypes::RegisterTypes();
		ATestActivityStation::StaticClass();
		ATestActiveStation::StaticClass();
		UGX_DebugTextInWorldSubsystem::StaticClass();
		UTestStationActivity::StaticClass();
		// The tags must exist before the JSON that refers to them is read.
		for (const TCHAR* Name : {TEXT("Activity.Rest.Sit"), TEXT("Activity.Rest.Sleep"), TEXT("Activity.Eat")})
		{
			Tag(Name);
		}
		USmartObjectDefinition* Definition = AssetPath ? NewObject<USmartObjectDefinition>(CreatePackage(AssetPath), FName(TEXT("Bench")))
													 : NewObject<USmartObjectDefinition>();
		FString Error;
		// A failed read is reported with its message, but the definition is returned even so,
		// since the function has a value to return and cannot use an ASSERT.
		EXPECT_TRUE(Definition->ReadJson(nlohmann::json::parse(Bench), &Error)) << *Error;
		return Definition;
	}

	// Indexes straight into the slots and their definitions without a range check, so callers must
	// name a pair that Bench has; slot 1, for example, has no definitions to ask for.
	UGX_SmartObjectActivityDefinition* Activity(const USmartObjectDefinition* Definition, int32 Slot, int32 Index)
	{
		return Cast<UGX_SmartObjectActivityDefinition>(Definition->GetSlots()[Slot].BehaviorDefinitions[Index].Get());
	}

	class SmartObjectActivityTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Definition = MakeBench();
			World = std::make_unique<FTestWorld>();
			Station = World->Get()->SpawnActor<ATestActivityStation>();
			// The definition is set on a station that has already been spawned; this registers it,
			// so the handle can be read just after.
			Station->SmartObject->SetDefinition(Definition);
			Component = Station->SmartObject;
			Handle = Component->GetRegisteredHandle();
		}
		void TearDown() override { World.reset(); }

		// Puts a slot handle together from the registered object and an index, without asking
		// whether that slot has contexts. Slot(1) is thus a proper handle under which none are
		// found.
		FSmartObjectSlotHandle Slot(int32 Index) const { return FSmartObjectSlotHandle(Handle, Index); }

		USmartObjectDefinition* Definition = nullptr;
		std::unique_ptr<FTestWorld> World;
		ATestActivityStation* Station = nullptr;
		UGX_SmartObjectComponent* Component = nullptr;
		FSmartObjectHandle Handle;
	};
}

TEST_F(SmartObjectActivityTest, OneContextPerSlotAndDefinitionFoundBySlot)
{
	ASSERT_TRUE(Handle.IsValid());
	// One context per definition: 2 in slot 0, none in slot 1, 1 in slot 2 and 2 in slot 3 make 5.
	ASSERT_EQ(Component->GetAllActivityContexts().Num(), 5);
	EXPECT_EQ(Component->GetTotalSlots(), 3) << "two definitions in slot 0 count it once; slot 1 has none";
	for (const UGX_ActivityContext* Context : Component->GetAllActivityContexts())
	{
		EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
		EXPECT_EQ(Context->GetOwnerActor(), Station);
		EXPECT_EQ(Context->GetSmartObjectComponent(), Component);
		// The component is the outer of its contexts, also for the purpose of naming and
		// replication as its subobjects.
		EXPECT_EQ(Context->GetOuter(), Component);
	}
	UGX_ActivityContext* SitAt0 = Component->GetActivityContext(Slot(0), Activity(Definition, 0, 0));
	UGX_ActivityContext* EatAt0 = Component->GetActivityContext(Slot(0), Activity(Definition, 0, 1));
	ASSERT_NE(SitAt0, nullptr);
	ASSERT_NE(EatAt0, nullptr);
	EXPECT_NE(SitAt0, EatAt0);
	EXPECT_EQ(SitAt0->GetSlotHandle(), Slot(0));
	// Slots 0 and 2 both offer the sitting tag, but through two separate definition objects. The
	// lookup goes by slot and object, so the right tag with the wrong object finds nothing.
	EXPECT_EQ(Component->GetActivityContext(Slot(2), Activity(Definition, 0, 0)), nullptr) << "slot 2 has its own sitting definition";
	EXPECT_NE(Component->GetActivityContext(Slot(2), Activity(Definition, 2, 0)), nullptr);
	EXPECT_EQ(Component->GetActivityContext(Slot(1), Activity(Definition, 0, 0)), nullptr);

	TArray<FSmartObjectSlotHandle> Slots;
	EXPECT_TRUE(Component->GetSmartObjectSlotHandles(Slots));
	// Slot 1 is included here, while GetTotalSlots above leaves it out: 4 slots exist, 3 of them
	// have contexts.
	EXPECT_EQ(Slots.Num(), 4);
	EXPECT_EQ(Component->GetActivityDefinitions().Num(), 5);
	EXPECT_EQ(Component->GetActivityDefinitionsBySlotHandle(Slot(3)).Num(), 2);
}

TEST_F(SmartObjectActivityTest, TagLookupsMatchHierarchically)
{
	const TArray<UGX_ActivityContext*> Eating = Component->GetActivityContextsByTag(Tag(TEXT("Activity.Eat")));
	// Eating is offered in slots 0 and 3, once in each.
	ASSERT_EQ(Eating.Num(), 2) << "two of five";
	for (const UGX_ActivityContext* Context : Eating)
	{
		EXPECT_EQ(Context->GetActivityDefinition()->GetActivityTag(), Tag(TEXT("Activity.Eat")));
	}
	// Sitting in slot 0, sitting in slot 2 and sleeping in slot 3 all lie under "Activity.Rest",
	// which makes 3; the two eating contexts do not.
	EXPECT_EQ(Component->GetActivityContextsByTag(Tag(TEXT("Activity.Rest"))).Num(), 3) << "the parent tag takes its children";
	EXPECT_EQ(Component->GetActivityDefinitionsByTag(Tag(TEXT("Activity.Rest"))).Num(), 3);
	TArray<UGX_SmartObjectActivityDefinition*> Found;
	// An empty set of tags matches nothing, although slot 0 has two definitions. It does not mean
	// "no filter".
	EXPECT_FALSE(Component->GetActivityDefinitionsByTagAndSlotHandle(Found, Slot(0), FGameplayTagContainer()));
	FGameplayTagContainer Sleep;
	Sleep.AddTag(Tag(TEXT("Activity.Rest.Sleep")));
	// Slot 3 has sleeping and eating, and the container names just sleeping, so one definition is
	// left: the first of that slot.
	EXPECT_TRUE(Component->GetActivityDefinitionsByTagAndSlotHandle(Found, Slot(3), Sleep));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found[0], Activity(Definition, 3, 0));
}

TEST_F(SmartObjectActivityTest, EndOfPlayDestroysTheContextsThatStayListed)
{
	// A copy of the list, taken before the station is destroyed, so the objects can be examined
	// whatever the component does with its own array.
	const TArray<UGX_ActivityContext*> Contexts = Component->GetAllActivityContexts();
	Station->Destroy();
	// The pointers stay in the list after the contexts have been destroyed, so code that walks it
	// at end of play has to test them with IsValid.
	ASSERT_EQ(Component->GetAllActivityContexts().Num(), 5);
	for (const UGX_ActivityContext* Context : Contexts)
	{
		EXPECT_FALSE(IsValid(Context));
	}
}

TEST(SmartObjectActivityNetTest, AClientReceivesTheContextsAndFindsThemBySlot)
{
	// Given a content path, so that the client can find the same definition objects by name. The
	// comparison of activity definitions below depends on it.
	USmartObjectDefinition* Definition = MakeBench(TEXT("/Game/Tests/SmartObjectActivityNet/Bench"));
	FTestWorld Server;
	FLoopbackNetwork Network(Server.Get(), NM_ListenServer);
	FTestWorld Client(EWorldType::Game, false);
	Network.AddClient(Client.Get());
	// The client world begins play after it has joined the network, and before the station is
	// spawned on the server.
	Client->BeginPlay();

	ATestActivityStation* Station = Server->SpawnActor<ATestActivityStation>();
	Station->SmartObject->SetDefinition(Definition);
	// The contexts are listed in slot order: two for slot 0, one for slot 2, then those of slot 3.
	// Index 3 is therefore the sleeping context of slot 3.
	UGX_ActivityContext* ServerContext = Station->SmartObject->GetAllActivityContexts()[3];
	// Changed away from Ready before the first network frame, so that the End seen on the client
	// must have been replicated and cannot be a fresh object's default.
	ServerContext->SetActivityState(EActivityContextState::End);
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Network.Tick(1.f / 30.f);
	}
	// The net id is the link between the two worlds: it is read from the server's driver and
	// turned into the client's own object by the client's driver.
	const uint32 NetId = Network.GetServerDriver()->GetNetIdForObject(Station);
	ATestActivityStation* Replica = Cast<ATestActivityStation>(Network.GetClientDriver(Client.Get())->GetObjectForNetId(NetId));
	ASSERT_NE(Replica, nullptr);
	const TArray<UGX_ActivityContext*> Received = Replica->SmartObject->GetAllActivityContexts();
	ASSERT_EQ(Received.Num(), 5);
	EXPECT_EQ(Replica->SmartObject->GetTotalSlots(), 3);
	for (int32 Index = 0; Index < Received.Num(); ++Index)
	{
		ASSERT_NE(Received[Index], nullptr) << Index;
		// The client has objects of its own. What agrees between the sides is their order, slot
		// handle and definition, while owner and component must be those on the client.
		EXPECT_NE(Received[Index], Station->SmartObject->GetAllActivityContexts()[Index]);
		EXPECT_EQ(Received[Index]->GetSlotHandle(), Station->SmartObject->GetAllActivityContexts()[Index]->GetSlotHandle()) << Index;
		EXPECT_EQ(Received[Index]->GetSmartObjectComponent(), Replica->SmartObject) << Index;
		EXPECT_EQ(Received[Index]->GetOwnerActor(), Replica) << Index;
		// Found under its own slot by its definition, as on the server.
		ASSERT_EQ(Received[Index]->GetActivityDefinition(), Station->SmartObject->GetAllActivityContexts()[Index]->GetActivityDefinition()) << Index;
		EXPECT_EQ(Replica->SmartObject->GetActivityContext(Received[Index]->GetSlotHandle(), Received[Index]->GetActivityDefinition()), Received[Index])
			<< Index;
	}
	EXPECT_EQ(Replica->SmartObject->GetActivityContext(FSmartObjectSlotHandle(), Received[0]->GetActivityDefinition()), nullptr)
		<< "nothing is filed under the invalid slot";
	EXPECT_EQ(Received[3]->GetActivityState(), EActivityContextState::End);
	EXPECT_EQ(Received[3]->GetSlotHandle(), FSmartObjectSlotHandle(Station->SmartObject->GetRegisteredHandle(), 3));
}

namespace
{
	// "ks.stt.ShowSmartObject" for the length of a test (back off at its end).
	class FShowSmartObjects
	{
	public:
		explicit FShowSmartObjects(bool bOn) { Set(bOn); }
		~FShowSmartObjects()
		{
			Set(false);
			// The distance is put back as well, since one test lowers it to 1000 and the value
			// would otherwise stay in force for the tests that follow.
			KestruneConsoleVariables::CVarShowSmartObjectDistance->Set(2500.f);
		}
		// Static, so a test can flip the switch in the middle while the guard object it made at
		// its start still turns it off at the end.
		static void Set(bool bOn) { KestruneConsoleVariables::CVarShowSmartObject->Set(bOn); }
	};

	// A standalone world with one local player whose pawn views the station from a distance along X.
	class SmartObjectDebugTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Definition = MakeBench();
			GameInstance = NewObject<UGameInstance>();
			GameInstance->Init();
			LocalPlayer = NewObject<ULocalPlayer>(GameInstance);
			ASSERT_NE(GameInstance->AddLocalPlayer(LocalPlayer, 0), INDEX_NONE);
			World = std::make_unique<FTestWorld>();
			// World and game instance have to know each other before the player controller is
			// spawned and given its local player.
			World->Get()->SetGameInstance(GameInstance);
			GameInstance->SetWorld(World->Get());
			Player = World->Get()->SpawnActor<APlayerController>();
			Player->SetPlayer(LocalPlayer);
			Viewer = World->Get()->SpawnActor<APawn>();
			// A bare pawn gets its root component by hand, because without one SetActorLocation
			// would have nothing to move and the viewing distance could not be set.
			Viewer->SetRootComponent(NewObject<USceneComponent>(Viewer));
			Viewer->GetRootComponent()->RegisterComponent();
			Player->Possess(Viewer);
			DebugActor = World->Get()->GetSubsystem<UGX_DebugTextInWorldSubsystem>()->GetActor<AGX_DebugTextInWorldSubsystemActor>();
			ASSERT_NE(DebugActor, nullptr);
		}
		void TearDown() override
		{
			// The world lets go of the game instance before it is destroyed; the instance is shut
			// down afterwards, when no world uses it any more.
			World->Get()->SetGameInstance(nullptr);
			World.reset();
			GameInstance->Shutdown();
			GameInstance->MarkAsGarbage();
		}

		ATestActiveStation* SpawnStation(bool bOwnerActive = true)
		{
			// The spawn is deferred so that the owner's flag and the definition are in place
			// before FinishSpawning lets the station begin play.
			ATestActiveStation* Station = World->Get()->SpawnActorDeferred<ATestActiveStation>(ATestActiveStation::StaticClass(), FTransform::Identity);
			Station->SmartObject->bOwnerActive = bOwnerActive;
			Station->SmartObject->SetDefinition(Definition);
			Station->FinishSpawning(FTransform::Identity);
			return Station;
		}

		// The lines the station handed the debug text this frame (one entry per context, joined lines).
		TArray<FString> DrawnFor(ATestActiveStation* Station) const
		{
			TArray<FString> Texts;
			// The texts are kept per actor. No entry means that nothing was drawn, which comes
			// back as an empty list and not as a failure.
			const FTextInWorldData* Data = DebugActor->GetDebugTextToDisplay().Find(TWeakObjectPtr<AActor>(Station));
			if (Data)
			{
				EXPECT_EQ(Data->PlayerController.Get(), Player);
				for (const FColoredText& Line : Data->ColoredTexts)
				{
					EXPECT_EQ(Line.Color, FColor::Yellow);
					Texts.Add(Line.Text);
				}
			}
			return Texts;
		}

		USmartObjectDefinition* Definition = nullptr;
		UGameInstance* GameInstance = nullptr;
		ULocalPlayer* LocalPlayer = nullptr;
		std::unique_ptr<FTestWorld> World;
		APlayerController* Player = nullptr;
		APawn* Viewer = nullptr;
		AGX_DebugTextInWorldSubsystemActor* DebugActor = nullptr;
	};
}

TEST_F(SmartObjectDebugTest, TicksOnlyWhileTheSwitchIsOnForAnActiveOwner)
{
	// Created with the switch off, but still needed for its destructor, which turns the switch off
	// again after the test has turned it on.
	FShowSmartObjects Show(false);
	ATestActiveStation* Station = SpawnStation();
	ATestActiveStation* Idle = SpawnStation(false);
	EXPECT_FALSE(Station->SmartObject->IsComponentTickEnabled());
	FShowSmartObjects::Set(true);
	// Read without a tick in between, so the component has to react to the change of the console
	// variable itself.
	EXPECT_TRUE(Station->SmartObject->IsShowingDebug());
	EXPECT_TRUE(Station->SmartObject->IsComponentTickEnabled());
	EXPECT_FALSE(Idle->SmartObject->IsComponentTickEnabled()) << "an owner that is not active never hooks the switch";
	EXPECT_FALSE(Idle->SmartObject->IsShowingDebug());
	FShowSmartObjects::Set(false);
	EXPECT_FALSE(Station->SmartObject->IsComponentTickEnabled());

	// Begun with the switch on: ticking from the start.
	FShowSmartObjects::Set(true);
	// This station begins play when the switch has already been turned, so no change will reach
	// it; it has to read the current value at begin play.
	EXPECT_TRUE(SpawnStation()->SmartObject->IsComponentTickEnabled());
	EXPECT_TRUE(Station->SmartObject->IsComponentTickEnabled());
}

TEST_F(SmartObjectDebugTest, DrawsEachContextsLinesUpToTheDistanceInclusive)
{
	FShowSmartObjects Show(true);
	KestruneConsoleVariables::CVarShowSmartObjectDistance->Set(1000.f);
	ATestActiveStation* Station = SpawnStation();
	struct FCase
	{
		double Distance;
		bool bDrawn;
	};
	// The limit is 1000: exactly 1000.0 is still drawn and 1000.5 is not. The last distance, 2500,
	// equals the value the guard puts back, so it would be drawn if the lower limit were not
	// obeyed.
	for (const FCase& Case : {FCase{0.0, true}, FCase{1000.0, true}, FCase{1000.5, false}, FCase{2500.0, false}})
	{
		SCOPED_TRACE(Case.Distance);
		Viewer->SetActorLocation(FVector(Case.Distance, 0.0, 0.0));
		// Clears what the previous case left, before the component adds its texts. Both ticks are
		// called by hand, so their order is fixed and no world tick interferes.
		DebugActor->Tick(0.f);
		Station->SmartObject->TickComponent(0.f, LEVELTICK_All, nullptr);
		const TArray<FString> Drawn = DrawnFor(Station);
		if (!Case.bDrawn)
		{
			EXPECT_TRUE(Drawn.IsEmpty());
			continue;
		}
		ASSERT_EQ(Drawn.Num(), 5) << "one text per context";
		// The first context's lines, joined without a trailing break.
		const UGX_ActivityContext* First = Station->SmartObject->GetAllActivityContexts()[0];
		// The context's name is made at run time and is therefore put into the expected text. Just
		// the start is compared, and the line break at the end is checked on its own.
		EXPECT_TRUE(Drawn[0].StartsWith(TEXT("---Activity Definition ---\nActivity Tag: Activity.Rest.Sit\n--- Activity Context ---\nActivity Context Name: ")
			+ First->GetName() + TEXT("\nActivity Context State: EActivityContextState::Ready\nTask Performer: No one"))) << *Drawn[0];
		EXPECT_FALSE(Drawn[0].EndsWith(TEXT("\n")));
		// Drawn once per tick: the debug text forgets them at its own tick.
		DebugActor->Tick(0.f);
		EXPECT_TRUE(DrawnFor(Station).IsEmpty());
	}

	// Without a viewer pawn (nor a spectator) nothing is drawn.
	Player->UnPossess();
	DebugActor->Tick(0.f);
	// The switch is still on and the distance limit unchanged, so the missing pawn is the sole
	// reason for the empty result.
	Station->SmartObject->TickComponent(0.f, LEVELTICK_All, nullptr);
	EXPECT_TRUE(DrawnFor(Station).IsEmpty());
}

TEST_F(SmartObjectDebugTest, DataCheckAsksForAValidationFilter)
{
	ATestActiveStation* Station = SpawnStation();
	FDataValidationContext Missing;
	const EDataValidationResult Result = Station->SmartObject->IsDataValid(Missing);
	// A station from SpawnStation has no ValidationFilter, which gives exactly one error. The
	// returned result stays NotValidated in spite of it, so the error has to be read from the
	// context.
	ASSERT_EQ(Missing.GetNumErrors(), 1);
	EXPECT_EQ(Missing.GetErrors()[0].ToString(),
		FString(TEXT("UGX_SmartObjectComponent::IsDataValid The smart object component on ")) + Station->GetName() + TEXT(" need a valid ValidationFilter."));
	EXPECT_EQ(Result, EDataValidationResult::NotValidated) << "the base's answer";

	FDataValidationContext Filtered;
	// Setting the class is enough to satisfy the check; no object of the filter is made.
	Station->SmartObject->ValidationFilter = USmartObjectSlotValidationFilter::StaticClass();
	Station->SmartObject->IsDataValid(Filtered);
	EXPECT_EQ(Filtered.GetNumErrors(), 0);

	FDataValidationContext Ownerless;
	// A component without an owner must still be able to report: the owner's name in the message
	// becomes "None".
	NewObject<UGX_SmartObjectComponent>()->IsDataValid(Ownerless);
	ASSERT_EQ(Ownerless.GetNumErrors(), 1);
	EXPECT_TRUE(Ownerless.GetErrors()[0].ToString().Contains(TEXT("component on None need")));
}

TEST_F(SmartObjectActivityTest, ReplicatedObjectHelpersRefuseNullAndDyingContexts)
{
	UGX_ActivityContext* Context = Component->GetAllActivityContexts()[0];
	EXPECT_FALSE(Component->RegisterReplicatedObject(nullptr));
	EXPECT_FALSE(Component->UnregisterReplicatedObject(nullptr, true));
	// The flag decides about destruction: with false the context is taken off the list but lives
	// on, and can be registered again as shown below.
	EXPECT_TRUE(Component->UnregisterReplicatedObject(Context, false));
	EXPECT_TRUE(IsValid(Context)) << "kept unless asked";
	EXPECT_TRUE(Component->RegisterReplicatedObject(Context));
	// With true the context is destroyed too. From then on both helpers refuse it, although the
	// pointer itself is not null.
	EXPECT_TRUE(Component->UnregisterReplicatedObject(Context, true));
	EXPECT_FALSE(IsValid(Context));
	EXPECT_FALSE(Component->RegisterReplicatedObject(Context));
	EXPECT_FALSE(Component->UnregisterReplicatedObject(Context, true));
}

TEST(SmartObjectActivityNetTest, AClientNeitherTicksForDebugNorRegistersReplicatedObjects)
{
	// The definition stays in the transient package here, since this test compares the number of
	// contexts and not their activity definitions.
	USmartObjectDefinition* Definition = MakeBench();
	FShowSmartObjects Show(true);
	FTestWorld Server;
	FLoopbackNetwork Network(Server.Get(), NM_ListenServer);
	FTestWorld Client(EWorldType::Game, false);
	Network.AddClient(Client.Get());
	Client->BeginPlay();

	ATestActiveStation* Station = Server->SpawnActorDeferred<ATestActiveStation>(ATestActiveStation::StaticClass(), FTransform::Identity);
	Station->SmartObject->SetDefinition(Definition);
	Station->FinishSpawning(FTransform::Identity);
	// Shows that the switch works on the server, so the client's idle tick below is down to the
	// client's role and not to the switch being off.
	EXPECT_TRUE(Station->SmartObject->IsComponentTickEnabled());
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Network.Tick(1.f / 30.f);
	}
	const uint32 NetId = Network.GetServerDriver()->GetNetIdForObject(Station);
	ATestActiveStation* Replica = Cast<ATestActiveStation>(Network.GetClientDriver(Client.Get())->GetObjectForNetId(NetId));
	ASSERT_NE(Replica, nullptr);
	// Begin play is the moment at which the switch would be hooked, so the replica must have
	// passed it for the next check to mean anything.
	EXPECT_TRUE(Replica->HasActorBegunPlay());
	EXPECT_FALSE(Replica->SmartObject->IsComponentTickEnabled()) << "the switch is hooked only on the authority";
	// Turned off and on again, because a replica that had hooked the switch would begin to tick at
	// the change, even if it had missed the value at the start.
	FShowSmartObjects::Set(false);
	FShowSmartObjects::Set(true);
	EXPECT_FALSE(Replica->SmartObject->IsComponentTickEnabled());
	ASSERT_EQ(Replica->SmartObject->GetAllActivityContexts().Num(), 5);
	UGX_ActivityContext* Received = Replica->SmartObject->GetAllActivityContexts()[0];
	EXPECT_FALSE(Replica->SmartObject->RegisterReplicatedObject(Received));
	// Destruction is asked for, but the client is refused before it comes to that, so the received
	// context has to be valid afterwards.
	EXPECT_FALSE(Replica->SmartObject->UnregisterReplicatedObject(Received, true));
	EXPECT_TRUE(IsValid(Received));
}

TEST_F(SmartObjectDebugTest, ADefinitionSetAtRunTimeRegistersAtOnceAndASecondChangesNothing)
{
	ATestActiveStation* Station = World->Get()->SpawnActor<ATestActiveStation>();
	UTestActiveSmartObjectComponent* Component = Station->SmartObject;
	// Spawned without a definition, so the station has begun play with nothing registered. This is
	// the state in which an owner may still choose one.
	ASSERT_FALSE(Component->GetRegisteredHandle().IsValid());
	// Null is ignored and does not use up the one chance to set a definition, as the successful
	// call below shows.
	Component->SetDefinitionAtRunTime(nullptr);
	EXPECT_EQ(Component->GetDefinition(), nullptr);

	Component->SetDefinitionAtRunTime(Definition);
	EXPECT_EQ(Component->GetDefinition(), Definition);
	EXPECT_TRUE(Component->GetRegisteredHandle().IsValid()) << "registered at once";
	EXPECT_EQ(Component->GetAllActivityContexts().Num(), 5);

	// A second object with the same content as the first. Had it been accepted next to the first,
	// there would be 10 contexts and not 5.
	USmartObjectDefinition* Other = MakeBench();
	Component->SetDefinitionAtRunTime(Other);
	EXPECT_EQ(Component->GetDefinition(), Definition);
	EXPECT_EQ(Component->GetAllActivityContexts().Num(), 5) << "no second set of contexts";
}
