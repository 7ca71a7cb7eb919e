// World and game-instance subsystems: which classes are created, lookup of derived classes,
// creation by hand, dependencies, tickable subsystems and the life-cycle calls.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Engine/Subsystems/SubsystemCollection.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/World/WorldDelegates.h"

#include <gtest/gtest.h>

namespace
{
	// Small subsystem classes write named events into the shared test log, and the tests create
	// worlds or a game instance and check which subsystems exist and in what order the events
	// came. The classes must be registered before a world is created, which SetUp does in a chosen
	// order. Events go through RecordSubsystem, and this switch lets them through only between
	// SetUp and TearDown, so worlds made elsewhere in the same run do not fill the log.
	bool GRecordSubsystems = false;
	// The answer of UTestAcceptingDerivedSubsystem. It is asked for while a world is being
	// created, so a test has to set it before constructing that world; TearDown sets it back to
	// false.
	bool GAllowAcceptingDerived = false;

	void RecordSubsystem(const std::string& Event)
	{
		if (GRecordSubsystems)
		{
			EngineTest::Record(Event);
		}
	}
}

// Stands for a base class that can be looked up but not created: requests for it are answered by
// an instance of the concrete class below.
class UTestAbstractSubsystem : public UWorldSubsystem
{
	KCLASS(UTestAbstractSubsystem, UWorldSubsystem, KCLASS_FLAGS(CLASS_Abstract))
};

// Does not refuse creation, so the tests also use it to see whether a world has subsystems at all.
class UTestConcreteSubsystem : public UTestAbstractSubsystem
{
	KCLASS(UTestConcreteSubsystem, UTestAbstractSubsystem)

public:
	void Initialize(FSubsystemCollectionBase& Collection) override { RecordSubsystem("concrete:init"); }
	void Deinitialize() override { RecordSubsystem("concrete:deinit"); }
	void OnWorldBeginPlay(UWorld& InWorld) override { RecordSubsystem("concrete:begin-play"); }
};

// Never created by the world: only by hand (as the navigation subsystem).
class UTestRefusingSubsystem : public UWorldSubsystem
{
	KCLASS(UTestRefusingSubsystem, UWorldSubsystem)

public:
	// Keeps the world from creating it, but does not stop AddSubsystem, which creates it
	// regardless of this answer.
	bool ShouldCreateSubsystem(UObject* Outer) const override { return false; }
	void Initialize(FSubsystemCollectionBase& Collection) override { RecordSubsystem("refusing:init"); }
	void OnWorldBeginPlay(UWorld& InWorld) override { RecordSubsystem("refusing:begin-play"); }
};

// A derived class that says yes: found through the base class's lookup.
class UTestAcceptingDerivedSubsystem : public UTestRefusingSubsystem
{
	KCLASS(UTestAcceptingDerivedSubsystem, UTestRefusingSubsystem)

public:
	// Replaces the inherited refusal. With the flag off this class is not created either, so the
	// lookup of its base finds nothing.
	bool ShouldCreateSubsystem(UObject* Outer) const override { return GAllowAcceptingDerived; }
};

class UTestDependencySubsystem : public UWorldSubsystem
{
	KCLASS(UTestDependencySubsystem, UWorldSubsystem)

public:
	void Initialize(FSubsystemCollectionBase& Collection) override { RecordSubsystem("dependency:init"); }
	void Deinitialize() override { RecordSubsystem("dependency:deinit"); }
};

// Registered before its dependency (see SetUp), so only InitializeDependency gets the order right.
class UTestDependentSubsystem : public UWorldSubsystem
{
	KCLASS(UTestDependentSubsystem, UWorldSubsystem)

public:
	void Initialize(FSubsystemCollectionBase& Collection) override
	{
		// Makes sure the dependency is created and initialised before it returns, even though its
		// class was registered later.
		Dependency = Collection.InitializeDependency<UTestDependencySubsystem>();
		// The event's name tells whether the dependency was ready, so the order test can check for
		// one name instead of looking inside the subsystem.
		RecordSubsystem(Dependency && Dependency->IsInitialized() ? "dependent:init-after-dependency" : "dependent:init-alone");
	}
	void Deinitialize() override { RecordSubsystem("dependent:deinit"); }

	// Kept so that the test can compare it with the instance the world itself returns.
	UTestDependencySubsystem* Dependency = nullptr;
};

class UTestTickableSubsystem : public UTickableWorldSubsystem
{
	KCLASS(UTestTickableSubsystem, UTickableWorldSubsystem)

public:
	void Tick(float DeltaTime) override
	{
		// Calls and time are counted separately, so a test can tell a wrong number of ticks from a
		// wrong time step.
		++Ticks;
		TickedSeconds += DeltaTime;
	}
	int32 Ticks = 0;
	double TickedSeconds = 0.0;
};

class UTestGameInstanceSubsystem : public UGameInstanceSubsystem
{
	KCLASS(UTestGameInstanceSubsystem, UGameInstanceSubsystem)

public:
	void Initialize(FSubsystemCollectionBase& Collection) override { RecordSubsystem("gi:init"); }
	void Deinitialize() override { RecordSubsystem("gi:deinit"); }
};

namespace
{
	class SubsystemTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Registration order matters for the dependency case: dependent first.
			UTestDependentSubsystem::StaticClass();
			UTestDependencySubsystem::StaticClass();
			UTestAbstractSubsystem::StaticClass();
			UTestConcreteSubsystem::StaticClass();
			UTestRefusingSubsystem::StaticClass();
			UTestAcceptingDerivedSubsystem::StaticClass();
			UTestTickableSubsystem::StaticClass();
			UTestGameInstanceSubsystem::StaticClass();
			// The log is emptied before recording starts, so counts and positions refer to this
			// test alone.
			EngineTest::ClearLog();
			GRecordSubsystems = true;
		}
		void TearDown() override
		{
			// Recording stops before the garbage collection below, so nothing that the collection
			// sets off is written to the log.
			GRecordSubsystems = false;
			GAllowAcceptingDerived = false;
			CollectGarbage();
		}
	};

	TEST_F(SubsystemTest, CreationFollowsTheClassesAnswers)
	{
		bool bSubsystemsAtPostInitialization = false;
		// Added before the world is built because the notification comes during its construction.
		// The lambda refers to a local variable, so it is removed again before that variable goes
		// away.
		const FDelegateHandle Handle = FWorldDelegates::OnPostWorldInitialization.AddLambda(
			[&](UWorld* Initialized) { bSubsystemsAtPostInitialization = Initialized->GetSubsystem<UTestConcreteSubsystem>() != nullptr; });
		EngineTest::FTestWorld World(false);
		FWorldDelegates::OnPostWorldInitialization.Remove(Handle);
		EXPECT_TRUE(bSubsystemsAtPostInitialization) << "subsystems exist when the world reports itself initialised";
		EXPECT_NE(World->GetSubsystem<UTestConcreteSubsystem>(), nullptr);
		EXPECT_EQ(World->GetSubsystem<UTestRefusingSubsystem>(), nullptr) << "answers false";
		EXPECT_EQ(World->GetSubsystem<UTestAcceptingDerivedSubsystem>(), nullptr) << "answers false while not allowed";
		// The lookup by the abstract class finds one instance, the concrete one; a second would
		// mean the abstract class had been created too.
		EXPECT_EQ(World->GetSubsystemArrayCopy<UTestAbstractSubsystem>().Num(), 1) << "the abstract class itself is skipped";
		// Checked in the log as well, so a subsystem that was initialised and then dropped would
		// still be noticed.
		EXPECT_EQ(EngineTest::CountOf("refusing:init"), 0);
	}

	TEST_F(SubsystemTest, LookupReturnsADerivedInstance)
	{
		EngineTest::FTestWorld World(false);
		UTestAbstractSubsystem* ByBase = World->GetSubsystem<UTestAbstractSubsystem>();
		ASSERT_NE(ByBase, nullptr);
		EXPECT_EQ(ByBase->GetClass(), UTestConcreteSubsystem::StaticClass());
		EXPECT_EQ(ByBase, World->GetSubsystem<UTestConcreteSubsystem>());
		EXPECT_EQ(World->GetSubsystemBase(UTestAbstractSubsystem::StaticClass()), ByBase);
		// The static form takes the world as an argument and answers null for a null world.
		EXPECT_EQ(UWorld::GetSubsystem<UTestConcreteSubsystem>(nullptr), nullptr);

		// Set between the two worlds: the first was created while the answer was false, and only
		// the second, built after this line, gets the derived subsystem.
		GAllowAcceptingDerived = true;
		EngineTest::FTestWorld Other(false);
		UTestRefusingSubsystem* Navigation = Other->GetSubsystem<UTestRefusingSubsystem>();
		ASSERT_NE(Navigation, nullptr) << "an instance of a derived class answers the base lookup";
		EXPECT_EQ(Navigation->GetClass(), UTestAcceptingDerivedSubsystem::StaticClass());
	}

	TEST_F(SubsystemTest, AddedByHandDespiteItsAnswerAndOnlyOnce)
	{
		EngineTest::FTestWorld World;
		// The class refuses creation, so an instance here can only come from the call by hand.
		UTestRefusingSubsystem* Added = World->AddSubsystem<UTestRefusingSubsystem>();
		ASSERT_NE(Added, nullptr);
		EXPECT_TRUE(Added->IsInitialized());
		EXPECT_EQ(Added->GetWorld(), World.Get());
		EXPECT_EQ(World->GetSubsystem<UTestRefusingSubsystem>(), Added);
		// The world already plays: the late subsystem is told at once.
		EXPECT_EQ(EngineTest::CountOf("refusing:init"), 1);
		// The late subsystem goes through the usual order at once: first initialised, then told
		// that play has begun.
		EXPECT_LT(EngineTest::IndexOf("refusing:init"), EngineTest::IndexOf("refusing:begin-play"));
		EXPECT_EQ(EngineTest::CountOf("refusing:begin-play"), 1);

		EXPECT_EQ(World->AddSubsystem<UTestRefusingSubsystem>(), Added) << "a second call returns the same instance";
		// The second call neither creates nor initialises anything again, so the count stays at
		// one.
		EXPECT_EQ(EngineTest::CountOf("refusing:init"), 1);
	}

	TEST_F(SubsystemTest, AddingByHandRefusesWhatCannotBeAWorldSubsystem)
	{
		EngineTest::FTestWorld World;
		// Covers the three refusals that follow; each has a different reason and each must log one
		// error.
		FScopedLogCapture Capture(false);
		EXPECT_EQ(World->AddSubsystem(UTestAbstractSubsystem::StaticClass()), nullptr) << "abstract";
		EXPECT_EQ(World->AddSubsystem(UTestGameInstanceSubsystem::StaticClass()), nullptr) << "other kind";
		EXPECT_EQ(World->AddSubsystem(nullptr), nullptr);
		EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error), 3);
		// The class added next was accepted in the test before this one, so here the refusal comes
		// from the state of the world and not from the class. It comes after the count above and
		// is not part of the three errors.
		World->CleanupWorld();
		EXPECT_EQ(World->AddSubsystem<UTestRefusingSubsystem>(), nullptr) << "tearing down";
	}

	TEST_F(SubsystemTest, WorldTypesWithoutSupportGetNoSubsystems)
	{
		struct FCase
		{
			EWorldType::Type Type;
			bool bExpected;
		};
		for (const FCase& Case : {FCase{EWorldType::Game, true}, FCase{EWorldType::PIE, true}, FCase{EWorldType::Editor, true},
				 FCase{EWorldType::EditorPreview, false}, FCase{EWorldType::Inactive, false}, FCase{EWorldType::None, false}})
		{
			// A new world for each type, because the type is given at construction and decides
			// whether subsystems are created.
			EngineTest::FTestWorld World(false, Case.Type);
			EXPECT_EQ(World->GetSubsystem<UTestConcreteSubsystem>() != nullptr, Case.bExpected) << LexToString(Case.Type);
		}
	}

	TEST_F(SubsystemTest, DependenciesInitialiseFirstAndDeinitialiseLast)
	{
		{
			// The inner block destroys the world before the log is checked; without it the deinit
			// events would not have been written yet.
			EngineTest::FTestWorld World(false);
			UTestDependentSubsystem* Dependent = World->GetSubsystem<UTestDependentSubsystem>();
			ASSERT_NE(Dependent, nullptr);
			EXPECT_EQ(Dependent->Dependency, World->GetSubsystem<UTestDependencySubsystem>());
			// The dependency is asked for twice, by the dependent subsystem and by the world's own
			// pass over the classes, and must still exist once.
			EXPECT_EQ(World->GetSubsystemArrayCopy<UTestDependencySubsystem>().Num(), 1) << "created once";
		}
		EXPECT_EQ(EngineTest::CountOf("dependent:init-after-dependency"), 1);
		// The events must be nested: dependency in, dependent in, dependent out, dependency out.
		// The dependent subsystem may therefore use its dependency even while it shuts down.
		EXPECT_LT(EngineTest::IndexOf("dependency:init"), EngineTest::IndexOf("dependent:init-after-dependency"));
		EXPECT_LT(EngineTest::IndexOf("dependent:deinit"), EngineTest::IndexOf("dependency:deinit"));
	}

	TEST_F(SubsystemTest, TickableSubsystemTicksWhileInitialised)
	{
		EngineTest::FTestWorld World;
		UTestTickableSubsystem* Tickable = World->GetSubsystem<UTestTickableSubsystem>();
		ASSERT_NE(Tickable, nullptr);
		// Five steps of 0.1 add up to 0.5 seconds; the small tolerance is there because 0.1f is
		// not exact in binary.
		World.Tick(5, 0.1f);
		EXPECT_EQ(Tickable->Ticks, 5);
		EXPECT_NEAR(Tickable->TickedSeconds, 0.5, 1e-5);
		EXPECT_EQ(GetDefault<UTestTickableSubsystem>()->Ticks, 0) << "the class default object never ticks";

		World->CleanupWorld();
		// The world is cleaned up but still driven for three more steps; a subsystem left in the
		// tick list would reach 8 instead of staying at 5.
		World.Tick(3, 0.1f);
		EXPECT_EQ(Tickable->Ticks, 5);
	}

	TEST_F(SubsystemTest, TickablesOfOneWorldDoNotTickWithAnother)
	{
		EngineTest::FTestWorld First;
		EngineTest::FTestWorld Second;
		// Different numbers of steps make a mix-up visible: if ticks were shared between the
		// worlds, both counters would show 4.
		First.Tick(3);
		Second.Tick(1);
		EXPECT_EQ(First->GetSubsystem<UTestTickableSubsystem>()->Ticks, 3);
		EXPECT_EQ(Second->GetSubsystem<UTestTickableSubsystem>()->Ticks, 1);
	}

	TEST_F(SubsystemTest, GameInstanceSubsystemsLiveFromInitToShutdown)
	{
		UGameInstance* GameInstance = NewObject<UGameInstance>();
		// Constructing the game instance creates no subsystems; that is left to Init.
		EXPECT_EQ(GameInstance->GetSubsystem<UTestGameInstanceSubsystem>(), nullptr);
		GameInstance->Init();
		UTestGameInstanceSubsystem* Subsystem = GameInstance->GetSubsystem<UTestGameInstanceSubsystem>();
		ASSERT_NE(Subsystem, nullptr);
		EXPECT_EQ(Subsystem->GetGameInstance(), GameInstance);
		EXPECT_EQ(UGameInstance::GetSubsystem<UTestGameInstanceSubsystem>(GameInstance), Subsystem);
		GameInstance->Shutdown();
		EXPECT_EQ(GameInstance->GetSubsystem<UTestGameInstanceSubsystem>(), nullptr);
		// Shutdown does more than drop the subsystem from the lookup: the object itself is no
		// longer valid either.
		EXPECT_FALSE(IsValid(Subsystem));
		// Compares the whole log, so a repeated or additional event fails as well. No world is
		// created in this test, so the game instance's events stand alone.
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"gi:init", "gi:deinit"}));
		// Marked so that the collection in TearDown can take the game instance away.
		GameInstance->MarkAsGarbage();
	}
}
