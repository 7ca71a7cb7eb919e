// The game's path-following component (horizontal path-move input, the script hook after the engine's
// delegate, direct moves and frames of no time, the block-detection accessors) and the AI settings.
#include "AIBehaviour/AIBehaviourTestSupport.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "KestruneGame/AISystem/Components/GX_PathFollowingComponent.h"
#include "KestruneGame/AISystem/KestruneAISystem.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

#include <vector>

// Records what the script hook sees and may replace it.
class UTestScriptPathFollowing : public UGX_PathFollowingComponent
{
	KCLASS(UTestScriptPathFollowing, UGX_PathFollowingComponent)

public:
	UTestScriptPathFollowing() = default;
	// Holds the inputs as they came in, one entry per call, because the hook stores the value
	// before it replaces it. That lets a test see what earlier steps produced even when bReplace
	// is set.
	std::vector<FVector> Seen;
	bool bReplace = false;
	FVector Replacement = FVector::ZeroVector;

	void ReceivePostProcessMoveInput(FVector& InMoveInput) override
	{
		Seen.push_back(InMoveInput);
		if (bReplace)
		{
			InMoveInput = Replacement;
		}
	}
};

class ATestScriptPathController : public AAIController
{
	KCLASS_DECLARE(ATestScriptPathController, AAIController)

public:
	// Hands the component class to the base constructor. The static_cast in the tests below relies
	// on this, so they must spawn their character with this controller class.
	ATestScriptPathController() : AAIController(UTestScriptPathFollowing::StaticClass()) {}
};

KCLASS_DEFINE(ATestScriptPathController)

namespace
{
	using namespace AIBehaviourTest;

	// Makes a path from bare points, so these tests need no navigation and can use targets in
	// mid-air that no nav mesh would offer.
	FNavPathSharedPtr Waypoints(std::initializer_list<FVector> Points)
	{
		TArray<FVector> List;
		for (const FVector& Point : Points)
		{
			List.Add(Point);
		}
		return MakeShared<FNavigationPath>(List);
	}

	TEST(GXPathFollowing, ATargetStraightAboveGivesNoInputAndHeightNeverReachesIt)
	{
		FScene Scene(false);
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0), true, ATestScriptPathController::StaticClass());
		UTestScriptPathFollowing& PF = *static_cast<UTestScriptPathFollowing*>(Scene.Controller()->GetPathFollowingComponent());
		const FVector Start = Feet(*Character);
		// Straight above: nothing horizontal to go by.
		PF.RequestMove(FAIMoveRequest(Start + FVector(0.0, 0.0, 500.0)).SetAcceptanceRadius(0.f),
			Waypoints({Start, Start + FVector(0.0, 0.0, 500.0)}));
		Scene.Tick();
		// Shows that the hook was called, so the zero input below was worked out in that frame and
		// is not just the value from before the move.
		ASSERT_FALSE(PF.Seen.empty());
		EXPECT_TRUE(PF.GetLastMoveInput().IsZero()) << *PF.GetLastMoveInput().ToString();

		// Up a slope of the target: only the horizontal unit direction.
		PF.Seen.clear();
		PF.SetStopMovementOnFinish(false);
		// The horizontal offset (300, 400) has length 500, which gives 300 / 500 = 0.6 and 400 /
		// 500 = 0.8. The height of 900 has to change neither of them.
		PF.RequestMove(FAIMoveRequest(Start + FVector(300.0, 400.0, 900.0)), Waypoints({Start, Start + FVector(300.0, 400.0, 900.0)}));
		Scene.Tick();
		ASSERT_FALSE(PF.Seen.empty());
		EXPECT_DOUBLE_EQ(PF.GetLastMoveInput().Z, 0.0);
		EXPECT_NEAR(PF.GetLastMoveInput().X, 0.6, 1e-3);
		EXPECT_NEAR(PF.GetLastMoveInput().Y, 0.8, 1e-3);

		// The engine's own component lets the height lean into the input.
		FScene Engine(false);
		ACharacter* Other = Engine.SpawnCharacter(FVector(0.0, 800.0, 0.0), true);
		UPathFollowingComponent& Base = *Engine.Controller()->GetPathFollowingComponent();
		Base.SetStopMovementOnFinish(false);
		const FVector OtherStart = Feet(*Other);
		Base.RequestMove(FAIMoveRequest(OtherStart + FVector(300.0, 400.0, 900.0)), Waypoints({OtherStart, OtherStart + FVector(300.0, 400.0, 900.0)}));
		Engine.Tick();
		// The same offset taken in three dimensions is about 1030 long, so Z is about 900 / 1030 =
		// 0.87. This shows that the flat input above is the game component's doing.
		EXPECT_GT(Base.GetLastMoveInput().Z, 0.5);
	}

	TEST(GXPathFollowing, TheScriptHookRunsAfterTheEngineDelegateAndHasTheLastWord)
	{
		FScene Scene(false);
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0), true, ATestScriptPathController::StaticClass());
		UTestScriptPathFollowing& PF = *static_cast<UTestScriptPathFollowing*>(Scene.Controller()->GetPathFollowingComponent());
		// Three different directions are in play: the path leads along +X, the delegate asks for
		// -Y and the hook for -X. Whichever value turns up therefore tells which step produced it.
		PF.PostProcessMove.BindLambda([](UPathFollowingComponent*, FVector& Input) { Input = FVector(0.0, -1.0, 0.0); });
		PF.bReplace = true;
		PF.Replacement = FVector(-1.0, 0.0, 0.0);
		const FVector Start = Feet(*Character);
		PF.RequestMove(FAIMoveRequest(Start + FVector(800.0, 0.0, 0.0)), Waypoints({Start, Start + FVector(800.0, 0.0, 0.0)}));
		Scene.Tick(10);
		ASSERT_FALSE(PF.Seen.empty());
		// The first entry is enough to show the order: the hook saw the delegate's value and not
		// the path's direction.
		EXPECT_EQ(PF.Seen.front(), FVector(0.0, -1.0, 0.0)) << "the script sees what the delegate made";
		EXPECT_EQ(PF.GetLastMoveInput(), FVector(-1.0, 0.0, 0.0));
		// Ten frames of input towards -X have to carry the pawn at least 5 units away from a goal
		// that lies at +X, so the replaced value really drives the movement.
		EXPECT_LT(Feet(*Character).X, Start.X - 5.0) << "the pawn went where the script said";
	}

	TEST(GXPathFollowing, DirectMovesGoStraightToTheSegmentEndAndAFrameOfNoTimeAsksForNothing)
	{
		FScene Scene(false);
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0), false, ATestScriptPathController::StaticClass());
		UTestScriptPathFollowing& PF = *static_cast<UTestScriptPathFollowing*>(Scene.Controller()->GetPathFollowingComponent());
		const FVector Start = Feet(*Character);
		const FVector End = Start + FVector(40.0, 30.0, 0.0);
		// The segment is 50 long (40 and 30). With no acceptance radius and the agent's own radius
		// left out, the pawn does not count as having arrived before it moves.
		PF.RequestMove(FAIMoveRequest(End).SetAcceptanceRadius(0.f).SetReachTestIncludesAgentRadius(false), Waypoints({Start, End}));
		Scene.Tick(1, 0.f);
		EXPECT_TRUE(PF.Seen.empty()) << "no division by a frame of no time";
		EXPECT_FALSE(PF.GetLastMoveInput().ContainsNaN());
		// The velocity covers the whole segment in one frame: 40 / 0.1 = 400 along X and 30 / 0.1
		// = 300 along Y. The count of 1 also confirms that the frame of no time called no hook.
		Scene.Tick(1, 0.1f);
		ASSERT_EQ(PF.Seen.size(), 1u);
		EXPECT_NEAR(PF.Seen[0].X, 400.0, 1e-3);
		EXPECT_NEAR(PF.Seen[0].Y, 300.0, 1e-3);
	}

	TEST(GXPathFollowing, BlockDetectionSettingsAreOpenToScripts)
	{
		UGX_PathFollowingComponent* PF = NewObject<UGX_PathFollowingComponent>(GetTransientPackage());
		PF->SetBlockDetectionSampleCount(5);
		// The count is set and stored as a whole number but read back as a float, so both the
		// getter and the field are checked.
		EXPECT_EQ(PF->GetBlockDetectionSampleCount(), 5.0f);
		EXPECT_EQ(PF->BlockDetectionSampleCount, 5);
		PF->SetBlockDetectionInterval(0.25f);
		EXPECT_EQ(PF->GetBlockDetectionInterval(), 0.25f);
		EXPECT_FALSE(PF->SetVelocityDirectly());
	}

	TEST(KestruneAISystemSettings, OneObjectUnderKestruneWithNoClassesOfItsOwn)
	{
		UKestruneAISystem* Settings = UKestruneAISystem::Get();
		ASSERT_NE(Settings, nullptr);
		// The reference form must lead to the same object, and the repeated Get below shows that a
		// further call does not make a new one.
		EXPECT_EQ(&UKestruneAISystem::GetRef(), Settings);
		EXPECT_EQ(Settings, UKestruneAISystem::Get());
		EXPECT_EQ(Settings->GetCategoryName(), FName(TEXT("Kestrune")));
		EXPECT_EQ(Settings->GetSectionName(), FName(TEXT("Kestrune AI Settings")));
	}
}
