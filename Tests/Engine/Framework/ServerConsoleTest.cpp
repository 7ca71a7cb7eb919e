// The server's console: command lists split at semicolons, lines read from an input descriptor, console
// variables and commands, unknown names, and cheats through the host's controller, through the console's
// own cheat manager when the server has no player, and refused where cheats are disabled.
#include "Engine/Framework/FrameworkTestTypes.h"

#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/CheatManager.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/ServerConsole.h"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace
{
	// Record of the cheat calls that really ran. The console or a controller makes the cheat
	// manager, so the tests have no object of their own to ask. The list lives as long as the
	// process, which is why SetUp() empties it.
	TArray<FString>& ConsoleCalls()
	{
		static TArray<FString> Lines;
		return Lines;
	}

	class UServerConsoleTestCheats : public UCheatManager
	{
		KCLASS(UServerConsoleTestCheats, UCheatManager)
		KEXEC_FUNCTIONS(KEXEC(ServerConsole_Ping))

	public:
		void ServerConsole_Ping(int32 Value)
		{
			// Null when the manager does not belong to a player controller, as when the console
			// owns it. The recorded text keeps the two cases apart, and also tells whether the
			// manager can reach a world.
			const APlayerController* Controller = GetOuterAPlayerController();
			ConsoleCalls().Add(FString::Printf(TEXT("Ping(%d) by %s in %s"), Value,
				Controller ? *Controller->GetName() : TEXT("no player"), GetWorld() ? TEXT("a world") : TEXT("no world")));
		}
	};

	class AServerConsoleTestController : public APlayerController
	{
		KCLASS(AServerConsoleTestController, APlayerController)

	public:
		// Set in the constructor, so the class default has it too. The tests without a player just
		// name this class in the game mode and spawn no controller, yet its cheats have to be
		// found.
		AServerConsoleTestController() { CheatClass = UServerConsoleTestCheats::StaticClass(); }
	};

	constexpr const TCHAR* GameURL = TEXT("TestMap?game=/Script/KestruneGame.FrameworkTestGameMode");

	// Gives each test a new console with nothing pending and a variable that starts at 0. The
	// variable lives in the process-wide console manager, so TearDown() must take it out again
	// before the next SetUp() registers the same name.
	class ServerConsoleTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			UServerConsoleTestCheats::StaticClass();
			AServerConsoleTestController::StaticClass();
			ConsoleCalls().Empty();
			Variable = IConsoleManager::Get().RegisterConsoleVariable(TEXT("ServerConsoleTest.Value"), 0, TEXT("A test variable."));
		}
		void TearDown() override { IConsoleManager::Get().UnregisterConsoleObject(Variable); }

		IConsoleVariable* Variable = nullptr;
		FServerConsole Console;
	};

	TEST_F(ServerConsoleTest, CommandListsSplitAtSemicolonsOutsideQuotes)
	{
		// Splitting gives five pieces: "a 1", the quoted command with its inner semicolon intact,
		// an empty one, a blank one and "c". The two without content are dropped, which leaves
		// three.
		Console.AddCommands(TEXT(" a 1;b \"x;y\" ;; ;c"));
		EXPECT_EQ(Console.NumPending(), 3);
		FrameworkTest::FSession Session(GameURL, false);
		ASSERT_NE(Session.World, nullptr);
		FScopedLogCapture Capture(false);
		// The result counts the commands taken from the queue, not those that succeeded: none of
		// the three is known. The queue is empty afterwards, so a failed command is not tried
		// again.
		EXPECT_EQ(Console.RunPending(Session.World), 3);
		EXPECT_EQ(Console.NumPending(), 0);
		EXPECT_TRUE(Capture.Contains(TEXT("Command not recognized: a 1"))) << *Capture.ToString();
		EXPECT_TRUE(Capture.Contains(TEXT("Command not recognized: b \"x;y\""))) << *Capture.ToString();
		EXPECT_TRUE(Capture.Contains(TEXT("Command not recognized: c"))) << *Capture.ToString();
	}

	TEST_F(ServerConsoleTest, VariablesAreSetAndShownAndUnknownNamesAreNotRecognised)
	{
		FrameworkTest::FSession Session(GameURL, false);
		ASSERT_NE(Session.World, nullptr);
		FScopedLogCapture Capture(false);
		// A name followed by a value sets the variable, a name alone prints it. Spaces around the
		// line are ignored.
		EXPECT_TRUE(Console.Execute(Session.World, TEXT("  ServerConsoleTest.Value 7 ")));
		EXPECT_EQ(Variable->GetInt(), 7);
		// Cleared so that the text looked for next comes from showing the variable and not from
		// setting it.
		Capture.Clear();
		EXPECT_TRUE(Console.Execute(Session.World, TEXT("ServerConsoleTest.Value")));
		EXPECT_TRUE(Capture.Contains(TEXT("ServerConsoleTest.Value = \"7\""))) << *Capture.ToString();

		EXPECT_FALSE(Console.Execute(Session.World, TEXT("NoSuchCommand 1")));
		EXPECT_TRUE(Capture.Contains(TEXT("Command not recognized: NoSuchCommand 1"))) << *Capture.ToString();
		// A line with control characters is never run, not even its valid start.
		EXPECT_FALSE(Console.Execute(Session.World, TEXT("ServerConsoleTest.Value 9\x1b[2J")));
		EXPECT_EQ(Variable->GetInt(), 7);
		EXPECT_TRUE(Capture.Contains(TEXT("Console line refused: it holds control characters."))) << *Capture.ToString();
		// A world is required even for a variable that makes no use of it: the call fails and the
		// value stays 7.
		EXPECT_FALSE(Console.Execute(nullptr, TEXT("ServerConsoleTest.Value 3")));
		EXPECT_EQ(Variable->GetInt(), 7);
	}

	TEST_F(ServerConsoleTest, CheatsRunThroughTheHostsController)
	{
		FrameworkTest::FSession Session(GameURL, true);
		ASSERT_NE(Session.World, nullptr);
		APlayerController* Host = Session.World->GetFirstPlayerController();
		ASSERT_NE(Host, nullptr);
		// The host has already joined, so the class is set on that controller and not through the
		// game mode. The cheat then runs with the host as its owner, and the manager remains on
		// the controller.
		Host->CheatClass = UServerConsoleTestCheats::StaticClass();
		EXPECT_TRUE(Console.Execute(Session.World, TEXT("ServerConsole_Ping 3")));
		EXPECT_EQ(ConsoleCalls(), TArray<FString>({FString::Printf(TEXT("Ping(3) by %s in a world"), *Host->GetName())}));
		EXPECT_TRUE(IsValid(Host->CheatManager));
	}

	TEST_F(ServerConsoleTest, WithoutAPlayerTheConsoleOwnsACheatManagerWhereCheatsAreAllowed)
	{
		FrameworkTest::FSession Session(GameURL, false);
		ASSERT_NE(Session.World, nullptr);
		Session.World->GetAuthGameMode()->PlayerControllerClass = AServerConsoleTestController::StaticClass();
		EXPECT_TRUE(Console.Execute(Session.World, TEXT("ServerConsole_Ping 4")));
		// Command names are matched without regard to case.
		EXPECT_TRUE(Console.Execute(Session.World, TEXT("serverconsole_ping 5")));
		EXPECT_EQ(ConsoleCalls(), TArray<FString>({TEXT("Ping(4) by no player in a world"), TEXT("Ping(5) by no player in a world")}));
		// Refused arguments reach the cheat and are refused there.
		FScopedLogCapture Capture(false);
		EXPECT_FALSE(Console.Execute(Session.World, TEXT("ServerConsole_Ping many")));
		// The count stays at 2: "many" is no int32, so the body of the cheat did not run and the
		// command reports failure.
		EXPECT_EQ(ConsoleCalls().Num(), 2);
	}

	TEST_F(ServerConsoleTest, ADisabledCheatIsRefused)
	{
		FrameworkTest::FSession Session(GameURL, false);
		ASSERT_NE(Session.World, nullptr);
		// The same setup as in the test before, where the cheat ran, so the change of net mode
		// below is the one thing that can cause the refusal.
		Session.World->GetAuthGameMode()->PlayerControllerClass = AServerConsoleTestController::StaticClass();
		// A dedicated server's game mode allows no cheats.
		Session.World->SetNetMode(NM_DedicatedServer);
		FScopedLogCapture Capture(false);
		EXPECT_FALSE(Console.Execute(Session.World, TEXT("ServerConsole_Ping 4")));
		EXPECT_TRUE(ConsoleCalls().IsEmpty());
		EXPECT_TRUE(Capture.Contains(LogServerConsole.GetCategoryName(), ELogVerbosity::Warning,
			TEXT("Cheat ServerConsole_Ping refused: cheats are not enabled on this server.")))
			<< *Capture.ToString();
		// Variables still work.
		EXPECT_TRUE(Console.Execute(Session.World, TEXT("ServerConsoleTest.Value 2")));
		EXPECT_EQ(Variable->GetInt(), 2);
	}

	TEST_F(ServerConsoleTest, InputIsReadOneCommandPerLineUntilItsEnd)
	{
		int Pipe[2];
		ASSERT_EQ(pipe(Pipe), 0);
		// Five lines, of which the empty one and the one of spaces are dropped. The carriage
		// return of a CRLF ending is removed, or the line would be refused for a control
		// character. The last line counts although no newline ends it.
		const std::string Input = "ServerConsoleTest.Value 5\n\n  \r\nNoSuchCommand\r\nServerConsoleTest.Value 6";
		// The few bytes fit into the pipe's buffer, so writing before there is a reader does not
		// block.
		ASSERT_EQ(write(Pipe[1], Input.data(), Input.size()), static_cast<ssize_t>(Input.size()));
		// Closing the write end is what gives the reader its end of input; with it open, the loop
		// below would run to its deadline.
		close(Pipe[1]);
		Console.StartReadingInput(Pipe[0]);
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		// Nothing here drives the reading, which goes on in the background. The deadline turns a
		// reader that never finishes into a failed test instead of a hang.
		while (!Console.HasReachedEndOfInput() && std::chrono::steady_clock::now() < Deadline)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		// Reading stops before the descriptor is closed, so the reader cannot touch a closed or
		// reused descriptor. Both steps precede the assertion, which would otherwise leave the
		// test early and skip them.
		Console.StopReadingInput();
		close(Pipe[0]);
		ASSERT_TRUE(Console.HasReachedEndOfInput());
		EXPECT_EQ(Console.NumPending(), 3);

		FrameworkTest::FSession Session(GameURL, false);
		ASSERT_NE(Session.World, nullptr);
		FScopedLogCapture Capture(false);
		// Lines that were read only wait in the queue until this call. They run in order, 5 first
		// and 6 last, so the variable ends at 6.
		EXPECT_EQ(Console.RunPending(Session.World), 3);
		EXPECT_EQ(Variable->GetInt(), 6);
		EXPECT_TRUE(Capture.Contains(TEXT("Command not recognized: NoSuchCommand"))) << *Capture.ToString();
	}
}
