// "--validate-content": the shipped content passes (exit code 0), and a project with a broken asset
// and a broken class file fails (exit code 1) with each problem printed with its asset.
#include "Server/ServerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
	using ServerTest::FRunResult;
	using ServerTest::FServerProject;
	using ServerTest::RunServer;

	TEST(ServerValidateContent, TheShippedContentValidates)
	{
		FServerProject Project;
		const FRunResult Run = RunServer({"--validate-content"}, std::string(), &Project);
		EXPECT_EQ(Run.ExitCode, 0) << Run.Out << Run.Err;
		EXPECT_NE(Run.Out.find("Content validation: "), std::string::npos) << Run.Out;
		EXPECT_NE(Run.Out.find(", 0 errors"), std::string::npos) << Run.Out;
		// Validation only: no game was hosted.
		EXPECT_EQ(Run.Out.find("Map"), std::string::npos) << Run.Out;
	}

	TEST(ServerValidateContent, ABrokenAssetFailsWithItsAssetNamed)
	{
		FServerProject Project;
		// A content folder of its own: the shipped content and two broken files.
		const std::filesystem::path Content = Project.GetRoot() / "Content";
		std::filesystem::remove(Content);
		std::filesystem::copy(std::filesystem::path(KESTRUNE_PROJECT_DIR) / "Content", Content, std::filesystem::copy_options::recursive);
		std::filesystem::create_directories(Content / "Broken");
		std::ofstream(Content / "Broken" / "DA_BadStat.json") << R"({"$Class": "/Script/KestruneGame.GX_StatPrimaryDataAsset", "StatTag": 12})";
		std::ofstream(Content / "Broken" / "BP_BadClass.json") << R"({"$Parent": "/Script/KestruneGame.GX_StatPrimaryDataAsset", "NoSuchProperty": 1})";

		const FRunResult Run = RunServer({"--validate-content"}, std::string(), &Project);
		EXPECT_EQ(Run.ExitCode, 1) << Run.Out << Run.Err;
		EXPECT_NE(Run.Out.find("/Game/Broken/DA_BadStat.DA_BadStat: error: "), std::string::npos) << Run.Out;
		EXPECT_NE(Run.Out.find("StatTag"), std::string::npos) << Run.Out;
		EXPECT_NE(Run.Out.find("/Game/Broken/BP_BadClass.BP_BadClass_C: error: "), std::string::npos) << Run.Out;
		EXPECT_NE(Run.Out.find("NoSuchProperty"), std::string::npos) << Run.Out;
		EXPECT_NE(Run.Out.find(", 2 errors"), std::string::npos) << Run.Out;
	}
}
