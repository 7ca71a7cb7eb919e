/*
 * Loads a small tag set once per process and hands out its tags to the tests. The first use writes
 * a config file into a temporary project, starts the tag manager on it and keeps the captured log;
 * later calls reuse that result.
 */
#include "GameplayTags/Tags/GameplayTagTestEnvironment.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Misc/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

UE_DEFINE_GAMEPLAY_TAG(TAG_Test_UI_Layer_Modal, "UI.Layer.Modal")
UE_DEFINE_GAMEPLAY_TAG_COMMENT(TAG_Test_Triggers_Gather, "Triggers.Gather", "sent when an item is gathered")
// Also listed in the config file: registering twice keeps one tag.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Character_Gnome, "Character.Gnome")

namespace GameplayTagTest
{
	namespace
	{
		// Parents such as Character.Animal are not listed, yet tests request them. The last four
		// entries are malformed in different ways.
		const char* const TagsIni = R"(; tags of the test project
[/Script/GameplayTags.GameplayTagsSettings]
+GameplayTagList=(Tag="Character.Animal.Moose",DevComment="big")
+GameplayTagList=(Tag="Character.Animal.Bear",DevComment="")
+GameplayTagList=(Tag="Character.Gnome",DevComment="")
+GameplayTagList=(Tag="Character.Plant.Moose",DevComment="same last segment")
+GameplayTagList=(Tag="Status.Stunned",DevComment="")
+GameplayTagList=(Tag="Status.Burning.Hot",DevComment="")
+GameplayTagList=(Tag="Bad Tag",DevComment="")
+GameplayTagList=(Nope=1)
+GameplayTagList=(Tag="Ability.Unclosed
+GameplayTagList=(Tag="Trailing.",DevComment="")
)";

		struct FLoaded
		{
			UGameplayTagsManager* Manager = nullptr;
			FString Log;
		};

		FLoaded& Load()
		{
			static FLoaded Loaded = []() {
				const std::filesystem::path Project =
					std::filesystem::temp_directory_path() / ("KestruneGameplayTagsTest-" + std::to_string(::getpid()));
				std::filesystem::create_directories(Project / "Config");
				// The temporary stream closes at the end of this statement, so the file is
				// complete before the manager reads it.
				std::ofstream(Project / "Config" / "DefaultGameplayTags.ini") << TagsIni;
				FPaths::SetProjectDir(FString(Project.string()));
				GConfig->UnloadFile(TEXT("GameplayTags"));
				FLoaded Result;
				// Capturing must begin before the first Get, or messages from loading would be
				// missed.
				FScopedLogCapture Capture(false);
				Result.Manager = &UGameplayTagsManager::Get();
				Result.Log = Capture.ToString();
				std::filesystem::remove_all(Project);
				return Result;
			}();
			return Loaded;
		}
	}

	UGameplayTagsManager& Manager() { return *Load().Manager; }

	const FString& LoadLog() { return Load().Log; }

	FGameplayTag Tag(const TCHAR* Name)
	{
		Manager();
		// Passing false leaves it to the expectation below to report a missing name.
		const FGameplayTag Result = FGameplayTag::RequestGameplayTag(FName(Name), false);
		EXPECT_TRUE(Result.IsValid()) << Name << " is not registered";
		return Result;
	}

	FGameplayTagContainer Tags(std::initializer_list<const TCHAR*> Names)
	{
		FGameplayTagContainer Container;
		for (const TCHAR* Name : Names)
		{
			Container.AddTag(Tag(Name));
		}
		return Container;
	}
}
