// Navigation generation data, its asset and validation, trace profiles, the default content and the
// navigation developer settings.
#include "Engine/EngineTestHelpers.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Misc/Paths.h"
#include "Engine/Assets/ContentLoader.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"

#include <gtest/gtest.h>

namespace
{
	const TCHAR* const DefaultAssetPath = TEXT("/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter");

	class NavGenerationDataTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			KestruneNavigationDataTypes::RegisterTypes();
			ContentLoader::InstallLoaderHooks();
		}
		void TearDown() override { CollectGarbage(); }
	};

	TEST_F(NavGenerationDataTest, NewAssetHasTheDocumentedDefaults)
	{
		const UNavGenerationDataAsset* Asset = NewObject<UNavGenerationDataAsset>();
		ASSERT_NE(Asset, nullptr);
		const FNavGenerationData& Data = Asset->GetNavGenerationData();
		EXPECT_EQ(Data.GridSize, 16);
		EXPECT_EQ(Data.TileSize, 100);
		EXPECT_EQ(Data.CharacterCapsuleRadius, 25.f);
		EXPECT_EQ(Data.CharacterCapsuleHalfHeight, 50.f);
		EXPECT_EQ(Data.CharacterGridCoverage, FIntVector(1, 1, 1));
		EXPECT_EQ(Data.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
		EXPECT_EQ(Data.TraceProfiles, nullptr);
		EXPECT_EQ(Data.TileIterationsPerGameFrame, 10);
		EXPECT_EQ(Asset->DefaultAcceptableRadius, 5.f);
		EXPECT_EQ(Asset->GridTileSearches, 2);
		EXPECT_TRUE(Asset->UseFunnelSmoothing);
		EXPECT_EQ(Asset->LOSCollisionChannel, ECC_Visibility);
	}

	TEST_F(NavGenerationDataTest, GridSizeValidation)
	{
		struct FCase
		{
			int32 GridSize;
			bool bValid;
		};
		const FCase Cases[] = {{1, true}, {2, true}, {4, true}, {8, true}, {16, true}, {32, true}, {0, true},
			{6, false}, {12, false}, {24, false}, {3, false}, {-16, false}, {INT32_MIN, false}};
		UNavGenerationDataAsset* Asset = NewObject<UNavGenerationDataAsset>(nullptr, UNavGenerationDataAsset::StaticClass(),
			FName(TEXT("DA_ValidationCase")));
		ASSERT_NE(Asset, nullptr);
		// The expected message names the asset: it is freed at the end (the fixture collects garbage), so
		// that a repeated run can make it again under the same name.
		struct FFreeOnExit
		{
			UObject* Object;
			~FFreeOnExit() { Object->MarkAsGarbage(); }
		} const FreeOnExit{Asset};
		for (const FCase& Case : Cases)
		{
			Asset->NavGenerationData.GridSize = Case.GridSize;
			FDataValidationContext Context;
			const EDataValidationResult Result = Asset->IsDataValid(Context);
			if (Case.bValid)
			{
				EXPECT_EQ(Result, EDataValidationResult::NotValidated) << Case.GridSize;
				EXPECT_EQ(Context.GetNumErrors(), 0) << Case.GridSize;
			}
			else
			{
				EXPECT_EQ(Result, EDataValidationResult::Invalid) << Case.GridSize;
				ASSERT_EQ(Context.GetNumErrors(), 1) << Case.GridSize;
				EXPECT_EQ(Context.GetErrors()[0].ToString(), FString(TEXT("Use a grid size dividable by 4 in Asset: DA_ValidationCase")))
					<< Case.GridSize;
			}
		}
	}

	TEST_F(NavGenerationDataTest, CapsuleToleranceAndShapeArgs)
	{
		FNavGenerationData Data;
		EXPECT_FLOAT_EQ(Data.GetHalfHeight(true), 50.05f);
		EXPECT_FLOAT_EQ(Data.GetHalfHeight(false), 50.f);
		EXPECT_FLOAT_EQ(Data.GetRadius(true), 25.05f);
		Data.CharacterCapsuleHalfHeight = 0.f;
		Data.CharacterCapsuleRadius = 0.f;
		EXPECT_EQ(Data.GetHalfHeight(true), 0.f);
		EXPECT_EQ(Data.GetRadius(true), 0.f);

		FTraceProfile Profile;
		EXPECT_EQ(Profile.CollisionProfile, FName(TEXT("Gnome")));
		EXPECT_EQ(Profile.TraceType, ETraceType::Multi);
		EXPECT_TRUE(Profile.TraceComplex);
		EXPECT_TRUE(Profile.IgnoreTouches);
		Profile.ShapeType = ETraceShape::Box;
		const FTraceShapeArgs FromRadius = Profile.GetShapeArgs(30.f, -1.f);
		EXPECT_EQ(FromRadius.CollisionShapeType, ETraceShape::Box);
		EXPECT_EQ(FromRadius.Radius, 30.f);
		EXPECT_EQ(FromRadius.Extent, 30.f);
		EXPECT_EQ(Profile.GetShapeArgs(30.f, 0.f).Extent, 0.f);
		EXPECT_EQ(Profile.GetShapeArgs(30.f, 12.f).Extent, 12.f);
	}

	TEST_F(NavGenerationDataTest, ApplyCollisionProfileWritesAllFiveProfiles)
	{
		FNavGenerationData Data;
		Data.ApplyCollisionProfile(); // no asset: nothing to write, nothing happens

		UNavGenerationDataTraceProfiles* Profiles = NewObject<UNavGenerationDataTraceProfiles>();
		ASSERT_NE(Profiles, nullptr);
		EXPECT_EQ(Profiles->GridConnectionProfile.CollisionProfile, FName(TEXT("Gnome")));
		Data.TraceProfiles = Profiles;
		Data.CollisionProfile = FName(TEXT("Nav_Drone"));
		Data.ApplyCollisionProfile();
		for (const FTraceProfile* Profile : {&Profiles->OctreeOverlapProfile, &Profiles->NeighborTraceProfile, &Profiles->SurfaceTraceProfile,
				 &Profiles->CharacterCapsuleOverlapProfile, &Profiles->GridConnectionProfile})
		{
			EXPECT_EQ(Profile->CollisionProfile, FName(TEXT("Nav_Drone")));
		}
		EXPECT_EQ(Profiles->CapsuleTries, 5);
		EXPECT_FLOAT_EQ(Profiles->MergeNormalsTolerance, 0.8f);
	}

	TEST_F(NavGenerationDataTest, DefaultContentAssetLoadsWithItsTraceProfiles)
	{
		FString Error;
		UNavGenerationDataAsset* Asset = LoadObject<UNavGenerationDataAsset>(nullptr, DefaultAssetPath, &Error);
		ASSERT_NE(Asset, nullptr) << *Error;
		const FNavGenerationData& Data = Asset->GetNavGenerationData();
		EXPECT_EQ(Data.GridSize, 16);
		EXPECT_EQ(Data.TileSize, 100);
		EXPECT_EQ(Data.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
		ASSERT_NE(Data.TraceProfiles, nullptr) << "the generation data refers to its trace-profile asset";
		EXPECT_EQ(Data.TraceProfiles->OctreeOverlapProfile.ShapeType, ETraceShape::Box) << "octree cells are overlap-tested as boxes";
		EXPECT_EQ(Data.TraceProfiles->CharacterCapsuleOverlapProfile.ShapeType, ETraceShape::Capsule);
		EXPECT_EQ(Data.TraceProfiles->NeighborTraceProfile.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
		FDataValidationContext Context;
		EXPECT_NE(Asset->IsDataValid(Context), EDataValidationResult::Invalid);
	}

	TEST_F(NavGenerationDataTest, DeveloperSettingsWithoutConfigurationUseTheirDefaults)
	{
		EngineTest::FTempProject Project;
		const UKestruneNavigationDeveloperSettings* Settings = NewObject<UKestruneNavigationDeveloperSettings>();
		ASSERT_NE(Settings, nullptr);
		EXPECT_EQ(Settings->GetConfigSectionName(), FString(TEXT("KestruneNavigation")));
		EXPECT_EQ(Settings->GetCategoryName(), FName(TEXT("Kestrune")));
		EXPECT_EQ(Settings->GetSectionName(), FName(TEXT("Skarn Navigation")));
		EXPECT_EQ(Settings->SurfaceAnalyzeWorkerStartPoolCount, 3);
		EXPECT_EQ(Settings->WorldGridTaskWorkerStartPoolCount, 1);
		EXPECT_TRUE(Settings->EnableSkarnNav);
		EXPECT_EQ(Settings->NavCostConfig.DefaultSurfaceCost, 2.f);
		EXPECT_EQ(Settings->NavCostConfig.BorderTileCost, 5.f);
		EXPECT_EQ(Settings->NavCostConfig.ClimbableTileCost, 10.f);
		EXPECT_EQ(Settings->NavCostConfig.TileDirectionsConsideredAsOpenArea, 7);
		EXPECT_EQ(Settings->MaxAStarLoops, 36);
		EXPECT_EQ(Settings->StuckTeleportTimeThreshold, 5.0);
		EXPECT_EQ(Settings->PathDirectionDegreeSensitivity, -1.f);
		EXPECT_EQ(Settings->ClimbToAlgorithm, FNavDebugData_Values());
		EXPECT_FLOAT_EQ(Settings->LoadedGrids.SizeMultiplier, 0.98f);
	}

	TEST_F(NavGenerationDataTest, DeveloperSettingsReadTheirSection)
	{
		EngineTest::FTempProject Project;
		Project.Write("Config/DefaultGame.ini",
			"[KestruneNavigation]\nSurfaceAnalyzeWorkerStartPoolCount=5\nEnableSkarnNav=False\n"
			"NavCostConfig=(BorderTileCost=8.5,DirectionCosts=((0, 1.5)))\nGroundConnections=(Color=(R=1,G=2,B=3,A=4),Thickness=2.0)\n");
		GConfig->Reset();
		UKestruneNavigationDeveloperSettings* Settings = NewObject<UKestruneNavigationDeveloperSettings>();
		ASSERT_NE(Settings, nullptr);
		EXPECT_TRUE(Settings->LoadConfig()) << "every value of the section parses";
		EXPECT_EQ(Settings->SurfaceAnalyzeWorkerStartPoolCount, 5);
		EXPECT_EQ(Settings->WorldGridTaskWorkerStartPoolCount, 1) << "keys that are missing keep their defaults";
		EXPECT_FALSE(Settings->EnableSkarnNav);
		EXPECT_EQ(Settings->NavCostConfig.BorderTileCost, 8.5f);
		const float* CountZero = Settings->NavCostConfig.DirectionCosts.Find(0);
		ASSERT_NE(CountZero, nullptr);
		EXPECT_EQ(*CountZero, 1.5f);
		EXPECT_EQ(Settings->GroundConnections.Color, FColor(1, 2, 3, 4));
		EXPECT_EQ(Settings->GroundConnections.Thickness, 2.f);
	}

	TEST_F(NavGenerationDataTest, ProjectConfigurationParses)
	{
		// The project's own Config/DefaultGame.ini.
		GConfig->Reset();
		int32 PoolCount = 0;
		ASSERT_TRUE(GConfig->GetInt(TEXT("KestruneNavigation"), TEXT("SurfaceAnalyzeWorkerStartPoolCount"), PoolCount, GGameIni));
		EXPECT_EQ(PoolCount, 3);
		UKestruneNavigationDeveloperSettings* Settings = NewObject<UKestruneNavigationDeveloperSettings>();
		ASSERT_NE(Settings, nullptr);
		EXPECT_TRUE(Settings->LoadConfig());
		EXPECT_EQ(Settings->NavCostConfig.ClimbableTileCost, 10.f);
		EXPECT_TRUE(Settings->EnableSkarnNav);
		EXPECT_EQ(UKestruneNavigationDeveloperSettings::Get(), GetDefault<UKestruneNavigationDeveloperSettings>());
	}
}
