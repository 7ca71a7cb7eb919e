// World and actor life cycle: spawning, begin play, destruction, teardown, world flags and
// iteration.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/WorldDelegates.h"

#include <gtest/gtest.h>

namespace
{
	// Gate for the event log that the classes below write to. The fixture opens it for each test
	// and closes it before the final collection; tests can close it themselves to keep setup
	// events out.
	bool GRecordLifecycle = false;

	void RecordLifecycle(const std::string& Event)
	{
		if (GRecordLifecycle)
		{
			EngineTest::Record(Event);
		}
	}

	// The names become part of the expected log strings. Reasons without a case of their own share
	// "Other", so a test that must tell them apart needs a new case here.
	const char* ReasonName(EEndPlayReason::Type Reason)
	{
		switch (Reason)
		{
		case EEndPlayReason::Destroyed: return "Destroyed";
		case EEndPlayReason::Quit: return "Quit";
		case EEndPlayReason::LevelTransition: return "LevelTransition";
		default: return "Other";
		}
	}
}

class ULifecycleComponent : public UActorComponent
{
	KCLASS(ULifecycleComponent, UActorComponent)

public:
	// Asks for InitializeComponent in the constructor, so the request is in place before the
	// component can be registered.
	ULifecycleComponent() { bWantsInitializeComponent = true; }

	// The start events are logged after the base class has done its part, the ending events before
	// it begins. Each entry is thus written while the component is still fully set up.
	void InitializeComponent() override
	{
		Super::InitializeComponent();
		RecordLifecycle(Tag() + ":init");
	}
	void BeginPlay() override
	{
		Super::BeginPlay();
		RecordLifecycle(Tag() + ":begin");
	}
	void EndPlay(const EEndPlayReason::Type Reason) override
	{
		RecordLifecycle(Tag() + ":end:" + ReasonName(Reason));
		Super::EndPlay(Reason);
	}
	void UninitializeComponent() override
	{
		RecordLifecycle(Tag() + ":uninit");
		Super::UninitializeComponent();
	}

	// Gives "Owner.Component", such as "A.First", so that components with the same name on
	// different actors can be told apart in the log. Without an owner the first part is "?".
	std::string Tag() const
	{
		const AActor* Owner = GetOwner();
		return std::string(Owner ? *Owner->GetName() : "?") + "." + std::string(*GetName());
	}
};

class ALifecycleActor : public AActor
{
	KCLASS(ALifecycleActor, AActor)

public:
	// The expected logs rely on First being created before Second. Root is a plain scene component
	// and writes no entries.
	ALifecycleActor()
	{
		Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
		SetRootComponent(Root);
		First = CreateDefaultSubobject<ULifecycleComponent>(TEXT("First"));
		Second = CreateDefaultSubobject<ULifecycleComponent>(TEXT("Second"));
	}

	void PostInitializeComponents() override
	{
		Super::PostInitializeComponents();
		RecordLifecycle(std::string(*GetName()) + ":post-init");
	}
	// Logs before calling the base class, so the actor's entry comes ahead of anything the base
	// call sets off.
	void BeginPlay() override
	{
		RecordLifecycle(std::string(*GetName()) + ":begin");
		Super::BeginPlay();
		// Spawns from inside BeginPlay, while the actor is still starting. The child's own flag
		// keeps its default of false, so the spawning stops after one level.
		if (bSpawnChildInBeginPlay)
		{
			FActorSpawnParameters Params;
			Params.Name = FName(TEXT("Child"));
			GetWorld()->SpawnActor<ALifecycleActor>(Params);
		}
	}
	void EndPlay(const EEndPlayReason::Type Reason) override
	{
		RecordLifecycle(std::string(*GetName()) + ":end:" + ReasonName(Reason));
		Super::EndPlay(Reason);
	}
	void Destroyed() override
	{
		RecordLifecycle(std::string(*GetName()) + ":destroyed");
		Super::Destroyed();
	}

	USceneComponent* Root = nullptr;
	ULifecycleComponent* First = nullptr;
	ULifecycleComponent* Second = nullptr;
	// Has to be set before BeginPlay runs. In a world that is already playing, that means a
	// deferred spawn.
	bool bSpawnChildInBeginPlay = false;
};

class AOtherActor : public AActor
{
	KCLASS(AOtherActor, AActor)
};

class AAbstractTestActor : public AActor
{
	KCLASS(AAbstractTestActor, AActor, KCLASS_FLAGS(CLASS_Abstract))
};

// Its two entries mark where the world reaches its subsystems, relative to the actors, when play
// begins and at teardown.
class ULifecycleProbeSubsystem : public UWorldSubsystem
{
	KCLASS(ULifecycleProbeSubsystem, UWorldSubsystem)

public:
	void OnWorldBeginPlay(UWorld& InWorld) override { RecordLifecycle("subsystem:begin"); }
	void Deinitialize() override { RecordLifecycle("subsystem:deinit"); }
};

namespace
{
	class WorldLifecycleTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The result is dropped: the call is there to have the class set up before the test
			// creates its world.
			ULifecycleProbeSubsystem::StaticClass();
			EngineTest::ClearLog();
			GRecordLifecycle = true;
		}
		void TearDown() override
		{
			// Closed first, so that nothing the collection sets off is logged. Entries written by
			// a test's world as it goes away do no harm, since SetUp clears the log.
			GRecordLifecycle = false;
			CollectGarbage();
		}

		// Fixed names make the log strings predictable. Returns null when the name is already
		// taken in the world.
		static ALifecycleActor* SpawnNamed(UWorld* World, const TCHAR* Name)
		{
			FActorSpawnParameters Params;
			Params.Name = FName(Name);
			return World->SpawnActor<ALifecycleActor>(Params);
		}
	};

	TEST_F(WorldLifecycleTest, BeginPlayRunsActorsThenComponentsThenSubsystemsThenTheWorldEvent)
	{
		// With false the world does not begin play by itself, so the test can look at the state
		// before play.
		EngineTest::FTestWorld World(false);
		bool bWorldEventAfterAll = false;
		// Looks for the subsystem's entry at the moment the event fires. That entry is the last
		// one of the start, so finding it means that actors and components have begun as well.
		World->OnWorldBeginPlay.AddLambda([&]() { bWorldEventAfterAll = EngineTest::IndexOf("subsystem:begin") >= 0; });
		SpawnNamed(World.Get(), TEXT("A"));
		SpawnNamed(World.Get(), TEXT("B"));
		// Spawned before play: initialised, but not playing.
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"A.First:init", "A.Second:init", "A:post-init",
			"B.First:init", "B.Second:init", "B:post-init"}));
		EngineTest::ClearLog();

		World->BeginPlay();
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"A:begin", "A.First:begin", "A.Second:begin",
			"B:begin", "B.First:begin", "B.Second:begin", "subsystem:begin"}));
		EXPECT_TRUE(bWorldEventAfterAll);
		EXPECT_TRUE(World->HasBegunPlay());

		// A second call must change nothing. The log was not cleared in between, so a repeat would
		// raise the count to 2.
		World->BeginPlay();
		EXPECT_EQ(EngineTest::CountOf("A:begin"), 1) << "begin play runs once";
	}

	TEST_F(WorldLifecycleTest, ActorSpawnedWhilePlayingBeginsAtOnce)
	{
		EngineTest::FTestWorld World;
		// An ordinary spawn into a playing world would run BeginPlay before returning, too early
		// to set the flag. Deferring leaves the gap that is needed here.
		ALifecycleActor* Parent = World->SpawnActorDeferred<ALifecycleActor>(ALifecycleActor::StaticClass(), FTransform::Identity);
		Parent->bSpawnChildInBeginPlay = true;
		EXPECT_FALSE(Parent->HasActorBegunPlay()) << "deferred until FinishSpawning";
		Parent->FinishSpawning(FTransform::Identity);
		EXPECT_TRUE(Parent->HasActorBegunPlay());
		EXPECT_GE(EngineTest::IndexOf("Child:begin"), 0);
		EXPECT_LT(EngineTest::IndexOf("Child:post-init"), EngineTest::IndexOf("Child:begin"));
		// The parent and the one child it spawned.
		EXPECT_EQ(World->GetActorCount(), 2);
	}

	TEST_F(WorldLifecycleTest, DestroyEndsPlayAndRemovesTheActor)
	{
		EngineTest::FTestWorld World;
		ALifecycleActor* Actor = SpawnNamed(World.Get(), TEXT("Doomed"));
		TWeakObjectPtr<ALifecycleActor> Weak(Actor);
		bool bDestroyedBroadcast = false;
		Actor->OnDestroyed.AddLambda([&](AActor* Destroyed) { bDestroyedBroadcast = Destroyed == Actor; });
		// Drops the spawn entries so that the next comparison holds only what Destroy causes.
		EngineTest::ClearLog();

		EXPECT_TRUE(Actor->Destroy());
		// Play ends for the actor and both components first, then both components are
		// uninitialised, and the actor's own destroyed entry comes last.
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"Doomed:end:Destroyed", "Doomed.First:end:Destroyed",
			"Doomed.Second:end:Destroyed", "Doomed.First:uninit", "Doomed.Second:uninit", "Doomed:destroyed"}));
		EXPECT_TRUE(bDestroyedBroadcast);
		// The pointer can still be read after Destroy, because the object is freed only by the
		// collection further down.
		EXPECT_TRUE(Actor->IsActorBeingDestroyed());
		EXPECT_FALSE(IsValid(Actor));
		EXPECT_FALSE(Actor->Destroy()) << "only once";
		EXPECT_EQ(World->GetActorCount(), 0);
		EXPECT_FALSE(TActorIterator<AActor>(World.Get())) << "destroyed actors are not iterated";
		CollectGarbage();
		// The weak pointer did not keep the actor alive, so it reports the object as gone once it
		// is collected.
		EXPECT_FALSE(Weak.IsValid());
	}

	TEST_F(WorldLifecycleTest, ActorsAndComponentsCollectedWithoutDestroyLeaveNoDanglingEntries)
	{
		// Recording stays off until just before the cleanup, so the log compared at the end holds
		// teardown entries only and needs no clearing.
		GRecordLifecycle = false;
		EngineTest::FTestWorld World;
		ALifecycleActor* Kept = SpawnNamed(World.Get(), TEXT("Kept"));
		ALifecycleActor* Dropped = SpawnNamed(World.Get(), TEXT("Dropped"));
		// Marks one whole actor and one component of another, so both the world's actor list and
		// an actor's component list have an entry to drop.
		Dropped->MarkAsGarbage();
		Kept->First->MarkAsGarbage();
		CollectGarbage();

		EXPECT_EQ(World->GetActorCount(), 1);
		std::vector<AActor*> Iterated;
		for (AActor* Actor : TActorRange<AActor>(World.Get()))
		{
			Iterated.push_back(Actor);
		}
		EXPECT_EQ(Iterated, (std::vector<AActor*>{Kept}));
		EXPECT_FALSE(Kept->GetComponents().Contains(static_cast<UActorComponent*>(Kept->First)));
		// Ticks after the collection, so that leftover entries in the lists would be walked here.
		World.Tick(2);
		GRecordLifecycle = true;
		World->CleanupWorld();
		// Neither Dropped nor Kept.First appears, though neither was ever destroyed explicitly.
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"Kept:end:Quit", "Kept.Second:end:Quit", "Kept.Second:uninit",
			"subsystem:deinit"}));
	}

	TEST_F(WorldLifecycleTest, TeardownEndsPlayForEveryActorBeforeSubsystemsGo)
	{
		bool bCleanupSeen = false;
		EngineTest::FTestWorld World;
		// The delegate is shared by all worlds and the lambda refers to locals of this test, so
		// the handle is kept and removed before they go out of scope.
		const FDelegateHandle CleanupHandle = FWorldDelegates::OnWorldCleanup.AddLambda(
			[&](UWorld* Cleaned, bool bSessionEnded, bool) { bCleanupSeen = Cleaned == World.Get() && bSessionEnded; });
		SpawnNamed(World.Get(), TEXT("A"));
		SpawnNamed(World.Get(), TEXT("B"));
		EngineTest::ClearLog();

		World->CleanupWorld(true);
		FWorldDelegates::OnWorldCleanup.Remove(CleanupHandle);
		// Each actor is finished completely, from end of play to uninitialised components, before
		// the next one starts. No destroyed entries appear, unlike with Destroy.
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"A:end:Quit", "A.First:end:Quit", "A.Second:end:Quit",
			"A.First:uninit", "A.Second:uninit", "B:end:Quit", "B.First:end:Quit", "B.Second:end:Quit", "B.First:uninit",
			"B.Second:uninit", "subsystem:deinit"}));
		EXPECT_TRUE(bCleanupSeen);
		EXPECT_TRUE(World->bIsTearingDown);
		EXPECT_FALSE(World->HasBegunPlay());

		FScopedLogCapture Capture(false);
		EXPECT_EQ(World->SpawnActor<ALifecycleActor>(), nullptr) << "no spawning into a world that tears down";
		EXPECT_TRUE(Capture.Contains(TEXT("tearing down")));
	}

	TEST_F(WorldLifecycleTest, ComponentAddedToAPlayingActorCatchesUp)
	{
		EngineTest::FTestWorld World;
		ALifecycleActor* Actor = SpawnNamed(World.Get(), TEXT("Host"));
		EngineTest::ClearLog();
		// The actor as outer makes it the owner, as the "Host.Late" entries show, but the
		// component stays idle until it is registered.
		ULifecycleComponent* Late = NewObject<ULifecycleComponent>(Actor, ULifecycleComponent::StaticClass(), FName(TEXT("Late")));
		EXPECT_FALSE(Late->IsRegistered());
		// The host is already playing, so registration has to run both initialisation and begin
		// play at once.
		Late->RegisterComponent();
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"Host.Late:init", "Host.Late:begin"}));
		EXPECT_EQ(Actor->FindComponentByClass<ULifecycleComponent>(), Actor->First);
		TArray<ULifecycleComponent*> Components;
		Actor->GetComponents(Components);
		// First, Second and Late; the root is not of this class and is left out.
		EXPECT_EQ(Components.Num(), 3);

		Late->DestroyComponent();
		EXPECT_EQ(EngineTest::CountOf("Host.Late:end:Destroyed"), 1);
		// The same array is passed again. A result of 2 shows that it is refilled, not appended
		// to, which would give 5.
		Actor->GetComponents(Components);
		EXPECT_EQ(Components.Num(), 2);
	}

	TEST_F(WorldLifecycleTest, SpawnRefusesBadRequests)
	{
		EngineTest::FTestWorld World;
		FScopedLogCapture Capture(false);
		EXPECT_EQ(World->SpawnActor(AAbstractTestActor::StaticClass(), nullptr), nullptr) << "abstract class";
		EXPECT_EQ(World->SpawnActor(USceneComponent::StaticClass(), nullptr), nullptr) << "not an actor class";
		EXPECT_EQ(World->SpawnActor(nullptr, nullptr), nullptr) << "no class";
		// Fatal if it fails, since the refusal on the next line proves a taken name only if this
		// spawn worked.
		ASSERT_NE(SpawnNamed(World.Get(), TEXT("Unique")), nullptr);
		EXPECT_EQ(SpawnNamed(World.Get(), TEXT("Unique")), nullptr) << "name taken";
		// One error for each of the four refusals: abstract class, wrong class, no class, name
		// taken.
		EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error), 4);
		EXPECT_EQ(World->GetActorCount(), 1);
	}

	TEST_F(WorldLifecycleTest, ActorIteratorFiltersByClassInSpawnOrder)
	{
		GRecordLifecycle = false;
		EngineTest::FTestWorld World;
		ALifecycleActor* A = SpawnNamed(World.Get(), TEXT("A"));
		AOtherActor* Other = World->SpawnActor<AOtherActor>();
		ALifecycleActor* B = SpawnNamed(World.Get(), TEXT("B"));
		ALifecycleActor* C = SpawnNamed(World.Get(), TEXT("C"));
		// Destroyed only after C exists, so the gap lies in the middle of the list and the order
		// of the rest can be checked.
		B->Destroy();

		std::vector<AActor*> All;
		for (AActor* Actor : TActorRange<AActor>(World.Get()))
		{
			All.push_back(Actor);
		}
		EXPECT_EQ(All, (std::vector<AActor*>{A, Other, C}));

		std::vector<ALifecycleActor*> Lifecycle;
		for (TActorIterator<ALifecycleActor> It(World.Get()); It; ++It)
		{
			Lifecycle.push_back(*It);
		}
		EXPECT_EQ(Lifecycle, (std::vector<ALifecycleActor*>{A, C}));
	}

	TEST_F(WorldLifecycleTest, WorldFlagsFollowTypeAndNetMode)
	{
		struct FCase
		{
			EWorldType::Type Type;
			ENetMode NetMode;
			bool bGameWorld;
		};
		// Game and PIE count as game worlds under each net mode listed; the editor types and None
		// do not.
		const FCase Cases[] = {
			{EWorldType::Game, NM_DedicatedServer, true},
			{EWorldType::Game, NM_Client, true},
			{EWorldType::PIE, NM_ListenServer, true},
			{EWorldType::Editor, NM_Standalone, false},
			{EWorldType::EditorPreview, NM_Standalone, false},
			{EWorldType::None, NM_Standalone, false},
		};
		for (const FCase& Case : Cases)
		{
			EngineTest::FTestWorld World(true, Case.Type, Case.NetMode);
			EXPECT_EQ(World->WorldType, Case.Type);
			EXPECT_EQ(World->GetNetMode(), Case.NetMode) << LexToString(Case.Type);
			EXPECT_EQ(World->IsGameWorld(), Case.bGameWorld) << LexToString(Case.Type);
			AOtherActor* Actor = World->SpawnActor<AOtherActor>();
			// The actor has no net mode set by the test, so it must report that of its world.
			EXPECT_EQ(Actor->GetNetMode(), Case.NetMode);
			EXPECT_TRUE(Actor->HasAuthority()) << "authority until a net layer says otherwise";
		}
	}

	TEST_F(WorldLifecycleTest, WorldTimeAdvancesWithTicks)
	{
		EngineTest::FTestWorld World;
		// 30 ticks of 0.1 seconds add up to 3 seconds. The tolerance is needed because 0.1 has no
		// exact float value.
		World.Tick(30, 0.1f);
		EXPECT_NEAR(World->GetTimeSeconds(), 3.0, 1e-5);
		EXPECT_NEAR(World->GetDeltaSeconds(), 0.1f, 1e-6f);
		EXPECT_EQ(World->GetFrameCount(), 30u);
		// Real time depends on the machine, so only its sign can be checked.
		EXPECT_GE(World->GetRealTimeSeconds(), 0.0);
	}

	TEST_F(WorldLifecycleTest, OwnershipCyclesAreRefused)
	{
		GRecordLifecycle = false;
		EngineTest::FTestWorld World;
		AOtherActor* A = World->SpawnActor<AOtherActor>();
		AOtherActor* B = World->SpawnActor<AOtherActor>();
		B->SetOwner(A);
		FScopedLogCapture Capture(false);
		// A already owns B, so this would close the loop A, B, A. SetOwner's effect is read back
		// through GetOwner: A stays without an owner and B keeps A.
		A->SetOwner(B);
		EXPECT_EQ(A->GetOwner(), nullptr);
		EXPECT_EQ(B->GetOwner(), A);
		// Owning itself is the shortest cycle and must be refused too.
		A->SetOwner(A);
		EXPECT_EQ(A->GetOwner(), nullptr);
	}
}
