/*
 * Checks console variables and commands through the process-wide console manager, partly by direct
 * calls and partly by feeding it the text a user would type. Most objects are registered through a
 * local FConsoleObjectList, which takes them out again when the test ends, so names are free for
 * later tests. The objects at namespace scope are registered before any test runs and stay for the
 * whole process. Refusals are checked from two sides, the returned value and the captured log
 * text.
 */
#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A category of its own, so the test of the Log command can change a verbosity without muting or
// flooding other logs.
DEFINE_LOG_CATEGORY_STATIC(LogConsoleTestCategory, Log, All)

namespace
{
	// The mixed-case name matters: one test finds it with different casing, and another tries to
	// register it a second time.
	TAutoConsoleVariable<bool> CVarTestStaticBool(TEXT("test.Static.Bool"), false, TEXT("A statically registered bool"));
	// The console variable below is bound to this float and takes its starting value from it.
	float GTestBoundFloat = 0.25f;
	FAutoConsoleVariableRef CVarTestBoundFloat(TEXT("test.Static.BoundFloat"), GTestBoundFloat, TEXT("Bound to a module float"));

	// Listed from weakest to strongest. The matrix compares the flag values themselves, so the
	// order of this list has no effect on what it expects.
	const EConsoleVariableFlags GSetByOrder[] = {
		ECVF_SetByConstructor,
		ECVF_SetByScalability,
		ECVF_SetByGameSetting,
		ECVF_SetByProjectSetting,
		ECVF_SetByDeviceProfile,
		ECVF_SetByConsoleVariablesIni,
		ECVF_SetByCommandline,
		ECVF_SetByCode,
		ECVF_SetByConsole,
	};
}

TEST(ConsoleVariableTest, SetByPriorityMatrix)
{
	// For every pair (first setter, second setter): the second wins exactly when its priority is at
	// least the first's.
	FConsoleObjectList Objects;
	for (const EConsoleVariableFlags First : GSetByOrder)
	{
		// Nine setters give 81 pairs, including each setter paired with itself, where the equal
		// priority must win.
		for (const EConsoleVariableFlags Second : GSetByOrder)
		{
			SCOPED_TRACE(std::string(GetConsoleVariableSetByName(First)) + " then " + GetConsoleVariableSetByName(Second));
			// The variable remembers the priority of its last accepted write, so each pair needs a
			// fresh one.
			IConsoleVariable* Variable = Objects.AddVariable(TEXT("test.Priority"), 0, TEXT("priority matrix"));
			ASSERT_NE(Variable, nullptr);
			FScopedLogCapture Capture(false);
			// The constructor priority is the lowest, so the first write is accepted whichever
			// setter makes it.
			EXPECT_TRUE(Variable->Set(1, First));
			// Console then code is refused: the value stays 1 and the owner stays console. Code
			// then code is accepted and gives 2.
			const bool bExpectWin = Second >= First;
			EXPECT_EQ(Variable->Set(2, Second), bExpectWin);
			EXPECT_EQ(Variable->GetInt(), bExpectWin ? 2 : 1);
			EXPECT_EQ(Variable->GetSetBy(), bExpectWin ? Second : First);
			EXPECT_EQ(Capture.Contains(TEXT("was ignored as it is lower priority")), !bExpectWin);
			// Frees the name; otherwise the next AddVariable would find it taken and return null,
			// ending the test at the assert.
			Objects.UnregisterAll();
		}
	}
}

TEST(ConsoleVariableTest, TypedValuesParseAndConvert)
{
	FConsoleObjectList Objects;
	IConsoleVariable* Bool = Objects.AddVariable(TEXT("test.Types.Bool"), false, TEXT(""));
	IConsoleVariable* Int = Objects.AddVariable(TEXT("test.Types.Int"), -1, TEXT(""));
	IConsoleVariable* Float = Objects.AddVariable(TEXT("test.Types.Float"), 2500.0f, TEXT(""));
	IConsoleVariable* String = Objects.AddVariable(TEXT("test.Types.String"), FString(), TEXT(""));
	ASSERT_TRUE(Bool && Int && Float && String);
	EXPECT_TRUE(Bool->IsVariableBool() && Int->IsVariableInt() && Float->IsVariableFloat() && String->IsVariableString());

	// Whole floats keep one decimal in their text form, which the float rows below also depend on.
	EXPECT_STREQ(*Float->GetString(), "2500.0");
	EXPECT_EQ(Int->GetInt(), -1);
	// Any nonzero int counts as true, negative ones included.
	EXPECT_TRUE(Int->GetBool());

	struct FCase
	{
		IConsoleVariable* Variable;
		const char* Input;
		bool bAccepted;
		const char* ExpectedString;
	};
	// The rows share four variables and run in order, so a refused row expects the text left by
	// the row before it: "maybe" still shows the false set by "0", and "12abc" still shows the 1
	// set by "true". Moving a row can change what later rows should expect. An int takes "1.9" by
	// cutting it to 1 but refuses 99999999999, which doesn't fit in 32 bits. An empty text is
	// refused by a float and accepted by a string.
	const FCase Cases[] = {
		{Bool, "1", true, "true"},
		{Bool, "false", true, "false"},
		{Bool, "ON", true, "true"},
		{Bool, "0", true, "false"},
		{Bool, "maybe", false, "false"},
		{Int, " 42 ", true, "42"},
		{Int, "1.9", true, "1"},
		{Int, "true", true, "1"},
		{Int, "12abc", false, "1"},
		{Int, "99999999999", false, "1"},
		{Float, "0.5", true, "0.5"},
		{Float, "-3", true, "-3.0"},
		{Float, "", false, "-3.0"},
		{Float, "nan", false, "-3.0"},
		{String, "FPS:1,30:2", true, "FPS:1,30:2"},
		{String, "", true, ""},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(std::string(Case.Variable->GetName()) + " <- '" + Case.Input + "'");
		FScopedLogCapture Capture(false);
		EXPECT_EQ(Case.Variable->Set(Case.Input), Case.bAccepted);
		EXPECT_STREQ(*Case.Variable->GetString(), Case.ExpectedString);
		// The message has to appear for refused input and stay away for accepted input, so a row
		// can't pass with a stray complaint.
		EXPECT_EQ(Capture.Contains(TEXT("is not a valid")), !Case.bAccepted);
	}
	EXPECT_FLOAT_EQ(Float->GetFloat(), -3.0f);
	EXPECT_EQ(Float->GetInt(), -3);
}

TEST(ConsoleVariableTest, ChangeCallbacksRunOnEveryAcceptedSet)
{
	FConsoleObjectList Objects;
	IConsoleVariable* Variable = Objects.AddVariable(TEXT("test.Callback"), false, TEXT(""));
	int32 SingleCalls = 0;
	int32 MultiCalls = 0;
	Variable->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&SingleCalls](IConsoleVariable* Changed) {
		++SingleCalls;
		// The new value is already stored when the callback runs, so a listener may read it from
		// the variable it is handed.
		EXPECT_TRUE(Changed->GetBool());
	}));
	Variable->OnChangedDelegate().AddLambda([&MultiCalls](IConsoleVariable*) { ++MultiCalls; });

	Variable->Set(true);
	Variable->Set(true); // same value: still a change notification
	EXPECT_EQ(SingleCalls, 2);
	EXPECT_EQ(MultiCalls, 2);

	FScopedLogCapture Capture(false);
	// One write fails on its text and the next on its priority. Neither may reach the callback, so
	// the count stays at 2 and the value stays true.
	Variable->Set(TEXT("garbage"));
	Variable->Set(false, ECVF_SetByScalability); // lower priority than SetByCode: refused
	EXPECT_EQ(SingleCalls, 2);
	EXPECT_TRUE(Variable->GetBool());
}

TEST(ConsoleVariableTest, MasterSwitchCallbackDrivesOtherVariables)
{
	// The pattern of a switch that turns a group of debug variables on and off.
	FConsoleObjectList Objects;
	const TCHAR* const Group[] = {TEXT("test.Group.Zones"), TEXT("test.Group.Characters"), TEXT("test.Group.Radius")};
	for (const TCHAR* Name : Group)
	{
		Objects.AddVariable(Name, false, TEXT(""));
	}
	IConsoleVariable* All = Objects.AddVariable(TEXT("test.Group.All"), false, TEXT(""));
	All->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&Group](IConsoleVariable* Changed) {
		for (const TCHAR* Name : Group)
		{
			// The members are written with code priority however the switch itself was set, so
			// typing the switch in the console doesn't give them console priority.
			IConsoleManager::Get().FindConsoleVariable(Name)->Set(Changed->GetBool() ? TEXT("1") : TEXT("0"), ECVF_SetByCode);
		}
	}));

	// One member is already on, set by code. The switch writes at that same priority, so it can
	// still turn this one off later.
	IConsoleManager::Get().FindConsoleVariable(TEXT("test.Group.Zones"))->Set(true, ECVF_SetByCode);
	// Typed in lower case on purpose, as lookup must ignore case.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.group.all 1")));
	for (const TCHAR* Name : Group)
	{
		EXPECT_TRUE(IConsoleManager::Get().FindConsoleVariable(Name)->GetBool()) << Name;
	}
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Group.All 0")));
	for (const TCHAR* Name : Group)
	{
		EXPECT_FALSE(IConsoleManager::Get().FindConsoleVariable(Name)->GetBool()) << Name;
	}

	// A member set from the console outranks the switch's set-by-code writes.
	FScopedLogCapture Capture(false);
	// From here Radius belongs to the console, so the switch's write of 0 at code priority is
	// refused and Radius stays on.
	IConsoleManager::Get().FindConsoleVariable(TEXT("test.Group.Radius"))->Set(true, ECVF_SetByConsole);
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Group.All 0")));
	EXPECT_TRUE(IConsoleManager::Get().FindConsoleVariable(TEXT("test.Group.Radius"))->GetBool());
	EXPECT_TRUE(Capture.Contains(TEXT("'test.Group.Radius' with 'SetByCode' was ignored")));
}

TEST(ConsoleVariableTest, StaticObjectsAndBoundVariables)
{
	IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable(TEXT("TEST.static.bool"));
	// Comparing pointers shows that the lookup returns the registered object itself; its name
	// keeps the spelling used at registration.
	ASSERT_EQ(Found, CVarTestStaticBool.AsVariable());
	EXPECT_STREQ(Found->GetHelp(), "A statically registered bool");
	EXPECT_STREQ(Found->GetName(), "test.Static.Bool");
	EXPECT_FALSE(CVarTestStaticBool.GetValueOnGameThread());
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Static.Bool true")));
	EXPECT_TRUE(CVarTestStaticBool.GetValueOnAnyThread());
	// Typed input counts as set by console, so later writes from code would be refused.
	EXPECT_EQ(CVarTestStaticBool->GetSetBy(), ECVF_SetByConsole);

	// The bound float starts from the module variable and writes through to it.
	EXPECT_FLOAT_EQ(CVarTestBoundFloat->GetFloat(), 0.25f);
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Static.BoundFloat 0.4")));
	EXPECT_FLOAT_EQ(GTestBoundFloat, 0.4f);
	// Writing straight to the float, with no Set call, is visible through the variable at once:
	// the two share one value instead of keeping copies in step.
	GTestBoundFloat = 0.1f;
	EXPECT_FLOAT_EQ(CVarTestBoundFloat->GetFloat(), 0.1f);
}

TEST(ConsoleVariableTest, ReadOnlyRefusesConsoleButNotCode)
{
	FConsoleObjectList Objects;
	IConsoleVariable* Variable = Objects.AddVariable(TEXT("test.ReadOnly"), 1, TEXT(""), ECVF_ReadOnly | ECVF_Preview);
	EXPECT_TRUE(Variable->TestFlags(ECVF_ReadOnly));
	EXPECT_TRUE(Variable->TestFlags(ECVF_Preview));
	EXPECT_FALSE(Variable->TestFlags(ECVF_Cheat));
	FScopedLogCapture Capture(false);
	// The read-only flag blocks typed input, while Set from code still works below. The flag
	// therefore guards the console path, not the value.
	EXPECT_FALSE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.ReadOnly 5")));
	EXPECT_EQ(Variable->GetInt(), 1);
	EXPECT_TRUE(Capture.Contains(TEXT("is read only")));
	EXPECT_TRUE(Variable->Set(7, ECVF_SetByCode));
	EXPECT_EQ(Variable->GetInt(), 7);
}

TEST(ConsoleManagerTest, RegistrationLookupAndUnregistration)
{
	FConsoleObjectList Objects;
	IConsoleVariable* Variable = Objects.AddVariable(TEXT("Test.Lookup.Value"), 3, TEXT("help"));
	ASSERT_NE(Variable, nullptr);
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("test.lookup.value")), Variable);
	EXPECT_TRUE(IConsoleManager::Get().IsNameRegistered(TEXT("TEST.LOOKUP.VALUE")));

	{
		FScopedLogCapture Capture(false);
		// The name differs only in case, so it counts as taken. The call returns null, the list
		// gains no entry and the first variable keeps its 3.
		EXPECT_EQ(Objects.AddVariable(TEXT("test.lookup.VALUE"), 9, TEXT("second")), nullptr);
		EXPECT_TRUE(Capture.Contains(FName(TEXT("LogConsoleManager")), ELogVerbosity::Error, TEXT("already exists")));
		EXPECT_EQ(Variable->GetInt(), 3);
	}
	EXPECT_EQ(Objects.Num(), 1);
	Objects.UnregisterAll();
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("Test.Lookup.Value")), nullptr);

	// An object the list no longer owns (unregistered elsewhere, name taken again) is left alone.
	{
		// The list registers the name, the object is removed behind its back and a new one takes
		// the same name. When the list goes out of scope it must recognise that this is not its
		// object; removing by name alone would delete the stranger, whose value 2 is checked
		// afterwards.
		FConsoleObjectList Stale;
		Stale.AddVariable(TEXT("test.Lookup.Reused"), 1, TEXT(""));
		IConsoleManager::Get().UnregisterConsoleObject(TEXT("test.Lookup.Reused"));
		IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.Lookup.Reused"), 2, TEXT("owned by someone else"));
	}
	ASSERT_NE(IConsoleManager::Get().FindConsoleVariable(TEXT("test.Lookup.Reused")), nullptr);
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("test.Lookup.Reused"))->GetInt(), 2);
	// This object belongs to no list, so it has to be removed by hand.
	IConsoleManager::Get().UnregisterConsoleObject(TEXT("test.Lookup.Reused"));

	// A duplicate static object answers its default value and leaves the first registration alone.
	FScopedLogCapture Capture(false);
	// Default true against the first object's false: the answer can then only come from the
	// duplicate's own default, since it has no registered variable behind it.
	TAutoConsoleVariable<bool> Duplicate(TEXT("test.Static.Bool"), true, TEXT("duplicate"));
	EXPECT_EQ(Duplicate.AsVariable(), nullptr);
	EXPECT_TRUE(Duplicate.GetValueOnGameThread());
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("test.Static.Bool")), CVarTestStaticBool.AsVariable());
}

TEST(ConsoleCommandTest, CommandsReceiveArgumentsAndWorld)
{
	FConsoleObjectList Objects;
	int32 PlainCalls = 0;
	TArray<FString> ReceivedArgs;
	UWorld* ReceivedWorld = nullptr;
	// Not a real object. The test only compares the address, so the callback must never
	// dereference it.
	UWorld* const FakeWorld = reinterpret_cast<UWorld*>(static_cast<UPTRINT>(0x1000));

	Objects.AddCommand(TEXT("test.Cmd.Plain"), TEXT("no arguments"), FConsoleCommandDelegate::CreateLambda([&PlainCalls]() { ++PlainCalls; }));
	Objects.AddCommand(TEXT("test.Cmd.Args"), TEXT("arguments"),
		FConsoleCommandWithArgsDelegate::CreateLambda([&ReceivedArgs](const TArray<FString>& Args) { ReceivedArgs = Args; }));
	Objects.AddCommand(TEXT("test.Cmd.World"), TEXT("world and arguments"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([&](const TArray<FString>& Args, UWorld* World) {
			ReceivedArgs = Args;
			ReceivedWorld = World;
		}),
		ECVF_Cheat);

	// The name is matched without regard to case or outer spaces, and a command that takes no
	// arguments ignores any that are typed.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("  TEST.CMD.PLAIN ignored args ")));
	EXPECT_EQ(PlainCalls, 1);

	// The double space adds no empty argument, and the quotes hold two words together and are then
	// removed, which makes three arguments.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Cmd.Args UI.HUD.Shortcut.Inventory  \"two words\" 3")));
	ASSERT_EQ(ReceivedArgs.Num(), 3);
	EXPECT_STREQ(*ReceivedArgs[0], "UI.HUD.Shortcut.Inventory");
	EXPECT_STREQ(*ReceivedArgs[1], "two words");
	EXPECT_STREQ(*ReceivedArgs[2], "3");

	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Cmd.World"), FakeWorld));
	// The list held three entries from the command before, so zero shows that this callback ran
	// and received an empty list.
	EXPECT_EQ(ReceivedArgs.Num(), 0);
	EXPECT_EQ(ReceivedWorld, FakeWorld);
	EXPECT_TRUE(IConsoleManager::Get().FindConsoleObject(TEXT("test.Cmd.World"))->TestFlags(ECVF_Cheat));
	// A command is found as a console object but not as a variable, so callers of
	// FindConsoleVariable must expect null for a command's name.
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("test.Cmd.World")), nullptr);

	FScopedLogCapture Capture(false);
	EXPECT_FALSE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Cmd.Missing 1")));
	EXPECT_TRUE(Capture.Contains(TEXT("Command not recognized: test.Cmd.Missing 1")));
	EXPECT_FALSE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("   ")));
}

TEST(ConsoleCommandTest, CommandMayUnregisterItselfWhileRunning)
{
	int32 Calls = 0;
	// Registered directly and not through a list, because the command removes itself. The manager
	// has to keep the callback alive until it returns, although its registration disappears
	// halfway through.
	IConsoleManager::Get().RegisterConsoleCommand(TEXT("test.Cmd.Once"), TEXT(""), FConsoleCommandDelegate::CreateLambda([&Calls]() {
		++Calls;
		IConsoleManager::Get().UnregisterConsoleObject(TEXT("test.Cmd.Once"));
	}));
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Cmd.Once")));
	FScopedLogCapture Capture(false);
	// The name is gone after the first run, so the input is refused and the count stays at 1.
	EXPECT_FALSE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Cmd.Once")));
	EXPECT_EQ(Calls, 1);
}

TEST(ConsoleCommandTest, QueryPrintsValueAndHelp)
{
	FConsoleObjectList Objects;
	Objects.AddVariable(TEXT("test.Query"), 8.0f, TEXT("forces the time to be a certain hour between 0-24"));
	FScopedLogCapture Capture(false);
	// A name alone prints the value and changes nothing; a question mark after it asks for the
	// help text.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Query")));
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogConsoleResponse")), ELogVerbosity::Display, TEXT("test.Query = \"8.0\"")));
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.Query ?")));
	EXPECT_TRUE(Capture.Contains(TEXT("forces the time to be a certain hour between 0-24")));
}

TEST(ConsoleCommandTest, LogCommandChangesCategoryVerbosity)
{
	// The category outlives this test, so its verbosity is put back on the last line.
	const ELogVerbosity::Type Saved = LogConsoleTestCategory.GetVerbosity();
	FScopedLogCapture Capture(false);
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Log LogConsoleTestCategory Verbose")));
	EXPECT_EQ(LogConsoleTestCategory.GetVerbosity(), ELogVerbosity::Verbose);
	// Reaches the capture only if the command really raised the verbosity, which reading the
	// setting back would not prove.
	UE_LOG(LogConsoleTestCategory, Verbose, TEXT("now visible"));
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogConsoleTestCategory")), ELogVerbosity::Verbose, TEXT("now visible")));
	// Both the command and the level are in lower case here, and both must still be understood.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("log LogConsoleTestCategory error")));
	EXPECT_EQ(LogConsoleTestCategory.GetVerbosity(), ELogVerbosity::Error);
	LogConsoleTestCategory.SetVerbosity(Saved);
}
