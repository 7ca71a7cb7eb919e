// The game's smart-object subsystem, definition and validation context: which worlds get the subsystem
// (exactly one smart-object subsystem, the most-derived class), every slot's validated entrances over a
// floor with a navigation mesh (rejected candidates before a slot's first valid one, the slot-location
// fallback, the exit rotation, records past index 255), the validation context's Init with each of its
// messages and what it resolves, and the definition's check of its activity definitions against the
// preview class.
#include "AIBehaviour/AIBehaviourTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectSubsystem.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectValidationContextData.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

using namespace AIBehaviourTest;

namespace
{
	// Users of capsule radius 20, height 100, step 20, searched within 50 x 50 x 100; exits have their own
	// (wider) parameters when asked for.
	class UGXEntranceTestFilter : public USmartObjectSlotValidationFilter
	{
		KCLASS(UGXEntranceTestFilter, USmartObjectSlotValidationFilter)

	public:
		UGXEntranceTestFilter()
		{
			EntryParameters.SearchExtents = FVector(50.0, 50.0, 100.0);
			EntryParameters.UserCapsule = FSmartObjectUserCapsuleParams(20.f, 100.f, 20.f);
			// Complex tracing is switched on for the ground trace alone and the transition trace
			// keeps its default. The context test reads true for one and false for the other, so
			// swapping the two settings in Init would show.
			EntryParameters.GroundTraceParameters.bTraceComplex = true;
			// Every exit number differs from its entry counterpart: 60 x 60 x 120 against 50 x 50
			// x 100, and a capsule of 30, 90, 10 against 20, 100, 20. A test can therefore tell
			// from the resolved values which set was chosen. While bUseEntryParametersForExit
			// keeps its default of true, exit requests use the entry set.
			ExitParameters.SearchExtents = FVector(60.0, 60.0, 120.0);
			ExitParameters.UserCapsule = FSmartObjectUserCapsuleParams(30.f, 90.f, 10.f);
		}
	};

	// Takes the capsule of the request or of the user's navigation agent.
	class UGXNavCapsuleTestFilter : public UGXEntranceTestFilter
	{
		KCLASS(UGXNavCapsuleTestFilter, UGXEntranceTestFilter)

	public:
		// The base constructor has already run, so the filter's own capsule is still 20, 100, 20.
		// That capsule is what Init ends with when neither the request nor a user supplies one.
		UGXNavCapsuleTestFilter() { EntryParameters.bUseNavigationCapsuleSize = true; }
	};

	// A navigation query filter class that cannot be instantiated, so it has no settings to apply.
	class UGXUnmadeNavFilter : public UNavigationQueryFilter
	{
		KCLASS(UGXUnmadeNavFilter, UNavigationQueryFilter)

	public:
		// The pure virtual function is what prevents an object of this class, while StaticClass()
		// still yields a class that EntryParameters.NavigationFilter can name. Giving it a body
		// would remove the case this class exists for.
		virtual void Unmade() = 0;
	};

	// Keeps the parent's extents and capsule, so the navigation filter is the one thing that can
	// make Init refuse. The test pairs it with AGXFilterlessNavData, so neither the named class
	// nor the data's default has a query filter to offer.
	class UGXUnresolvedNavFilterTestFilter : public UGXEntranceTestFilter
	{
		KCLASS(UGXUnresolvedNavFilterTestFilter, UGXEntranceTestFilter)

	public:
		UGXUnresolvedNavFilterTestFilter() { EntryParameters.NavigationFilter = UGXUnmadeNavFilter::StaticClass(); }
	};

	// Navigation data without a default query filter (and nothing to query).
	class AGXFilterlessNavData : public ANavigationData
	{
		KCLASS(AGXFilterlessNavData, ANavigationData)

	public:
		AGXFilterlessNavData() = default;
		bool RebuildAll(const TArray<FBox>&) override { return false; }
		bool IsBuilt() const override { return false; }
		// The null default filter is the point of this class. The other overrides merely satisfy
		// the interface: they report failure and leave their output arguments as the caller passed
		// them.
		FSharedConstNavQueryFilter GetDefaultQueryFilter() const override { return nullptr; }
		bool ProjectPoint(const FVector&, FNavLocation&, const FVector&, FSharedConstNavQueryFilter, const UObject*) const override { return false; }
		bool GetRandomReachablePointInRadius(const FVector&, float, FNavLocation&, FSharedConstNavQueryFilter, const UObject*) const override
		{
			return false;
		}
		FPathFindingResult FindPath(const FPathFindingQuery&) const override { return FPathFindingResult(); }
	};

	// Subclasses of the game's subsystem: a script-like one that replaces it, and an abstract one that
	// cannot be created and so replaces nothing.
	class UGXAbstractSmartObjectSubsystem : public UGX_SmartObjectSubsystem
	{
		// The C++ class could be constructed; its abstractness lies in the class flag. What the
		// test exercises is therefore that the choice of subsystem class respects CLASS_Abstract.
		KCLASS(UGXAbstractSmartObjectSubsystem, UGX_SmartObjectSubsystem, KCLASS_FLAGS(CLASS_Abstract))

	public:
		UGXAbstractSmartObjectSubsystem() = default;
	};

	class UGXDerivedSmartObjectSubsystem : public UGX_SmartObjectSubsystem
	{
		KCLASS(UGXDerivedSmartObjectSubsystem, UGX_SmartObjectSubsystem)

	public:
		UGXDerivedSmartObjectSubsystem() = default;
	};

	// An activity that can only be performed by characters.
	class UGXCharacterOnlyActivity : public UGX_SmartObjectActivityDefinition
	{
		KCLASS(UGXCharacterOnlyActivity, UGX_SmartObjectActivityDefinition)

	public:
		UGXCharacterOnlyActivity() = default;
		// Get() gives null for a pointer that is unset or does not resolve, and that counts as a
		// refusal. ACharacter itself passes, because IsChildOf accepts the class it is compared
		// with; AActor fails, because it is an ancestor of ACharacter and not a child.
		bool VerifySetup(const TSoftClassPtr<AActor>& InClassActorPtr) const override
		{
			const UClass* Class = InClassActorPtr.Get();
			return Class && Class->IsChildOf(ACharacter::StaticClass());
		}
	};

	// A behavior definition that is not an activity definition. It goes into slot 0 of the
	// definition test, where the check has to pass over it without an error.
	class UGXSmartObjectTestBehavior : public USmartObjectBehaviorDefinition
	{
		KCLASS(UGXSmartObjectTestBehavior, USmartObjectBehaviorDefinition)

	public:
		UGXSmartObjectTestBehavior() = default;
	};

	// Has to run before a world is made, because a world creates the subsystems of the classes
	// known at that moment. Both fixtures call it from SetUpTestSuite, which GoogleTest runs
	// before it constructs the first fixture and its FScene; the plain tests call it first thing.
	// The two subsystem subclasses are left out on purpose: listing them here would change which
	// subsystem the worlds of the other tests get.
	void RegisterTestTypes()
	{
		KestruneAIBehaviourTypes::RegisterTypes();
		UGXEntranceTestFilter::StaticClass();
		UGXNavCapsuleTestFilter::StaticClass();
		UGXUnmadeNavFilter::StaticClass();
		UGXUnresolvedNavFilterTestFilter::StaticClass();
		AGXFilterlessNavData::StaticClass();
		UGXCharacterOnlyActivity::StaticClass();
		UGXSmartObjectTestBehavior::StaticClass();
	}

	// Malformed JSON makes parse throw, which fails the test at once. JSON that parses but that
	// ReadJson refuses is a non-fatal failure, so the definition is still returned and the caller
	// goes on with whatever was read.
	UGX_SmartObjectDefinition* ReadGameDefinition(const std::string& Json)
	{
		UGX_SmartObjectDefinition* Definition = NewObject<UGX_SmartObjectDefinition>(GetTransientPackage());
		FString Error;
		EXPECT_TRUE(Definition->ReadJson(nlohmann::json::parse(Json), &Error)) << *Error;
		return Definition;
	}

	// "1:e0" slot 1, entrance record 0; "s" the slot location; "!" after it marks a rejected candidate.
	std::string Describe(const TArray<FSmartObjectSlotEntranceLocationResult>& Results)
	{
		// The number after "e" is the record's index in the slot's Data array, not a count of
		// entrances: an entrance that follows ten state records reads "0:e10". Results are written
		// in array order, so a comparison with this text checks the order too, and an empty array
		// gives an empty string.
		std::string Text;
		for (const FSmartObjectSlotEntranceLocationResult& Result : Results)
		{
			Text += Text.empty() ? "" : " ";
			Text += std::to_string(Result.EntranceHandle.SlotHandle.SlotIndex) + ":";
			Text += Result.EntranceHandle.Type == FSmartObjectSlotEntranceHandle::EType::Slot ? "s" : "e" + std::to_string(Result.EntranceHandle.Index);
			Text += Result.bIsValid ? "" : "!";
		}
		return Text;
	}

	class GXSmartObjectQueryTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { RegisterTestTypes(); }

		UGX_SmartObjectSubsystem* Subsystem() const { return Cast<UGX_SmartObjectSubsystem>(USmartObjectSubsystem::GetCurrent(Scene.World())); }

		// The request names no user actor, so the filter and the navigation data have to be set
		// here; there is no user from whom they could be resolved. What is not set keeps the
		// request's defaults, which ask for an entry and for projection onto navigation.
		FSmartObjectSlotEntranceLocationRequest MakeRequest() const
		{
			FSmartObjectSlotEntranceLocationRequest Request;
			Request.ValidationFilter = UGXEntranceTestFilter::StaticClass();
			Request.NavigationData = FNavigationSystem::GetCurrent<UNavigationSystemV1>(Scene.World())->GetDefaultNavDataInstance();
			return Request;
		}

		// Calls the static query directly with a definition and a transform, so no actor or
		// component has to be placed. A slot's world position is simply Location plus the offsets
		// in the JSON, as the transform has neither rotation nor scale.
		TArray<FSmartObjectSlotEntranceLocationResult> Query(const std::string& Json, const FVector& Location,
			const FSmartObjectSlotEntranceLocationRequest& Request, bool* bOutAnswer = nullptr) const
		{
			const UGX_SmartObjectDefinition* Definition = ReadGameDefinition(Json);
			TArray<FSmartObjectSlotEntranceLocationResult> Results;
			const bool bAnswer = UGX_SmartObjectSubsystem::QueryAllValidatedEntranceLocationsByHandle(Scene.World(), *Definition, FTransform(Location),
				nullptr, Request, ObjectHandle, Results);
			// Checked on each call: the answer is true exactly when something was added. A
			// rejected candidate counts as well, so "0:e0!" alone still goes with true.
			EXPECT_EQ(bAnswer, !Results.IsEmpty());
			if (bOutAnswer)
			{
				*bOutAnswer = bAnswer;
			}
			return Results;
		}

		FScene Scene;
		// No object is registered under this handle in the fixture. The query only has to carry it
		// into the slot handles of its results, where the first test compares it.
		const FSmartObjectHandle ObjectHandle = FSmartObjectHandle(77);
	};
}

TEST(GXSmartObjectSubsystemWorlds, ServerAndStandaloneWorldsHaveTheGamesSubsystemAloneAndClientsNone)
{
	RegisterTestTypes();
	struct FCase
	{
		ENetMode NetMode;
		bool bExpected;
	};
	for (const FCase Case : {FCase{NM_Standalone, true}, FCase{NM_ListenServer, true}, FCase{NM_DedicatedServer, true}, FCase{NM_Client, false}})
	{
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, nullptr, Case.NetMode);
		// Asking for the base class returns its subclasses too, so a platform subsystem created
		// next to the game's would appear as a second element.
		const TArray<USmartObjectSubsystem*> All = World->GetSubsystemArrayCopy<USmartObjectSubsystem>();
		if (Case.bExpected)
		{
			// The platform's subsystem is not made beside the game's.
			ASSERT_EQ(All.Num(), 1) << int(Case.NetMode);
			// IsA and not an exact class comparison: in a shuffled or repeated run the next test
			// may already have registered its subclass, and that subclass is then what this world
			// holds.
			EXPECT_TRUE(All[0]->IsA<UGX_SmartObjectSubsystem>()) << int(Case.NetMode);
			EXPECT_EQ(USmartObjectSubsystem::GetCurrent(World), All[0]);
		}
		else
		{
			EXPECT_TRUE(All.IsEmpty());
			EXPECT_EQ(USmartObjectSubsystem::GetCurrent(World), nullptr);
		}
		World->DestroyWorld(false);
	}
}

// Registering a subclass is global to the process: worlds made after this test get the subclass, which is
// still a UGX_SmartObjectSubsystem.
TEST(GXSmartObjectSubsystemWorlds, OnlyTheMostDerivedClassThatCanBeMadeIsCreated)
{
	RegisterTestTypes();
	// StaticClass() is what makes the class known, so it has to come before CreateWorld. The
	// derived class is registered later for the same reason: the first world must be made while
	// the abstract class is the newest candidate.
	UGXAbstractSmartObjectSubsystem::StaticClass();
	UWorld* First = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, nullptr, NM_Standalone);
	const TArray<USmartObjectSubsystem*> WithAbstract = First->GetSubsystemArrayCopy<USmartObjectSubsystem>();
	ASSERT_EQ(WithAbstract.Num(), 1) << "an abstract subclass takes no class's place";
	EXPECT_TRUE(WithAbstract[0]->IsA<UGX_SmartObjectSubsystem>());
	EXPECT_FALSE(WithAbstract[0]->IsA<UGXAbstractSmartObjectSubsystem>());
	First->DestroyWorld(false);

	UGXDerivedSmartObjectSubsystem::StaticClass();
	UWorld* Second = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, nullptr, NM_ListenServer);
	const TArray<USmartObjectSubsystem*> WithDerived = Second->GetSubsystemArrayCopy<USmartObjectSubsystem>();
	ASSERT_EQ(WithDerived.Num(), 1);
	EXPECT_EQ(WithDerived[0]->GetClass(), UGXDerivedSmartObjectSubsystem::StaticClass());
	// Asked on the class default objects, which shows that the decision belongs to the class: once
	// a creatable subclass is known, the parent declines for the same world in which the subclass
	// accepts.
	EXPECT_FALSE(GetDefault<UGX_SmartObjectSubsystem>()->ShouldCreateSubsystem(Second));
	EXPECT_TRUE(GetDefault<UGXDerivedSmartObjectSubsystem>()->ShouldCreateSubsystem(Second));
	Second->DestroyWorld(false);

	// Made after the subclass was registered, so the empty result shows that replacing the game's
	// subsystem does not lose its refusal of client worlds.
	UWorld* Client = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, nullptr, NM_Client);
	EXPECT_TRUE(Client->GetSubsystemArrayCopy<USmartObjectSubsystem>().IsEmpty()) << "not even the subclass on a client";
	Client->DestroyWorld(false);
}

TEST_F(GXSmartObjectQueryTest, EverySlotGivesItsRejectedCandidatesThenItsFirstValidOne)
{
	// The queries go through a static function and do not use this pointer. The check establishes
	// that the world handed to them really has the game's subsystem.
	ASSERT_NE(Subsystem(), nullptr);
	FScopedLogCapture Log(false);
	// Three slots on open floor, each with two good entrances: one result each, the first entrance.
	const TArray<FSmartObjectSlotEntranceLocationResult> Three = Query(R"({"Slots": [
		{"Offset": {"Y": 0}, "Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 100}},
			{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": -100}} ]},
		{"Offset": {"Y": 200}, "Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 100}} ]},
		{"Offset": {"Y": 400}, "Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 100}} ]} ]})",
		FVector(-800.0, -1000.0, 0.0), MakeRequest());
	// Slot 0 also has an entrance at X = -800 - 100 = -900. It is missing from the text because
	// the search of a slot ends with its first valid candidate.
	EXPECT_EQ(Describe(Three), "0:e0 1:e0 2:e0");
	ASSERT_EQ(Three.Num(), 3);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		// The handles must carry the object handle that was passed in together with the slot's
		// index. The positions follow from the offsets: X is -800 + 100 = -700 for all three, and
		// for slot 2 Y is -1000 + 400 = -600.
		EXPECT_EQ(Three[Index].EntranceHandle.SlotHandle, FSmartObjectSlotHandle(ObjectHandle, Index));
		EXPECT_NEAR(Three[Index].Location.X, -700.0, 1.0);
		EXPECT_NEAR(Three[Index].Location.Y, -1000.0 + 200.0 * Index, 1.0);
		EXPECT_NEAR(Three[Index].Location.Z, 0.0, 1.0);
	}

	// Near the floor's edge: slot 0's first entrance lies beyond it, its second does not; slot 1 has only
	// the one beyond the edge; slot 2 has none at all.
	const TArray<FSmartObjectSlotEntranceLocationResult> Edge = Query(R"({"Slots": [
		{"Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": 300}},
			{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": -150}} ]},
		{"Offset": {"X": 400}, "Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": 300}} ]},
		{"Offset": {"X": -400}} ]})",
		FVector(-800.0, 1350.0, 0.0), MakeRequest());
	// Slot 0 tries Y = 1350 + 300 = 1650, which is rejected, then 1350 - 150 = 1200, which is
	// accepted. Slot 1 has the 1650 candidate alone, so its list ends with a rejection. Slot 2 has
	// no records and leaves no trace, which is why three slots and three results do not correspond
	// one to one.
	EXPECT_EQ(Describe(Edge), "0:e0! 0:e1 1:e0!");
	ASSERT_EQ(Edge.Num(), 3);
	// A rejected candidate keeps the location it had before the checks.
	EXPECT_NEAR(Edge[0].Location.Y, 1650.0, 1.0);
	EXPECT_NEAR(Edge[1].Location.Y, 1200.0, 1.0);
	// Rejecting a candidate is an ordinary outcome and must not be logged as a warning.
	EXPECT_EQ(Log.Count(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning), 0) << *Log.ToString();
}

TEST_F(GXSmartObjectQueryTest, ASlotWithoutEntrancesGivesNothingUnlessTheSlotLocationIsTheFallback)
{
	const std::string Bare = R"({"Slots": [ {"Offset": {"Z": 40}} ]})";
	// Starts as true so that the false expected below must have been written by the query.
	bool bAnswer = true;
	EXPECT_TRUE(Query(Bare, FVector(800.0, -800.0, 0.0), MakeRequest(), &bAnswer).IsEmpty());
	EXPECT_FALSE(bAnswer);

	FSmartObjectSlotEntranceLocationRequest Fallback = MakeRequest();
	Fallback.bUseSlotLocationAsFallback = true;
	const TArray<FSmartObjectSlotEntranceLocationResult> Slot = Query(Bare, FVector(800.0, -800.0, 0.0), Fallback, &bAnswer);
	EXPECT_TRUE(bAnswer);
	EXPECT_EQ(Describe(Slot), "0:s");
	ASSERT_EQ(Slot.Num(), 1);
	// Traced from 40 above the floor down onto it.
	EXPECT_NEAR(Slot[0].Location.X, 800.0, 1.0);
	EXPECT_NEAR(Slot[0].Location.Z, 0.0, 1.0);
}

TEST_F(GXSmartObjectQueryTest, ExitsFaceAwayFromTheirSlotWithAnglesWrappedIntoAFullTurn)
{
	FSmartObjectSlotEntranceLocationRequest Exit = MakeRequest();
	// The filter keeps bUseEntryParametersForExit at true, so these exits are validated with the
	// entry extents and capsule. The exit type changes which annotations qualify and turns the
	// resulting rotation.
	Exit.LocationType = ESmartObjectSlotNavigationLocationType::Exit;
	const TArray<FSmartObjectSlotEntranceLocationResult> Exits = Query(R"({"Slots": [
		{"Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": -150}, "Rotation": {"Yaw": 90}, "bIsEntry": false} ]},
		{"Offset": {"Y": 300}, "Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": -150}, "Rotation": {"Roll": -20},
			"bIsEntry": false} ]} ]})",
		FVector(800.0, 600.0, 0.0), Exit);
	EXPECT_EQ(Describe(Exits), "0:e0 1:e0");
	ASSERT_EQ(Exits.Num(), 2);
	// 90 + 180 = 270. The angles are compared as plain numbers, so -90 would fail here although it
	// describes the same orientation; the wrapping into a full turn is part of what is checked.
	EXPECT_NEAR(Exits[0].Rotation.Yaw, 270.0, 0.01);
	EXPECT_NEAR(Exits[1].Rotation.Yaw, 180.0, 0.01);
	// The roll of -20 is not turned, merely wrapped: -20 + 360 = 340. The yaw of this exit comes
	// from 0 + 180.
	EXPECT_NEAR(Exits[1].Rotation.Roll, 340.0, 0.01);
	EXPECT_NEAR(Exits[1].Rotation.Pitch, 0.0, 0.01);
}

TEST_F(GXSmartObjectQueryTest, RecordsPastIndex255AreSkippedAndNeverWrapOntoALowerEntrance)
{
	// 300 records: an entrance beyond the floor's edge at 10, a good one at 299 (which would read as
	// entrance 43 if the index wrapped), state records between them.
	std::string Json = R"({"Slots": [ {"Data": [)";
	for (int32 Index = 0; Index < 300; ++Index)
	{
		// The comma goes before every record except the first, since JSON allows none after the
		// last.
		Json += Index ? "," : "";
		if (Index == 10)
		{
			Json += R"({"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": 300}})";
		}
		else if (Index == 299)
		{
			Json += R"({"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": -150}})";
		}
		else
		{
			Json += R"({"$Type": "SmartObjectSlotStateData"})";
		}
	}
	Json += "]} ]}";
	bool bAnswer = false;
	const TArray<FSmartObjectSlotEntranceLocationResult> Results = Query(Json, FVector(800.0, 1350.0, 0.0), MakeRequest(), &bAnswer);
	// Record 10 lies at Y = 1350 + 300 = 1650, off the floor, hence the "!". Record 299 lies at
	// 1350 - 150 = 1200 and would pass if it were reached. Reading it would append a valid result,
	// named e299, or e43 if the index were cut to eight bits (299 - 256 = 43).
	EXPECT_EQ(Describe(Results), "0:e10!");
	EXPECT_TRUE(bAnswer) << "the rejected candidate is still a result";
}

TEST_F(GXSmartObjectQueryTest, ARequestThatCannotBeAnsweredAddsNothing)
{
	FScopedLogCapture Log(false);
	FSmartObjectSlotEntranceLocationRequest NoFilter = MakeRequest();
	NoFilter.ValidationFilter = nullptr;
	const UGX_SmartObjectDefinition* Definition =
		ReadGameDefinition(R"({"Slots": [ {"Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 100}} ]} ]})");
	TArray<FSmartObjectSlotEntranceLocationResult> Results;
	// A marker result is put in beforehand so that both clearing the array and adding to it would
	// be noticed. The Query helper cannot show this because it starts with an empty array, hence
	// the direct call.
	Results.AddDefaulted();
	Results[0].Location = FVector(1.0, 2.0, 3.0);
	EXPECT_FALSE(UGX_SmartObjectSubsystem::QueryAllValidatedEntranceLocationsByHandle(Scene.World(), *Definition, FTransform(FVector(-800.0, -800.0, 0.0)),
		nullptr, NoFilter, ObjectHandle, Results));
	ASSERT_EQ(Results.Num(), 1);
	EXPECT_TRUE(Results[0].Location.Equals(FVector(1.0, 2.0, 3.0)));
	EXPECT_TRUE(Log.Contains(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning,
		TEXT("FSmartObjectValidationContextData::Init: Invalid validation filter for user actor None.")));
}

// ---- The validation context ------------------------------------------------------------------------

namespace
{
	class GXSmartObjectValidationContextTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { RegisterTestTypes(); }

		void SetUp() override
		{
			Character = Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
			// Serves in two roles: a user with neither a user component nor a navigation agent,
			// and the actor that traces are told to skip.
			PlainActor = Scene.World()->SpawnActor<AActor>();
			NavigationData = FNavigationSystem::GetCurrent<UNavigationSystemV1>(Scene.World())->GetDefaultNavDataInstance();
			// A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests
			// can rely on the pointer.
			ASSERT_NE(NavigationData, nullptr);
		}

		// A request that Init accepts as it stands. The tests change one or a few fields of it, so
		// a different outcome can be traced to that change.
		FSmartObjectSlotEntranceLocationRequest MakeRequest() const
		{
			FSmartObjectSlotEntranceLocationRequest Request;
			Request.ValidationFilter = UGXEntranceTestFilter::StaticClass();
			Request.NavigationData = NavigationData;
			return Request;
		}

		FScene Scene;
		ACharacter* Character = nullptr;
		AActor* PlainActor = nullptr;
		const ANavigationData* NavigationData = nullptr;
	};
}

TEST_F(GXSmartObjectValidationContextTest, EveryRefusalLogsItsMessageAndFails)
{
	// Spawned after SetUp has fetched NavigationData, so MakeRequest still hands out the scene's
	// own data and this one is used just where a case asks for it.
	AGXFilterlessNavData* FilterlessNavData = Scene.World()->SpawnActor<AGXFilterlessNavData>();
	struct FCase
	{
		const char* Name;
		TFunction<void(FSmartObjectSlotEntranceLocationRequest&)> Change;
		ELogVerbosity::Type Verbosity;
		FString Message;
	};
	const FString Prefix(TEXT("FSmartObjectValidationContextData::Init: "));
	// The table has to be built inside the test, after SetUp, because the expected messages
	// contain the name of the spawned actor. The changes are stored as functions and applied to a
	// fresh request for each case.
	const TArray<FCase> Cases = {
		{"no filter and no user", [](FSmartObjectSlotEntranceLocationRequest& Request) { Request.ValidationFilter = nullptr; }, ELogVerbosity::Warning,
			Prefix + TEXT("Invalid validation filter for user actor None.")},
		{"no filter and a user without a user component",
			[this](FSmartObjectSlotEntranceLocationRequest& Request)
			{
				Request.ValidationFilter = nullptr;
				Request.UserActor = PlainActor;
			},
			ELogVerbosity::Warning, Prefix + TEXT("Invalid validation filter for user actor ") + PlainActor->GetName() + TEXT(".")},
		{"no capsule and a user without a navigation agent",
			[this](FSmartObjectSlotEntranceLocationRequest& Request)
			{
				Request.ValidationFilter = UGXNavCapsuleTestFilter::StaticClass();
				Request.UserActor = PlainActor;
				// The height of 0 makes the request's capsule unusable, so Init turns to the
				// user's navigation agent, and PlainActor has none. With a user present this is an
				// error; the filter's own capsule is the answer when there is no user at all.
				Request.UserCapsuleParams = FSmartObjectUserCapsuleParams(20.f, 0.f, 20.f);
			},
			ELogVerbosity::Error,
			Prefix + TEXT("Could not resolve user capsule size. Failed to access navigation parameters for user actor ") + PlainActor->GetName() +
				TEXT(".")},
		{"a projection without navigation data", [](FSmartObjectSlotEntranceLocationRequest& Request) { Request.NavigationData = nullptr; },
			ELogVerbosity::Error, Prefix + TEXT("ProjectNavigationLocation is requested, expecting valid navigation data, NavigationData is not set.")},
		{"a navigation filter that does not resolve",
			[FilterlessNavData](FSmartObjectSlotEntranceLocationRequest& Request)
			{
				Request.ValidationFilter = UGXUnresolvedNavFilterTestFilter::StaticClass();
				Request.NavigationData = FilterlessNavData;
			},
			ELogVerbosity::Error, Prefix + TEXT("Navigation filter was specified was failed to resolve it.")},
	};
	for (const FCase& Case : Cases)
	{
		// A new capture per case, so the count of one below covers this Init alone and also
		// catches a second, additional message.
		FScopedLogCapture Log(false);
		FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
		Case.Change(Request);
		FSmartObjectValidationContextData Context;
		EXPECT_FALSE(Context.Init(Scene.World(), Request, nullptr)) << Case.Name;
		const TArray<FCapturedLogLine> Lines = Log.GetLines();
		ASSERT_EQ(Lines.Num(), 1) << Case.Name << "\n" << *Log.ToString();
		EXPECT_EQ(Lines[0].Category, FName(TEXT("LogSmartObject"))) << Case.Name;
		EXPECT_EQ(Lines[0].Verbosity, Case.Verbosity) << Case.Name;
		EXPECT_EQ(Lines[0].Message, Case.Message) << Case.Name;
	}
}

TEST_F(GXSmartObjectValidationContextTest, AFailureAlsoReachesTheUserActorsVisualLog)
{
	FVisualLogger& Logger = FVisualLogger::Get();
	// The logger is shared by the whole process, so its previous state is remembered. Recording
	// has to be on before Init runs, and the request needs a user actor because entries are looked
	// up by that actor.
	const bool bWasRecording = Logger.IsRecording();
	Logger.SetIsRecording(true);
	FScopedLogCapture Log(false);
	FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
	Request.ValidationFilter = nullptr;
	Request.UserActor = PlainActor;
	FSmartObjectValidationContextData Context;
	EXPECT_FALSE(Context.Init(Scene.World(), Request, nullptr));
	const TArray<FVisualLogEntry> Entries = Logger.GetEntriesFor(PlainActor, FName(TEXT("LogSmartObject")));
	// Put back before the first ASSERT, which would leave the test on failure and let recording
	// stay on for later tests.
	Logger.SetIsRecording(bWasRecording);
	ASSERT_EQ(Entries.Num(), 1);
	EXPECT_EQ(Entries[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Entries[0].Text, FString(TEXT("FSmartObjectValidationContextData::Init: Invalid validation filter for user actor ")) + PlainActor->GetName() +
		TEXT("."));
}

TEST_F(GXSmartObjectValidationContextTest, WhatInitResolvesFromTheRequestTheFilterAndTheUser)
{
	FScopedLogCapture Log(false);
	// These are the class default objects. Init is expected to point at them and at their
	// parameter structs, not at copies, which is why the comparisons below are by address.
	const UGXEntranceTestFilter* Filter = GetDefault<UGXEntranceTestFilter>();
	const UGXNavCapsuleTestFilter* NavCapsuleFilter = GetDefault<UGXNavCapsuleTestFilter>();

	// A request's own filter, no user: the filter's entry parameters and capsule, its trace settings and
	// query parameters that ignore the skip actor.
	{
		FSmartObjectValidationContextData Context;
		ASSERT_TRUE(Context.Init(Scene.World(), MakeRequest(), PlainActor));
		EXPECT_EQ(Context.NavigationData, NavigationData);
		EXPECT_EQ(Context.ValidationFilter, Filter);
		EXPECT_EQ(Context.ValidationParams, &Filter->EntryParameters);
		EXPECT_TRUE(Context.NavigationSearchExtents.Equals(FVector(50.0, 50.0, 100.0)));
		EXPECT_EQ(Context.UserCapsuleParams, FSmartObjectUserCapsuleParams(20.f, 100.f, 20.f));
		EXPECT_FALSE(Context.NavigationFilter.IsValid()) << "the filter names no navigation filter";
		EXPECT_EQ(Context.GroundTraceQueryParams.TraceTag, FName(TEXT("SmartObjectTrace")));
		EXPECT_TRUE(Context.GroundTraceQueryParams.bTraceComplex);
		EXPECT_FALSE(Context.TransitionTraceQueryParams.bTraceComplex);
		EXPECT_TRUE(Context.GroundTraceQueryParams.bIgnoreTouches);
		EXPECT_TRUE(Context.TransitionTraceQueryParams.bIgnoreTouches);
		// Array equality also compares order and length: the skip actor has to be there exactly
		// once with nothing beside it. The next block relies on the same thing for the skip actor
		// followed by the user.
		EXPECT_EQ(Context.TransitionTraceQueryParams.GetIgnoredActors(), (TArray<FCollisionIgnoreKey>{static_cast<const AActor*>(PlainActor)}));
	}

	// A user with a smart-object user component and no request filter or navigation data: the component's
	// filter, the navigation data for the user's agent, the skip actor and then the user ignored.
	{
		USmartObjectUserComponent* UserComponent = NewObject<USmartObjectUserComponent>(Character);
		UserComponent->SetValidationFilter(UGXEntranceTestFilter::StaticClass());
		UserComponent->RegisterComponent();
		FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
		Request.ValidationFilter = nullptr;
		// Missing navigation data is acceptable here because the user's agent leads to it. The
		// same null without a user is one of the refusals in the table of the earlier test.
		Request.NavigationData = nullptr;
		Request.UserActor = Character;
		FSmartObjectValidationContextData Context;
		ASSERT_TRUE(Context.Init(Scene.World(), Request, PlainActor));
		EXPECT_EQ(Context.ValidationFilter, Filter);
		EXPECT_EQ(Context.NavigationData, NavigationData);
		EXPECT_EQ(Context.GroundTraceQueryParams.GetIgnoredActors(),
			(TArray<FCollisionIgnoreKey>{static_cast<const AActor*>(PlainActor), static_cast<const AActor*>(Character)}));
	}

	// The capsule: the request's when the filter takes the navigation size; without one, the user's
	// navigation agent; without a user either, the filter's own.
	{
		FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
		Request.ValidationFilter = UGXNavCapsuleTestFilter::StaticClass();
		Request.UserCapsuleParams = FSmartObjectUserCapsuleParams(30.f, 60.f, 10.f);
		FSmartObjectValidationContextData Context;
		ASSERT_TRUE(Context.Init(Scene.World(), Request, nullptr));
		EXPECT_EQ(Context.UserCapsuleParams, FSmartObjectUserCapsuleParams(30.f, 60.f, 10.f));

		// The request now carries no usable capsule, so the agent of the user has to supply one.
		// Character still has the user component from the block above, with a different filter;
		// the request's own filter takes precedence, and that is the one that asks for the
		// navigation size. Reusing Context also shows that the earlier 30 and 60 are overwritten.
		Request.UserCapsuleParams = FSmartObjectUserCapsuleParams::Invalid;
		Request.UserActor = Character;
		ASSERT_TRUE(Context.Init(Scene.World(), Request, nullptr));
		const FNavAgentProperties Agent = UNavigationSystemV1::GetNavAgentPropertiesOf(Character);
		EXPECT_FLOAT_EQ(Context.UserCapsuleParams.Radius, Agent.AgentRadius);
		EXPECT_FLOAT_EQ(Context.UserCapsuleParams.Height, Agent.AgentHeight);

		Request.UserActor = nullptr;
		// A fresh context, so a capsule left over from the agent cannot be mistaken for the
		// filter's own.
		FSmartObjectValidationContextData OwnCapsule;
		ASSERT_TRUE(OwnCapsule.Init(Scene.World(), Request, nullptr));
		EXPECT_EQ(OwnCapsule.UserCapsuleParams, NavCapsuleFilter->EntryParameters.UserCapsule);
	}

	// No overlap check asked for: the capsule is left as it was.
	{
		FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
		Request.bCheckEntranceLocationOverlap = false;
		Request.bCheckSlotLocationOverlap = false;
		FSmartObjectValidationContextData Context;
		ASSERT_TRUE(Context.Init(Scene.World(), Request, nullptr));
		// These are the values a new context starts with. They differ from the filter's 20, 100,
		// 20, so finding them shows that Init did not write the capsule.
		EXPECT_EQ(Context.UserCapsuleParams, FSmartObjectUserCapsuleParams(35.f, 180.f, 50.f));
	}

	// Exits: the exit parameters, or the entry ones when the filter uses those for exits.
	{
		UGXEntranceTestFilter* MutableFilter = const_cast<UGXEntranceTestFilter*>(Filter);
		FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
		Request.LocationType = ESmartObjectSlotNavigationLocationType::Exit;
		FSmartObjectValidationContextData Context;
		ASSERT_TRUE(MutableFilter->bUseEntryParametersForExit);
		ASSERT_TRUE(Context.Init(Scene.World(), Request, nullptr));
		EXPECT_EQ(Context.ValidationParams, &Filter->EntryParameters);
		// This changes the class default object, which every user of the filter class in the
		// process shares. The result of Init is therefore kept in a variable and the flag is set
		// back before an ASSERT can leave the test; otherwise later exit requests would be
		// validated with the exit parameters.
		MutableFilter->bUseEntryParametersForExit = false;
		const bool bInit = Context.Init(Scene.World(), Request, nullptr);
		MutableFilter->bUseEntryParametersForExit = true;
		ASSERT_TRUE(bInit);
		EXPECT_EQ(Context.ValidationParams, &Filter->ExitParameters);
		EXPECT_TRUE(Context.NavigationSearchExtents.Equals(FVector(60.0, 60.0, 120.0)));
		EXPECT_EQ(Context.UserCapsuleParams, FSmartObjectUserCapsuleParams(30.f, 90.f, 10.f));
	}

	// Without a projection no navigation data is needed.
	{
		FSmartObjectSlotEntranceLocationRequest Request = MakeRequest();
		Request.NavigationData = nullptr;
		// The same null navigation data is refused while projection is requested, which is the
		// request's default.
		Request.bProjectNavigationLocation = false;
		FSmartObjectValidationContextData Context;
		EXPECT_TRUE(Context.Init(Scene.World(), Request, nullptr));
	}
	// The capture has been open since the start of the test, so this covers the successful Init
	// calls of all the blocks above.
	EXPECT_EQ(Log.Count(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning), 0) << *Log.ToString();

	// Copies share the navigation filter; reflection names the two object fields.
	{
		FSmartObjectValidationContextData Context;
		Context.NavigationFilter = NavigationData->GetDefaultQueryFilter();
		const FSmartObjectValidationContextData Copy = Context;
		EXPECT_EQ(Copy.NavigationFilter.Get(), Context.NavigationFilter.Get());
		// Reflection knows the struct by its name without the leading F.
		const UScriptStruct* Struct = FindStruct(TEXT("SmartObjectValidationContextData"));
		ASSERT_EQ(Struct, FSmartObjectValidationContextData::StaticStruct());
		EXPECT_NE(Struct->FindPropertyByName(FName(TEXT("NavigationData"))), nullptr);
		EXPECT_NE(Struct->FindPropertyByName(FName(TEXT("ValidationFilter"))), nullptr);
	}
}

// ---- The definition --------------------------------------------------------------------------------

TEST(GXSmartObjectDefinition, NamesEveryActivityDefinitionThatCannotOperateOnThePreviewClass)
{
	RegisterTestTypes();
	// The tags have to be registered before MakeActivity requests them by name below.
	UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Activity.Test.Sit")));
	UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Activity.Test.Eat")));
	auto MakeActivity = [](const TCHAR* Tag)
	{
		UGXCharacterOnlyActivity* Activity = NewObject<UGXCharacterOnlyActivity>(GetTransientPackage());
		Activity->ActivityTag = FGameplayTag::RequestGameplayTag(FName(Tag));
		return Activity;
	};
	UGX_SmartObjectDefinition* Definition = NewObject<UGX_SmartObjectDefinition>(GetTransientPackage());
	// Between them the slots hold what the check must tell apart: a behavior that is no activity,
	// an activity followed by a null entry, and two activities in one slot. Three activities
	// remain, so three errors are the most a preview class can cause.
	Definition->Slots.AddDefaulted(3);
	Definition->Slots[0].BehaviorDefinitions.Add(NewObject<UGXSmartObjectTestBehavior>(GetTransientPackage()));
	Definition->Slots[1].BehaviorDefinitions.Add(MakeActivity(TEXT("Activity.Test.Sit")));
	Definition->Slots[1].BehaviorDefinitions.Add(nullptr);
	Definition->Slots[2].BehaviorDefinitions.Add(MakeActivity(TEXT("Activity.Test.Eat")));
	Definition->Slots[2].BehaviorDefinitions.Add(MakeActivity(TEXT("Activity.Test.Sit")));

	// No preview class, or one that is no actor class: nothing to check.
	for (const TSoftClassPtr<AActor>& Preview : {TSoftClassPtr<AActor>(), TSoftClassPtr<AActor>(FSoftObjectPath(TEXT("/Script/SmartObjects.SmartObjectDefinition")))})
	{
		Definition->PreviewClass = Preview;
		FDataValidationContext Context;
		// The second path names an existing class that is not an actor class, and it is treated
		// like an unset one: the activities are not asked, although VerifySetup would refuse both.
		EXPECT_EQ(Definition->IsDataValid(Context), EDataValidationResult::NotValidated);
		EXPECT_EQ(Context.GetNumErrors(), 0) << *Preview.ToString();
	}

	// A character: every activity accepts it.
	Definition->PreviewClass = TSoftClassPtr<AActor>(ACharacter::StaticClass());
	FDataValidationContext Accepted;
	(void)Definition->IsDataValid(Accepted);
	EXPECT_EQ(Accepted.GetNumErrors(), 0);

	// A plain actor: each activity definition is named, by slot index and tag.
	Definition->PreviewClass = TSoftClassPtr<AActor>(AActor::StaticClass());
	const FString Path = Definition->PreviewClass.ToString();
	FDataValidationContext Refused;
	// The return value stays NotValidated even though errors were added, so a caller learns of a
	// refusal from the context's errors and not from this result.
	EXPECT_EQ(Definition->IsDataValid(Refused), EDataValidationResult::NotValidated) << "the base definition's answer";
	ASSERT_EQ(Refused.GetNumErrors(), 3);
	// The index in the message is that of the slot, not of the entry within it. Both activities of
	// slot 2 therefore report index 2, and the tag is what tells them apart. The errors follow
	// slot order, then entry order.
	EXPECT_EQ(Refused.GetErrors()[0].ToString(),
		TEXT("TaskDefinitionInvalid: TaskDefinition entry found at index 1 with tag Activity.Test.Sit cannot operate on previewed actor ") + Path);
	EXPECT_EQ(Refused.GetErrors()[1].ToString(),
		TEXT("TaskDefinitionInvalid: TaskDefinition entry found at index 2 with tag Activity.Test.Eat cannot operate on previewed actor ") + Path);
	EXPECT_EQ(Refused.GetErrors()[2].ToString(),
		TEXT("TaskDefinitionInvalid: TaskDefinition entry found at index 2 with tag Activity.Test.Sit cannot operate on previewed actor ") + Path);
	// With an empty path the comparisons above would still hold for messages that name no class,
	// so the path itself is checked as well.
	EXPECT_FALSE(Path.IsEmpty());
}

TEST(GXSmartObjectDefinition, ContentNamesTheClassesAndReadsTheDefinitionAsThePlatformsOwn)
{
	RegisterTestTypes();
	// Class paths use the script module and the class name without its leading U. Content refers
	// to the classes by these strings, so renaming a class or moving it to another module breaks
	// the lookup.
	UClass* DefinitionClass = FindClass(TEXT("/Script/KestruneGame.GX_SmartObjectDefinition"));
	ASSERT_EQ(DefinitionClass, UGX_SmartObjectDefinition::StaticClass());
	EXPECT_TRUE(DefinitionClass->IsChildOf(USmartObjectDefinition::StaticClass()));
	EXPECT_EQ(FindClass(TEXT("/Script/KestruneGame.GX_SmartObjectSubsystem")), UGX_SmartObjectSubsystem::StaticClass());

	const UGX_SmartObjectDefinition* Definition = ReadGameDefinition(R"({"PreviewClass": "/Script/Engine.Character", "Slots": [
		{"Offset": {"X": 10}, "Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 100}} ]} ]})");
	ASSERT_EQ(Definition->GetSlots().Num(), 1);
	EXPECT_EQ(Definition->GetSlots()[0].Data.Num(), 1);
	// The JSON holds the preview class as a path string. Get() resolving to ACharacter shows that
	// the path was read into the soft pointer and leads to a loaded class.
	EXPECT_EQ(Definition->GetPreviewClass().Get(), ACharacter::StaticClass());
}
