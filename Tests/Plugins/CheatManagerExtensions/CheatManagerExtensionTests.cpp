// The cheat manager's extensions (made for every concrete game extension class, found by class, added
// and removed by hand) and the player's console route into exec functions with typed arguments.
#include "GXCheatManagerExtensions/GX_CheatManagerExtension.h"

#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/CheatManager.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// What the test cheats were called with, one line per call.
	TArray<FString>& Calls()
	{
		static TArray<FString> Lines;
		return Lines;
	}

	class UTestCheatManager : public UCheatManager
	{
		KCLASS(UTestCheatManager, UCheatManager)
		KEXEC_FUNCTIONS(KEXEC(GiveGold), KEXEC(SetSpeed), KEXEC(SetFlag), KEXEC(Say), KEXEC(Tag), KEXEC(Mixed), KEXEC(Ping))

	public:
		void GiveGold(int32 Amount) { Calls().Add(FString::Printf(TEXT("GiveGold(%d)"), Amount)); }
		void SetSpeed(float Speed) { Calls().Add(FString::Printf(TEXT("SetSpeed(%g)"), Speed)); }
		void SetFlag(bool bFlag) { Calls().Add(FString::Printf(TEXT("SetFlag(%s)"), bFlag ? "true" : "false")); }
		void Say(const FString& Text) { Calls().Add(FString::Printf(TEXT("Say(%s)"), *Text)); }
		void Tag(FName Name) { Calls().Add(FString::Printf(TEXT("Tag(%s)"), *Name.ToString())); }
		void Mixed(FString Label, int32 Count, bool bLoud) { Calls().Add(FString::Printf(TEXT("Mixed(%s,%d,%d)"), *Label, Count, bLoud ? 1 : 0)); }
		void Ping() { Calls().Add(TEXT("Ping()")); }
	};

	// A subclass keeps its super class's commands and adds its own.
	class UTestDerivedCheatManager : public UTestCheatManager
	{
		KCLASS(UTestDerivedCheatManager, UTestCheatManager)
		KEXEC_FUNCTIONS(KEXEC(Extra))

	public:
		void Extra(int32 Value) { Calls().Add(FString::Printf(TEXT("Extra(%d)"), Value)); }
	};

	// A game extension: it only declares its commands (const ones, as the ability cheats do).
	class UTestGoldCheats : public UGX_CheatManagerExtension
	{
		KCLASS(UTestGoldCheats, UGX_CheatManagerExtension)
		KEXEC_FUNCTIONS(KEXEC(Gold_Add))

	public:
		void Gold_Add(int32 Amount) const { Calls().Add(FString::Printf(TEXT("Gold_Add(%d) by %s"), Amount, *GetPlayerController()->GetName())); }
	};

	class UTestAbstractCheats : public UGX_CheatManagerExtension
	{
		KCLASS(UTestAbstractCheats, UGX_CheatManagerExtension, KCLASS_FLAGS(CLASS_Abstract))
	};

	// An engine extension that nothing registers: it joins a cheat manager only when added by hand.
	class UTestManualExtension : public UCheatManagerExtension
	{
		KCLASS(UTestManualExtension, UCheatManagerExtension)
		KEXEC_FUNCTIONS(KEXEC(Manual_Ping))

	public:
		void Manual_Ping() { Calls().Add(TEXT("Manual_Ping()")); }
		void AddedToCheatManager() override { ++Added; }
		void RemovedFromCheatManager() override { ++Removed; }
		int32 Added = 0;
		int32 Removed = 0;
	};

	class CheatManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// What the module's start-up does for its classes.
			UTestCheatManager::StaticClass();
			UTestDerivedCheatManager::StaticClass();
			UTestGoldCheats::StaticClass();
			UTestAbstractCheats::StaticClass();
			UTestManualExtension::StaticClass();
			Calls().Empty();
		}

		APlayerController* SpawnController(UClass* CheatClass, bool bEnableCheats)
		{
			APlayerController* Controller = World->SpawnActor<APlayerController>();
			Controller->CheatClass = CheatClass;
			if (bEnableCheats)
			{
				Controller->EnableCheats();
			}
			return Controller;
		}

		FTestWorld World;
	};

	TEST_F(CheatManagerTest, EveryConcreteGameExtensionJoinsTheCheatManagerAndIsFoundByClass)
	{
		APlayerController* Controller = SpawnController(UTestCheatManager::StaticClass(), true);
		UCheatManager* Manager = Controller->CheatManager;
		ASSERT_NE(Manager, nullptr);
		ASSERT_TRUE(Manager->IsA<UTestCheatManager>());

		UTestGoldCheats* Gold = Manager->FindCheatManagerExtension<UTestGoldCheats>();
		ASSERT_NE(Gold, nullptr);
		EXPECT_EQ(Gold->GetOuter(), Manager);
		EXPECT_EQ(Gold->GetCheatManager(), Manager);
		EXPECT_EQ(Gold->GetPlayerController(), Controller);
		EXPECT_EQ(Gold->GetWorld(), World.Get());
		// Base classes find the same object; abstract and unregistered classes are not made.
		EXPECT_EQ(Manager->FindCheatManagerExtension(UGX_CheatManagerExtension::StaticClass()), Gold);
		EXPECT_EQ(Manager->FindCheatManagerExtension(UTestAbstractCheats::StaticClass()), nullptr);
		EXPECT_EQ(Manager->FindCheatManagerExtension(UTestManualExtension::StaticClass()), nullptr);
		EXPECT_EQ(Manager->FindCheatManagerExtension(nullptr), nullptr);
		EXPECT_EQ(Manager->GetCheatManagerExtensions().FilterByPredicate([](const UCheatManagerExtension* Extension) {
			return Extension->GetClass() == UTestGoldCheats::StaticClass();
		}).Num(), 1);

		// Each cheat manager has its own.
		APlayerController* Other = SpawnController(UTestCheatManager::StaticClass(), true);
		UTestGoldCheats* OtherGold = Other->CheatManager->FindCheatManagerExtension<UTestGoldCheats>();
		ASSERT_NE(OtherGold, nullptr);
		EXPECT_NE(OtherGold, Gold);
		EXPECT_EQ(OtherGold->GetPlayerController(), Other);
	}

	TEST_F(CheatManagerTest, ExtensionsAreAddedAndRemovedAndCreationListenersSeeOldAndNewManagers)
	{
		APlayerController* Early = SpawnController(UTestCheatManager::StaticClass(), true);
		TArray<UCheatManager*> Seen;
		const FDelegateHandle Handle = UCheatManager::RegisterForOnCheatManagerCreated(
			FOnCheatManagerCreated::FDelegate::CreateLambda([&Seen](UCheatManager* Manager) { Seen.Add(Manager); }));
		EXPECT_TRUE(Seen.Contains(Early->CheatManager));
		APlayerController* Late = SpawnController(UTestCheatManager::StaticClass(), true);
		EXPECT_EQ(Seen.Last(), Late->CheatManager);
		UCheatManager::UnregisterFromOnCheatManagerCreated(Handle);
		const int32 SeenBefore = Seen.Num();
		SpawnController(UTestCheatManager::StaticClass(), true);
		EXPECT_EQ(Seen.Num(), SeenBefore);

		UCheatManager* Manager = Late->CheatManager;
		UTestManualExtension* Manual = NewObject<UTestManualExtension>(Manager);
		Manager->AddCheatManagerExtension(Manual);
		Manager->AddCheatManagerExtension(Manual);
		Manager->AddCheatManagerExtension(nullptr);
		EXPECT_EQ(Manual->Added, 1);
		EXPECT_EQ(Manager->FindCheatManagerExtension<UTestManualExtension>(), Manual);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Late, TEXT("Manual_Ping"), false));
		EXPECT_EQ(Calls(), TArray<FString>({TEXT("Manual_Ping()")}));

		Manager->RemoveCheatManagerExtension(Manual);
		Manager->RemoveCheatManagerExtension(Manual);
		EXPECT_EQ(Manual->Removed, 1);
		EXPECT_EQ(Manager->FindCheatManagerExtension<UTestManualExtension>(), nullptr);
		FScopedLogCapture Capture(false);
		EXPECT_FALSE(ExecPlayerConsoleCommand(Late, TEXT("Manual_Ping"), false));
		EXPECT_EQ(Calls().Num(), 1);

		// An extension that dies is no longer found.
		UTestGoldCheats* Gold = Manager->FindCheatManagerExtension<UTestGoldCheats>();
		ASSERT_NE(Gold, nullptr);
		Gold->MarkAsGarbage();
		EXPECT_EQ(Manager->FindCheatManagerExtension<UTestGoldCheats>(), nullptr);
	}

	struct FConsoleCase
	{
		const TCHAR* Command;
		// The call the command makes; empty when it must be refused.
		const TCHAR* Call;
		// For refusals: a part of the warning.
		const TCHAR* Warning;
	};

	TEST_F(CheatManagerTest, ConsoleLinesReachExecFunctionsWithTypedArguments)
	{
		APlayerController* Controller = SpawnController(UTestDerivedCheatManager::StaticClass(), true);
		const FString ControllerName = Controller->GetName();
		const FConsoleCase Cases[] = {
			{TEXT("GiveGold 25"), TEXT("GiveGold(25)"), nullptr},
			{TEXT("  givegold   +7  "), TEXT("GiveGold(7)"), nullptr},
			{TEXT("GiveGold -2147483648"), TEXT("GiveGold(-2147483648)"), nullptr},
			{TEXT("SetSpeed -2.5"), TEXT("SetSpeed(-2.5)"), nullptr},
			{TEXT("SetSpeed 3"), TEXT("SetSpeed(3)"), nullptr},
			{TEXT("SetFlag yes"), TEXT("SetFlag(true)"), nullptr},
			{TEXT("SetFlag OFF"), TEXT("SetFlag(false)"), nullptr},
			{TEXT("SetFlag 1"), TEXT("SetFlag(true)"), nullptr},
			{TEXT("Say hello there   world"), TEXT("Say(hello there   world)"), nullptr},
			{TEXT("Say \"quoted text\""), TEXT("Say(quoted text)"), nullptr},
			{TEXT("Tag Foo.Bar"), TEXT("Tag(Foo.Bar)"), nullptr},
			{TEXT("Mixed \"two words\" 3 true"), TEXT("Mixed(two words,3,1)"), nullptr},
			{TEXT("Ping"), TEXT("Ping()"), nullptr},
			{TEXT("Extra 4"), TEXT("Extra(4)"), nullptr},
			{TEXT("Gold_Add 5"), nullptr, nullptr},
			{TEXT("GiveGold"), nullptr, TEXT("GiveGold refused: argument 1 is missing. Usage: GiveGold <int>")},
			{TEXT("GiveGold ten"), nullptr, TEXT("argument 1: \"ten\" is not a whole number")},
			{TEXT("GiveGold 2.5"), nullptr, TEXT("\"2.5\" is not a whole number")},
			{TEXT("GiveGold 99999999999"), nullptr, TEXT("99999999999 is out of the int32 range")},
			{TEXT("GiveGold 1 2"), nullptr, TEXT("it takes 1 argument. Usage: GiveGold <int>")},
			{TEXT("Ping now"), nullptr, TEXT("it takes no arguments")},
			{TEXT("SetSpeed fast"), nullptr, TEXT("\"fast\" is not a number")},
			{TEXT("SetSpeed 1e999"), nullptr, TEXT("\"1e999\" is not a number")},
			{TEXT("SetSpeed 1e39"), nullptr, TEXT("1e39 is out of the float range")},
			{TEXT("SetSpeed nan"), nullptr, TEXT("\"nan\" is not a number")},
			{TEXT("SetFlag maybe"), nullptr, TEXT("\"maybe\" is not true or false")},
			{TEXT("Say"), nullptr, TEXT("Say refused: argument 1 is missing. Usage: Say <string>")},
			{TEXT("Tag \"\""), nullptr, TEXT("a name may not be empty")},
			{TEXT("Mixed \"open 3 true"), nullptr, TEXT("a quoted argument is not closed. Usage: Mixed <string> <int> <bool>")},
			{TEXT("Mixed label 3"), nullptr, TEXT("argument 3 is missing")},
			{TEXT("NoSuchCheat 1"), nullptr, TEXT("Command not recognized: NoSuchCheat 1")},
		};
		for (const FConsoleCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Command);
			Calls().Empty();
			FScopedLogCapture Capture(false);
			const bool bRan = ExecPlayerConsoleCommand(Controller, Case.Command, false);
			if (Case.Warning == nullptr)
			{
				EXPECT_TRUE(bRan) << *Capture.ToString();
				ASSERT_EQ(Calls().Num(), 1);
				const FString Expected = Case.Call ? FString(Case.Call) : FString::Printf(TEXT("Gold_Add(5) by %s"), *ControllerName);
				EXPECT_EQ(Calls()[0], Expected);
				EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning), 0) << *Capture.ToString();
			}
			else
			{
				EXPECT_FALSE(bRan);
				EXPECT_TRUE(Calls().IsEmpty());
				EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning, Case.Warning), 1) << *Capture.ToString();
			}
		}
	}

	TEST_F(CheatManagerTest, OtherConsoleCommandsAndVariablesStillRunThroughThePlayersConsole)
	{
		APlayerController* Controller = SpawnController(UTestCheatManager::StaticClass(), true);
		UWorld* SeenWorld = nullptr;
		TArray<FString> SeenArgs;
		IConsoleManager& Console = IConsoleManager::Get();
		IConsoleCommand* Command = Console.RegisterConsoleCommand(TEXT("CheatTest.Echo"), TEXT("test"),
			FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([&](const TArray<FString>& Args, UWorld* InWorld) {
				SeenArgs = Args;
				SeenWorld = InWorld;
			}));
		IConsoleVariable* Variable = Console.RegisterConsoleVariable(TEXT("CheatTest.Value"), 1, TEXT("test"));

		FScopedLogCapture Capture(false);
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("CheatTest.Echo a b"), true));
		EXPECT_EQ(SeenArgs, TArray<FString>({TEXT("a"), TEXT("b")}));
		EXPECT_EQ(SeenWorld, World.Get());
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("CheatTest.Value 7"), false));
		EXPECT_EQ(Variable->GetInt(), 7);
		// Written to the log only when asked.
		EXPECT_EQ(Capture.Count(FName(TEXT("LogCheatManager")), ELogVerbosity::Log, TEXT("CheatTest.Echo a b")), 1);
		EXPECT_EQ(Capture.Count(FName(TEXT("LogCheatManager")), ELogVerbosity::Log, TEXT("CheatTest.Value 7")), 0);
		EXPECT_FALSE(ExecPlayerConsoleCommand(Controller, TEXT("   "), false));
		EXPECT_FALSE(ExecPlayerConsoleCommand(nullptr, TEXT("GiveGold 1"), false));
		EXPECT_TRUE(Calls().IsEmpty());

		Console.UnregisterConsoleObject(Command);
		Console.UnregisterConsoleObject(Variable);
	}

	TEST_F(CheatManagerTest, ACheatOfAControllerWithoutACheatManagerIsRefused)
	{
		APlayerController* Controller = SpawnController(UTestCheatManager::StaticClass(), false);
		ASSERT_EQ(Controller->CheatManager, nullptr);
		for (const TCHAR* Command : {TEXT("GiveGold 5"), TEXT("Gold_Add 5"), TEXT("ping")})
		{
			SCOPED_TRACE(Command);
			FScopedLogCapture Capture(false);
			EXPECT_FALSE(ExecPlayerConsoleCommand(Controller, Command, false));
			EXPECT_EQ(Capture.Count(FName(TEXT("LogCheatManager")), ELogVerbosity::Warning, TEXT("has no cheat manager")), 1) << *Capture.ToString();
		}
		EXPECT_TRUE(Calls().IsEmpty());

		// Once cheats are on, the same lines run.
		Controller->EnableCheats();
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("GiveGold 5"), false));
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("Gold_Add 5"), false));
		EXPECT_EQ(Calls().Num(), 2);
	}
}
