// The module manager: factories registered by name, one module object per loaded module, start-up
// and shut-down hooks in order, and shutdown of every module last loaded first.
#include "Core/Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// The one log that all recording modules append to. It is a local static, so it is built on
	// first use, whatever the order in which other statics are initialised. Tests clear it just
	// before the steps they want to compare.
	std::vector<std::string>& Events()
	{
		static std::vector<std::string> List;
		return List;
	}

	// Each Index makes a separate type whose entries start with its own prefix, such as
	// "M2.Startup". Construction and destruction are logged too, so the tests see when the manager
	// creates and deletes the object.
	template <int Index>
	class TRecordingModule : public IModuleInterface
	{
	public:
		TRecordingModule() { Events().push_back(Name() + ".Construct"); }
		~TRecordingModule() override { Events().push_back(Name() + ".Destroy"); }
		void StartupModule() override { Events().push_back(Name() + ".Startup"); }
		void PostLoadCallback() override { Events().push_back(Name() + ".PostLoad"); }
		void PreUnloadCallback() override { Events().push_back(Name() + ".PreUnload"); }
		void ShutdownModule() override { Events().push_back(Name() + ".Shutdown"); }
		// Index 3 alone opts out, which is what the shutdown test relies on.
		bool SupportsAutomaticShutdown() override { return Index != 3; }
		static std::string Name() { return "M" + std::to_string(Index); }
	};

	IModuleInterface* MakeFirst() { return new TRecordingModule<1>(); }
	IModuleInterface* MakeSecond() { return new TRecordingModule<2>(); }
	IModuleInterface* MakeManual() { return new TRecordingModule<3>(); }
	// Stands for a factory that fails to produce a module.
	IModuleInterface* MakeNothing() { return nullptr; }

	// These objects register their factories during static initialisation, so the names are known
	// before any test runs. Registering does not create a module.
	const FStaticallyLinkedModuleRegistrant FirstRegistrant(TEXT("ModuleTestFirst"), &MakeFirst);
	const FStaticallyLinkedModuleRegistrant SecondRegistrant(TEXT("ModuleTestSecond"), &MakeSecond);
	const FStaticallyLinkedModuleRegistrant ManualRegistrant(TEXT("ModuleTestManual"), &MakeManual);
	const FStaticallyLinkedModuleRegistrant BrokenRegistrant(TEXT("ModuleTestBroken"), &MakeNothing);

	TEST(ModuleManager, LoadsOnceAndRunsTheHooksInOrder)
	{
		FModuleManager& Manager = FModuleManager::Get();
		Events().clear();
		EXPECT_TRUE(Manager.ModuleExists(FName(TEXT("ModuleTestFirst"))));
		// Known but not loaded yet. This also depends on the other tests unloading what they load,
		// as they all share one manager.
		EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("ModuleTestFirst"))));

		// Lower case on purpose: module names are matched without regard to case.
		IModuleInterface* First = Manager.LoadModule(FName(TEXT("moduletestfirst")));
		ASSERT_NE(First, nullptr);
		EXPECT_EQ(Manager.LoadModule(FName(TEXT("ModuleTestFirst"))), First);
		EXPECT_EQ(Manager.GetModule(FName(TEXT("ModuleTestFirst"))), First);
		// The second load returned the same object and ran no hook again, so each event appears
		// once.
		EXPECT_EQ(Events(), (std::vector<std::string>{"M1.Construct", "M1.Startup", "M1.PostLoad"}));

		Events().clear();
		EXPECT_TRUE(Manager.UnloadModule(FName(TEXT("ModuleTestFirst"))));
		// The object is deleted last, after both hooks have run on it.
		EXPECT_EQ(Events(), (std::vector<std::string>{"M1.PreUnload", "M1.Shutdown", "M1.Destroy"}));
		EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("ModuleTestFirst"))));
		// Unloading a module that is not loaded reports false.
		EXPECT_FALSE(Manager.UnloadModule(FName(TEXT("ModuleTestFirst"))));

		// Loadable again after an unload.
		ASSERT_NE(Manager.LoadModule(FName(TEXT("ModuleTestFirst"))), nullptr);
		// Leaves the shared manager as the next test expects it.
		EXPECT_TRUE(Manager.UnloadModule(FName(TEXT("ModuleTestFirst"))));
	}

	TEST(ModuleManager, UnknownAndBrokenModulesAreRefused)
	{
		FModuleManager& Manager = FModuleManager::Get();
		EXPECT_EQ(Manager.LoadModule(FName(TEXT("ModuleTestMissing"))), nullptr);
		EXPECT_EQ(Manager.GetModule(FName(TEXT("ModuleTestMissing"))), nullptr);
		// The name is registered, but a null result from its factory counts as a failed load and
		// leaves no entry marked as loaded.
		EXPECT_EQ(Manager.LoadModule(FName(TEXT("ModuleTestBroken"))), nullptr);
		EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("ModuleTestBroken"))));
		// A name keeps its first factory; the same factory again is fine.
		EXPECT_FALSE(Manager.RegisterStaticModule(FName(TEXT("ModuleTestFirst")), &MakeSecond));
		EXPECT_TRUE(Manager.RegisterStaticModule(FName(TEXT("ModuleTestFirst")), &MakeFirst));
		// The empty name cannot be registered, even with a valid factory.
		EXPECT_FALSE(Manager.RegisterStaticModule(NAME_None, &MakeFirst));
	}

	TEST(ModuleManager, ShutdownUnloadsLastLoadedFirstAndKeepsManualModules)
	{
		FModuleManager& Manager = FModuleManager::Get();
		// The load order is Second, First, Manual, the opposite of the numbering of the first two,
		// so unloading by name or by number would not give the expected list.
		ASSERT_NE(Manager.LoadModule(FName(TEXT("ModuleTestSecond"))), nullptr);
		ASSERT_NE(Manager.LoadModule(FName(TEXT("ModuleTestFirst"))), nullptr);
		ASSERT_NE(Manager.LoadModule(FName(TEXT("ModuleTestManual"))), nullptr);
		Events().clear();

		Manager.UnloadModulesAtShutdown();
		const std::vector<std::string> Expected = {"M1.PreUnload", "M1.Shutdown", "M1.Destroy", "M2.PreUnload", "M2.Shutdown", "M2.Destroy"};
		EXPECT_EQ(Events(), Expected);
		// Automatic shutdown passes over this module with no event at all, yet an explicit unload
		// still works and cleans up for other tests.
		EXPECT_TRUE(Manager.IsModuleLoaded(FName(TEXT("ModuleTestManual"))));
		EXPECT_TRUE(Manager.UnloadModule(FName(TEXT("ModuleTestManual"))));
	}
}
