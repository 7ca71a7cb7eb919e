// The significance manager: the highest value over the viewpoints, post-significance callbacks
// (sequential ones on the game thread in registration order, concurrent ones on the pool), queries,
// unregistration, and results that do not depend on the number of workers.
#include "SignificanceManager/SignificanceManager.h"

#include "Core/Async/ThreadingTestSettings.h"
#include "Core/HAL/PlatformTLS.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
	// Builds a fresh world for each check, spawns actors at known distances and compares the
	// manager's numbers with values worked out by hand. Where significance is measured, the path
	// is the same: register an actor with the shared distance function, call Update with the
	// viewpoints, then read the stored value back. Values change only through Update, so reading
	// before it gives 0. The helper's destructor takes the world down, so manager and actor
	// pointers taken from it must not outlive it.
	class FManagerWorld
	{
	public:
		explicit FManagerWorld(EWorldType::Type Type = EWorldType::Game)
		{
			// The result is dropped: the call makes sure the manager's class exists before the
			// world is created.
			USignificanceManager::StaticClass();
			World = UWorld::CreateWorld(Type, false);
			World->InitializeActorsForPlay();
			World->BeginPlay();
		}
		~FManagerWorld()
		{
			World->DestroyWorld(false);
			// Collecting after the world is destroyed keeps one test's objects from piling up into
			// the next.
			CollectGarbage();
		}
		AActor* Spawn(const FVector& Location) const
		{
			AActor* Actor = World->SpawnActor<AActor>();
			// A plain actor has no root component and so no transform of its own; without this
			// root, SetActorLocation below would have nothing to move and every distance would be
			// measured from the origin.
			USceneComponent* Root = NewObject<USceneComponent>(Actor);
			Actor->SetRootComponent(Root);
			Root->RegisterComponent();
			Actor->SetActorLocation(Location);
			return Actor;
		}
		USignificanceManager* Manager() const { return USignificanceManager::Get(World); }

		UWorld* World = nullptr;
	};

	// Closer is more significant: 10000 minus the distance, never below 0.
	float ByDistance(USignificanceManager::FManagedObjectInfo* Info, const FTransform& View)
	{
		const AActor* Actor = Cast<AActor>(Info->GetObject());
		// An actor 1000 away scores 9000 and one 12000 away scores 0 rather than -2000. The
		// function reads only its arguments and writes nothing shared, so the thread it runs on
		// cannot change the result.
		return Actor ? FMath::Max(0.f, 10000.f - float(FVector::Dist(Actor->GetActorLocation(), View.GetLocation()))) : 0.f;
	}
}

TEST(SignificanceManagerTest, EveryGameWorldHasOneAndEditorWorldsNone)
{
	FManagerWorld Game;
	EXPECT_NE(Game.Manager(), nullptr);
	// The game world is still alive here, so the editor world's null must come from its own type
	// and not from there being no manager at all.
	FManagerWorld Editor(EWorldType::Editor);
	EXPECT_EQ(Editor.Manager(), nullptr);
	EXPECT_EQ(USignificanceManager::Get(nullptr), nullptr);
}

TEST(SignificanceManagerTest, EachObjectTakesItsHighestValueOverTheViewpoints)
{
	FManagerWorld World;
	USignificanceManager* Manager = World.Manager();
	AActor* Near = World.Spawn(FVector(1000.0, 0.0, 0.0));
	AActor* Far = World.Spawn(FVector(9000.0, 0.0, 0.0));
	AActor* Unregistered = World.Spawn(FVector(0.0, 0.0, 0.0));
	Manager->RegisterObject(Near, FName(TEXT("Actors")), &ByDistance);
	Manager->RegisterObject(Far, FName(TEXT("Actors")), &ByDistance);
	EXPECT_EQ(Manager->GetNumManagedObjects(), 2);

	Manager->Update({FTransform(FVector(0.0, 0.0, 0.0))});
	EXPECT_FLOAT_EQ(Manager->GetSignificance(Near), 9000.f);
	EXPECT_FLOAT_EQ(Manager->GetSignificance(Far), 1000.f);

	// A second viewer next to the far actor: each takes its best view.
	Manager->Update({FTransform(FVector(0.0, 0.0, 0.0)), FTransform(FVector(8500.0, 0.0, 0.0))});
	// Near is 7500 from the second viewer, which would give 2500, so it keeps 9000 from the first.
	// Far is 500 from the second viewer and rises from 1000 to 9500.
	EXPECT_FLOAT_EQ(Manager->GetSignificance(Near), 9000.f);
	EXPECT_FLOAT_EQ(Manager->GetSignificance(Far), 9500.f);
	EXPECT_EQ(Manager->GetViewpoints().Num(), 2);
	// NAME_None applies no tag filter, and true asks for the most significant first. Near was
	// registered first, so finding Far in front shows that the list is sorted.
	const TArray<const USignificanceManager::FManagedObjectInfo*> Ordered = Manager->GetManagedObjects(NAME_None, true);
	ASSERT_EQ(Ordered.Num(), 2);
	EXPECT_EQ(Ordered[0]->GetObject(), Far);

	// -1 lies outside the range of ByDistance, so finding it unchanged shows that a failed query
	// leaves the output alone. GetSignificance answers 0 for an unknown object, which a registered
	// one can also have; only QuerySignificance tells the two apart.
	float Value = -1.f;
	EXPECT_FALSE(Manager->QuerySignificance(Unregistered, Value));
	EXPECT_FLOAT_EQ(Value, -1.f);
	EXPECT_FLOAT_EQ(Manager->GetSignificance(Unregistered), 0.f);
	ASSERT_TRUE(Manager->QuerySignificance(Near, Value));
	EXPECT_FLOAT_EQ(Value, 9000.f);

	// An empty viewpoint list still counts as an update: the old 9000 is replaced, not kept.
	Manager->Update({});
	EXPECT_FLOAT_EQ(Manager->GetSignificance(Near), 0.f) << "no viewer, no significance";

	Manager->UnregisterObject(Near);
	EXPECT_EQ(Manager->GetManagedObject(Near), nullptr);
	// Near comes back under another tag, so removing "Actors" takes only Far and leaves one
	// object.
	Manager->RegisterObject(Near, FName(TEXT("Other")), &ByDistance);
	Manager->UnregisterAll(FName(TEXT("Actors")));
	EXPECT_EQ(Manager->GetNumManagedObjects(), 1);
	EXPECT_EQ(Manager->GetManagedObjects(FName(TEXT("Other"))).Num(), 1);

	// A destroyed object leaves at the next update.
	Near->Destroy();
	Manager->Update({FTransform()});
	EXPECT_EQ(Manager->GetNumManagedObjects(), 0);
}

TEST(SignificanceManagerTest, SequentialCallbacksRunOnTheGameThreadInRegistrationOrder)
{
	FManagerWorld World;
	USignificanceManager* Manager = World.Manager();
	std::vector<std::string> Calls;
	const uint32 GameThread = FPlatformTLS::GetCurrentThreadId();
	bool bAllOnGameThread = true;
	// Atomic because its callback may run on a pool thread; the plain Calls vector is touched only
	// by the sequential callbacks.
	std::atomic<int> Concurrent{0};
	TArray<AActor*> Actors;
	for (int32 Index = 0; Index < 5; ++Index)
	{
		// Distances fall from 5000 to 1000 as the index grows, so significance rises with
		// registration order. Calling back the most significant first would put A4 in front and
		// fail the comparison.
		AActor* Actor = World.Spawn(FVector(1000.0 * (5 - Index), 0.0, 0.0));
		Actors.Add(Actor);
		const std::string Label = "A" + std::to_string(Index);
		// Label is local to one turn of the loop and is captured by copy; the other captures refer
		// to variables of the whole test.
		Manager->RegisterObject(Actor, FName(TEXT("Seq")), &ByDistance, USignificanceManager::EPostSignificanceType::Sequential,
			[&, Label](USignificanceManager::FManagedObjectInfo* Info, float Old, float New, bool bFinal) {
				bAllOnGameThread = bAllOnGameThread && FPlatformTLS::GetCurrentThreadId() == GameThread;
				Calls.push_back(Label + (bFinal ? ":final" : "") + ":" + std::to_string(int(Old)) + "->" + std::to_string(int(New)));
			});
	}
	AActor* Extra = World.Spawn(FVector(0.0, 0.0, 0.0));
	Manager->RegisterObject(Extra, FName(TEXT("Con")), &ByDistance, USignificanceManager::EPostSignificanceType::Concurrent,
		[&Concurrent](USignificanceManager::FManagedObjectInfo*, float, float, bool) { ++Concurrent; });
	// Registered with no viewpoint yet: every value starts at 0.
	Manager->Update({FTransform(FVector(0.0, 0.0, 0.0))});
	const std::vector<std::string> Expected = {"A0:0->5000", "A1:0->6000", "A2:0->7000", "A3:0->8000", "A4:0->9000"};
	EXPECT_EQ(Calls, Expected);
	EXPECT_TRUE(bAllOnGameThread);
	EXPECT_EQ(Concurrent.load(), 1);

	Calls.clear();
	// Unregistering makes the final call at once, without another Update. A2 stands 3000 away, so
	// both the old and the new value are 7000.
	Manager->UnregisterObject(Actors[2]);
	EXPECT_EQ(Calls, (std::vector<std::string>{"A2:final:7000->7000"})) << "the last call keeps the value";
}

TEST(SignificanceManagerTest, ResultsAreTheSameWithOneAndManyWorkers)
{
	auto Run = [](bool bSingleWorker) {
		// Declared before the world, so it is destroyed after it: the chosen mode covers the
		// world's creation, the updates and the teardown.
		FScopedThreadingInlineMode Inline(bSingleWorker);
		FManagerWorld World;
		USignificanceManager* Manager = World.Manager();
		TArray<AActor*> Actors;
		// Index 2, for example, lands at X = 15838 % 12000 = 3838, Y = 209458 % 9000 = 2458, Z =
		// 20. With no random numbers, both runs get identical actors.
		for (int32 Index = 0; Index < 400; ++Index)
		{
			// A spread of places from a fixed formula.
			Actors.Add(World.Spawn(FVector(double((Index * 7919) % 12000), double((Index * 104729) % 9000), double(Index % 37) * 10.0)));
			Manager->RegisterObject(Actors.Last(), FName(TEXT("Many")), &ByDistance);
		}
		TArray<FTransform> Views = {FTransform(FVector(0.0, 0.0, 0.0)), FTransform(FVector(6000.0, 4000.0, 0.0)),
			FTransform(FVector(11000.0, 500.0, 200.0))};
		std::vector<float> Values;
		for (int32 Round = 0; Round < 3; ++Round)
		{
			Manager->Update(Views);
			for (AActor* Actor : Actors)
			{
				Values.push_back(Manager->GetSignificance(Actor));
			}
			// Moving the middle view between rounds, from (6000, 4000) to (4500, 4700) to (3000,
			// 5400), makes later rounds compute new values instead of repeating the first.
			Views[1].SetLocation(Views[1].GetLocation() + FVector(-1500.0, 700.0, 0.0));
		}
		return Values;
	};
	const std::vector<float> One = Run(true);
	const std::vector<float> Many = Run(false);
	// 400 actors times 3 rounds. Checking the size first keeps two empty lists from passing as
	// equal.
	ASSERT_EQ(One.size(), 1200u);
	// The comparison is exact, with no tolerance: values are read in actor order, so even a
	// difference in the last bit fails.
	EXPECT_EQ(One, Many);
}
