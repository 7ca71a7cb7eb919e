// Entrance validation: candidates for entry and exit, the slot-location fallback, priorities and
// distance, the slot overlap, projection onto navigation, the entrance overlap, the ground trace, the
// trajectory colliders and the exit rotation, over a floor with a navigation mesh and a few obstacles.
#include "SmartObjectTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Users of capsule radius 20, height 100, step 20; candidates are searched within 50 x 50 x 100.
class UTestEntranceFilter : public USmartObjectSlotValidationFilter
{
	KCLASS(UTestEntranceFilter, USmartObjectSlotValidationFilter)

public:
	// Only the entry parameters are filled in. The table's geometry is laid out around these
	// numbers, so a change here can turn expected results in the tests below.
	UTestEntranceFilter()
	{
		// A reach of 50 sideways is short on purpose for the "Edge" object: its first entrance
		// lies 150 beyond the floor, so the search cannot pull it back onto the mesh.
		EntryParameters.SearchExtents = FVector(50.0, 50.0, 100.0);
		// Standing on the floor, this body fills heights 0 to 100, so the beam that begins at 40
		// cuts through it, and a step of 20 does not change that.
		EntryParameters.UserCapsule = FSmartObjectUserCapsuleParams(20.f, 100.f, 20.f);
	}
};

namespace
{
	// Every object sits on one floor (X, Y in [-1500, 1500], top at Z = 0); each slot lies on its object.
	struct FPlacedObject
	{
		// JSON text with exactly one slot. The position of a record in "Data" becomes the entrance
		// index in the results, and records of other types count too: in "Blocked" the collision
		// record is 0, so the only entrance is e1.
		const char* Definition;
		// Offsets in the definition add to this location, as the objects are spawned without a
		// rotation: "Trajectory" at X 1200 with offset 200 puts its first entrance at X 1400.
		FVector Location;
	};
	// Built on the first call and shared by all tests of the fixture. The keys are the names that
	// the tests pass to Slots and QueryAll. Iteration follows the sorted names, not the order
	// written here, so nothing may depend on the order of spawning.
	const std::map<std::string, FPlacedObject>& Objects()
	{
		static const std::map<std::string, FPlacedObject> Placed = {
			// An entry 150 ahead and an exit 150 behind, the exit turned by 90 degrees.
			{"EntryExit", {R"({"Slots": [ {"Data": [
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 150}, "bIsExit": false},
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": -150}, "Rotation": {"Yaw": 90}, "bIsEntry": false} ]} ]})",
				FVector(-1200.0, 0.0, 0.0)}},
			// No entrance; the slot floats 40 above the floor.
			{"Bare", {R"({"Slots": [ {"Offset": {"Z": 40}} ]})", FVector(-600.0, 0.0, 0.0)}},
			// Two of priority 3 (100 and 300 ahead), one of priority 5 300 behind.
			{"Priorities", {R"({"Slots": [ {"Data": [
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 100}},
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 300}},
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": -300}, "SelectionPriority": 5} ]} ]})",
				FVector(0.0, 0.0, 0.0)}},
			// A block stands on the slot, which the user's body takes.
			{"Blocked", {R"({"Slots": [ {"Data": [
				{"$Type": "SmartObjectSlotUserCollision"},
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 200}} ]} ]})",
				FVector(600.0, 0.0, 0.0)}},
			// A low block stands between the first entrance (200 ahead) and the slot; the second (200 to the
			// side) has a clear way.
			{"Trajectory", {R"({"Slots": [ {"Data": [
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 200}},
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": 200}} ]} ]})",
				FVector(1200.0, 0.0, 0.0)}},
			// A beam floats across the first entrance, 40 to 140 above the floor.
			{"Overlap", {R"({"Slots": [ {"Data": [
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 200}},
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": -200}} ]} ]})",
				FVector(0.0, -800.0, 0.0)}},
			// Near the floor's edge: the first entrance lies 150 beyond it.
			{"Edge", {R"({"Slots": [ {"Data": [
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": 300}},
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": -150}} ]} ]})",
				FVector(0.0, 1350.0, 0.0)}},
		};
		return Placed;
	}

	// Each test gets its own world, mesh and set of objects, because SetUp runs anew for each one.
	// Tests may therefore spawn more objects without touching the others.
	class SmartObjectEntranceValidationTest : public ::testing::Test
	{
	protected:
		// Runs once, before the first SetUp. The classes that StaticClass returns are dropped; the
		// calls are made so that this has happened before a world is created or a definition is
		// read.
		static void SetUpTestSuite()
		{
			RegisterSmartObjectTestTypes();
			UTestEntranceFilter::StaticClass();
			UNavigationSystemV1::StaticClass();
		}

		void SetUp() override
		{
			World = std::make_unique<FTestWorld>();
			FTestSceneBuilder Scene(World->Get());
			// The 2D sizes are half extents, and the last number is the height. The first block
			// covers X 570 to 630 around the "Blocked" slot. The second spans X 1285 to 1315,
			// between the "Trajectory" slot at 1200 and its entrance at 1400; the side entrance at
			// (1200, 200) is reached along X 1200, where a body of radius 20 extends only to 1220.
			// The third starts at Z 40 and is the beam over the "Overlap" entrance at (200, -800).
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(1500.0, 1500.0))
				.Step(FVector(600.0, 0.0, 0.0), FVector2D(30.0, 30.0), 200.0)
				.Step(FVector(1300.0, 0.0, 0.0), FVector2D(15.0, 40.0), 100.0)
				.Step(FVector(200.0, -800.0, 40.0), FVector2D(30.0, 30.0), 100.0);
			UNavigationSystemV1* Navigation = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World->Get());
			ASSERT_NE(Navigation, nullptr);
			// The bounds reach 100 past the floor on each side and well above the tallest block
			// (200), so the edge of the mesh comes from the floor and not from the box.
			Navigation->AddNavigationBounds(FBox(FVector(-1600.0, -1600.0, -100.0), FVector(1600.0, 1600.0, 400.0)));
			// The mesh is built after the floor and blocks are placed, since it has to reflect
			// them, and before any query, since the requests take their navigation data from this
			// system.
			ASSERT_TRUE(Navigation->Build());
			Subsystem = USmartObjectSubsystem::GetCurrent(World->Get());
			ASSERT_NE(Subsystem, nullptr);
			// A failed ASSERT in here leaves SetUp at once, and the test body is then skipped, so
			// the tests may rely on Slots holding every name of the table.
			for (const auto& [Name, Placed] : Objects())
			{
				USmartObjectDefinition* Definition = ReadDefinition(Placed.Definition);
				ASSERT_NE(Definition, nullptr) << Name;
				AActor* Actor = SpawnSmartObject(World->Get(), Definition, Placed.Location);
				// The handle exists only once the spawned component has registered. Index 0 is
				// enough because each definition of the table has a single slot.
				Slots[Name] = FSmartObjectSlotHandle(Actor->FindComponentByClass<USmartObjectComponent>()->GetRegisteredHandle(), 0);
			}
		}
		// Subsystem is a plain pointer obtained through this world and is not cleared here, so
		// nothing may use it afterwards.
		void TearDown() override { World.reset(); }

		// The baseline that each case changes. There is no user actor to supply them, so the
		// filter and the navigation data must be set by hand or Init refuses the request. All else
		// keeps its default: entries are wanted, the slot fallback is off, and the projection,
		// trace, overlap and trajectory checks are on.
		FSmartObjectSlotEntranceLocationRequest MakeRequest() const
		{
			FSmartObjectSlotEntranceLocationRequest Request;
			Request.ValidationFilter = UTestEntranceFilter::StaticClass();
			Request.NavigationData = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World->Get())->GetDefaultNavDataInstance();
			return Request;
		}

		// Every candidate of the slot, valid or not, in the order they are checked.
		std::vector<FSmartObjectSlotEntranceLocationResult> QueryAll(const std::string& Object, const FSmartObjectSlotEntranceLocationRequest& Request) const
		{
			// An object name missing from the table makes at() throw instead of quietly querying
			// an empty handle.
			const FSmartObjectSlotHandle Slot = Slots.at(Object);
			FSmartObjectValidationContext Context;
			// The context must be initialised with the same request before the query uses it.
			// EXPECT is used because ASSERT cannot return from a function that yields a value.
			EXPECT_TRUE(Context.Init(World->Get(), Request, nullptr));
			const USmartObjectDefinition* Definition = Subsystem->GetDefinition(Slot.SmartObjectHandle);
			std::vector<FSmartObjectSlotEntranceLocationResult> Results;
			// This goes below FindEntranceLocationForSlot, which answers with the first valid
			// candidate only; here the rejected ones are seen as well. The default entrance handle
			// singles out no entrance, and the callback returns true each time, so the whole list
			// comes through.
			SmartObjectEntranceValidation::QueryValidatedSlotEntranceLocations(*World->Get(), Context, Request, Slot, *Definition->GetSlot(0),
				*Subsystem->GetSlotTransform(Slot), FSmartObjectSlotEntranceHandle(), [&Results](const FSmartObjectSlotEntranceLocationResult& Result)
				{
					Results.push_back(Result);
					return true;
				});
			return Results;
		}

		std::unique_ptr<FTestWorld> World;
		USmartObjectSubsystem* Subsystem = nullptr;
		// The slot of each table object by name, filled in SetUp and valid only for the world of
		// the current test.
		std::map<std::string, FSmartObjectSlotHandle> Slots;
	};

	// "e2" entrance record 2, "s" the slot location; a "!" after it marks a rejected candidate.
	std::string Describe(const std::vector<FSmartObjectSlotEntranceLocationResult>& Results)
	{
		// For example, the "Trajectory" object gives "e0! e1": record 0 was checked first and
		// rejected, then record 1 passed. One string thus holds order, identity and validity, and
		// a mismatch prints readably.
		std::string Text;
		for (const FSmartObjectSlotEntranceLocationResult& Result : Results)
		{
			// The text is empty only before the first result, as each result adds at least one
			// character, so there is no leading blank.
			Text += Text.empty() ? "" : " ";
			Text += Result.EntranceHandle.Type == FSmartObjectSlotEntranceHandle::EType::Slot ? "s" : "e" + std::to_string(Result.EntranceHandle.Index);
			Text += Result.bIsValid ? "" : "!";
		}
		return Text;
	}
}

TEST_F(SmartObjectEntranceValidationTest, TheTableOfCandidatesAndChecks)
{
	using FRequestChange = void (*)(FSmartObjectSlotEntranceLocationRequest&);
	struct FCase
	{
		const char* Label;
		const char* Object;
		// A plain function pointer, so the lambdas in the table cannot capture anything; each one
		// works on the request it is handed.
		FRequestChange Change;
		// In the format of Describe. An empty string means that there were no candidates at all,
		// which differs from candidates that were all rejected.
		const char* Expected;
	};
	// The cases isolate one check by switching off others that would reject the same candidate.
	// "Blocked" fails twice over: the slot at X 600 is inside the block, and the way from the
	// entrance at X 800 ends in it, so both checks must be off before e1 passes. "Edge" likewise
	// needs both projection and ground trace off, since at Y 1650 there is neither mesh nor floor.
	const FCase Cases[] = {
		{"an entry request takes the entries", "EntryExit", [](FSmartObjectSlotEntranceLocationRequest&) {}, "e0"},
		{"an exit request takes the exits", "EntryExit",
			[](FSmartObjectSlotEntranceLocationRequest& R) { R.LocationType = ESmartObjectSlotNavigationLocationType::Exit; }, "e1"},
		{"no entrance and no fallback: nothing", "Bare", [](FSmartObjectSlotEntranceLocationRequest&) {}, ""},
		{"no entrance with the fallback: the slot", "Bare", [](FSmartObjectSlotEntranceLocationRequest& R) { R.bUseSlotLocationAsFallback = true; },
			"s"},
		{"higher priority first, then definition order", "Priorities", [](FSmartObjectSlotEntranceLocationRequest&) {}, "e2 e0 e1"},
		{"higher priority first, then nearest", "Priorities",
			[](FSmartObjectSlotEntranceLocationRequest& R)
			{
				// Distance only decides among equal priorities. From X 400, entrance 1 at 300 is
				// 100 away and entrance 0 at 100 is 300 away, so e1 precedes e0; entrance 2 at
				// -300 is the farthest at 700, yet its priority of 5 keeps it in front.
				R.SelectMethod = FSmartObjectSlotEntrySelectionMethod::NearestToSearchLocation;
				R.SearchLocation = FVector(400.0, 0.0, 0.0);
			},
			"e2 e1 e0"},
		{"an overlapped slot rejects every entrance", "Blocked", [](FSmartObjectSlotEntranceLocationRequest&) {}, "e1!"},
		{"without the slot overlap check the way into the block still fails", "Blocked",
			[](FSmartObjectSlotEntranceLocationRequest& R) { R.bCheckSlotLocationOverlap = false; }, "e1!"},
		{"without slot and trajectory checks the entrance is fine", "Blocked",
			[](FSmartObjectSlotEntranceLocationRequest& R) { R.bCheckSlotLocationOverlap = R.bCheckTransitionTrajectory = false; }, "e1"},
		{"a blocked trajectory rejects its entrance", "Trajectory", [](FSmartObjectSlotEntranceLocationRequest&) {}, "e0! e1"},
		{"without the trajectory check both pass", "Trajectory",
			[](FSmartObjectSlotEntranceLocationRequest& R) { R.bCheckTransitionTrajectory = false; }, "e0 e1"},
		{"the user's capsule overlaps the beam", "Overlap",
			[](FSmartObjectSlotEntranceLocationRequest& R)
			{ R.bProjectNavigationLocation = R.bTraceGroundLocation = R.bCheckTransitionTrajectory = false; },
			"e0! e1"},
		{"without the entrance overlap check both pass", "Overlap",
			[](FSmartObjectSlotEntranceLocationRequest& R)
			{ R.bProjectNavigationLocation = R.bTraceGroundLocation = R.bCheckTransitionTrajectory = R.bCheckEntranceLocationOverlap = false; },
			"e0 e1"},
		{"off the navigation mesh the projection fails", "Edge", [](FSmartObjectSlotEntranceLocationRequest&) {}, "e0! e1"},
		{"off the floor the ground trace fails", "Edge", [](FSmartObjectSlotEntranceLocationRequest& R) { R.bProjectNavigationLocation = false; },
			"e0! e1"},
		{"with neither check the edge entrance passes", "Edge",
			[](FSmartObjectSlotEntranceLocationRequest& R) { R.bProjectNavigationLocation = R.bTraceGroundLocation = false; }, "e0 e1"},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh baseline for each case, so that flags switched off by one case do not leak into
		// the next.
		FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
		Case.Change(Request);
		EXPECT_EQ(Describe(QueryAll(Case.Object, Request)), Case.Expected) << Case.Label;
	}
}

TEST_F(SmartObjectEntranceValidationTest, LocationsAndRotationsOfTheResults)
{
	// The entry is projected onto the floor below its annotation.
	FSmartObjectSlotEntranceLocationResult Entry;
	// The object stands at X -1200 and the entry is 150 ahead, hence -1050 below.
	ASSERT_TRUE(Subsystem->FindEntranceLocationForSlot(Slots.at("EntryExit"), MakeRequest(), Entry));
	EXPECT_NEAR(Entry.Location.X, -1050.0, 1.0);
	EXPECT_NEAR(Entry.Location.Z, 0.0, 1.0);
	// Projection is on in the baseline request, and it supplies the mesh node along with the
	// location.
	EXPECT_NE(Entry.NodeRef, INVALID_NAVNODEREF);
	EXPECT_EQ(Entry.EntranceHandle.SlotHandle, Slots.at("EntryExit"));
	// Neither the object nor the entry annotation is turned, and an entry keeps its direction.
	EXPECT_NEAR(Entry.Rotation.Yaw, 0.0, 1e-6);

	// The exit turned by 90 faces away: 270.
	FSmartObjectSlotEntranceLocationRequest ExitRequest = MakeRequest();
	ExitRequest.LocationType = ESmartObjectSlotNavigationLocationType::Exit;
	FSmartObjectSlotEntranceLocationResult Exit;
	ASSERT_TRUE(Subsystem->FindEntranceLocationForSlot(Slots.at("EntryExit"), ExitRequest, Exit));
	// The exit is 150 behind the object: -1200 - 150 = -1350.
	EXPECT_NEAR(Exit.Location.X, -1350.0, 1.0);
	// 90 plus a half turn is 270. The raw number is compared, so -90 would fail although it is the
	// same direction.
	EXPECT_NEAR(Exit.Rotation.Yaw, 270.0, 1e-6);
	// Pitch and roll are held to the same convention of no negative angles.
	EXPECT_GE(Exit.Rotation.Pitch, 0.0);
	EXPECT_GE(Exit.Rotation.Roll, 0.0);

	// The slot fallback, 40 above the floor, comes down onto it by the ground trace.
	FSmartObjectSlotEntranceLocationRequest Fallback = MakeRequest();
	Fallback.bUseSlotLocationAsFallback = true;
	// With projection off, the ground trace is the only step left that can bring the slot from Z
	// 40 down to 0.
	Fallback.bProjectNavigationLocation = false;
	FSmartObjectSlotEntranceLocationResult Slot;
	ASSERT_TRUE(Subsystem->FindEntranceLocationForSlot(Slots.at("Bare"), Fallback, Slot));
	EXPECT_EQ(Slot.EntranceHandle.Type, FSmartObjectSlotEntranceHandle::EType::Slot);
	EXPECT_NEAR(Slot.Location.Z, 0.0, 1e-3);

	// A rejected candidate keeps the location it had before the checks.
	const std::vector<FSmartObjectSlotEntranceLocationResult> Edge = QueryAll("Edge", MakeRequest());
	ASSERT_EQ(Edge.size(), 2u);
	// The object is at Y 1350 and the offset is 300, giving 1650. The tight tolerance shows that
	// the failed projection moved nothing.
	EXPECT_TRUE(Edge[0].Location.Equals(FVector(0.0, 1650.0, 0.0), 1e-6)) << *Edge[0].Location.ToString();

	// The first valid candidate is the answer; without one there is none and the result stays as it was.
	FSmartObjectSlotEntranceLocationResult Untouched;
	// Values unlike a default location, so that a reset of the result would be noticed as well as
	// an overwrite.
	Untouched.Location = FVector(1.0, 2.0, 3.0);
	EXPECT_FALSE(Subsystem->FindEntranceLocationForSlot(Slots.at("Blocked"), MakeRequest(), Untouched));
	EXPECT_TRUE(Untouched.Location.Equals(FVector(1.0, 2.0, 3.0)));
	FSmartObjectSlotEntranceLocationResult Trajectory;
	ASSERT_TRUE(Subsystem->FindEntranceLocationForSlot(Slots.at("Trajectory"), MakeRequest(), Trajectory));
	// Entrance 0 is rejected for the block in its way, so the search goes on to entrance 1 and
	// does not give up.
	EXPECT_EQ(Trajectory.EntranceHandle.Index, 1);
}

TEST_F(SmartObjectEntranceValidationTest, RequestsThatCannotBeAnsweredFailInit)
{
	FScopedLogCapture Log(false);
	const FName Category(TEXT("LogSmartObject"));
	// One context serves all the Init calls in this test, so the last, successful one also shows
	// that earlier failures do not stick.
	FSmartObjectValidationContext Context;

	FSmartObjectSlotEntranceLocationRequest NoFilter = MakeRequest();
	NoFilter.ValidationFilter = nullptr;
	EXPECT_FALSE(Context.Init(World->Get(), NoFilter, nullptr));
	// The "None" in the message stands for the user actor, which this request lacks; no filter can
	// be found through it either.
	EXPECT_TRUE(Log.Contains(Category, ELogVerbosity::Warning, TEXT("FSmartObjectValidationContext::Init: Invalid validation filter for user actor None.")));

	FSmartObjectSlotEntranceLocationRequest NoNavigation = MakeRequest();
	NoNavigation.NavigationData = nullptr;
	EXPECT_FALSE(Context.Init(World->Get(), NoNavigation, nullptr));
	EXPECT_TRUE(Log.Contains(Category, ELogVerbosity::Error, TEXT("NavigationData is not set.")));
	FSmartObjectSlotEntranceLocationResult Result;
	// The subsystem passes the refusal on as a plain false, although this slot has a valid entry
	// for a complete request.
	EXPECT_FALSE(Subsystem->FindEntranceLocationForSlot(Slots.at("EntryExit"), NoNavigation, Result));

	// A user actor brings its filter through its user component, and the navigation data for its agent.
	AActor* User = World->Get()->SpawnActor<AActor>();
	USmartObjectUserComponent* UserComponent = NewObject<USmartObjectUserComponent>(User);
	UserComponent->SetValidationFilter(UTestEntranceFilter::StaticClass());
	UserComponent->RegisterComponent();
	FSmartObjectSlotEntranceLocationRequest ByUser;
	// Only the actor is set. Filter and navigation data stay empty here, unlike in the two refused
	// requests above, where there was no actor to look them up through.
	ByUser.UserActor = User;
	ASSERT_TRUE(Context.Init(World->Get(), ByUser, nullptr));
	// The context holds the class default object of the filter, not a new instance, so the
	// parameters set in the constructor are the ones used.
	EXPECT_EQ(Context.ValidationFilter, UTestEntranceFilter::StaticClass()->GetDefaultObject());
	EXPECT_NE(Context.NavigationData, nullptr);
	// The user component was given no capsule of its own; 20 is the radius from the filter.
	EXPECT_FLOAT_EQ(Context.UserCapsuleParams.Radius, 20.f);
	EXPECT_TRUE(Subsystem->FindEntranceLocationForSlot(Slots.at("EntryExit"), ByUser, Result));
}

TEST_F(SmartObjectEntranceValidationTest, RecordsPastIndex255AreNoEntrances)
{
	// 300 records, entrances at 10 and 299, state records between them.
	std::string Json = R"({"Slots": [ {"Data": [)";
	for (int32 Index = 0; Index < 300; ++Index)
	{
		// A comma goes before each record except the first, as JSON allows none at the end.
		Json += Index ? "," : "";
		// Both entrances have the same offset, so they differ in nothing but their index.
		Json += (Index == 10 || Index == 299) ? R"({"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 100}})" : R"({"$Type": "TestSlotCounter"})";
	}
	Json += "]} ]}";
	USmartObjectDefinition* Definition = ReadDefinition(Json.c_str());
	ASSERT_NE(Definition, nullptr);
	// Y 800 keeps this object clear of the blocks, so the entrance at (-1100, 800) fails no check
	// and only the index limit can remove a candidate.
	AActor* Actor = SpawnSmartObject(World->Get(), Definition, FVector(-1200.0, 800.0, 0.0));
	const FSmartObjectSlotHandle Slot(Actor->FindComponentByClass<USmartObjectComponent>()->GetRegisteredHandle(), 0);
	FSmartObjectValidationContext Context;
	const FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
	ASSERT_TRUE(Context.Init(World->Get(), Request, nullptr));
	std::vector<FSmartObjectSlotEntranceLocationResult> Results;
	SmartObjectEntranceValidation::QueryValidatedSlotEntranceLocations(*World->Get(), Context, Request, Slot, *Definition->GetSlot(0),
		*Subsystem->GetSlotTransform(Slot), FSmartObjectSlotEntranceHandle(), [&Results](const FSmartObjectSlotEntranceLocationResult& Result)
		{
			Results.push_back(Result);
			return true;
		});
	// An index kept in 8 bits would turn 299 into 299 - 256 = 43, and record 43 is a counter, not
	// an entrance. The late entrance is therefore left out altogether, while e10 is still found.
	EXPECT_EQ(Describe(Results), "e10") << "record 299 would wrap onto entrance 43";
}

TEST(SmartObjectEntranceCandidatesTest, EightCandidatesStayInlineAndMoreSpillKeepingTheirOrder)
{
	FSmartObjectEntranceCandidates Candidates;
	EXPECT_TRUE(Candidates.IsInline());
	// Priorities 0, 1, 2, 0, 1, 2, ...; the index in EntranceHandle tells the definition order.
	auto Add = [&Candidates](int32 Index)
	{
		// The reference is used only within this call, as a later addition may move the elements
		// when the storage grows.
		FSmartObjectEntranceCandidate& Candidate = Candidates.AddDefaulted_GetRef();
		Candidate.SelectionPriority = uint8(Index % 3);
		Candidate.EntranceHandle.Index = uint8(Index);
	};
	// Fills the inline storage to its last place; being exactly full must not yet cause a spill.
	for (int32 Index = 0; Index < FSmartObjectEntranceCandidates::NumInline; ++Index)
	{
		Add(Index);
	}
	EXPECT_TRUE(Candidates.IsInline());
	// Adds indices 8 to 12. The first of them no longer fits, so the earlier eight have to move
	// with their contents intact.
	for (int32 Index = FSmartObjectEntranceCandidates::NumInline; Index < 13; ++Index)
	{
		Add(Index);
	}
	EXPECT_FALSE(Candidates.IsInline());
	ASSERT_EQ(Candidates.Num(), 13);

	// Higher priority first, the definition's order among equals.
	Candidates.StableSort([](const FSmartObjectEntranceCandidate& A, const FSmartObjectEntranceCandidate& B)
		{ return A.SelectionPriority > B.SelectionPriority; });
	std::vector<int32> Order;
	for (const FSmartObjectEntranceCandidate& Candidate : Candidates)
	{
		Order.push_back(Candidate.EntranceHandle.Index);
	}
	// Priority 2 belongs to indices 2, 5, 8 and 11, priority 1 to 1, 4, 7 and 10, and priority 0
	// to the other five. The rising indices within each group are what an unstable sort could
	// break.
	EXPECT_EQ(Order, (std::vector<int32>{2, 5, 8, 11, 1, 4, 7, 10, 0, 3, 6, 9, 12}));

	// Indices are unique, so there are no ties and the unstable sort has one possible result: the
	// order of adding.
	Candidates.Sort([](const FSmartObjectEntranceCandidate& A, const FSmartObjectEntranceCandidate& B)
		{ return A.EntranceHandle.Index < B.EntranceHandle.Index; });
	for (int32 Index = 0; Index < Candidates.Num(); ++Index)
	{
		// Stepping from begin() relies on the elements lying next to each other after the spill
		// too.
		EXPECT_EQ((Candidates.begin() + Index)->EntranceHandle.Index, Index);
	}
}
