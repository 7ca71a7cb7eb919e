// Navigation generation data, its asset and validation, trace profiles, the default content and the
// navigation developer settings.
#include "Engine/EngineTestHelpers.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/Paths.h"
#include "Engine/Assets/ContentLoader.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"

#include <gtest/gtest.h>

namespace
{
	// The loader maps /Game to the project's Content folder, as the DA_ZeroGrid test shows with
	// its file under Content/Nav. Moving or renaming the default asset therefore means changing
	// this path too.
	const TCHAR* const DefaultAssetPath = TEXT("/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter");

	// Googletest builds a new fixture for each test, so registration and hook installation run
	// once per test in the same process and have to tolerate being repeated.
	class NavGenerationDataTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			KestruneNavigationDataTypes::RegisterTypes();
			ContentLoader::InstallLoaderHooks();
		}
		// Runs after the test body has returned, when its locals are gone, so objects marked as
		// garbage by a destructor in the body are collected here.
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
		// Null is a normal state for a new asset, so code that uses the trace profiles has to cope
		// with it, as ApplyCollisionProfile does below.
		EXPECT_EQ(Data.TraceProfiles, nullptr);
		EXPECT_EQ(Data.TileIterationsPerGameFrame, 10);
		EXPECT_EQ(Asset->DefaultAcceptableRadius, 5.f);
		EXPECT_EQ(Asset->GridTileSearches, 2);
		EXPECT_TRUE(Asset->UseFunnelSmoothing);
		EXPECT_EQ(Asset->LOSCollisionChannel, ECC_Visibility);
	}

	TEST_F(NavGenerationDataTest, Validation)
	{
		// The cases below pin the rule behind this text as a power-of-two test: 12 and 24 produce
		// the error, while 1 and 2 pass.
		const FString PowerOfTwo = TEXT("Use a grid size dividable by 4 in Asset: DA_ValidationCase");
		struct FCase
		{
			const char* Label;
			// A plain function pointer, so the lambdas in the table can't capture anything. Each
			// one changes only the data it is handed.
			void (*Change)(FNavGenerationData&);
			// One error per entry, in this order; none for a valid asset.
			TArray<FString> Errors;
		};
		// Each case starts from default data, so only the changed field can cause an error. A grid
		// size that fails the power-of-two test gets that one error and no range error as well:
		// -16 is also below 1, yet one message is expected. The range message appears for sizes
		// that pass the first test, such as 0 and 2^30. In the last case the GridSize error comes
		// first although the lambda sets the coverage first, because the order is the validator's.
		const FCase Cases[] = {
			{"grid size 1", [](FNavGenerationData& Data) { Data.GridSize = 1; }, {}},
			{"grid size 2", [](FNavGenerationData& Data) { Data.GridSize = 2; }, {}},
			{"grid size 32", [](FNavGenerationData& Data) { Data.GridSize = 32; }, {}},
			{"grid size 256", [](FNavGenerationData& Data) { Data.GridSize = 256; }, {}},
			{"grid size 6", [](FNavGenerationData& Data) { Data.GridSize = 6; }, {PowerOfTwo}},
			{"grid size 12", [](FNavGenerationData& Data) { Data.GridSize = 12; }, {PowerOfTwo}},
			{"grid size 24", [](FNavGenerationData& Data) { Data.GridSize = 24; }, {PowerOfTwo}},
			{"grid size 3", [](FNavGenerationData& Data) { Data.GridSize = 3; }, {PowerOfTwo}},
			{"grid size -16", [](FNavGenerationData& Data) { Data.GridSize = -16; }, {PowerOfTwo}},
			{"grid size INT32_MAX", [](FNavGenerationData& Data) { Data.GridSize = INT32_MAX; }, {PowerOfTwo}},
			{"grid size INT32_MIN", [](FNavGenerationData& Data) { Data.GridSize = INT32_MIN; }, {PowerOfTwo}},
			// The power-of-two test lets these through; the range does not.
			{"grid size 0", [](FNavGenerationData& Data) { Data.GridSize = 0; },
				{TEXT("GridSize 0 is outside 1 to 256 in Asset: DA_ValidationCase")}},
			{"grid size 2^30", [](FNavGenerationData& Data) { Data.GridSize = 1 << 30; },
				{TEXT("GridSize 1073741824 is outside 1 to 256 in Asset: DA_ValidationCase")}},
			{"tile size 0", [](FNavGenerationData& Data) { Data.TileSize = 0; },
				{TEXT("TileSize 0 is outside 1 to 100000 in Asset: DA_ValidationCase")}},
			{"tile size -100", [](FNavGenerationData& Data) { Data.TileSize = -100; },
				{TEXT("TileSize -100 is outside 1 to 100000 in Asset: DA_ValidationCase")}},
			{"tile iterations 0", [](FNavGenerationData& Data) { Data.TileIterationsPerGameFrame = 0; },
				{TEXT("TileIterationsPerGameFrame 0 is outside 1 to 1000000 in Asset: DA_ValidationCase")}},
			{"coverage 2e9", [](FNavGenerationData& Data) { Data.CharacterGridCoverage = FIntVector(1, 2000000000, 1); },
				{TEXT("CharacterGridCoverage.Y 2000000000 is outside 0 to 8 in Asset: DA_ValidationCase")}},
			{"coverage -1 and grid size 0", [](FNavGenerationData& Data) { Data.CharacterGridCoverage.X = -1; Data.GridSize = 0; },
				{TEXT("GridSize 0 is outside 1 to 256 in Asset: DA_ValidationCase"),
					TEXT("CharacterGridCoverage.X -1 is outside 0 to 8 in Asset: DA_ValidationCase")}},
		};
		// The name is fixed because every expected message ends with it. One object serves all
		// cases.
		UNavGenerationDataAsset* Asset = NewObject<UNavGenerationDataAsset>(nullptr, UNavGenerationDataAsset::StaticClass(),
			FName(TEXT("DA_ValidationCase")));
		ASSERT_NE(Asset, nullptr);
		// The expected message names the asset: it is freed at the end (the fixture collects garbage), so
		// that a repeated run can make it again under the same name.
		struct FFreeOnExit
		{
			UObject* Object;
			// A destructor does this because a failing ASSERT in the loop returns from the test at
			// once, and the name must be released on that path too. Marking alone doesn't remove
			// the object; the collection in TearDown follows.
			~FFreeOnExit() { Object->MarkAsGarbage(); }
		} const FreeOnExit{Asset};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Label);
			// Puts every field back to its default, so that a bad value from the previous case
			// can't add errors to this one.
			Asset->NavGenerationData = FNavGenerationData();
			Case.Change(Asset->NavGenerationData);
			// A new context for each case, since the error count below must cover this case alone.
			FDataValidationContext Context;
			const EDataValidationResult Result = Asset->IsDataValid(Context);
			// Data without errors gives NotValidated, not Valid, so callers should compare against
			// Invalid to detect a bad asset.
			EXPECT_EQ(Result, Case.Errors.IsEmpty() ? EDataValidationResult::NotValidated : EDataValidationResult::Invalid);
			// Stops the test on a mismatch, because the loop below indexes the context's errors by
			// the expected count and could read past their end.
			ASSERT_EQ(Context.GetNumErrors(), Case.Errors.Num());
			for (int32 Index = 0; Index < Case.Errors.Num(); ++Index)
			{
				EXPECT_EQ(Context.GetErrors()[Index].ToString(), Case.Errors[Index]);
			}
		}
	}

	TEST_F(NavGenerationDataTest, AnAssetWithValuesOutOfRangeDoesNotLoad)
	{
		EngineTest::FTempProject Project;
		// Two fields are out of range at once, to show that loading reports all the errors and
		// doesn't stop at the first.
		Project.Write("Content/Nav/DA_ZeroGrid.json",
			R"({"$Class": "NavGenerationDataAsset", "NavGenerationData": {"GridSize": 0, "TileSize": -5}})");
		// Has to exist before the load, or the message checked at the end would be missed.
		FScopedLogCapture Capture(false);
		FString Error;
		EXPECT_EQ(LoadObject<UNavGenerationDataAsset>(nullptr, TEXT("/Game/Nav/DA_ZeroGrid"), &Error), nullptr);
		// The load error is the file name followed by the validator's messages, in its order and
		// joined with "; ".
		EXPECT_TRUE(Error.Contains(TEXT("DA_ZeroGrid.json is not valid: GridSize 0 is outside 1 to 256 in Asset: DA_ZeroGrid; "
										 "TileSize -5 is outside 1 to 100000 in Asset: DA_ZeroGrid")))
			<< *Error;
		EXPECT_TRUE(Capture.Contains(TEXT("GridSize 0 is outside 1 to 256")));
	}

	TEST_F(NavGenerationDataTest, CapsuleToleranceAndShapeArgs)
	{
		FNavGenerationData Data;
		// The tolerance is a fixed 0.05 and not a percentage: 50 becomes 50.05 and 25 becomes
		// 25.05.
		EXPECT_FLOAT_EQ(Data.GetHalfHeight(true), 50.05f);
		EXPECT_FLOAT_EQ(Data.GetHalfHeight(false), 50.f);
		EXPECT_FLOAT_EQ(Data.GetRadius(true), 25.05f);
		Data.CharacterCapsuleHalfHeight = 0.f;
		Data.CharacterCapsuleRadius = 0.f;
		// A zero dimension gets no tolerance, so zero stays exactly zero.
		EXPECT_EQ(Data.GetHalfHeight(true), 0.f);
		EXPECT_EQ(Data.GetRadius(true), 0.f);

		FTraceProfile Profile;
		EXPECT_EQ(Profile.CollisionProfile, FName(TEXT("Gnome")));
		EXPECT_EQ(Profile.TraceType, ETraceType::Multi);
		EXPECT_TRUE(Profile.TraceComplex);
		EXPECT_TRUE(Profile.IgnoreTouches);
		Profile.ShapeType = ETraceShape::Box;
		// A negative second argument means "not given" and the extent falls back to the radius,
		// here 30. Zero is a real value: (30, 0) gives extent 0 and (30, 12) gives 12.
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
		// Shows the value before the call, so that the later match with Nav_Drone can only come
		// from ApplyCollisionProfile.
		EXPECT_EQ(Profiles->GridConnectionProfile.CollisionProfile, FName(TEXT("Gnome")));
		Data.TraceProfiles = Profiles;
		Data.CollisionProfile = FName(TEXT("Nav_Drone"));
		Data.ApplyCollisionProfile();
		// The list is written out by hand, so a profile added to the asset is checked only once it
		// is added here.
		for (const FTraceProfile* Profile : {&Profiles->OctreeOverlapProfile, &Profiles->NeighborTraceProfile, &Profiles->SurfaceTraceProfile,
				 &Profiles->CharacterCapsuleOverlapProfile, &Profiles->GridConnectionProfile})
		{
			EXPECT_EQ(Profile->CollisionProfile, FName(TEXT("Nav_Drone")));
		}
		// Nothing in this test sets these two, so they must still hold the values of a new object
		// after the profiles are written.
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
		// A single load has to bring in the referenced asset as well; the checks below dereference
		// it.
		ASSERT_NE(Data.TraceProfiles, nullptr) << "the generation data refers to its trace-profile asset";
		EXPECT_EQ(Data.TraceProfiles->OctreeOverlapProfile.ShapeType, ETraceShape::Box) << "octree cells are overlap-tested as boxes";
		EXPECT_EQ(Data.TraceProfiles->CharacterCapsuleOverlapProfile.ShapeType, ETraceShape::Capsule);
		EXPECT_EQ(Data.TraceProfiles->NeighborTraceProfile.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
		FDataValidationContext Context;
		// Compared against Invalid because data without errors yields NotValidated.
		EXPECT_NE(Asset->IsDataValid(Context), EDataValidationResult::Invalid);
	}

	TEST_F(NavGenerationDataTest, DeveloperSettingsWithoutConfigurationUseTheirDefaults)
	{
		// No config file is written into this project, so the values below come from the class
		// itself.
		EngineTest::FTempProject Project;
		const UKestruneNavigationDeveloperSettings* Settings = NewObject<UKestruneNavigationDeveloperSettings>();
		ASSERT_NE(Settings, nullptr);
		// This is the section name in the ini file, as the next tests use it. The section name two
		// lines below is a separate string.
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
		// Covers the value forms in use: plain numbers and booleans, a struct with only some of
		// its fields, a map written as (key, value) pairs, and a struct nested in another.
		Project.Write("Config/DefaultGame.ini",
			"[KestruneNavigation]\nSurfaceAnalyzeWorkerStartPoolCount=5\nEnableSkarnNav=False\n"
			"NavCostConfig=(BorderTileCost=8.5,DirectionCosts=((0, 1.5)))\nGroundConnections=(Color=(R=1,G=2,B=3,A=4),Thickness=2.0)\n");
		// Comes after the file is written and before the settings object is made, so that the
		// object reads this file and not values cached earlier.
		GConfig->Reset();
		UKestruneNavigationDeveloperSettings* Settings = NewObject<UKestruneNavigationDeveloperSettings>();
		ASSERT_NE(Settings, nullptr);
		EXPECT_TRUE(Settings->LoadConfig()) << "every value of the section parses";
		EXPECT_EQ(Settings->SurfaceAnalyzeWorkerStartPoolCount, 5);
		EXPECT_EQ(Settings->WorldGridTaskWorkerStartPoolCount, 1) << "keys that are missing keep their defaults";
		EXPECT_FALSE(Settings->EnableSkarnNav);
		EXPECT_EQ(Settings->NavCostConfig.BorderTileCost, 8.5f);
		// Find returns null for a missing key, hence the check before the value is read.
		const float* CountZero = Settings->NavCostConfig.DirectionCosts.Find(0);
		ASSERT_NE(CountZero, nullptr);
		EXPECT_EQ(*CountZero, 1.5f);
		EXPECT_EQ(Settings->GroundConnections.Color, FColor(1, 2, 3, 4));
		EXPECT_EQ(Settings->GroundConnections.Thickness, 2.f);
	}

	TEST_F(NavGenerationDataTest, PoolSizesOutsideTheirRangeKeepTheDefault)
	{
		struct FCase
		{
			// Kept as text because the error message quotes the value and the ini line is built
			// from it.
			const char* Surface;
			const char* GridTask;
		};
		// The range is 1 to 64. The first case goes far beyond both ends, the second sits directly
		// outside them with 0 and 65.
		for (const FCase& Case : {FCase{"100000", "-1"}, FCase{"0", "65"}})
		{
			SCOPED_TRACE(Case.Surface);
			EngineTest::FTempProject Project;
			Project.Write("Config/DefaultGame.ini", std::string("[KestruneNavigation]\nSurfaceAnalyzeWorkerStartPoolCount=") + Case.Surface
					+ "\nWorldGridTaskWorkerStartPoolCount=" + Case.GridTask + "\nMaxAStarLoops=40\n");
			GConfig->Reset();
			// Starts before the object is made, because construction already reads the section and
			// logs the errors.
			FScopedLogCapture Capture(false);
			UKestruneNavigationDeveloperSettings* Settings = NewObject<UKestruneNavigationDeveloperSettings>();
			ASSERT_NE(Settings, nullptr);
			// A rejected value is replaced by the default, not clamped: clamping would give 64 for
			// 100000 and 1 for 0, not 3. For the grid task pool only the 65 case tells the two
			// apart, as its default equals the lower bound.
			EXPECT_EQ(Settings->SurfaceAnalyzeWorkerStartPoolCount, 3);
			EXPECT_EQ(Settings->WorldGridTaskWorkerStartPoolCount, 1);
			EXPECT_EQ(Settings->MaxAStarLoops, 40) << "the other keys are read";
			EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error,
						  *FString::Printf(TEXT("[KestruneNavigation] SurfaceAnalyzeWorkerStartPoolCount in Game: %s is outside 1 to 64 threads; keeping the default."),
							  Case.Surface)),
				1);
			EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error,
						  *FString::Printf(TEXT("[KestruneNavigation] WorldGridTaskWorkerStartPoolCount in Game: %s is outside 1 to 64 threads; keeping the default."),
							  Case.GridTask)),
				1);
			// False reports that a value was rejected, even though the other keys were applied.
			// The call stays after the counts, since reading the section again could log the same
			// errors again.
			EXPECT_FALSE(Settings->LoadConfig());
		}
	}

	TEST_F(NavGenerationDataTest, ProjectConfigurationParses)
	{
		// The project's own Config/DefaultGame.ini.
		GConfig->Reset();
		int32 PoolCount = 0;
		// Reads the key directly because the class default is also 3: the settings object alone
		// couldn't show that the file contains it. PoolCount starts at 0 for the same reason.
		ASSERT_TRUE(GConfig->GetInt(TEXT("KestruneNavigation"), TEXT("SurfaceAnalyzeWorkerStartPoolCount"), PoolCount, GGameIni));
		EXPECT_EQ(PoolCount, 3);
		UKestruneNavigationDeveloperSettings* Settings = NewObject<UKestruneNavigationDeveloperSettings>();
		ASSERT_NE(Settings, nullptr);
		EXPECT_TRUE(Settings->LoadConfig());
		EXPECT_EQ(Settings->NavCostConfig.ClimbableTileCost, 10.f);
		EXPECT_TRUE(Settings->EnableSkarnNav);
		// Get returns the class default object, not the instance created above, so changes to such
		// an instance aren't seen through it.
		EXPECT_EQ(UKestruneNavigationDeveloperSettings::Get(), GetDefault<UKestruneNavigationDeveloperSettings>());
	}
}
