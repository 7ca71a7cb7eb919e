// The shipped content validates: every asset and class file under the project's Content/ loads and
// passes its own checks, with the game module's and the content library's classes registered.
#include "Core/Misc/Paths.h"
#include "Core/Modules/ModuleManager.h"
#include "Engine/Assets/ContentValidation.h"
#include "KestruneContent/KestruneContent.h"
#include "KestruneGame/KestruneGameModule.h"
#include "Engine/Assets/ContentLoader.h"
#include "Voxel/Query/VoxelFloatMetadata.h"
#include "Voxel/Query/VoxelLayerStack.h"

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
		// Every JSON file under Content/ is an asset, except the map documents under Content/Maps/.
		const std::filesystem::path Content = std::filesystem::path(KESTRUNE_PROJECT_DIR) / "Content";
		int32 Files = 0;
		for (auto It = std::filesystem::recursive_directory_iterator(Content); It != std::filesystem::recursive_directory_iterator(); ++It)
		{
			if (It.depth() == 0 && It->is_directory() && It->path().filename() == "Maps")
			{
				It.disable_recursion_pending();
				continue;
			}
			Files += It->is_regular_file() && It->path().extension() == ".json" ? 1 : 0;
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

	// The world's layer stack offers its surface and base-height layers, and every biome asset reads one of
	// its metadata layers.
	TEST(DefaultContent, TheWorldsLayerStackHasALayerForEveryBiome)
	{
		FPaths::SetProjectDir(FString(KESTRUNE_PROJECT_DIR));
		ASSERT_NE(FModuleManager::Get().LoadModule(FKestruneGameModule::GetModuleName()), nullptr);
		const UVoxelLayerStack* Stack = LoadObject<UVoxelLayerStack>(nullptr, TEXT("/Game/Voxel/VLS_World.VLS_World"));
		ASSERT_NE(Stack, nullptr);
		ASSERT_EQ(Stack->Layers.Num(), 2);
		ASSERT_TRUE(Stack->Layers[0] && Stack->Layers[1]);
		EXPECT_EQ(Stack->Layers[0]->Height, EVoxelLayerHeight::Surface);
		EXPECT_EQ(Stack->Layers[1]->Height, EVoxelLayerHeight::BaseHeight);
		int32 Biomes = 0;
		for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::path(KESTRUNE_PROJECT_DIR) / "Content/Voxel/Biomes"))
		{
			const FString Name(Entry.path().stem().string().c_str());
			const UVoxelFloatMetadata* Biome =
				LoadObject<UVoxelFloatMetadata>(nullptr, FString(TEXT("/Game/Voxel/Biomes/")) + Name + TEXT(".") + Name);
			ASSERT_NE(Biome, nullptr) << *Name;
			EXPECT_TRUE(Stack->MetadataLayers.ContainsByPredicate(
				[Biome](const FVoxelMetadataLayer& Layer) { return Layer.Name == Biome->GetMetadataName(); }))
				<< *Name;
			++Biomes;
		}
		EXPECT_EQ(Biomes, Stack->MetadataLayers.Num());
		FPaths::SetProjectDir(FString());
	}
}
