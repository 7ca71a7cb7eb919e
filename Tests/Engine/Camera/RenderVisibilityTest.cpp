// Render visibility: after the frame's camera update, the primitives whose bounds meet a local
// player's view frustum are stamped as rendered; hidden ones never are.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Camera/CameraComponent.h"
#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/Camera/SceneView.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/CameraActor.h"
#include "Engine/GameFramework/PlayerController.h"

#include <gtest/gtest.h>

using EngineTest::FTestWorld;

namespace
{
	// Builds a cube of 50 units half extent as the actor's root. The root is set before the actor
	// is moved, because the actor's location is that of its root. A box placed at x = 1000 spans
	// 950 to 1050.
	AActor* SpawnBox(UWorld* World, const FVector& Location)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
		Box->SetBoxExtent(FVector(50.0, 50.0, 50.0));
		Actor->SetRootComponent(Box);
		Box->RegisterComponent();
		Actor->SetActorLocation(Location);
		return Actor;
	}
}

TEST(RenderVisibilityTest, TheFrustumHoldsWhatLiesInsideTheFieldOfViewAndAspect)
{
	FMinimalViewInfo View;
	View.Location = FVector(0.0, 0.0, 0.0);
	View.Rotation = FRotator(0.0, 0.0, 0.0);
	View.FOV = 90.f;
	// A 90 degree field of view has a 45 degree half angle, so both frustums end sideways at |y| =
	// x. Only the vertical limit follows the aspect, which is why just the rows above and below
	// tell them apart.
	const FSceneViewFrustum Wide(View, 16.f / 9.f);
	const FSceneViewFrustum Square(View, 1.f);
	const FVector Small(10.0, 10.0, 10.0);
	struct FRow
	{
		const char* Label;
		FVector Origin;
		bool bWide;
		bool bSquare;
	};
	// The side rows straddle the edge with a box of 10 units half extent: at y = 990 it ends at
	// 1000 and is inside, while at y = 1100 it starts at 1090, beyond the 1010 allowed at its far
	// face.
	const FRow Rows[] = {
		{"ahead", FVector(1000.0, 0.0, 0.0), true, true},
		{"behind", FVector(-1000.0, 0.0, 0.0), false, false},
		{"inside the right edge", FVector(1000.0, 990.0, 0.0), true, true},
		{"past the right edge", FVector(1000.0, 1100.0, 0.0), false, false},
		{"past the left edge", FVector(1000.0, -1100.0, 0.0), false, false},
		// Vertical half angle: atan(tan(45°) / aspect), 562.5 units up at 1000 ahead for 16:9.
		{"above a wide view", FVector(1000.0, 0.0, 700.0), false, true},
		{"below a wide view", FVector(1000.0, 0.0, -700.0), false, true},
		{"around the eye", FVector(0.0, 0.0, 0.0), true, true},
	};
	for (const FRow& Row : Rows)
	{
		EXPECT_EQ(Wide.IntersectBox(Row.Origin, Small), Row.bWide) << Row.Label;
		EXPECT_EQ(Square.IntersectBox(Row.Origin, Small), Row.bSquare) << Row.Label;
	}
	// The centre is outside, but the box covers x 800 to 1200 and y 900 to 1300, so its corner at
	// (1200, 900) is inside. A test of the centre alone would miss it.
	EXPECT_TRUE(Wide.IntersectBox(FVector(1000.0, 1100.0, 0.0), FVector(200.0, 200.0, 200.0))) << "a large box reaching in";

	// A yaw of 90 degrees looks along +Y, so the point that was ahead before is now out to the
	// side.
	View.Rotation = FRotator(0.0, 90.0, 0.0);
	const FSceneViewFrustum Turned(View, 16.f / 9.f);
	EXPECT_TRUE(Turned.IntersectBox(FVector(0.0, 1000.0, 0.0), Small));
	EXPECT_FALSE(Turned.IntersectBox(FVector(1000.0, 0.0, 0.0), Small));
}

TEST(RenderVisibilityTest, PrimitivesInALocalPlayersViewAreStampedAndHiddenOnesNever)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ASSERT_TRUE(Controller->IsLocalController());
	ACameraActor* Camera = World->SpawnActor<ACameraActor>(FVector(0.0, 0.0, 0.0), FRotator::ZeroRotator);
	Controller->SetViewTarget(Camera);

	AActor* Inside = SpawnBox(World.Get(), FVector(1000.0, 0.0, 0.0));
	AActor* Outside = SpawnBox(World.Get(), FVector(1000.0, 3000.0, 0.0));
	AActor* Behind = SpawnBox(World.Get(), FVector(-1000.0, 0.0, 0.0));
	// The three hidden boxes stand well inside the frustum, so only their own hidden state can
	// keep them from being stamped. Each uses a different switch: component visibility, component
	// hidden in game, and the whole actor.
	AActor* HiddenComponent = SpawnBox(World.Get(), FVector(1200.0, 0.0, 0.0));
	Cast<UPrimitiveComponent>(HiddenComponent->GetRootComponent())->SetVisibility(false);
	AActor* HiddenInGame = SpawnBox(World.Get(), FVector(1200.0, 100.0, 0.0));
	Cast<UPrimitiveComponent>(HiddenInGame->GetRootComponent())->SetHiddenInGame(true);
	AActor* HiddenActor = SpawnBox(World.Get(), FVector(1200.0, -100.0, 0.0));
	HiddenActor->SetActorHiddenInGame(true);

	World.Tick();
	// Read after the tick, so it is the time of the frame that did the stamping, narrowed to float
	// like the stamp it is compared with.
	const float Now = float(World->GetTimeSeconds());
	EXPECT_FLOAT_EQ(Inside->GetLastRenderTime(), Now);
	EXPECT_TRUE(Inside->WasRecentlyRendered());
	for (AActor* Unseen : {Outside, Behind, HiddenComponent, HiddenInGame, HiddenActor})
	{
		// -1000 is what an actor reports when none of its primitives has been rendered yet.
		EXPECT_FLOAT_EQ(Unseen->GetLastRenderTime(), -1000.f) << *Unseen->GetName();
		EXPECT_FALSE(Unseen->WasRecentlyRendered());
	}

	// Turning the camera away: the stamp stays at the last frame it was seen, and ages.
	Camera->SetActorRotation(FRotator(0.0, 180.0, 0.0));
	// Ten ticks leave the old stamp more than 0.2 s but less than 1 s behind, so the two
	// tolerances below must disagree.
	World.Tick(10);
	EXPECT_FLOAT_EQ(Inside->GetLastRenderTime(), Now);
	EXPECT_FALSE(Inside->WasRecentlyRendered(0.2f));
	EXPECT_TRUE(Inside->WasRecentlyRendered(1.f));
	EXPECT_FLOAT_EQ(Behind->GetLastRenderTime(), float(World->GetTimeSeconds()));

	// A box that moves into the view is seen the frame it arrives.
	Outside->SetActorLocation(FVector(-1000.0, 100.0, 0.0));
	// The tolerance below is far shorter than one tick, so only a stamp from this very frame
	// passes.
	World.Tick();
	EXPECT_TRUE(Outside->WasRecentlyRendered(0.f + 1e-3f));
}

TEST(RenderVisibilityTest, NothingIsRenderedWithoutALocalPlayer)
{
	FTestWorld World(true, EWorldType::Game, NM_DedicatedServer);
	APlayerController* Remote = World->SpawnActor<APlayerController>();
	// A client drives it.
	Remote->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
	// The rest of the test means something only if the controller really is not local, hence the
	// assertion.
	ASSERT_FALSE(Remote->IsLocalController());
	ACameraActor* Camera = World->SpawnActor<ACameraActor>(FVector(0.0, 0.0, 0.0), FRotator::ZeroRotator);
	Remote->SetViewTarget(Camera);
	AActor* Inside = SpawnBox(World.Get(), FVector(1000.0, 0.0, 0.0));
	World.Tick();
	// The view stands at the origin with the box straight ahead, so the missing stamp comes from
	// the lack of a local player and not from a camera that looks elsewhere.
	EXPECT_TRUE(Remote->PlayerCameraManager->GetCameraLocation().Equals(FVector(0.0, 0.0, 0.0)));
	EXPECT_FALSE(Inside->WasRecentlyRendered()) << "a server sees nothing for remote players";
}
