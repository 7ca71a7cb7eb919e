// The game's link proxy: a path down a ledge is crossed through the proxy (the controlled pawn is
// teleported to stand at the link's end and path following goes on), also onto a spot that overlaps
// geometry (no encroachment check); and the game's area class.
#include "AIBehaviour/AIBehaviourTestSupport.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavAreas/KestruneNavArea.h"
#include "KestruneGame/AISystem/NavigationSystem/NavLink/GX_GnomeNavLinksProxy.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	using namespace AIBehaviourTest;

	TEST(GXGnomeNavLinksProxy, APathDownALedgeIsCrossedByTeleportingTheControlledPawn)
	{
		FScene Scene(false);
		// A platform 200 high standing on floor A.
		FTestSceneBuilder(Scene.World()).Step(FVector(-800.0, 800.0, 0.0), FVector2D(250.0, 250.0), 200.0);
		UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(Scene.World());
		NavSys->AddNavigationBounds(FBox(FVector(-1600.0, -1600.0, -100.0), FVector(1600.0, 1600.0, 500.0)));
		// The first build is what makes the default nav data available. It is then configured for
		// links and built again, because links are generated during a build.
		ASSERT_TRUE(NavSys->Build());
		ARecastNavMesh* NavMesh = Cast<ARecastNavMesh>(NavSys->GetDefaultNavDataInstance());
		NavMesh->NavLinkJumpDownConfig.bEnabled = true;
		// The allowed depth of 500 is well above the 200 of the platform, so the ledge qualifies
		// for a link down.
		NavMesh->NavLinkJumpDownConfig.JumpMaxDepth = 500.f;
		NavMesh->NavLinkJumpDownConfig.LinkProxyClass = UGX_GnomeNavLinksProxy::StaticClass();
		ASSERT_TRUE(NavSys->Build());
		ASSERT_FALSE(NavMesh->GetGeneratedLinks().IsEmpty());
		ASSERT_NE(Cast<UGX_GnomeNavLinksProxy>(NavMesh->GetGeneratedLinksProxy()), nullptr);

		ACharacter* Character = Scene.SpawnCharacter(FVector(-800.0, 800.0, 200.0));
		ASSERT_NEAR(Feet(*Character).Z, 200.0, 10.0);
		FNavPathSharedPtr Path;
		const FVector Goal(-100.0, 800.0, 0.0);
		// Partial paths are refused, so success means that the path leads all the way to the floor
		// and does not stop at the platform's edge.
		ASSERT_EQ(Scene.Controller()->MoveTo(FAIMoveRequest(Goal).SetAllowPartialPath(false), &Path).Code, EPathFollowingRequestResult::RequestSuccessful);
		int32 LinkIndex = INDEX_NONE;
		for (int32 Index = 0; Index < Path->GetNumPoints(); ++Index)
		{
			if (Path->GetPathPoints()[Index].IsLinkStart())
			{
				// If a path had several link starts, the last one would be kept; what matters
				// below is that there is at least one.
				LinkIndex = Index;
			}
		}
		ASSERT_NE(LinkIndex, INDEX_NONE) << "the way down is a link";
		// A link spans two neighbouring path points, so the point after its start is the place the
		// pawn should be put down.
		const FVector LinkEnd = Path->GetPathPoints()[LinkIndex + 1].Location;
		UPathFollowingComponent& PF = *Scene.Controller()->GetPathFollowingComponent();
		double LargestDrop = 0.0;
		bool bTeleportedToLinkEnd = false;
		// Runs until the move ends, with 900 frames as the limit, so a pawn that got stuck fails
		// the checks below instead of hanging the test.
		for (int32 Frame = 0; Frame < 900 && PF.GetStatus() != EPathFollowingStatus::Idle; ++Frame)
		{
			const FVector Before = Character->GetActorLocation();
			Scene.Tick();
			const double Drop = Before.Z - Character->GetActorLocation().Z;
			if (Drop > LargestDrop)
			{
				LargestDrop = Drop;
				// Updated together with the largest drop, so the place belongs to the same frame.
				// With a ledge of 200, a drop above 150 in one frame is a teleport; falling or
				// walking would spread it over many frames.
				bTeleportedToLinkEnd = FVector::Dist2D(Character->GetActorLocation(), LinkEnd) < 40.0;
			}
		}
		EXPECT_GT(LargestDrop, 150.0) << "down the ledge in one frame";
		EXPECT_TRUE(bTeleportedToLinkEnd);
		EXPECT_FALSE(PF.IsUsingCustomLink()) << "the proxy left the crossing to path following";
		EXPECT_LT(FVector::Dist2D(Feet(*Character), Goal), 45.0) << "and the move went on to the goal";
		EXPECT_NEAR(Feet(*Character).Z, 0.0, 10.0);
	}

	TEST(GXGnomeNavLinksProxy, TeleportsOntoAnOverlappingSpotAndIgnoresWhatIsNoPathFollowing)
	{
		FScene Scene(false);
		// A box the destination lies inside.
		FTestSceneBuilder(Scene.World()).Step(FVector(400.0, 800.0, 0.0), FVector2D(60.0, 60.0), 200.0);
		ACharacter* Character = Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		UGX_GnomeNavLinksProxy* Proxy = NewObject<UGX_GnomeNavLinksProxy>(GetTransientPackage());
		const FRotator Facing = Character->GetActorRotation();
		EXPECT_FALSE(Proxy->OnLinkMoveStarted(Scene.Controller(), FVector(400.0, 800.0, 100.0))) << "a controller is no path following";
		// The call returns false here as well as for the real component below, so the return value
		// cannot tell them apart. The pawn's place does: it started at X -800 and must not be at
		// 400.
		EXPECT_LT(Character->GetActorLocation().X, -700.0);

		// The spot is at the middle of the box in X and Y and halfway up its 200 units, so a
		// teleport that looked for free space would move the pawn elsewhere or refuse.
		const FVector Inside(400.0, 800.0, 100.0);
		EXPECT_FALSE(Proxy->OnLinkMoveStarted(Scene.Controller()->GetPathFollowingComponent(), Inside));
		EXPECT_NEAR(FVector::Dist(Feet(*Character), Inside), 0.0, 1.0) << "the pawn's feet, not the controller, and no encroachment check";
		EXPECT_EQ(Character->GetActorRotation(), Facing);
		EXPECT_TRUE(Proxy->IsLinkPathfindingAllowedWithDirection(nullptr, 1, 0, 0));

		EXPECT_TRUE(GetDefault<UKestruneNavArea>()->IsWalkable());
		EXPECT_TRUE(UKestruneNavArea::StaticClass()->IsChildOf(UNavAreaBase::StaticClass()));
	}
}

