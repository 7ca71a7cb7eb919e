// The shipped content validates: every asset and class file under the project's Content/ loads and
// passes its own checks, with the game module's and the content library's classes registered.
#include "Core/Misc/Paths.h"
#include "Core/Modules/ModuleManager.h"
#include "Engine/Assets/ContentValidation.h"
#include "KestruneContent/KestruneContent.h"
#include "KestruneGame/KestruneGameModule.h"

#include <gtest/gtest.h>

#include <filesystem>

KESTRUNE_LINK_MODULE(KestruneGame)

namespace
{
	TEST(DefaultContent, EveryAssetValidates)
	{
		FPaths::SetProjectDir(FString(KESTRUNE_PROJECT_DIR));
		ASSERT_NE(FModuleManager::Get().LoadModule(FKestruneGameModule::GetModuleName()), nullptr);
		KestruneContent::RegisterContentClasses();
		const FContentValidationReport Report = ContentValidation::ValidateContent();
		int32 Files = 0;
		for (const auto& Entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(KESTRUNE_PROJECT_DIR) / "Content"))
		{
			Files += Entry.is_regular_file() && Entry.path().extension() == ".json" ? 1 : 0;
		}
		EXPECT_EQ(Report.NumAssets, Files);
		FString Messages;
		for (const FContentValidationMessage& Message : Report.Messages)
		{
			Messages += FContentValidationReport::FormatMessage(Message) + TEXT("\n");
		}
		EXPECT_EQ(Report.NumErrors, 0) << *Messages;
		FPaths::SetProjectDir(FString());
	}
}
