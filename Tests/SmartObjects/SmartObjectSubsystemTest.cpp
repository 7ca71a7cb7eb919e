// The smart-object subsystem: which worlds get one, registration, a claim's life (claim, occupy, free),
// refused claims and frees, slot-invalidation callbacks when an object goes, and slot-data mutation.
#include "SmartObjectTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Engine/EngineGlobals.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// The tests depend on these positions: slot 0 can only be sat on and carries a counter, slot 1
	// offers sitting before waving and has no data, and slot 2 is disabled.
	const char* const Bench = R"({
		"Slots": [
			{ "BehaviorDefinitions": [ { "$Class": "TestSitBehavior" } ], "Data": [ { "$Type": "TestSlotCounter" } ] },
			{ "BehaviorDefinitions": [ { "$Class": "TestSitBehavior" }, { "$Class": "TestWaveBehavior" } ] },
			{ "bEnabled": false }
		] })";

	// Gives each test a new world with one registered Bench object and one user, with no slot
	// claimed yet.
	class FSmartObjectWorld : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Comes before ReadDefinition, as the Bench text refers to the test types by name. It
			// runs for each test, so it has to stand being repeated.
			RegisterSmartObjectTestTypes();
			World = std::make_unique<FTestWorld>();
			Definition = ReadDefinition(Bench);
			ASSERT_NE(Definition, nullptr);
			Subsystem = USmartObjectSubsystem::GetCurrent(World->Get());
			ASSERT_NE(Subsystem, nullptr);
			// The location is away from the origin, so a slot transform left at its default would
			// be noticed.
			Object = SpawnSmartObject(World->Get(), Definition, FVector(500.0, 0.0, 0.0));
			Handle = Object->FindComponentByClass<USmartObjectComponent>()->GetRegisteredHandle();
			User = World->Get()->SpawnActor<AActor>();
		}
		void TearDown() override { World.reset(); }

		// The index is not checked, which the tests use to build handles for slots 3, 7 and 9 that
		// the object does not have.
		FSmartObjectSlotHandle Slot(int32 Index) const { return FSmartObjectSlotHandle(Handle, Index); }

		std::unique_ptr<FTestWorld> World;
		USmartObjectDefinition* Definition = nullptr;
		USmartObjectSubsystem* Subsystem = nullptr;
		AActor* Object = nullptr;
		AActor* User = nullptr;
		// A copy taken at registration. It keeps its value after the object goes, which lets the
		// tests ask about a handle that has become stale.
		FSmartObjectHandle Handle;
	};
}

TEST(SmartObjectSubsystemWorldsTest, ServerAndStandaloneWorldsHaveOneAndClientsNone)
{
	RegisterSmartObjectTestTypes();
	struct FCase
	{
		ENetMode NetMode;
		bool bExpected;
	};
	for (const FCase Case : {FCase{NM_Standalone, true}, FCase{NM_ListenServer, true}, FCase{NM_DedicatedServer, true}, FCase{NM_Client, false}})
	{
		// Created directly and not through FTestWorld, because the net mode has to be chosen for
		// each case.
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, nullptr, Case.NetMode);
		EXPECT_EQ(USmartObjectSubsystem::GetCurrent(World) != nullptr, Case.bExpected) << int(Case.NetMode);
		// The check above is an EXPECT, so a failing case still reaches this line and leaves no
		// world behind.
		World->DestroyWorld(false);
	}
}

TEST_F(FSmartObjectWorld, RegistersTheObjectWithItsSlotsAtTheComponentsTransform)
{
	EXPECT_TRUE(Handle.IsValid());
	EXPECT_TRUE(Subsystem->IsSmartObjectValid(Handle));
	TArray<FSmartObjectSlotHandle> Slots;
	Subsystem->GetAllSlots(Handle, Slots);
	ASSERT_EQ(Slots.Num(), 3);
	// Slots are listed in the order of the definition, so the list position equals the slot index.
	EXPECT_EQ(Slots[1], Slot(1));
	EXPECT_EQ(Subsystem->GetSlotState(Slot(0)), ESmartObjectSlotState::Free);
	EXPECT_EQ(Subsystem->GetSlotState(Slot(2)), ESmartObjectSlotState::Disabled);
	// Index 3 is one past the last slot: it answers Invalid, which is distinct from the Disabled
	// of an existing slot.
	EXPECT_EQ(Subsystem->GetSlotState(Slot(3)), ESmartObjectSlotState::Invalid);
	// The slots have no offset, so slot 0 coincides with the component at X 500.
	EXPECT_TRUE(Subsystem->GetSlotTransform(Slot(0))->GetLocation().Equals(FVector(500.0, 0.0, 0.0), 1e-6));
	EXPECT_EQ(Subsystem->GetSmartObjectComponent(Handle), Object->FindComponentByClass<USmartObjectComponent>());

	// A component without definition registers once its definition is set at run time.
	AActor* Late = SpawnSmartObject(World->Get(), nullptr);
	USmartObjectComponent* LateComponent = Late->FindComponentByClass<USmartObjectComponent>();
	EXPECT_FALSE(LateComponent->GetRegisteredHandle().IsValid());
	LateComponent->SetDefinition(Definition);
	EXPECT_TRUE(Subsystem->IsSmartObjectValid(LateComponent->GetRegisteredHandle()));
	// Both components share one definition, yet each registration has its own handle.
	EXPECT_NE(LateComponent->GetRegisteredHandle(), Handle);
}

TEST_F(FSmartObjectWorld, AClaimsLifeAndASecondClaimRefused)
{
	FScopedLogCapture Log(false);
	const FSmartObjectClaimHandle Claim = Subsystem->Claim(Slot(1), User, {}, ESmartObjectClaimPriority::High);
	ASSERT_TRUE(Claim.IsValid());
	EXPECT_EQ(Claim.SlotHandle, Slot(1));
	EXPECT_EQ(Subsystem->GetSlotState(Slot(1)), ESmartObjectSlotState::Claimed);
	EXPECT_EQ(Subsystem->GetSlotUser(Slot(1)), User);
	EXPECT_TRUE(Subsystem->IsClaimedSmartObjectValid(Claim));

	AActor* Other = World->Get()->SpawnActor<AActor>();
	EXPECT_FALSE(Subsystem->Claim(Slot(1), Other).IsValid());
	EXPECT_TRUE(Log.Contains(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning, TEXT("not free")));

	// Sitting is listed first in slot 1, so getting the waving definition proves that the class
	// made the choice and not the position.
	const USmartObjectBehaviorDefinition* Wave = Subsystem->MarkSlotAsOccupied(Claim, UTestWaveBehavior::StaticClass());
	ASSERT_NE(Wave, nullptr);
	EXPECT_TRUE(Wave->IsA<UTestWaveBehavior>());
	EXPECT_EQ(Subsystem->GetSlotState(Slot(1)), ESmartObjectSlotState::Occupied);
	// Occupied refuses a claim just as Claimed does; only Free lets one through.
	EXPECT_FALSE(Subsystem->Claim(Slot(1), Other).IsValid());

	// The claim handle from the start still serves here: occupying the slot did not replace it.
	EXPECT_TRUE(Subsystem->MarkSlotAsFree(Claim));
	EXPECT_EQ(Subsystem->GetSlotState(Slot(1)), ESmartObjectSlotState::Free);
	EXPECT_EQ(Subsystem->GetSlotUser(Slot(1)), nullptr);
	EXPECT_FALSE(Subsystem->IsClaimedSmartObjectValid(Claim));

	// The slot is free again: a new claim gets it, with a handle of its own; the old one holds nothing.
	const FSmartObjectClaimHandle Second = Subsystem->Claim(Slot(1), Other);
	ASSERT_TRUE(Second.IsValid());
	EXPECT_NE(Second, Claim);
	// The old handle names the same slot but not the current claim, so a late release by the first
	// user cannot take the slot from the second.
	EXPECT_FALSE(Subsystem->MarkSlotAsFree(Claim));
	// Succeeds only because the refused attempt just before left the second claim in place.
	EXPECT_TRUE(Subsystem->Release(Second));
}

TEST_F(FSmartObjectWorld, FailuresAnswerFailureWithALogLine)
{
	FScopedLogCapture Log(false);
	const FName Category(TEXT("LogSmartObject"));
	struct FCase
	{
		const char* Label;
		// Returns true if the operation went through, so each case expects false. The lambdas
		// refer to local variables and have to run within this test.
		TFunction<bool()> Attempt;
		const TCHAR* LogPart;
	};
	const FSmartObjectClaimHandle Claim = Subsystem->Claim(Slot(0), User);
	ASSERT_TRUE(Claim.IsValid());
	// Claimed and freed at once to obtain a handle that was once valid. Slot 1 is then free again,
	// so the "does not offer" case is refused for its filter and not for its state.
	const FSmartObjectClaimHandle Freed = Subsystem->Claim(Slot(1), User);
	ASSERT_TRUE(Subsystem->MarkSlotAsFree(Freed));
	// Slot 1 offers sitting and waving, nothing else.
	FSmartObjectRequestFilter Unoffered;
	// An actor class is no behaviour definition, so no slot can match this filter.
	Unoffered.BehaviorDefinitionClasses.Add(AActor::StaticClass());
	const FCase Cases[] = {
		{"claiming a claimed slot", [&] { return Subsystem->Claim(Slot(0), User).IsValid(); }, TEXT("not free")},
		{"claiming a disabled slot", [&] { return Subsystem->Claim(Slot(2), User).IsValid(); }, TEXT("Disabled")},
		{"claiming a slot that does not exist", [&] { return Subsystem->Claim(Slot(7), User).IsValid(); }, TEXT("no longer available")},
		{"claiming what the slot does not offer", [&] { return Subsystem->Claim(Slot(1), User, Unoffered).IsValid(); }, TEXT("offers no behaviour")},
		{"freeing a slot that is free", [&] { return Subsystem->MarkSlotAsFree(Freed); }, TEXT("does not hold")},
		{"occupying for a class the slot lacks", [&] { return Subsystem->MarkSlotAsOccupied(Claim, UTestWaveBehavior::StaticClass()) != nullptr; },
			TEXT("offers no behaviour definition of class")},
		{"an invalid claim handle", [&] { return Subsystem->MarkSlotAsFree(FSmartObjectClaimHandle()); }, TEXT("no longer available")},
		{"mutating a slot that does not exist", [&] { return Subsystem->MutateSlotData(Slot(9), [](const FSmartObjectSlotView&) {}); },
			TEXT("no longer available")},
	};
	for (const FCase& Case : Cases)
	{
		// Each attempt starts with an empty log. Several cases expect the same words, and a line
		// left from an earlier one would otherwise satisfy the check.
		Log.Clear();
		EXPECT_FALSE(Case.Attempt()) << Case.Label;
		EXPECT_TRUE(Log.Contains(Category, ELogVerbosity::Warning, Case.LogPart)) << Case.Label << "\n" << *Log.ToString();
	}
	// The failed occupation left the claim as it was.
	EXPECT_EQ(Subsystem->GetSlotState(Slot(0)), ESmartObjectSlotState::Claimed);

	// A gone object's handles.
	Object->Destroy();
	// Cleared after the destruction, so that the count below covers only the calls that follow.
	Log.Clear();
	EXPECT_FALSE(Subsystem->IsSmartObjectValid(Handle));
	EXPECT_FALSE(Subsystem->IsClaimedSmartObjectValid(Claim));
	// A null class accepts whatever the slot offers, so the failure here is due to the missing
	// object.
	EXPECT_EQ(Subsystem->MarkSlotAsOccupied(Claim, nullptr), nullptr);
	EXPECT_FALSE(Subsystem->Release(Claim));
	// Two of the four calls try to change something and log a warning; asking whether a handle is
	// valid is an ordinary question and adds none.
	EXPECT_EQ(Log.Count(Category, ELogVerbosity::Warning, TEXT("no longer available")), 2);
}

TEST_F(FSmartObjectWorld, UnregisteringCallsTheInvalidationCallbackOfEveryHeldSlot)
{
	const FSmartObjectClaimHandle Claimed = Subsystem->Claim(Slot(0), User);
	const FSmartObjectClaimHandle Occupied = Subsystem->Claim(Slot(1), User);
	// No class is demanded, so one of the two behaviours of slot 1 is returned and the slot
	// becomes occupied.
	ASSERT_NE(Subsystem->MarkSlotAsOccupied(Occupied, nullptr), nullptr);
	TArray<std::pair<FSmartObjectClaimHandle, ESmartObjectSlotState>> Calls;
	const FOnSlotInvalidated Record = FOnSlotInvalidated::CreateLambda(
		[&Calls](const FSmartObjectClaimHandle& ClaimHandle, ESmartObjectSlotState State) { Calls.Add({ClaimHandle, State}); });
	// The same delegate serves both slots; the claim handle it receives tells the calls apart.
	EXPECT_TRUE(Subsystem->RegisterSlotInvalidationCallback(Claimed, Record));
	EXPECT_TRUE(Subsystem->RegisterSlotInvalidationCallback(Occupied, Record));

	USmartObjectComponent* Component = Object->FindComponentByClass<USmartObjectComponent>();
	Component->UnregisterComponent();
	// Calls is complete as soon as UnregisterComponent returns, so the callbacks run inside it.
	// Slot 2 was never claimed and adds no call.
	ASSERT_EQ(Calls.Num(), 2);
	EXPECT_EQ(Calls[0].first, Claimed);
	// The callback gets the state in which the slot was held, although the slot is Invalid once
	// unregistering is over, as the last check shows.
	EXPECT_EQ(Calls[0].second, ESmartObjectSlotState::Claimed);
	EXPECT_EQ(Calls[1].first, Occupied);
	EXPECT_EQ(Calls[1].second, ESmartObjectSlotState::Occupied);
	EXPECT_FALSE(Subsystem->IsSmartObjectValid(Handle));
	EXPECT_FALSE(Component->GetRegisteredHandle().IsValid());
	EXPECT_EQ(Subsystem->GetSlotState(Slot(0)), ESmartObjectSlotState::Invalid);
}

TEST_F(FSmartObjectWorld, AnUnregisteredCallbackIsNotCalledAndCallbacksMayFreeTheirSlot)
{
	const FSmartObjectClaimHandle Quiet = Subsystem->Claim(Slot(0), User);
	const FSmartObjectClaimHandle Freeing = Subsystem->Claim(Slot(1), User);
	int32 QuietCalls = 0;
	bool bFreedInCallback = false;
	ASSERT_TRUE(Subsystem->RegisterSlotInvalidationCallback(Quiet,
		FOnSlotInvalidated::CreateLambda([&QuietCalls](const FSmartObjectClaimHandle&, ESmartObjectSlotState) { ++QuietCalls; })));
	ASSERT_TRUE(Subsystem->UnregisterSlotInvalidationCallback(Quiet));
	// This callback calls back into the subsystem while the object is being unregistered. The
	// claim must still hold at that moment, or the free would be refused.
	ASSERT_TRUE(Subsystem->RegisterSlotInvalidationCallback(Freeing,
		FOnSlotInvalidated::CreateLambda([this, &bFreedInCallback](const FSmartObjectClaimHandle& ClaimHandle, ESmartObjectSlotState)
			{ bFreedInCallback = Subsystem->MarkSlotAsFree(ClaimHandle); })));
	Object->FindComponentByClass<USmartObjectComponent>()->UnregisterComponent();
	EXPECT_EQ(QuietCalls, 0);
	// The flag starts as false, so true means both that the callback ran and that its free
	// succeeded.
	EXPECT_TRUE(bFreedInCallback);
}

TEST_F(FSmartObjectWorld, SlotDataIsCopiedPerObjectAndMutable)
{
	// Built from the very same definition object, so shared slot data would show up in its
	// counter.
	AActor* Second = SpawnSmartObject(World->Get(), Definition);
	const FSmartObjectHandle SecondHandle = Second->FindComponentByClass<USmartObjectComponent>()->GetRegisteredHandle();
	for (int32 Round = 0; Round < 3; ++Round)
	{
		// Three separate calls, so the count reaches 3 only if each one works on the stored record
		// and not on a temporary copy. The ASSERT inside leaves just the lambda, not the test.
		EXPECT_TRUE(Subsystem->MutateSlotData(Slot(0), [](const FSmartObjectSlotView& View)
			{
				FTestSlotCounter* Counter = View.GetStateDataPtr<FTestSlotCounter>();
				ASSERT_NE(Counter, nullptr);
				++Counter->Uses;
			}));
	}
	// Starts at -1, which is neither expected value, so a callback that never ran cannot pass as 0
	// uses.
	int32 FirstUses = -1;
	int32 SecondUses = -1;
	Subsystem->MutateSlotData(Slot(0), [&](const FSmartObjectSlotView& View) { FirstUses = View.GetStateDataPtr<FTestSlotCounter>()->Uses; });
	Subsystem->MutateSlotData(FSmartObjectSlotHandle(SecondHandle, 0),
		[&](const FSmartObjectSlotView& View) { SecondUses = View.GetStateDataPtr<FTestSlotCounter>()->Uses; });
	EXPECT_EQ(FirstUses, 3);
	EXPECT_EQ(SecondUses, 0);
	// The record in the definition is only the pattern for each object's copy and stays at 0 in
	// spite of the three changes.
	EXPECT_EQ(Definition->GetSlots()[0].Data[0].Get<FTestSlotCounter>().Uses, 0);
	// A slot without such a record has none to give.
	bool bHasCounter = true;
	// The flag starts as true, so the check also fails if the callback is not called. The view
	// itself is available for a slot without data; only the pointer is null.
	Subsystem->MutateSlotData(Slot(1), [&](const FSmartObjectSlotView& View) { bHasCounter = View.GetStateDataPtr<FTestSlotCounter>() != nullptr; });
	EXPECT_FALSE(bHasCounter);
}
