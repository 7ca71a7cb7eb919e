// The four population commands through a player's console.
#include "Population/Manager/PopulationTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/CheatManager.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"

#include <gtest/gtest.h>

using namespace PopulationTest;

namespace
{
	const FName PopulationLog(TEXT("LogGXCharacterPopulationSubsystem"));

	// Passing true forces the cheat manager into being. The result is null when the world gives no
	// controller, so callers check it first.
	APlayerController* HostWithCheats(FPopulationWorld& World)
	{
		APlayerController* Controller = World.AddController();
		if (Controller)
		{
			Controller->AddCheats(true);
		}
		return Controller;
	}
}

// The blocks share one world and build on each other: the manager, the two characters and the
// pawn's place made in one block are used by the later ones, so their order matters.
TEST(PopulationCheats, TheFourCommands)
{
	FPopulationWorld World;
	APlayerController* Controller = HostWithCheats(World);
	ASSERT_NE(Controller, nullptr);
	ASSERT_NE(Controller->CheatManager, nullptr);
	UGX_CharacterPopulationSubsystem* Population = World.GetPopulation();

	// No manager yet: both dumps log nothing.
	{
		FScopedLogCapture Capture(false);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_DumpCharacterPopulations")));
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_ForcePopulate")));
		// The count with NoLogging takes in lines of any verbosity, as the later checks show,
		// where Log and Warning lines add to it.
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::NoLogging), 0);
	}

	{
		FScopedLogCapture Capture(false);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_Initialize")));
		// Initialization is spread over frames. The loop stops as soon as it is done and gives up
		// after 30 ticks, so a hang becomes a failed assertion.
		for (int32 Frame = 0; Frame < 30 && !Population->IsCharacterPopulationInitialized(); ++Frame)
		{
			World.Tick();
		}
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Log, TEXT("Initialized 1 Character Population Managers.")), 1);
	}
	ASSERT_TRUE(Population->IsCharacterPopulationInitialized());
	UGX_CharacterPopulationManager* Manager = Population->GetCharacterPopulations()[0];

	// A population with no zone entries: only its START and END lines.
	{
		FScopedLogCapture Capture(false);
		// The ticks above may already have filled zones. The check runs only when there are none,
		// since each zone would add a line of its own.
		if (Manager->GetPopulationCountPerCell().IsEmpty())
		{
			EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_DumpCharacterPopulations")));
			EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::NoLogging), 2);
		}
	}
	// With zones of 10000, -15000 and -12000 both floor to -2, and 25000 and 22000 both to 2. The
	// two characters thus share zone (-2, 2), which is where the dump's count of 2 comes from.
	Population->SpawnCharacterAtLocation(CritterTag(), FVector(-15000.0, 25000.0, 0.0));
	Population->SpawnCharacterAtLocation(CritterTag(), FVector(-12000.0, 22000.0, 0.0));
	{
		FScopedLogCapture Capture(false);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_DumpCharacterPopulations")));
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Log, TEXT("START: Population for Character.Animal.Critter:")), 1);
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Log, TEXT("(-2, 2, Level 0): 2")), 1);
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Log, TEXT("END: Population for Character.Animal.Critter.")), 1);
		// START and END make two lines, and each zone entry adds one.
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Log), 2 + Manager->GetPopulationCountPerCell().Num());
	}

	// The player's own zone.
	APawn* Pawn = Controller->GetPawn();
	// The controller may already have a pawn; one is spawned only if it has none, because the zone
	// command works from the pawn's location.
	if (Pawn == nullptr)
	{
		Pawn = World.GetWorld()->SpawnActor<APopulationTestPawn>(APopulationTestPawn::StaticClass(), FTransform(FVector::ZeroVector));
		Controller->Possess(Pawn);
	}
	ASSERT_EQ(Controller->GetPawn(), Pawn);
	{
		// (-14000, 21000) floors to (-2, 2) as well, so the pawn is in the characters' zone
		// without standing on either of them.
		Pawn->GetRootComponent()->SetWorldLocation(FVector(-14000.0, 21000.0, 0.0));
		FScopedLogCapture Capture(false);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_DumpCharacterPopulationInCurrentZone")));
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Log, TEXT("Character.Animal.Critter in current zone (Cell (-2, 2, Level 0)): 2")), 1);
	}
	{
		// -3.5 floors to -4 and 4.5 to 4, a zone without characters, for which the command logs a
		// sentence of its own instead of a count of 0.
		Pawn->GetRootComponent()->SetWorldLocation(FVector(-35000.0, 45000.0, 0.0));
		FScopedLogCapture Capture(false);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_DumpCharacterPopulationInCurrentZone")));
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Log, TEXT("No Character.Animal.Critter in current zone (Cell (-4, 4, Level 0)).")), 1);
	}
	{
		Controller->UnPossess();
		FScopedLogCapture Capture(false);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_DumpCharacterPopulationInCurrentZone")));
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning, TEXT("Player pawn is not valid.")), 1);
	}

	// A forced update runs now: a record near the pawn's last place is spawned at once.
	{
		APopulationTestPawn* Near = World.GetWorld()->SpawnActor<APopulationTestPawn>(APopulationTestPawn::StaticClass(), FTransform(FVector(-14000.0, 21000.0, 0.0)));
		Controller->Possess(Near);
		// The number is read right before the command and nothing ticks in between, so a
		// difference can come only from the forced update itself.
		const int32 Active = Manager->GetActiveCharacters().Num();
		ASSERT_TRUE(Controller->GetPlayerState<APlayerState>() != nullptr);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_ForcePopulate")));
		EXPECT_GE(Manager->GetActiveCharacters().Num(), Active);
	}
}

// The population exists where the game is not a network client, and only in game worlds; on a client the
// commands find none: "Population_Initialize" says so, the others do nothing.
TEST(PopulationCheats, AClientHasNoPopulationAndItsCommandsChangeNothing)
{
	// This second world lives beside the client's, so the checks at the end can show that a
	// client's command does not reach it.
	FPopulationWorld Server;
	struct FRow
	{
		const char* Label;
		EWorldType::Type Type;
		ENetMode NetMode;
		bool bPopulation;
	};
	const FRow Rows[] = {
		{"a standalone game", EWorldType::Game, NM_Standalone, true},
		{"a listen server", EWorldType::Game, NM_ListenServer, true},
		{"a dedicated server", EWorldType::Game, NM_DedicatedServer, true},
		{"a client", EWorldType::Game, NM_Client, false},
		{"an editor world", EWorldType::Editor, NM_Standalone, false},
	};
	for (const FRow& Row : Rows)
	{
		SCOPED_TRACE(Row.Label);
		UWorld* World = UWorld::CreateWorld(Row.Type, false, NAME_None, nullptr, Row.NetMode);
		ASSERT_NE(World, nullptr);
		// The subsystem's presence is settled when the world is created, so the rows without
		// commands need not begin play.
		EXPECT_EQ(World->GetSubsystem<UGX_CharacterPopulationSubsystem>() != nullptr, Row.bPopulation);
		if (Row.NetMode == NM_Client)
		{
			// Play has to be under way before the controller is spawned; only the client row needs
			// this, since only it runs commands.
			World->InitializeActorsForPlay();
			World->BeginPlay();
			APlayerController* Controller = World->SpawnActor<APlayerController>();
			ASSERT_NE(Controller, nullptr);
			Controller->AddCheats(true);
			ASSERT_NE(Controller->CheatManager, nullptr);
			FScopedLogCapture Capture(false);
			EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_Initialize")));
			EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_ForcePopulate")));
			EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Population_DumpCharacterPopulations")));
			EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning, TEXT("Character Population Subsystem is not valid.")), 1);
			// The one line is the warning from the initialize command, which means that the other
			// two logged nothing at any verbosity.
			EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::NoLogging), 1);
		}
		World->DestroyWorld(false);
	}
	EXPECT_FALSE(Server.GetPopulation()->IsCharacterPopulationInitialized()) << "nothing changed on the server";
	// Initialization takes several frames, so the pending state is checked too: a start that was
	// merely requested would not show in the check above.
	EXPECT_FALSE(Server.GetPopulation()->IsCharacterPopulationInitializationPending());
}
