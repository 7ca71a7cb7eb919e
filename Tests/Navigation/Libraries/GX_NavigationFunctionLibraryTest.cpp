// The script queries of the navigation mesh for an AI controller: the answers on a floor beside a second
// floor behind a gap, and every missing link answering false with the output left as the input.

#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/GX_NavigationFunctionLibrary.h"
#include "Object/UObject/Package.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

// The library takes this filter as a class, so the excluded flag is set in the constructor, where
// each object made from the class, the default object included, carries it.
class UTestExcludeWalkableFilter : public UNavigationQueryFilter
{
	KCLASS(UTestExcludeWalkableFilter, UNavigationQueryFilter)

public:
	UTestExcludeWalkableFilter() { ExcludeFlags = 1; }
};

namespace
{
	// Runs inside the initializer of the fixture's World member. The result of StaticClass is
	// dropped: the call is made so that the navigation system's class object exists before the
	// world is constructed.
	EWorldType::Type GameWorldWithNavigation()
	{
		UNavigationSystemV1::StaticClass();
		return EWorldType::Game;
	}

	// Encloses both floors with 100 to spare: X from -600 to 1300 and Y from -600 to 600 lie
	// inside, and the floor tops at 0 lie between -100 and 400.
	const FBox NavBounds(FVector(-700.0, -700.0, -100.0), FVector(1400.0, 700.0, 400.0));

	// A controller possessing a character whose capsule has the given radius, its feet at Feet.
	AAIController* SpawnAgent(UWorld* World, const FVector& Feet, float Radius)
	{
		ACharacter* Character = World->SpawnActor<ACharacter>();
		// With movement ticking off, gravity and floor checks cannot shift the character away from
		// where a test put it.
		Character->GetCharacterMovement()->SetComponentTickEnabled(false);
		Character->GetCapsuleComponent()->SetCapsuleSize(Radius, 80.f);
		// The actor's location is the capsule's centre, so it is raised by the half height of 80
		// to bring the feet to Feet.
		Character->SetActorLocation(Feet + FVector(0.0, 0.0, 80.0));
		AAIController* Controller = World->SpawnActor<AAIController>();
		Controller->Possess(Character);
		return Controller;
	}

	class GX_NavigationFunctionLibraryTest : public ::testing::Test
	{
	protected:
		GX_NavigationFunctionLibraryTest() : World(GameWorldWithNavigation())
		{
			// Floor A: X in [-600, 600]; floor B: X in [700, 1300]; both Y in [-600, 600], top at 0.
			FTestSceneBuilder(World.Get())
				.Floor(FVector(0.0, 0.0, 0.0), FVector2D(600.0, 600.0))
				.Floor(FVector(1000.0, 0.0, 0.0), FVector2D(300.0, 600.0));
			NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World.Get());
			// Two agent sizes, radius 20 and 60, give each tested character a definite outcome: 15
			// fits the small one, 30 is too wide for it and gets the large one, and 100 fits
			// neither.
			NavSys->SupportedAgents = {FNavDataConfig(20.f, 200.f), FNavDataConfig(60.f, 200.f)};
			// The bounds are only added here. Each test calls Build itself, which lets the last
			// test query the system before there is any navigation data.
			NavSys->AddNavigationBounds(NavBounds);
		}

		FTestWorld World;
		UNavigationSystemV1* NavSys = nullptr;
	};

	TEST_F(GX_NavigationFunctionLibraryTest, ProjectsAPointOntoTheFloorForTheControllersAgent)
	{
		ASSERT_TRUE(NavSys->Build());
		AAIController* Controller = SpawnAgent(World.Get(), FVector(0.0, 0.0, 0.0), 30.f);

		FVector Projected;
		ASSERT_TRUE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, FVector(100.0, 50.0, 120.0), Projected));
		EXPECT_NEAR(Projected.X, 100.0, 1.0);
		EXPECT_NEAR(Projected.Y, 50.0, 1.0);
		EXPECT_NEAR(Projected.Z, 0.0, 12.0) << "the zero extent is the default one, reaching 250 down";

		// Far above with a small extent: false, the output is the point.
		const FVector High(100.0, 50.0, 1000.0);
		// The box reaches from 1000 down to 980, far above the floor at 0. Projected still holds
		// the earlier hit, so the equality below shows that the failed call overwrote it with the
		// point.
		EXPECT_FALSE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, High, Projected, nullptr, FVector(20.0, 20.0, 20.0)));
		EXPECT_EQ(Projected, High);
		// The same point with a vertical extent of 1100 reaches down to -100, past the floor, so
		// only the extent decides between the two answers.
		EXPECT_TRUE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, High, Projected, nullptr, FVector(20.0, 20.0, 1100.0)));
		EXPECT_NEAR(Projected.Z, 0.0, 12.0);

		// 65 from floor A's edge: the small agent's mesh reaches there, the large one's (which the 30
		// radius character gets) does not.
		const FVector NearEdge(535.0, 0.0, 20.0);
		// The extent of 5 limits the search in X to 530 through 540, so the query cannot find mesh
		// that lies further in. Vertically it spans -20 to 60, which includes the floor.
		EXPECT_FALSE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, NearEdge, Projected, nullptr, FVector(5.0, 5.0, 40.0)));
		AAIController* Small = SpawnAgent(World.Get(), FVector(0.0, 0.0, 0.0), 15.f);
		EXPECT_TRUE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(Small, NearEdge, Projected, nullptr, FVector(5.0, 5.0, 40.0)));
	}

	TEST_F(GX_NavigationFunctionLibraryTest, RandomPointsAreWithinTheRadiusAndOnTheOriginsSideOfTheGap)
	{
		ASSERT_TRUE(NavSys->Build());
		AAIController* Controller = SpawnAgent(World.Get(), FVector(400.0, 0.0, 0.0), 30.f);
		const FVector Origin(400.0, 0.0, 0.0);
		// The points are random, so a single draw could land on the right floor by luck; many
		// draws make a wrong pick likely to show.
		for (int32 Draw = 0; Draw < 100; ++Draw)
		{
			FVector Random;
			// Around X 400 a radius of 700 covers -300 to 1100, which takes in floor B from 700
			// onwards. Distance alone would therefore allow points on the far side of the gap.
			ASSERT_TRUE(UGX_NavigationFunctionLibrary::GetRandomReachablePointInRadius(Controller, Origin, Random, 700.f));
			EXPECT_LE(FVector::Dist2D(Random, Origin), 700.0 + 0.01) << *Random.ToString();
			EXPECT_LT(Random.X, 600.0) << "floor B is within the radius but not reachable: " << *Random.ToString();
			EXPECT_NEAR(Random.Z, 0.0, 12.0);
		}
	}

	TEST_F(GX_NavigationFunctionLibraryTest, AFilterThatExcludesTheWalkableAreaFindsNothing)
	{
		ASSERT_TRUE(NavSys->Build());
		AAIController* Controller = SpawnAgent(World.Get(), FVector(0.0, 0.0, 0.0), 30.f);
		const FVector Point(0.0, 0.0, 30.0);
		FVector Out;
		// The control case: the plain filter finds the floor from this point, so the false answers
		// below come from the excluded flag. It also leaves Out near Z 0, different from Point at
		// Z 30, before the next call has to write Point back.
		EXPECT_TRUE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, Point, Out, UNavigationQueryFilter::StaticClass()));
		EXPECT_FALSE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(Controller, Point, Out, UTestExcludeWalkableFilter::StaticClass()));
		EXPECT_EQ(Out, Point);
		EXPECT_FALSE(UGX_NavigationFunctionLibrary::GetRandomReachablePointInRadius(Controller, Point, Out, 300.f,
			UTestExcludeWalkableFilter::StaticClass()));
		EXPECT_EQ(Out, Point);
	}

	TEST_F(GX_NavigationFunctionLibraryTest, EveryMissingLinkAnswersFalseAndLeavesTheOutputAsTheInput)
	{
		FTestWorld WithoutNavigation(EWorldType::Inactive, false);
		AAIController* NoNavSystem = WithoutNavigation->SpawnActor<AAIController>();
		ASSERT_NE(NoNavSystem, nullptr);
		ASSERT_EQ(FNavigationSystem::GetCurrent<UNavigationSystemV1>(WithoutNavigation.Get()), nullptr);
		// Its outer is the transient package and not a level, so the controller has no world to
		// find a navigation system through.
		AAIController* NoWorld = NewObject<AAIController>(GetTransientPackage(), AAIController::StaticClass());
		ASSERT_NE(NoWorld, nullptr);
		ASSERT_EQ(NoWorld->GetWorld(), nullptr);
		// Spawned before Build on purpose: the same controller must fail in the loop and succeed
		// at the end of the test.
		AAIController* BeforeBuild = SpawnAgent(World.Get(), FVector(0.0, 0.0, 0.0), 30.f);

		struct FCase
		{
			const char* What;
			const AAIController* Controller;
		};
		const FCase BeforeBuildCases[] = {
			{"no controller", nullptr},
			{"no world", NoWorld},
			{"no navigation system", NoNavSystem},
			{"no navigation data yet", BeforeBuild},
		};
		const FVector Input(10.0, 20.0, 30.0);
		auto ExpectFalse = [&Input](const FCase& Case)
		{
			// The value differs from Input in every coordinate, so the equality holds only if the
			// call really wrote the output. It is set again before the second call, which would
			// otherwise pass on the first call's result.
			FVector Out = FVector(-1.0, -1.0, -1.0);
			EXPECT_FALSE(UGX_NavigationFunctionLibrary::GetRandomReachablePointInRadius(Case.Controller, Input, Out, 200.f)) << Case.What;
			EXPECT_EQ(Out, Input) << Case.What;
			Out = FVector(-1.0, -1.0, -1.0);
			EXPECT_FALSE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(Case.Controller, Input, Out)) << Case.What;
			EXPECT_EQ(Out, Input) << Case.What;
		};
		for (const FCase& Case : BeforeBuildCases)
		{
			ExpectFalse(Case);
		}

		ASSERT_TRUE(NavSys->Build());
		// Radius 100 exceeds the largest supported agent of 60, so even a finished build holds no
		// data for this character.
		AAIController* TooLarge = SpawnAgent(World.Get(), FVector(0.0, 0.0, 0.0), 100.f);
		ExpectFalse({"no navigation data for the agent", TooLarge});
		FVector Out;
		// This success shows that the earlier false answer came from the missing build and not
		// from the controller or the point.
		EXPECT_TRUE(UGX_NavigationFunctionLibrary::ProjectPointToNavigation(BeforeBuild, Input, Out)) << "the same agent once built";
	}
}
