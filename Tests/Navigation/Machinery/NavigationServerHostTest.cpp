// The server's navigation start-up: a test character on the terrain with the default navigation asset,
// and the progress lines of its partitions as the world runs.
#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/URL.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavigationServerHost.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

// At start-up the module registers its navigation data types and the engine installs the content
// loader's hooks; without either the generation asset would load with its trace-profile reference empty
// (and stay so, loaded assets are kept, for every later test).
class NavigationServerHostTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Both calls are repeated before each test here, so no test depends on another having run
		// first or on the order in which they run.
		KestruneNavigationDataTypes::RegisterTypes();
		ContentLoader::InstallLoaderHooks();
	}
};

TEST_F(NavigationServerHostTest, RegistersACharacterOnTheTerrainAndLogsItsPartitions)
{
	// The world has begun play when the constructor returns, which StartServerNavigation requires.
	// The tests that pass false as the second argument do so to control that moment themselves.
	FTestWorld World(EWorldType::Game);
	// The floor has to exist before navigation starts, because the test character is placed inside
	// that call and its height is checked against this surface at Z 250.
	FTestSceneBuilder(World).Floor(FVector(0.0, 0.0, 250.0), FVector2D(3000.0, 3000.0));
	// Opened before the start call, since the registration line is logged during that call.
	FScopedLogCapture Capture(false);
	UGX_WorldGridController* Controller = KestruneNavigation::StartServerNavigation(World);
	ASSERT_NE(Controller, nullptr);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogSkarnNavigation")), ELogVerbosity::Display, TEXT("test character registered")), 1);

	TSet<ACharacter*> Characters;
	Controller->GetRegisteredCharacters(Characters);
	ASSERT_EQ(Characters.Num(), 1);
	ACharacter* Character = Characters.Array()[0];
	// An actor's location is the centre of its capsule, so a character standing on the floor is
	// one half height above Z 250. The half height comes from the loaded generation asset.
	EXPECT_NEAR(Character->GetActorLocation().Z, 250.0 + Controller->GetNavGenerationData().CharacterCapsuleHalfHeight, 0.1)
		<< "the character stands on the floor";

	// 27 is a block of 3 x 3 x 3 partitions around the one character. Waiting for the active
	// partitions alone would stop too early, as they exist before their world grid tasks have
	// finished.
	ASSERT_TRUE(World.TickUntil([Controller]()
	{
		return Controller->GetNumActiveGrids() == 27 && Controller->GetNumFinishedWorldGridTasks() == 27;
	}));
	EXPECT_EQ(Controller->GetNumGeneratedGrids(), 27);
	// One more frame gives the host the chance to log the final state, whatever the order of ticks
	// in the frame that reached it.
	World.Tick();
	// This text is the beginning shared by several progress lines, so more than one match is fine.
	// The full final line below has to appear exactly once, even though a further frame ran after
	// the work was done.
	EXPECT_GE(Capture.Count(FName(TEXT("LogSkarnNavigation")), ELogVerbosity::Display, TEXT("27 partitions created")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogSkarnNavigation")), ELogVerbosity::Display,
				  TEXT("27 partitions created, 0 queued, 0 in analysis, 27 analysed, 27 handed back")),
		1)
		<< "each change of progress is logged once";
}

// A server whose own characters navigate starts the grid controller without a test character.
TEST_F(NavigationServerHostTest, StartsWithoutATestCharacter)
{
	// No floor is built, because nothing has to be placed on the terrain here.
	FTestWorld World(EWorldType::Game);
	FScopedLogCapture Capture(false);
	UGX_WorldGridController* Controller = KestruneNavigation::StartServerNavigation(World, false);
	ASSERT_NE(Controller, nullptr);
	TSet<ACharacter*> Characters;
	Controller->GetRegisteredCharacters(Characters);
	EXPECT_EQ(Characters.Num(), 0);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogSkarnNavigation")), ELogVerbosity::Display, TEXT("test character registered")), 0);
	// Finding the start line once also shows that the capture receives this category, so the zero
	// count above cannot come from an empty capture.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogSkarnNavigation")), ELogVerbosity::Display,
				  TEXT("Navigation grid: started with DA_NavGeneration_SmallCharacter")),
		1);
}

TEST_F(NavigationServerHostTest, PutsTheNavigationComponentOnTheGameMode)
{
	// Play is held back so that the game mode can be set first. BeginPlay must still come before
	// the start call, which refuses a world that is not playing.
	FTestWorld World(EWorldType::Game, false);
	ASSERT_TRUE(World->SetGameMode(FURL()));
	World->BeginPlay();
	FScopedLogCapture Capture(false);
	ASSERT_NE(KestruneNavigation::StartServerNavigation(World), nullptr);
	UKestruneSkarnNavigation* Component = World->GetAuthGameMode()->FindComponentByClass<UKestruneSkarnNavigation>();
	ASSERT_NE(Component, nullptr);
	// The component joins a game mode whose world is already playing, so it has to begin play as
	// part of being added.
	EXPECT_TRUE(Component->HasBegunPlay());
	TActorIterator<AKestruneNavigationServerHost> Host(World);
	// The iterator is false when no host exists, so this must stop the test before the
	// dereferences below.
	ASSERT_TRUE(Host);
	// The host points to the game mode's component and carries none of its own. A second one would
	// set up a second system controller in the same world.
	EXPECT_EQ((*Host)->GetSkarnNavigation(), Component);
	EXPECT_EQ((*Host)->FindComponentByClass<UKestruneSkarnNavigation>(), nullptr) << "one navigation component per world";
}

TEST_F(NavigationServerHostTest, RefusesWorldsThatCannotNavigate)
{
	// The capture spans all three refusals, so that their error lines can be counted together at
	// the end.
	FScopedLogCapture Capture(false);
	{
		// This world is playing, so its net mode is the one reason for the refusal.
		FTestWorld Client(EWorldType::Game);
		Client->SetNetMode(NM_Client);
		EXPECT_EQ(KestruneNavigation::StartServerNavigation(Client), nullptr);
	}
	{
		// Here it is the reverse: the world is no client but has not begun play.
		FTestWorld NotPlaying(EWorldType::Game, false);
		EXPECT_EQ(KestruneNavigation::StartServerNavigation(NotPlaying), nullptr);
		int32 Hosts = 0;
		// The refusal has to come before the host is spawned, or a useless actor would stay behind
		// in the world.
		for (TActorIterator<AKestruneNavigationServerHost> It(NotPlaying); It; ++It)
		{
			++Hosts;
		}
		EXPECT_EQ(Hosts, 0);
	}
	EXPECT_EQ(KestruneNavigation::StartServerNavigation(nullptr), nullptr);
	// One error for each refused call: the client, the world that is not playing and the null
	// world.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogSkarnNavigation")), ELogVerbosity::Error, TEXT("StartServerNavigation")), 3);
}
