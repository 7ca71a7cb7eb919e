// Generating the navigation mesh: tiles around invokers, rebuilds after geometry changes, components
// that may not affect navigation, obstacles and areas as classes, links down ledges and their proxy,
// client worlds, build locks and bad input.

#include "Core/Logging/LogCapture.h"
#include "Engine/AI/Navigation/BaseGeneratedNavLinksProxy.h"
#include "Engine/AI/Navigation/NavAreaBase.h"
#include "Engine/AI/Navigation/NavigationInvokerComponent.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/World/World.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

// Builds small scenes in a test world and checks what the navigation system makes of them: where
// the mesh lies, which way a path goes and what holds a build back. The system is handed the
// helper types below as classes: a costly area, a filter and a controller that shun it, and a link
// proxy that keeps its record in statics. A test usually makes the world with the navigation
// classes registered, lays the floor, fetches the system through NavSysOf, then adds bounds and
// builds. Bounds must come after NavSysOf, which clears them.
class UTestNavArea_Mud : public UNavAreaBase
{
	KCLASS(UTestNavArea_Mud, UNavAreaBase)

public:
	// The cost multiplies length: 200 units walked through mud cost about 2000, which the filter
	// test checks against the path's own length.
	UTestNavArea_Mud() { DefaultCost = 10.f; }
};

class UTestNoMudFilter : public UNavigationQueryFilter
{
	KCLASS(UTestNoMudFilter, UNavigationQueryFilter)

public:
	// The area is named by class, not by id. The filter test checks that the finished filter
	// excludes the id which FNavigationAreaIds gives for the same class.
	UTestNoMudFilter()
	{
		FNavigationFilterArea Mud;
		Mud.AreaClass = UTestNavArea_Mud::StaticClass();
		Mud.bIsExcluded = true;
		Areas.Add(Mud);
	}
};

// A controller whose queries keep out of the mud unless they name a filter.
class ATestNoMudController : public AController
{
	KCLASS(ATestNoMudController, AController)

public:
	ATestNoMudController() = default;
	// Consulted when this controller is the querier and the query passes no filter class. A class
	// named in the query takes its place, even the plain base filter.
	UClass* GetNavigationQueryFilterClass() const override { return UTestNoMudFilter::StaticClass(); }
};

// Counts what it is asked and refuses links while told to.
class UTestLinksProxy : public UBaseGeneratedNavLinksProxy
{
	KCLASS(UTestLinksProxy, UBaseGeneratedNavLinksProxy)

public:
	UTestLinksProxy() = default;

	// The mesh is given the proxy's class, not an object, so tests steer and read it through
	// statics. They outlive a test: the fixture's constructor sets bAllow and NumAsked again
	// before each link test.
	static inline bool bAllow = true;
	static inline int32 NumAsked = 0;
	static inline const UObject* LastQuerier = nullptr;

	bool IsLinkPathfindingAllowedWithDirection(const UObject* Querier, FNavLinkId LinkId, NavNodeRef StartRef, NavNodeRef EndRef) const override
	{
		// Counted before the verdict, so refused links add to the number too. Statics also let
		// this const method keep a record.
		++NumAsked;
		LastQuerier = Querier;
		// Allowing needs a real link id and both node references, so a path that gets through a
		// link also shows that the search passed valid ones.
		return bAllow && LinkId != INVALID_NAVLINKID && StartRef != INVALID_NAVNODEREF && EndRef != INVALID_NAVNODEREF;
	}
};

namespace
{
	EWorldType::Type GameWorldWithNavigation()
	{
		// Called while the argument for FTestWorld's constructor is evaluated, so the classes are
		// registered before the world exists.
		RegisterNavigationClasses();
		return EWorldType::Game;
	}

	// Call this before adding bounds or switching on the invoker mode, since it resets both. The
	// world must already have a navigation system.
	UNavigationSystemV1* NavSysOf(UWorld* World)
	{
		UNavigationSystemV1* System = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World);
		// The ini's bounds and invoker mode belong to the game's world: each test sets its own.
		System->ClearNavigationBounds();
		// With this off, Build covers the whole of the bounds. The invoker test turns it on again
		// after fetching the system.
		System->bGenerateNavigationOnlyAroundNavigationInvokers = false;
		return System;
	}

	// The extent is measured from the point to each side. A point at Z = 20 looks from -40 to 80,
	// so it finds the floor at 0 but not a box top at 200; a point at 220 looks from 160 to 280
	// and finds that top but not the floor. Sideways it reaches just 5, so a hit means mesh
	// practically at that spot.
	bool OnMesh(UNavigationSystemV1& System, const FVector& Point)
	{
		FNavLocation Found;
		return System.ProjectPointToNavigation(Point, Found, FVector(5.0, 5.0, 60.0));
	}

	// Gives a bare actor a root to carry its location, then an invoker component whose radii are
	// set before it registers. The actor is returned so that a test can move or destroy it.
	AActor* SpawnInvoker(UWorld* World, const FVector& Location, float Generation, float Removal)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		USceneComponent* Root = NewObject<USceneComponent>(Actor, USceneComponent::StaticClass());
		Actor->SetRootComponent(Root);
		Root->RegisterComponent();
		Actor->SetActorLocation(Location);
		UNavigationInvokerComponent* Invoker = NewObject<UNavigationInvokerComponent>(Actor, UNavigationInvokerComponent::StaticClass());
		Invoker->SetGenerationRadii(Generation, Removal);
		Invoker->RegisterComponent();
		return Actor;
	}

	// Returns the box unregistered, so that the caller can set its navigation flags and area class
	// first; registering is what brings it to the navigation system's notice. Extent is half the
	// size: a centre at Z = 100 with an extent of 100 stands on the floor and has its top at 200.
	UBoxComponent* AddBox(AActor* Actor, const FVector& Center, const FVector& Extent, EComponentMobility::Type Mobility)
	{
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
		Box->SetBoxExtent(Extent);
		Box->SetMobility(Mobility);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->SetWorldLocation(Center);
		return Box;
	}

	TEST(NavigationGenerationTest, InvokersBuildTheTilesAroundThemAndDropThoseBeyondTheirRemovalRadius)
	{
		FTestWorld World(GameWorldWithNavigation());
		FTestSceneBuilder(World.Get()).Floor(FVector(0.0, 0.0, 0.0), FVector2D(8000.0, 8000.0));
		UNavigationSystemV1* System = NavSysOf(World.Get());
		// Must follow NavSysOf, which switches this mode off.
		System->bGenerateNavigationOnlyAroundNavigationInvokers = true;
		System->AddNavigationBounds(FBox(FVector(-8000.0, -8000.0, -200.0), FVector(8000.0, 8000.0, 500.0)));
		AActor* Invoker = SpawnInvoker(World.Get(), FVector(-5000.0, -5000.0, 50.0), 1000.f, 2500.f);
		EXPECT_EQ(System->GetNumInvokers(), 1);

		FScopedLogCapture Capture(false);
		System->UpdateInvokerTiles();
		ARecastNavMesh* NavMesh = Cast<ARecastNavMesh>(System->GetDefaultNavDataInstance());
		ASSERT_NE(NavMesh, nullptr);
		EXPECT_TRUE(OnMesh(*System, FVector(-5000.0, -5000.0, 20.0)));
		// 800 from the invoker, inside its radius of 1000. The next point, at (5000, 5000), lies
		// inside the bounds but more than 14000 away, so it has floor and still gets no mesh.
		EXPECT_TRUE(OnMesh(*System, FVector(-4200.0, -5000.0, 20.0))) << "within the generation radius";
		EXPECT_FALSE(OnMesh(*System, FVector(5000.0, 5000.0, 20.0))) << "far away";
		// The radius spans 2000 along an axis, more than one tile of 1216, so it touches at least
		// two and at most three tiles each way: between 2 x 2 = 4 and 3 x 3 = 9.
		const int32 NearTiles = NavMesh->GetBuiltTiles().Num();
		EXPECT_GE(NearTiles, 4);
		EXPECT_LE(NearTiles, 9) << "a radius of 1000 touches at most three tiles of 1216 across";
		EXPECT_TRUE(Capture.Contains(TEXT("Navigation built around 1 invokers: region")));
		EXPECT_TRUE(Capture.Contains(TEXT("polygons")));

		// A short move keeps the old tiles (removal radius); a long one builds anew and drops the old.
		Invoker->SetActorLocation(FVector(-4000.0, -5000.0, 50.0));
		System->UpdateInvokerTiles();
		// This point is 1600 from the invoker's new place at X = -4000: beyond the generation
		// radius of 1000, so it would not be built now, but within the removal radius of 2500, so
		// its tile stays. The gap between the two radii keeps tiles from being dropped and rebuilt
		// at every small step.
		EXPECT_TRUE(OnMesh(*System, FVector(-5600.0, -5000.0, 20.0))) << "kept within the removal radius";
		EXPECT_TRUE(OnMesh(*System, FVector(-3100.0, -5000.0, 20.0))) << "built around the new place";
		// Over 13000 from the last place, so the old tiles fall outside the removal radius and the
		// same update that builds the new ones drops them.
		Invoker->SetActorLocation(FVector(5000.0, 5000.0, 50.0));
		System->UpdateInvokerTiles();
		EXPECT_TRUE(OnMesh(*System, FVector(5000.0, 5000.0, 20.0)));
		EXPECT_FALSE(OnMesh(*System, FVector(-5000.0, -5000.0, 20.0))) << "dropped beyond the removal radius";

		// The tick does the same as the invoker moves.
		Invoker->SetActorLocation(FVector(0.0, 0.0, 50.0));
		// Forty frames of 1/30 s make about 1.3 s of world time. UpdateInvokerTiles is not called
		// here, so the mesh at the origin can come from the tick alone.
		for (int32 Frame = 0; Frame < 40; ++Frame)
		{
			World.Tick(1.f / 30.f);
		}
		EXPECT_TRUE(OnMesh(*System, FVector(0.0, 0.0, 20.0)));

		// Without invokers nothing is wanted.
		Invoker->Destroy();
		// Destroying the actor takes its invoker off the count at once, but the tiles go with the
		// next update. The mesh object itself stays and reports that it is not built.
		EXPECT_EQ(System->GetNumInvokers(), 0);
		System->UpdateInvokerTiles();
		EXPECT_FALSE(NavMesh->IsBuilt());
	}

	TEST(NavigationGenerationTest, ARegionIsRebuiltWhenABoxIsAddedAndComponentsThatMayNotAffectNavigationNeverCount)
	{
		FTestWorld World(GameWorldWithNavigation());
		FTestSceneBuilder(World.Get()).Floor(FVector(0.0, 0.0, 0.0), FVector2D(1500.0, 1500.0));
		UNavigationSystemV1* System = NavSysOf(World.Get());
		System->AddNavigationBounds(FBox(FVector(-1500.0, -1500.0, -100.0), FVector(1500.0, 1500.0, 600.0)));
		ASSERT_TRUE(System->Build());
		ARecastNavMesh* NavMesh = Cast<ARecastNavMesh>(System->GetDefaultNavDataInstance());
		// A copy taken before any box is added. It is compared with the tiles at the end, to show
		// that a region rebuild replaces tiles in place and neither loses nor adds one.
		const TArray<FIntPoint> TilesBefore = NavMesh->GetBuiltTiles();
		EXPECT_TRUE(OnMesh(*System, FVector(300.0, 300.0, 20.0)));

		// A box that may not affect navigation changes nothing.
		AActor* Actor = World->SpawnActor<AActor>();
		UBoxComponent* Ignored = AddBox(Actor, FVector(-600.0, -600.0, 100.0), FVector(200.0, 200.0, 100.0), EComponentMobility::Static);
		// Set before registering, so that the box is already ruled out when the system learns of
		// it and no area is marked dirty.
		Ignored->SetCanEverAffectNavigation(false);
		Ignored->RegisterComponent();
		EXPECT_FALSE(System->HasDirtyAreas());

		// A static box is walked on once its region is rebuilt (on a later tick).
		FScopedLogCapture Capture(false);
		// Covers X and Y from 100 to 500 and Z from 0 to 200, so the probe at (300, 300) stands in
		// the middle of its footprint, far from the edges where the agent's radius would matter.
		UBoxComponent* Block = AddBox(Actor, FVector(300.0, 300.0, 100.0), FVector(200.0, 200.0, 100.0), EComponentMobility::Static);
		Block->RegisterComponent();
		EXPECT_TRUE(System->HasDirtyAreas());
		// Registering just marks the region dirty. Until it is rebuilt, queries still answer from
		// the old mesh, here the floor that the box now covers.
		EXPECT_TRUE(OnMesh(*System, FVector(300.0, 300.0, 20.0))) << "not yet rebuilt";
		// One tick of 0.2 s is enough for the dirty region to be rebuilt.
		World.Tick(0.2f);
		EXPECT_FALSE(System->HasDirtyAreas());
		EXPECT_TRUE(Capture.Contains(TEXT("Navigation built around changed geometry")));
		EXPECT_FALSE(OnMesh(*System, FVector(300.0, 300.0, 20.0))) << "under the box";
		EXPECT_TRUE(OnMesh(*System, FVector(300.0, 300.0, 220.0))) << "on the box";
		// The ignored box stands right on this point. It was registered before the rebuild, so it
		// had its chance to carve.
		EXPECT_TRUE(OnMesh(*System, FVector(-600.0, -600.0, 20.0))) << "the ignored box carves nothing";
		EXPECT_EQ(NavMesh->GetBuiltTiles(), TilesBefore);

		// Taking it away gives the floor back.
		Block->UnregisterComponent();
		// Rebuilds the region that unregistering marked, at once and without waiting for a tick.
		System->RebuildDirtyAreas();
		EXPECT_TRUE(OnMesh(*System, FVector(300.0, 300.0, 20.0)));
		// Movable geometry is never walked on.
		UBoxComponent* Movable = AddBox(Actor, FVector(-300.0, 600.0, 300.0), FVector(200.0, 200.0, 10.0), EComponentMobility::Movable);
		Movable->RegisterComponent();
		// This box may affect navigation, but it is movable and no obstacle, so registering it has
		// nothing to rebuild.
		EXPECT_FALSE(System->HasDirtyAreas());
	}

	TEST(NavigationGenerationTest, ACharacterCarvesOnlyWhileItIsANavigationRelevantObstacle)
	{
		FTestWorld World(GameWorldWithNavigation());
		FTestSceneBuilder(World.Get()).Floor(FVector(0.0, 0.0, 0.0), FVector2D(1000.0, 1000.0));
		UNavigationSystemV1* System = NavSysOf(World.Get());
		System->AddNavigationBounds(FBox(FVector(-1000.0, -1000.0, -100.0), FVector(1000.0, 1000.0, 400.0)));
		ACharacter* Character = World->SpawnActor<ACharacter>();
		ASSERT_NE(Character, nullptr);
		Character->SetActorLocation(FVector(200.0, 200.0, 100.0));
		UCapsuleComponent* Capsule = Character->GetCapsuleComponent();

		struct FCase
		{
			const TCHAR* Label;
			bool bAffectsNavigation;
			bool bObstacle;
			// The expected outcome: true just where both flags above are true, as the four rows
			// spell out.
			bool bCarves;
		};
		const FCase Cases[] = {
			{TEXT("navigation relevancy off"), false, false, false},
			{TEXT("relevant, but not an obstacle (movable)"), true, false, false},
			{TEXT("an obstacle with relevancy off"), false, true, false},
			{TEXT("a relevant obstacle"), true, true, true},
		};
		for (const FCase& Case : Cases)
		{
			Capsule->SetCanEverAffectNavigation(Case.bAffectsNavigation);
			Capsule->bDynamicObstacle = Case.bObstacle;
			// A full build for each row. The obstacle flag is a plain field whose writing notifies
			// nobody, so the test does not count on a dirty area and has the capsule looked at
			// afresh.
			ASSERT_TRUE(System->Build()) << Case.Label;
			// The probe is on the floor right under the character, inside the capsule's footprint:
			// a carving capsule leaves a hole there, any other leaves the floor whole.
			EXPECT_EQ(OnMesh(*System, FVector(200.0, 200.0, 20.0)), !Case.bCarves) << Case.Label;
			// Well away from the character. It shows that there is a mesh at all, so a miss under
			// the capsule means a hole and not a failed build.
			EXPECT_TRUE(OnMesh(*System, FVector(-400.0, -400.0, 20.0))) << Case.Label;
		}
	}

	TEST(NavigationGenerationTest, AFilterExcludingAnAreaKeepsThePathOutOfIt)
	{
		FTestWorld World(GameWorldWithNavigation());
		FTestSceneBuilder(World.Get()).Floor(FVector(0.0, 0.0, 0.0), FVector2D(1000.0, 1000.0));
		UNavigationSystemV1* System = NavSysOf(World.Get());
		System->AddNavigationBounds(FBox(FVector(-1000.0, -1000.0, -100.0), FVector(1000.0, 1000.0, 400.0)));
		// A band of mud across the floor (Y in [-150, 150]) but for a dry way round at X > 700.
		AActor* Actor = World->SpawnActor<AActor>();
		// X runs from -150 - 850 = -1000 to -150 + 850 = 700, Z from -50 to 150, so the box
		// encloses the floor's surface instead of resting on it. It reaches the floor's edge on
		// one side and leaves 300 units free on the other.
		UBoxComponent* Mud = AddBox(Actor, FVector(-150.0, 0.0, 50.0), FVector(850.0, 150.0, 100.0), EComponentMobility::Movable);
		// The band marks ground without blocking it. As an obstacle with an area class it still
		// counts for the mesh, collision or not.
		Mud->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Mud->bDynamicObstacle = true;
		Mud->AreaClass = UTestNavArea_Mud::StaticClass();
		Mud->RegisterComponent();
		ASSERT_TRUE(System->Build());
		ANavigationData& NavData = *System->GetDefaultNavDataInstance();

		// Both ends share X = -300, so the straight way is 1200 long and runs through the mud.
		// Going round the corner at X = 700 takes about 1097 to the band, 300 along its end and
		// 1097 back, roughly 2490 in all; hence the limit of 2000 further down.
		const FVector Start(-300.0, -600.0, 20.0);
		const FVector Goal(-300.0, 600.0, 20.0);
		// Tests 41 evenly spaced points on each segment. For a segment of 1200 that is one every
		// 30 units, too close together to step over the band. The limits 690 and 140 lie 10 inside
		// the mud's edges, so a path that brushes the border does not count. A path of fewer than
		// two points gives false, which is why success is checked first.
		auto CrossesMud = [](const FNavigationPath& Path)
		{
			const TArray<FNavPathPoint>& Points = Path.GetPathPoints();
			for (int32 Index = 1; Index < Points.Num(); ++Index)
			{
				for (int32 Step = 0; Step <= 40; ++Step)
				{
					// 40.0 and not 40: a whole-number division would give 0 for every step but the
					// last.
					const FVector P = FMath::Lerp(Points[Index - 1].Location, Points[Index].Location, Step / 40.0);
					if (P.X < 690.0 && FMath::Abs(P.Y) < 140.0)
					{
						return true;
					}
				}
			}
			return false;
		};
		// Mud costs 10 a unit.
		FPathFindingQuery InMud(nullptr, NavData, FVector(0.0, -100.0, 20.0), FVector(0.0, 100.0, 20.0));
		// Both ends are within the band, at Y = -100 and 100, so the whole path is mud: about 200
		// long at a cost of about 2000.
		const FPathFindingResult Through = System->FindPathSync(InMud);
		ASSERT_TRUE(Through.IsSuccessful());
		EXPECT_NEAR(Through.Path->GetCost(), 10.0 * Through.Path->GetLength(), 1.0) << "the mud's cost counts";

		FPathFindingQuery NoMud(nullptr, NavData, Start, Goal, UNavigationQueryFilter::GetQueryFilter(NavData, nullptr, UTestNoMudFilter::StaticClass()));
		const FPathFindingResult Around = System->FindPathSync(NoMud);
		ASSERT_TRUE(Around.IsSuccessful());
		// A partial path can also count as a success, so this makes sure that the goal was
		// reached.
		EXPECT_FALSE(Around.IsPartial());
		EXPECT_FALSE(CrossesMud(*Around.Path));
		EXPECT_GT(Around.Path->GetLength(), 2000.0) << "round the band's end";
		// A querier's controller names the filter class of queries that name none.
		ATestNoMudController* Controller = World->SpawnActor<ATestNoMudController>();
		// No filter class is passed, so the one from the controller has to be used.
		const FSharedConstNavQueryFilter ControllerFilter = UNavigationQueryFilter::GetQueryFilter(NavData, Controller, nullptr);
		ASSERT_TRUE(ControllerFilter.IsValid());
		EXPECT_TRUE(ControllerFilter->IsAreaExcluded(FNavigationAreaIds::GetAreaId(UTestNavArea_Mud::StaticClass())));
		UNavigationPath* ByController = UNavigationSystemV1::FindPathToLocationSynchronously(World.Get(), Start, Goal, Controller);
		ASSERT_NE(ByController, nullptr);
		ASSERT_TRUE(ByController->IsValid());
		EXPECT_FALSE(CrossesMud(*ByController->GetPath()));
		// Both ends lie in the mud, where the controller's own filter would find no start. A valid
		// path therefore proves that the plain filter named here was used.
		UNavigationPath* Named = UNavigationSystemV1::FindPathToLocationSynchronously(World.Get(), FVector(0.0, -100.0, 20.0),
			FVector(0.0, 100.0, 20.0), Controller, UNavigationQueryFilter::StaticClass());
		ASSERT_NE(Named, nullptr);
		EXPECT_TRUE(Named->IsValid()) << "a named filter class wins over the controller's";

		FNavLocation MudPoint;
		// This probe and the next share point and extent and differ in the filter alone. Dry
		// ground is 150 away, so neither can be answered from outside the mud.
		EXPECT_TRUE(NavData.ProjectPoint(FVector(0.0, 0.0, 20.0), MudPoint, FVector(5.0, 5.0, 60.0))) << "mud is walkable";
		EXPECT_FALSE(NavData.ProjectPoint(FVector(0.0, 0.0, 20.0), MudPoint, FVector(5.0, 5.0, 60.0), NoMud.QueryFilter)) << "but not to the filter";
		FPathFindingQuery Across(nullptr, NavData, FVector(0.0, -100.0, 20.0), FVector(0.0, 100.0, 20.0), NoMud.QueryFilter);
		EXPECT_FALSE(System->FindPathSync(Across).IsSuccessful()) << "a start in the excluded area is nowhere";
	}

	class NavigationLinkTest : public ::testing::Test
	{
	protected:
		// A floor, and on it a platform 200 high: X, Y in [-300, 300]; a tower 800 high further away.
		NavigationLinkTest() : World(GameWorldWithNavigation())
		{
			// Everything is laid before the first build. The tower's drop of 800 and the
			// platform's of 200 lie on either side of the depth that BuildWithLinks allows.
			FTestSceneBuilder(World.Get())
				.Floor(FVector(0.0, 0.0, 0.0), FVector2D(1500.0, 1500.0))
				.Step(FVector(0.0, 0.0, 0.0), FVector2D(300.0, 300.0), 200.0)
				.Step(FVector(-1000.0, 1000.0, 0.0), FVector2D(200.0, 200.0), 800.0);
			System = NavSysOf(World.Get());
			// The top at 1000 takes in the tower, so its missing links are due to the depth and
			// not to the bounds.
			System->AddNavigationBounds(FBox(FVector(-1500.0, -1500.0, -100.0), FVector(1500.0, 1500.0, 1000.0)));
			UTestLinksProxy::bAllow = true;
			UTestLinksProxy::NumAsked = 0;
		}

		// Two builds are needed because the link settings live on the navigation data, which the
		// first build creates. The checks are EXPECT, since gtest's ASSERT cannot be used in a
		// function that returns a value.
		ARecastNavMesh* BuildWithLinks()
		{
			// The system's data: made by a first build, then built again with links on.
			EXPECT_TRUE(System->Build());
			ARecastNavMesh* Data = Cast<ARecastNavMesh>(System->GetDefaultNavDataInstance());
			Data->NavLinkJumpDownConfig.bEnabled = true;
			// Between the two drops: the platform's 200 is allowed, the tower's 800 is not.
			Data->NavLinkJumpDownConfig.JumpMaxDepth = 500.f;
			Data->NavLinkJumpDownConfig.LinkProxyClass = UTestLinksProxy::StaticClass();
			EXPECT_TRUE(System->Build());
			return Data;
		}

		// Owns the world that System points into; the constructor's body fills in System once the
		// world and its floor exist.
		FTestWorld World;
		UNavigationSystemV1* System = nullptr;
	};

	TEST_F(NavigationLinkTest, LinksLeadDownTheLedgesWithinTheirDepthAndPathsUseThemOneWay)
	{
		ARecastNavMesh* NavMesh = BuildWithLinks();
		// Without this the loop below would pass on an empty list.
		ASSERT_FALSE(NavMesh->GetGeneratedLinks().IsEmpty());
		for (const FGeneratedNavLink& Link : NavMesh->GetGeneratedLinks())
		{
			EXPECT_NEAR(Link.Start.Z, 200.0, 15.0) << "from the platform, not from the tower, which is too high";
			EXPECT_NEAR(Link.End.Z, 0.0, 15.0) << "to the floor";
			// The platform reaches 300 from the origin along each axis, so a landing point closer
			// than that would lie within its footprint.
			EXPECT_GT(FVector::Dist2D(Link.End, FVector::ZeroVector), 300.0) << "beyond the edge";
			// Links have ids of their own but share a single proxy object, which answers for them
			// all.
			EXPECT_EQ(NavMesh->GetLinkProxy(Link.Id), NavMesh->GetGeneratedLinksProxy());
		}
		EXPECT_NE(Cast<UTestLinksProxy>(NavMesh->GetGeneratedLinksProxy()), nullptr) << "the proxy class of the settings";

		// Down: through a link, whose start point names it.
		const UObject* Querier = NavMesh;
		// Any object would do as the querier; the mesh is at hand. What counts is that the same
		// pointer reaches the proxy.
		FPathFindingQuery Down(Querier, *NavMesh, FVector(0.0, 0.0, 220.0), FVector(900.0, 0.0, 20.0));
		// With partial paths allowed, a path that stops at the ledge could pass for a success, and
		// the refused query below would prove nothing.
		Down.SetAllowPartialPaths(false);
		const FPathFindingResult Result = System->FindPathSync(Down);
		ASSERT_TRUE(Result.IsSuccessful());
		int32 LinkStarts = 0;
		const TArray<FNavPathPoint>& Points = Result.Path->GetPathPoints();
		for (int32 Index = 0; Index < Points.Num(); ++Index)
		{
			if (Points[Index].IsLinkStart())
			{
				++LinkStarts;
				// The next point is read below, so a link start must not be the last point of a
				// path.
				ASSERT_LT(Index + 1, Points.Num());
				const FGeneratedNavLink* Link = NavMesh->FindGeneratedLink(Points[Index].LinkId);
				ASSERT_NE(Link, nullptr);
				EXPECT_NEAR(FVector::Dist(Points[Index + 1].Location, Link->End), 0.0, 20.0) << "the next point is where it lands";
			}
		}
		// One drop separates platform and floor, so one link is enough.
		EXPECT_EQ(LinkStarts, 1);
		EXPECT_GT(UTestLinksProxy::NumAsked, 0);
		EXPECT_EQ(UTestLinksProxy::LastQuerier, Querier);

		// Up: the links are one-way, and nothing else leads up.
		FPathFindingQuery Up(nullptr, *NavMesh, FVector(900.0, 0.0, 20.0), FVector(0.0, 0.0, 220.0));
		// Otherwise a path that ends at the platform's foot might count.
		Up.SetAllowPartialPaths(false);
		EXPECT_FALSE(System->FindPathSync(Up).IsSuccessful());

		// A proxy that refuses the links leaves no way down.
		UTestLinksProxy::bAllow = false;
		// The same query on the same mesh, with no build in between: the proxy decides while the
		// path is searched, and a refusal leaves the link itself in the mesh.
		EXPECT_FALSE(System->FindPathSync(Down).IsSuccessful());
		UTestLinksProxy::bAllow = true;
		EXPECT_TRUE(System->FindPathSync(Down).IsSuccessful()) << "the links are back after the refused query";
	}

	TEST_F(NavigationLinkTest, NoLinksWithoutTheSettingOrBeyondTheDepth)
	{
		// Makes the navigation data, so that there is something to set the link options on.
		ASSERT_TRUE(System->Build());
		ARecastNavMesh* NavMesh = Cast<ARecastNavMesh>(System->GetDefaultNavDataInstance());
		NavMesh->NavLinkJumpDownConfig.bEnabled = false;
		NavMesh->NavLinkJumpDownConfig.LinkProxyClass = nullptr;
		ASSERT_TRUE(System->Build());
		EXPECT_TRUE(NavMesh->GetGeneratedLinks().IsEmpty());
		NavMesh->NavLinkJumpDownConfig.bEnabled = true;
		// Below the platform's drop of 200 and far below the tower's 800, so no ledge qualifies
		// although links are on.
		NavMesh->NavLinkJumpDownConfig.JumpMaxDepth = 150.f;
		ASSERT_TRUE(System->Build());
		EXPECT_TRUE(NavMesh->GetGeneratedLinks().IsEmpty()) << "a 200 drop is deeper than 150";
		// The proxy exists even when no link was generated.
		EXPECT_EQ(NavMesh->GetGeneratedLinksProxy()->GetClass(), UBaseGeneratedNavLinksProxy::StaticClass()) << "no class set: the base";
	}

	TEST(NavigationBuildLockTest, ALockHeldFromTheInitNotificationHoldsBuildsBackUntilReleasedWithARebuild)
	{
		RegisterNavigationClasses();
		int32 Notified = 0;
		// Added before the world is made, because the notification is sent while the world starts
		// up. The locks are thus in place before anything could be built.
		const FDelegateHandle Handle = UNavigationSystemBase::OnNavigationInitStartStaticDelegate().AddLambda(
			[&Notified](const UNavigationSystemBase& Base)
			{
				++Notified;
				UNavigationSystemV1& System = const_cast<UNavigationSystemV1&>(*Cast<UNavigationSystemV1>(&Base));
				System.SetInitialBuildingLocked(true);
				System.AddNavigationBuildLock(ENavigationBuildLock::InitialLock);
			});
		FTestWorld World(GameWorldWithNavigation());
		// Taken off at once: the delegate is static and would lock the worlds of later tests, and
		// the lambda refers to a local of this one.
		UNavigationSystemBase::OnNavigationInitStartStaticDelegate().Remove(Handle);
		EXPECT_EQ(Notified, 1);
		FTestSceneBuilder(World.Get()).Floor(FVector(0.0, 0.0, 0.0), FVector2D(800.0, 800.0));
		UNavigationSystemV1* System = NavSysOf(World.Get());
		System->AddNavigationBounds(FBox(FVector(-800.0, -800.0, -100.0), FVector(800.0, 800.0, 400.0)));
		EXPECT_TRUE(System->IsNavigationBuildingLocked(ENavigationBuildLock::InitialLock));

		FScopedLogCapture Capture(false);
		// Floor and bounds are both there, so the lock is what makes the build fail. It does not
		// even create the navigation data.
		EXPECT_FALSE(System->Build());
		EXPECT_TRUE(Capture.Contains(TEXT("held back by a build lock")));
		EXPECT_EQ(System->GetDefaultNavDataInstance(), nullptr);
		World.Tick(0.5f);
		EXPECT_EQ(System->GetDefaultNavDataInstance(), nullptr) << "ticks build nothing while locked";

		// Two locks: releasing one keeps the other's hold.
		System->AddNavigationBuildLock(ENavigationBuildLock::Custom);
		// Asks for a rebuild, but the custom lock is still held, so none happens.
		System->RemoveNavigationBuildLock(ENavigationBuildLock::InitialLock, ELockRemovalRebuildAction::Rebuild);
		EXPECT_EQ(System->GetDefaultNavDataInstance(), nullptr);
		// The last lock goes, and the rebuild runs inside this call: the data exists right after
		// it, without a tick or a call to Build.
		System->RemoveNavigationBuildLock(ENavigationBuildLock::Custom, ELockRemovalRebuildAction::Rebuild);
		EXPECT_FALSE(System->IsNavigationBuildingLocked());
		ASSERT_NE(System->GetDefaultNavDataInstance(), nullptr);
		EXPECT_TRUE(OnMesh(*System, FVector(0.0, 0.0, 20.0))) << "rebuilt on release";

		// Released without a rebuild: nothing is built then.
		System->AddNavigationBuildLock(ENavigationBuildLock::Custom);
		// The data exists by now, so its presence would tell nothing; the number of builds does.
		const int32 Builds = System->GetNumBuilds();
		System->RemoveNavigationBuildLock(ENavigationBuildLock::Custom, ELockRemovalRebuildAction::NoRebuild);
		EXPECT_EQ(System->GetNumBuilds(), Builds);
	}

	TEST(NavigationClientTest, AClientWorldBuildsNoDataAndItsQueriesFindNone)
	{
		RegisterNavigationClasses();
		// The second argument leaves the start of play to the test, so that the net mode can be
		// set before BeginPlay.
		FTestWorld World(EWorldType::Game, false);
		World->SetNetMode(NM_Client);
		// Opened before BeginPlay, which is when the line is logged.
		FScopedLogCapture Capture(false);
		World->BeginPlay();
		EXPECT_TRUE(Capture.Contains(TEXT("is a client world, which builds no navigation data")));
		FTestSceneBuilder(World.Get()).Floor(FVector(0.0, 0.0, 0.0), FVector2D(800.0, 800.0));
		UNavigationSystemV1* System = NavSysOf(World.Get());
		ASSERT_NE(System, nullptr) << "the system exists on clients";
		// With floor and bounds in place, the refusal below can come from the client's net mode
		// and not from an empty scene.
		System->AddNavigationBounds(FBox(FVector(-800.0, -800.0, -100.0), FVector(800.0, 800.0, 400.0)));
		EXPECT_FALSE(System->CanBuildNavigationData());
		EXPECT_FALSE(System->Build());
		EXPECT_EQ(System->GetDefaultNavDataInstance(), nullptr);
		// On a client the area is dropped and not kept for later, as no build would ever clear it.
		System->AddDirtyArea(FBox(FVector(-10.0), FVector(10.0)));
		EXPECT_FALSE(System->HasDirtyAreas());
		FNavLocation Found;
		EXPECT_FALSE(System->ProjectPointToNavigation(FVector(0.0, 0.0, 20.0), Found));
		// The finder hands back a path object even when there is no data to search, so failure
		// shows in IsValid.
		EXPECT_EQ(UNavigationSystemV1::FindPathToLocationSynchronously(World.Get(), FVector(0.0, 0.0, 20.0), FVector(100.0, 0.0, 20.0))->IsValid(),
			false);
	}

	TEST(NavigationBadInputTest, NonFinitePointsNegativeRadiiAndExtentsFailWithALogLine)
	{
		FTestWorld World(GameWorldWithNavigation());
		FTestSceneBuilder(World.Get()).Floor(FVector(0.0, 0.0, 0.0), FVector2D(800.0, 800.0));
		UNavigationSystemV1* System = NavSysOf(World.Get());
		System->AddNavigationBounds(FBox(FVector(-800.0, -800.0, -100.0), FVector(800.0, 800.0, 400.0)));
		ASSERT_TRUE(System->Build());
		const double NaN = std::numeric_limits<double>::quiet_NaN();
		struct FCase
		{
			const TCHAR* Label;
			FVector Point;
			FVector Extent;
			float Radius;
		};
		// The first two rows pair a bad point with a good extent and radius, so the point alone is
		// at fault. The last has a good point, and both its extent and its radius are negative, as
		// each row goes through both queries.
		const FCase Cases[] = {
			{TEXT("not a number"), FVector(NaN, 0.0, 0.0), FVector(10.0, 10.0, 10.0), 100.f},
			{TEXT("infinite"), FVector(0.0, std::numeric_limits<double>::infinity(), 0.0), FVector(10.0, 10.0, 10.0), 100.f},
			{TEXT("negative extent or radius"), FVector(0.0, 0.0, 20.0), FVector(10.0, -10.0, 10.0), -5.f},
		};
		for (const FCase& Case : Cases)
		{
			// A new capture for each row, so that a line logged for an earlier row cannot satisfy
			// this one.
			FScopedLogCapture Capture(false);
			FNavLocation Found;
			EXPECT_FALSE(System->ProjectPointToNavigation(Case.Point, Found, Case.Extent)) << Case.Label;
			EXPECT_FALSE(System->GetRandomReachablePointInRadius(Case.Point, Case.Radius, Found)) << Case.Label;
			EXPECT_TRUE(Capture.Contains(TEXT("not a finite point or a negative"))) << Case.Label;
		}
		FNavLocation Found;
		EXPECT_TRUE(System->ProjectPointToNavigation(FVector(0.0, 0.0, 20.0), Found, INVALID_NAVEXTENT)) << "the default extent is no bad input";
		FScopedLogCapture Capture(false);
		AActor* Actor = World->SpawnActor<AActor>();
		UBoxComponent* Box = AddBox(Actor, FVector(0.0), FVector(10.0), EComponentMobility::Movable);
		Box->bDynamicObstacle = true;
		Box->AreaClass = UNavArea_Default::StaticClass();
		// A class that is no area falls back to the default area and logs a line. The null pointer
		// below gives the same id, while the null area class has an id of its own.
		EXPECT_EQ(FNavigationAreaIds::GetAreaId(AActor::StaticClass()), FNavigationAreaIds::DefaultArea);
		EXPECT_TRUE(Capture.Contains(TEXT("is not a navigation area class")));
		EXPECT_EQ(FNavigationAreaIds::GetAreaId(UNavArea_Null::StaticClass()), FNavigationAreaIds::NullArea);
		EXPECT_EQ(FNavigationAreaIds::GetAreaId(nullptr), FNavigationAreaIds::DefaultArea);
	}
}
