/*
 * Checks how the AI subsystem turns two soft class settings into loaded classes while the game
 * runs. The fixture's tests write the settings into the class default object, start an engine,
 * fetch the subsystem from its game instance, tick a few frames and read the getters. That default
 * object is shared by the whole program, so the fixture saves and restores it. The last test goes
 * another way and loads the same two settings from a config file into an object of its own.
 */
#include "KestruneGame/AISystem/KestruneAISubsystem.h"
#include "KestruneGame/AISystem/KestruneAISystem.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"

#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/GameInstance.h"

#include <gtest/gtest.h>

// A game's own path follower and navigation component, as a project would configure them.
class UTestPathFollower : public UKestrunePathFollower
{
	KCLASS(UTestPathFollower, UKestrunePathFollower)

public:
	UTestPathFollower() = default;
};

class UTestSkarnNavigation : public UKestruneSkarnNavigation
{
	KCLASS(UTestSkarnNavigation, UKestruneSkarnNavigation)

public:
	UTestSkarnNavigation() = default;
};

namespace
{
	class AISubsystemTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			UTestPathFollower::StaticClass();
			UTestSkarnNavigation::StaticClass();
			UKestruneAISystem* Settings = GetMutableDefault<UKestruneAISystem>();
			// The soft references are copied as they are, so saving them does not load the classes
			// they name.
			SavedNavigation = Settings->SkarnNavigation;
			SavedFollower = Settings->DefaultPathFollower;
		}
		void TearDown() override
		{
			// GoogleTest calls this even when an ASSERT has ended the test early, so changed
			// settings do not leak into the next test.
			UKestruneAISystem* Settings = GetMutableDefault<UKestruneAISystem>();
			Settings->SkarnNavigation = SavedNavigation;
			Settings->DefaultPathFollower = SavedFollower;
		}

		// Sets the two references by path, so that a test can also name a class of the wrong type.
		static void Configure(const FSoftObjectPath& Navigation, const FSoftObjectPath& Follower)
		{
			// The subsystem under test takes its classes from this object, so Configure must run
			// before the engine is created.
			UKestruneAISystem* Settings = GetMutableDefault<UKestruneAISystem>();
			Settings->SkarnNavigation = TSoftClassPtr<UKestruneSkarnNavigation>(Navigation);
			Settings->DefaultPathFollower = TSoftClassPtr<UKestrunePathFollower>(Follower);
		}

		static FSoftObjectPath PathOf(const UClass* Class) { return FSoftClassPath(Class); }

		TSoftClassPtr<UKestruneSkarnNavigation> SavedNavigation;
		TSoftClassPtr<UKestrunePathFollower> SavedFollower;
	};

	TEST_F(AISubsystemTest, BothClassesArriveOnceTheirLoadsHaveFinished)
	{
		Configure(PathOf(UTestSkarnNavigation::StaticClass()), PathOf(UTestPathFollower::StaticClass()));
		CoreFrameworkTest::FRunningEngine Engine;
		UKestruneAISubsystem* AI = Engine.GetGameInstance()->GetSubsystem<UKestruneAISubsystem>();
		ASSERT_NE(AI, nullptr);
		// The loads finish on a later frame, not while the game instance starts.
		EXPECT_EQ(AI->GetDefaultedPathFollower().Get(), nullptr);
		// These two null checks show that the getters may be read before the loads are done and
		// simply return nothing until then.
		EXPECT_EQ(AI->GetSkarnNavigation().Get(), nullptr);

		// Three frames are enough for both loads to finish; the getters are read only after that.
		Engine.Tick(3);
		EXPECT_EQ(AI->GetDefaultedPathFollower().Get(), UTestPathFollower::StaticClass());
		EXPECT_EQ(AI->GetSkarnNavigation().Get(), UTestSkarnNavigation::StaticClass());
	}

	TEST_F(AISubsystemTest, WrongOrMissingClassesLeaveTheGettersNull)
	{
		struct FCase
		{
			const TCHAR* Name;
			FSoftObjectPath Navigation;
			FSoftObjectPath Follower;
		};
		const FCase Cases[] = {
			// Each setting names the other's class.
			{TEXT("swapped"), PathOf(UTestPathFollower::StaticClass()), PathOf(UTestSkarnNavigation::StaticClass())},
			// Classes of neither hierarchy.
			{TEXT("unrelated"), PathOf(UKestruneAISystem::StaticClass()), PathOf(UKestruneAISubsystem::StaticClass())},
			{TEXT("missing"), FSoftObjectPath(TEXT("/Script/KestruneGame.NoSuchNavigation")),
				FSoftObjectPath(TEXT("/Game/AI/BP_NoSuchFollower.BP_NoSuchFollower_C"))},
			{TEXT("empty"), FSoftObjectPath(), FSoftObjectPath()},
		};
		// Each case gets an engine of its own, which is destroyed at the end of the pass, so the
		// subsystem starts fresh with the settings just written.
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			Configure(Case.Navigation, Case.Follower);
			CoreFrameworkTest::FRunningEngine Engine;
			UKestruneAISubsystem* AI = Engine.GetGameInstance()->GetSubsystem<UKestruneAISubsystem>();
			ASSERT_NE(AI, nullptr);
			// The frames matter although nothing is expected to arrive: without them the getters
			// would be null merely because the loads were still pending, and a wrongly accepted
			// class would go unnoticed.
			Engine.Tick(3);
			EXPECT_EQ(AI->GetDefaultedPathFollower().Get(), nullptr);
			EXPECT_EQ(AI->GetSkarnNavigation().Get(), nullptr);
		}
	}

	TEST_F(AISubsystemTest, OneValidSettingLoadsWithoutTheOther)
	{
		// Only the follower is set, and it names the base class itself, which must be accepted
		// just like a derived one. The empty navigation setting must not hold up the other load.
		Configure(FSoftObjectPath(), PathOf(UKestrunePathFollower::StaticClass()));
		CoreFrameworkTest::FRunningEngine Engine;
		UKestruneAISubsystem* AI = Engine.GetGameInstance()->GetSubsystem<UKestruneAISubsystem>();
		ASSERT_NE(AI, nullptr);
		Engine.Tick(3);
		EXPECT_EQ(AI->GetDefaultedPathFollower().Get(), UKestrunePathFollower::StaticClass());
		EXPECT_EQ(AI->GetSkarnNavigation().Get(), nullptr);
	}

	TEST(AISettings, BothClassesComeFromTheAIConfigFile)
	{
		using CoreFrameworkTest::WriteProjectFile;
		// The section header is the path of the settings class, and the file name is the config
		// name checked below with Default in front.
		WriteProjectFile(TEXT("Config/DefaultKestruneAISystem.ini"),
			TEXT("[/Script/KestruneGame.KestruneAISystem]\n")
			TEXT("SkarnNavigation=/Game/AI/BP_SkarnNavigation.BP_SkarnNavigation_C\n")
			TEXT("DefaultPathFollower=/Script/KestruneGame.KestrunePathFollower\n"));
		// A separate object is used, so reloading does not touch the default object that the
		// fixture's tests depend on.
		UKestruneAISystem* Settings = NewObject<UKestruneAISystem>();
		EXPECT_EQ(Settings->GetConfigFileName(), FString(TEXT("KestruneAISystem")));
		ASSERT_TRUE(Settings->ReloadConfig());
		// Only the path is compared, because the blueprint class it names need not exist for the
		// setting to be read. The follower is a native class already in memory, so it can be
		// checked through Get.
		EXPECT_EQ(Settings->SkarnNavigation.ToString(), FString(TEXT("/Game/AI/BP_SkarnNavigation.BP_SkarnNavigation_C")));
		EXPECT_EQ(Settings->DefaultPathFollower.Get(), UKestrunePathFollower::StaticClass());

		// The project file is emptied and the cached copy unloaded, since a cached copy could
		// otherwise still supply these values to later tests.
		WriteProjectFile(TEXT("Config/DefaultKestruneAISystem.ini"), FString());
		GConfig->UnloadFile(TEXT("KestruneAISystem"));
		Settings->MarkAsGarbage();
	}
}
