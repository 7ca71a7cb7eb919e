// Module start-up: the module object, every console variable as registered, the vendor rule, the
// "Population.DebugAll" switch, the native tags and the log categories.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/Log.h"
#include "Core/Misc/Paths.h"
#include "Core/Modules/ModuleManager.h"
#include "Engine/Rendering/RendererSettings.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "KestruneGame/KestruneGameModule.h"
#include "KestruneGame/KestruneGameTypes.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "KestruneGame/System/KestruneLogChannels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Compares what the game module has registered with tables written out here: console
	// variables, native tags and log categories are each looked up by name and matched with the
	// module's own list at the same index. Other tests drive the behaviour behind them, typing
	// console commands and running the start-up hook again under different vendor names. The
	// console manager and GConfig are shared by the whole process, so tests that change a value
	// put it back; the table test would otherwise find values that are no longer the defaults. A
	// new variable, tag or category needs a row at the matching position and a new count.
	TEST(KestruneGameModule, LoadsAsThePrimaryGameModule)
	{
		FModuleManager& Manager = FModuleManager::Get();
		EXPECT_EQ(Manager.GetPrimaryGameModuleName(), FName(TEXT("KestruneGame")));
		// GetModule is asked before any LoadModule call here, so the module has to be loaded by
		// the time the test starts.
		IModuleInterface* Module = Manager.GetModule(FKestruneGameModule::GetModuleName());
		ASSERT_NE(Module, nullptr);
		EXPECT_TRUE(Module->IsGameModule());
		EXPECT_TRUE(Module->SupportsDynamicReloading());
		EXPECT_TRUE(Module->SupportsAutomaticShutdown());
		// A second load answers the same object.
		EXPECT_EQ(Manager.LoadModule(FKestruneGameModule::GetModuleName()), Module);
		// An unknown module name answers null and does not end the run.
		EXPECT_EQ(Manager.LoadModule(FName(TEXT("NoSuchModule"))), nullptr);
	}

	// Selects which type query, getter and text conversion the table test uses for a row.
	enum class EVarType
	{
		Bool,
		Int,
		Float,
		String
	};

	// One expected registration. Default is text, converted according to Type for Int and Float
	// rows and compared as it stands for String rows; Bool rows are checked against false. A null
	// Help means that the exact text is not compared, only that it is longer than 20 characters.
	struct FConsoleVariableRow
	{
		const char* Name;
		EVarType Type;
		const char* Default;
		bool bPreview;
		const char* Help;
	};

	// The order matters: row n is compared with element n of
	// KestruneGameTypes::GetConsoleVariables, so a row in the wrong place fails even when its
	// contents are right.
	const std::vector<FConsoleVariableRow> ConsoleVariableTable = {
		{"ks.stt.ShowSmartObject", EVarType::Bool, "false", false, "Shows Debug Data above each smart object"},
		{"ks.stt.ShowSmartObjectDistance", EVarType::Float, "2500.0", false, "Threshold on how far away from the player we show the debug data"},
		{"ks.DebugNavGrid", EVarType::Bool, "false", false, "Toggles debug log for the nav grid"},
		{"ks.DebugCamera", EVarType::Bool, "false", false, "Toogles debug log for the player camera"},
		{"ks.DebugMovementTrailCapsule", EVarType::Bool, "false", false, "Should the debug movement trail render as a capsule"},
		{"ks.DebugMovementTrailLength", EVarType::Float, "0.0", false, "The length of the debug movement trail in seconds"},
		{"ks.camera.springarm.debug", EVarType::Bool, "false", false, "Toogles debug draw and log for SpringArm"},
		{"Population.EnableTraceSpawning", EVarType::Bool, "false", false,
			"If true, character spawning will use traces to find valid spawn locations. Mainly to test in gym levels without voxel data."},
		{"Population.DebugAll", EVarType::Bool, "false", false, "If greater than 0, all population debug drawing will be enabled."},
		{"Population.DebugCharacters", EVarType::Bool, "false", false, "If true, registered characters will be drawn for debugging purposes."},
		{"Population.DebugCulling", EVarType::Bool, "false", false, "If true, character culling debug info will be drawn."},
		{"Population.DebugSpawnRadius", EVarType::Bool, "false", false, "If true, spawn radii will be drawn for debugging purposes."},
		{"Population.DebugZones", EVarType::Bool, "false", false, "If true, character population zones will be drawn for debugging purposes."},
		{"ks.DebugText.DistanceRenderThreshold", EVarType::Float, "2400.0", false, "At what distance should we stop showing the debug above the actor"},
		{"ks.DebugText.DesiredPixelOffset", EVarType::Float, "6.0", false, "Offsets each string entry for an actor"},
		{"ks.time.hour", EVarType::Float, "8.0", false, "forces the time to be a certain hour between 0-24"},
		{"ks.time.startenabled", EVarType::Bool, "false", false, "forces time of day to start enabled"},
		{"ks.time.timespeedscale", EVarType::Float, "1.0", false, "Sets the time speed scale of the time"},
		{"FoliageParallelFor", EVarType::Bool, "false", false, nullptr},
		{"KS.Settings.ApplyDeviceProfilesInPIE", EVarType::Bool, "false", false, "Should we apply experience/platform emulated device profiles in PIE?"},
		{"KS.Settings.ApplyFrameRateSettingsInPIE", EVarType::Bool, "false", false, "Should we apply frame rate settings in PIE?"},
		{"KS.Settings.ApplyFrontEndPerformanceOptionsInPIE", EVarType::Bool, "false", false, "Do we apply front-end specific performance options in PIE?"},
		{"KS.DeviceProfile.Console.FrameSyncType", EVarType::Int, "-1", true, "Sync type when being driven by device profile. Corresponds to r.GTSyncType"},
		{"KS.DeviceProfile.Console.TargetFPS", EVarType::Int, "-1", true, "Target FPS when being driven by device profile"},
		{"KS.DeviceProfile.Mobile.DefaultFrameRate", EVarType::Int, "30", true, "Default FPS when being driven by device profile"},
		{"KS.DeviceProfile.Mobile.MaxFrameRate", EVarType::Int, "30", true, "Max FPS when being driven by device profile"},
		{"KS.DeviceProfile.Mobile.OverallQualityLimits", EVarType::String, "", true,
			"List of limits on resolution quality of the form \"FPS:MaxQuality,FPS2:MaxQuality2,...\", kicking in when FPS is at or above the threshold"},
		{"KS.DeviceProfile.Mobile.ResolutionQualityLimits", EVarType::String, "", true,
			"List of limits on resolution quality of the form \"FPS:MaxResQuality,FPS2:MaxResQuality2,...\", kicking in when FPS is at or above the threshold"},
		{"KS.DeviceProfile.Mobile.ResolutionQualityRecommendation", EVarType::String, "", true,
			"List of limits on resolution quality of the form \"FPS:Recommendation,FPS2:Recommendation2,...\", kicking in when FPS is at or above the threshold"},
		{"gpad.DefaultLeftStickInnerDeadZone", EVarType::Float, "0.25", false, "Gamepad left stick inner deadzone"},
		{"gpad.DefaultRightStickInnerDeadZone", EVarType::Float, "0.25", false, "Gamepad right stick inner deadzone"},
		{"GX.ShowLoadingScreenReason", EVarType::Bool, "false", false, "If true, the loading screen will show the reason for loading."},
	};

	TEST(KestruneConsoleVariables, EveryVariableIsRegisteredWithItsTypeDefaultFlagsAndHelp)
	{
		// Both sizes are pinned before the loop. That keeps the index into ModuleVariables in
		// range and makes a variable added to the module fail here until it has a row.
		ASSERT_EQ(ConsoleVariableTable.size(), 32u);
		const TArray<IConsoleVariable*> ModuleVariables = KestruneGameTypes::GetConsoleVariables();
		ASSERT_EQ(ModuleVariables.Num(), 32);
		for (size_t Index = 0; Index < ConsoleVariableTable.size(); ++Index)
		{
			const FConsoleVariableRow& Row = ConsoleVariableTable[Index];
			SCOPED_TRACE(Row.Name);
			IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Row.Name);
			ASSERT_NE(Variable, nullptr);
			// The lookup by name and the module's list have to lead to the same object, so a
			// second variable under the same name would not pass.
			EXPECT_EQ(Variable, ModuleVariables[static_cast<int32>(Index)]);
			EXPECT_STREQ(Variable->GetName(), Row.Name);
			if (Row.Help)
			{
				EXPECT_STREQ(Variable->GetHelp(), Row.Help);
			}
			else
			{
				EXPECT_GT(std::string(Variable->GetHelp()).size(), 20u);
			}
			// Compared in both directions: a preview flag that appears on an ordinary variable
			// fails just as a missing one does.
			EXPECT_EQ(Variable->TestFlags(ECVF_Preview), Row.bPreview);
			EXPECT_FALSE(Variable->TestFlags(ECVF_Cheat));
			EXPECT_FALSE(Variable->TestFlags(ECVF_ReadOnly));
			switch (Row.Type)
			{
			case EVarType::Bool:
				EXPECT_TRUE(Variable->IsVariableBool());
				EXPECT_FALSE(Variable->GetBool());
				break;
			case EVarType::Int:
				EXPECT_TRUE(Variable->IsVariableInt());
				// The text is converted first, so "-1" is compared as the number -1.
				EXPECT_EQ(Variable->GetInt(), std::stoi(Row.Default));
				break;
			case EVarType::Float:
				EXPECT_TRUE(Variable->IsVariableFloat());
				EXPECT_FLOAT_EQ(Variable->GetFloat(), std::stof(Row.Default));
				break;
			case EVarType::String:
				EXPECT_TRUE(Variable->IsVariableString());
				EXPECT_STREQ(*Variable->GetString(), Row.Default);
				break;
			}
		}
	}

	TEST(KestruneConsoleVariables, GamepadDeadZonesAreBoundToModuleFloats)
	{
		using namespace KestruneConsoleVariables;
		// The float is read directly, without asking the console variable, which shows that
		// console input writes through to the bound module variable.
		EXPECT_FLOAT_EQ(GDefaultLeftStickInnerDeadZone, 0.25f);
		ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("gpad.DefaultLeftStickInnerDeadZone 0.4")));
		EXPECT_FLOAT_EQ(GDefaultLeftStickInnerDeadZone, 0.4f);
		// The right stick has its own float, and setting the left one to 0.4 must leave it at
		// 0.25.
		EXPECT_FLOAT_EQ(GDefaultRightStickInnerDeadZone, 0.25f);
		// Puts back the default that the table test expects, in case the tests run again in the
		// same process.
		ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("gpad.DefaultLeftStickInnerDeadZone 0.25")));
		EXPECT_FLOAT_EQ(GDefaultLeftStickInnerDeadZone, 0.25f);
	}

	TEST(KestruneConsoleVariables, ValuesAreReadAtTheMomentOfUse)
	{
		using namespace KestruneConsoleVariables;
		EXPECT_FLOAT_EQ(CVarTimeHour.GetValueOnGameThread(), 8.0f);
		// The same variable object is read before and after the set, so a value cached at first
		// use would still give 8.0 on the next line.
		ASSERT_TRUE(CVarTimeHour->Set(TEXT("13.5"), ECVF_SetByCode));
		EXPECT_FLOAT_EQ(CVarTimeHour.GetValueOnGameThread(), 13.5f);
		// The hour is put back because the variable outlives this test.
		ASSERT_TRUE(CVarTimeHour->Set(TEXT("8.0"), ECVF_SetByCode));
	}

	// "Population.DebugAll" sets the four population switches, whatever each was set to before.
	TEST(KestruneConsoleVariables, PopulationDebugAllSwitchesItsFourVariables)
	{
		const TCHAR* const Targets[] = {TEXT("Population.DebugZones"), TEXT("Population.DebugCharacters"),
			TEXT("Population.DebugSpawnRadius"), TEXT("Population.DebugCulling")};
		IConsoleManager& Console = IConsoleManager::Get();
		// Looks up each target by name and reports the step and the variable on failure. An ASSERT
		// in here leaves only the lambda; the test itself goes on with its next step.
		auto ExpectAll = [&](bool bExpected, const char* Step) {
			SCOPED_TRACE(Step);
			for (const TCHAR* Name : Targets)
			{
				IConsoleVariable* Variable = Console.FindConsoleVariable(Name);
				ASSERT_NE(Variable, nullptr);
				EXPECT_EQ(Variable->GetBool(), bExpected) << Name;
			}
		};

		// Mixed states before the switch.
		Console.FindConsoleVariable(TEXT("Population.DebugZones"))->Set(true, ECVF_SetByCode);
		// Zones and Culling are on while the other two keep their state, so the switch has to set
		// every target to its own value; inverting them would leave a mixture.
		Console.FindConsoleVariable(TEXT("Population.DebugCulling"))->Set(true, ECVF_SetByCode);

		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugAll 1")));
		ExpectAll(true, "DebugAll 1");

		Console.FindConsoleVariable(TEXT("Population.DebugCharacters"))->Set(false, ECVF_SetByCode);
		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugAll 0")));
		ExpectAll(false, "DebugAll 0");

		// Any spelling of a true value switches them on.
		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugAll true")));
		ExpectAll(true, "DebugAll true");
		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugAll 0")));
		ExpectAll(false, "back off");

		// Targets typed at the console follow a switch typed at the console too (the console's
		// priority is above code's, so a switch that set them by code would be refused).
		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugZones 1")));
		// Zones is now 1 and Culling 0, both typed at the console, so the next step starts from a
		// mixed state once more.
		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugCulling 0")));
		// DebugAll is already 0 from the earlier "back off" step, yet Zones has to go from 1 to 0.
		// The switch therefore has to act each time it is set, not only when its own value
		// changes.
		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugAll 0")));
		ExpectAll(false, "DebugAll 0 over console values");
		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugAll 1")));
		ExpectAll(true, "DebugAll 1 over console values");
		for (const TCHAR* Name : Targets)
		{
			// The targets have to end with the console's priority, not just the right value. With
			// a lower one recorded, later sets would be accepted or refused by a different rule.
			EXPECT_EQ(Console.FindConsoleVariable(Name)->GetSetBy(), ECVF_SetByConsole) << Name;
		}
		// Leaves the targets off, as the table test expects of every Bool variable.
		ASSERT_TRUE(Console.ProcessUserConsoleInput(TEXT("Population.DebugAll 0")));
		ExpectAll(false, "off again");
	}

	// The vendor name comes from the headless RHI's setting; the start-up hook reads it.
	class FVendorRuleTest : public ::testing::Test
	{
	protected:
		// Both ray tracing variables start at 1, so a 0 seen in a test can only come from the rule
		// it ran.
		void SetUp() override
		{
			ResetRayTracing();
		}
		// Undoes the vendor name and the switched-off variables, so the next test does not inherit
		// the last row that ran.
		void TearDown() override
		{
			SetVendor(TEXT(""));
			ResetRayTracing();
		}
		static void SetVendor(const TCHAR* Vendor)
		{
			// Changes the value held in the config cache under the engine ini; nothing here writes
			// it to disk.
			GConfig->SetString(HeadlessRHI::ConfigSection, HeadlessRHI::VendorNameKey, Vendor, GEngineIni);
		}
		static void ResetRayTracing()
		{
			for (const TCHAR* Name : {TEXT("r.Lumen.HardwareRayTracing"), TEXT("r.RayTracing.Enable")})
			{
				// A variable that is not registered is skipped, since one test in this fixture
				// takes one away.
				if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
				{
					// This write has to win over the 0 left by the vendor rule. If the rule used a
					// priority above code, the reset would be refused and the rows after an AMD
					// one would fail.
					Variable->Set(1, ECVF_SetByCode);
				}
			}
		}
		static int32 ValueOf(const TCHAR* Name)
		{
			IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
			// -100 stands for "not registered". It differs from both values the tests expect, so a
			// missing variable cannot pass as switched on or off.
			return Variable ? Variable->GetInt() : -100;
		}
		static void RunStartup()
		{
			// Calls the hook again on the module that is already loaded, going through the same
			// path as a real start. The hook has to bear repeated runs: the vendor table calls it
			// once for each of its nine rows.
			FModuleManager::Get().GetModuleChecked<FKestruneGameModule>(FKestruneGameModule::GetModuleName()).StartupModule();
		}
	};

	TEST_F(FVendorRuleTest, HeadlessRendererHasNoVendorByDefault)
	{
		EXPECT_EQ(RHIVendorIdToString(), FString());
		// No start-up call is made here; the 1 is what SetUp wrote.
		EXPECT_EQ(ValueOf(TEXT("r.Lumen.HardwareRayTracing")), 1);
		EXPECT_EQ(ValueOf(TEXT("r.RayTracing.Enable")), 1);
	}

	TEST_F(FVendorRuleTest, AmdInAnyCaseTurnsRayTracingOff)
	{
		struct FRow
		{
			const char* Vendor;
			bool bSwitchesOff;
		};
		// The rows pin a search for the three letters together, in any case and anywhere in the
		// name: "xAmDx" matches, while "A M D" has spaces between the letters and "AM" is too
		// short.
		const FRow Rows[] = {
			{"AMD", true},
			{"amd", true},
			{"Advanced Micro Devices, Inc. [AMD/ATI]", true},
			{"xAmDx", true},
			{"NVIDIA", false},
			{"Intel", false},
			{"", false},
			{"A M D", false},
			{"AM", false},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Vendor);
			// Needed for each row, because SetUp runs once per test. Without it the 0 from "xAmDx"
			// would still be there when "NVIDIA" expects 1.
			ResetRayTracing();
			SetVendor(Row.Vendor);
			// Confirms that the setting reaches the function that reports the vendor, so a wrong
			// result below points to the rule and not to the set-up.
			EXPECT_EQ(RHIVendorIdToString(), FString(Row.Vendor));
			RunStartup();
			const int32 Expected = Row.bSwitchesOff ? 0 : 1;
			EXPECT_EQ(ValueOf(TEXT("r.Lumen.HardwareRayTracing")), Expected);
			EXPECT_EQ(ValueOf(TEXT("r.RayTracing.Enable")), Expected);
		}
	}

	TEST_F(FVendorRuleTest, StopsAtTheFirstVariableThatIsNotRegistered)
	{
		IConsoleManager& Console = IConsoleManager::Get();
		// The help text is copied into an FString first, because the pointer from GetHelp belongs
		// to the variable that the next line removes.
		const FString LumenHelp(Console.FindConsoleVariable(TEXT("r.Lumen.HardwareRayTracing"))->GetHelp());
		Console.UnregisterConsoleObject(TEXT("r.Lumen.HardwareRayTracing"));
		ASSERT_EQ(Console.FindConsoleVariable(TEXT("r.Lumen.HardwareRayTracing")), nullptr);

		// The rule is called directly with a name, so neither the vendor setting nor the rest of
		// the start-up hook takes part.
		FKestruneGameModule::ApplyGraphicsVendorRules(TEXT("AMD Radeon"));
		// The Lumen variable comes first in the rule. With it gone the rule ends there, and
		// r.RayTracing.Enable keeps the 1 from SetUp although the vendor matches.
		EXPECT_EQ(ValueOf(TEXT("r.RayTracing.Enable")), 1);

		// Put the renderer's variable back for the rest of the run.
		ASSERT_NE(Console.RegisterConsoleVariable(TEXT("r.Lumen.HardwareRayTracing"), 1, *LumenHelp), nullptr);
		// The same call with both variables present gives 0 for both, which shows that the missing
		// variable alone held the rule back. The newly registered object has to be found too, so
		// the rule cannot rely on a pointer to the old one.
		FKestruneGameModule::ApplyGraphicsVendorRules(TEXT("AMD Radeon"));
		EXPECT_EQ(ValueOf(TEXT("r.Lumen.HardwareRayTracing")), 0);
		EXPECT_EQ(ValueOf(TEXT("r.RayTracing.Enable")), 0);
	}

	TEST(KestruneNativeGameplayTags, EveryTagIsValidAfterLoadWithoutATagConfigFile)
	{
		// Rules out the tag config file as a source: with no such file, the tags below have to
		// come from code.
		ASSERT_FALSE(FPaths::FileExists(FPaths::ProjectConfigDir() + TEXT("DefaultGameplayTags.ini")));
		// Listed in the order of KestruneGameplayTags::GetNativeTags, since the loop pairs the two
		// by index.
		const char* const Expected[] = {"Customization.Slot.Body", "Customization.Slot.Clothing", "Customization.Slot.Hair",
			"Customization.Slot.Hat", "Triggers.DialogueFinished", "Triggers.Gather", "Triggers.Tags.Granted", "UI.HUD.EquipmentHotbar",
			"UI.HUD.Shortcut.FieldGuide", "UI.HUD.Shortcut.Inventory", "UI.HUD.Shortcut.QuestJournal", "UI.HUD.WidgetSelector.FieldGuide",
			"UI.HUD.WidgetSelector.Inventory", "UI.HUD.WidgetSelector.QuestJournal", "Gameplay.AbilityInputBlocked",
			"Platform.Trait.NeedsBrightnessAdjustment", "Platform.Trait.SupportsWindowedMode",
			"Platform.Trait.BinauralSettingControlledByOS", "Platform.Trait.SupportsBackgroundAudio", "UI.Layer.Modal"};
		const TArray<const FNativeGameplayTag*> NativeTags = KestruneGameplayTags::GetNativeTags();
		ASSERT_EQ(NativeTags.Num(), 20);
		for (int32 Index = 0; Index < 20; ++Index)
		{
			SCOPED_TRACE(Expected[Index]);
			// Passing false makes a missing name answer an empty tag without reporting an error,
			// and the ASSERT below then names the row that failed.
			const FGameplayTag Tag = FGameplayTag::RequestGameplayTag(FName(Expected[Index]), false);
			ASSERT_TRUE(Tag.IsValid());
			EXPECT_EQ(NativeTags[Index]->GetTag(), Tag);
			EXPECT_EQ(NativeTags[Index]->GetModuleName(), FName(TEXT("KestruneGame")));
			EXPECT_TRUE(NativeTags[Index]->GetPluginName().IsNone());
			EXPECT_TRUE(NativeTags[Index]->GetDevComment().IsEmpty());
			const TSharedPtr<FGameplayTagNode> Node = UGameplayTagsManager::Get().FindTagNode(Tag);
			ASSERT_TRUE(Node.IsValid());
			// A valid tag alone would not prove this, as parent tags are valid too without being
			// declared; the node itself has to be marked as native.
			EXPECT_TRUE(Node->IsNativeTag());
		}
		// Parents exist as implicit tags.
		EXPECT_TRUE(FGameplayTag::RequestGameplayTag(FName(TEXT("Platform.Trait")), false).IsValid());
		// MatchesTag accepts a parent of the tag, so UI.Layer.Modal matches UI two levels up.
		EXPECT_TRUE(KestruneGameplayTags::TAG_UI_Layer_Modal.GetTag().MatchesTag(FGameplayTag::RequestGameplayTag(FName(TEXT("UI")))));
	}

	TEST(KestruneLogChannels, CategoriesHaveTheirDefaultVerbosityAndCompileEveryLevel)
	{
		struct FRow
		{
			const char* Name;
			ELogVerbosity::Type Default;
		};
		// The order follows KestruneGameTypes::GetLogCategories. Display is less verbose than Log,
		// so the categories listed with it leave out Log messages until their verbosity is raised.
		const FRow Rows[] = {{"LogKestrune", ELogVerbosity::Log}, {"LogKestruneAssetManager", ELogVerbosity::Log},
			{"LogKestruneAbilitySystem", ELogVerbosity::Log}, {"LogKestruneGASLibrary", ELogVerbosity::Log},
			{"LogKestruneCheatManager", ELogVerbosity::Log}, {"LogKestruneUIActionRouter", ELogVerbosity::Log},
			{"LogKestruneInventory", ELogVerbosity::Display}, {"LogKestruneCamera", ELogVerbosity::Display},
			{"LogKestruneSpringArm", ELogVerbosity::Display}, {"LogKSLandscape", ELogVerbosity::Log},
			{"LogGXCharacterPopulationSubsystem", ELogVerbosity::Log}, {"LogGXSignificance", ELogVerbosity::Log},
			{"LogGXFoliage", ELogVerbosity::Log}, {"LogDEZaror", ELogVerbosity::Log}, {"LogGXGauntlet", ELogVerbosity::Log},
			{"LogSkarnNavigation", ELogVerbosity::Display}, {"LogCharacterMovement", ELogVerbosity::Log},
			{"LogMutatorSubsystem", ELogVerbosity::Log}, {"LogPerformance", ELogVerbosity::Display},
			{"LogStaticMeshFunctionLibrary", ELogVerbosity::Log}};
		const TArray<const FLogCategoryBase*> Categories = KestruneGameTypes::GetLogCategories();
		// Guards the indexing below and makes a category added to the module fail until it has a
		// row.
		ASSERT_EQ(Categories.Num(), 20);
		for (int32 Index = 0; Index < 20; ++Index)
		{
			SCOPED_TRACE(Rows[Index].Name);
			const FLogCategoryBase* Category = FLogManager::FindCategory(Rows[Index].Name);
			ASSERT_NE(Category, nullptr);
			// The manager's entry for the name and the module's list have to be the same object.
			EXPECT_EQ(Category, Categories[Index]);
			EXPECT_EQ(Category->GetDefaultVerbosity(), Rows[Index].Default);
			// The current level has to equal the default as well, so this also fails if something
			// has changed a category's verbosity before the test runs.
			EXPECT_EQ(Category->GetVerbosity(), Rows[Index].Default);
			// All means that no level is compiled out, so even the most verbose messages can be
			// switched on at run time.
			EXPECT_EQ(Category->GetCompileTimeVerbosity(), ELogVerbosity::All);
		}
	}
}
