// Developer settings: Config properties read from their ini section (in a project folder of the
// test's own), the config text forms, bad values, and saving.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "Object/Reflection/CoreStructs.h"

#include <gtest/gtest.h>

// Checks that properties marked as config take their values from an ini section when a settings
// object is created, and that they can be saved and read again. A test writes the ini file into a
// temporary project, resets the config cache and only then creates the object; in another order
// the object would see old text. Good and bad value forms are run from tables with a log capture
// around each line, so warnings can be counted per line. Saving goes to a separate user file that
// is layered over the project's defaults.
enum class ETestQuality : uint8
{
	// The order matters: the values run from 0 to 2, so the ini text "Quality=2" means High.
	Low,
	Medium,
	High,
};
KENUM(ETestQuality, ETestQuality::Low, ETestQuality::Medium, ETestQuality::High)

struct FTestCostConfig
{
	// The names registered here are the keys accepted in the text form, as in (Base=4,Open=1.5).
	KSTRUCT(FTestCostConfig, KPROPERTY(Base), KPROPERTY(Open))

	int32 Base = 2;
	float Open = 7.f;

	bool operator==(const FTestCostConfig&) const = default;
};

class UTestDeveloperSettings : public UDeveloperSettings
{
	// The metadata fixes the ini section by name, independent of the class name. NotConfig is
	// reflected but lacks the config flag, so the ini file must not affect it.
	KCLASS(UTestDeveloperSettings, UDeveloperSettings, KCLASS_META("ConfigSection", "KestruneTestSettings"),
		KPROPERTY(PoolCount, CPF_Config), KPROPERTY(bEnabled, CPF_Config), KPROPERTY(Radius, CPF_Config),
		KPROPERTY(Label, CPF_Config), KPROPERTY(Profile, CPF_Config), KPROPERTY(Names, CPF_Config),
		KPROPERTY(Costs, CPF_Config), KPROPERTY(Offset, CPF_Config), KPROPERTY(Quality, CPF_Config),
		KPROPERTY(CostList, CPF_Config), KPROPERTY(Weights, CPF_Config), KPROPERTY(Tag, CPF_Config), KPROPERTY(NotConfig))

public:
	// Returns the class's one shared default object; it is const, so tests that change values make
	// their own instance.
	static const UTestDeveloperSettings* Get() { return GetDefault<UTestDeveloperSettings>(); }
	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }

	// These initialisers are the fallback for a missing or unreadable key, and the tests below
	// compare against them literally. Changing one means changing those expectations.
	int32 PoolCount = 3;
	bool bEnabled = true;
	float Radius = 3000.f;
	FString Label = TEXT("default");
	FName Profile = FName(TEXT("Nav_Default"));
	TArray<FString> Names;
	FTestCostConfig Costs;
	FVector Offset = FVector::ZeroVector;
	ETestQuality Quality = ETestQuality::Medium;
	TArray<FTestCostConfig> CostList;
	TMap<FName, int32> Weights;
	FGameplayTag Tag;
	int32 NotConfig = 1;
};

namespace
{
	// The closing newline is needed because the caller's lines are appended directly.
	const char* const SectionHeader = "[KestruneTestSettings]\n";

	class DeveloperSettingsTest : public ::testing::Test
	{
	protected:
		void TearDown() override { CollectGarbage(); }

		// A fresh instance reading DefaultGame.ini = the section with Lines.
		UTestDeveloperSettings* LoadWith(const std::string& Lines)
		{
			// The file is replaced as a whole, so no line from an earlier table entry survives
			// into the next one.
			Project.Write("Config/DefaultGame.ini", std::string(SectionHeader) + Lines);
			// Drops what was cached from the previous file; this has to happen after the write and
			// before the object is created.
			GConfig->Reset();
			// A new instance is read each time, because the default object is shared and would
			// keep the values of its first reading.
			return NewObject<UTestDeveloperSettings>();
		}

		EngineTest::FTempProject Project;
	};

	TEST_F(DeveloperSettingsTest, DefaultObjectReadsItsSectionWhenCreated)
	{
		// Two traps are built in: NotConfig=99 names a property without the config flag, and a
		// second section sets PoolCount to 42, which must not replace the 6.
		Project.Write("Config/DefaultGame.ini",
			"[KestruneTestSettings]\nPoolCount=6\nbEnabled=False\nRadius=1500.5\nLabel=\"Skarn grid\"\nProfile=Nav_SmallCharacter\n"
			"+Names=Alpha\n+Names=Beta\nCosts=(Base=4,Open=1.5)\nOffset=(X=1,Y=-2,Z=3.5)\nQuality=High\nNotConfig=99\n"
			"\n[OtherSection]\nPoolCount=42\n");
		// The reset has to come before the first Get below, so that the default object is built
		// from this file.
		GConfig->Reset();

		const UTestDeveloperSettings* Settings = UTestDeveloperSettings::Get();
		ASSERT_NE(Settings, nullptr);
		EXPECT_EQ(Settings->PoolCount, 6);
		EXPECT_FALSE(Settings->bEnabled);
		EXPECT_FLOAT_EQ(Settings->Radius, 1500.5f);
		EXPECT_EQ(Settings->Label, FString(TEXT("Skarn grid")));
		EXPECT_EQ(Settings->Profile, FName(TEXT("Nav_SmallCharacter")));
		ASSERT_EQ(Settings->Names.Num(), 2);
		EXPECT_EQ(Settings->Names[1], FString(TEXT("Beta")));
		EXPECT_EQ(Settings->Costs.Base, 4);
		EXPECT_FLOAT_EQ(Settings->Costs.Open, 1.5f);
		EXPECT_DOUBLE_EQ(Settings->Offset.Y, -2.0);
		EXPECT_EQ(Settings->Quality, ETestQuality::High);
		EXPECT_EQ(Settings->NotConfig, 1) << "only Config properties come from the file";

		EXPECT_EQ(Settings->GetConfigSectionName(), FString(TEXT("KestruneTestSettings")));
		EXPECT_EQ(Settings->GetConfigFileName(), FString(TEXT("Game")));
		EXPECT_EQ(Settings->GetCategoryName(), FName(TEXT("Kestrune")));
		EXPECT_EQ(Settings->GetContainerName(), FName(TEXT("Project")));
		// Without an override the section name is the class name minus its U prefix, and it
		// differs from the ini section name.
		EXPECT_EQ(Settings->GetSectionName(), FName(TEXT("TestDeveloperSettings")));
		EXPECT_EQ(UTestDeveloperSettings::Get(), Settings) << "one default object";
	}

	TEST_F(DeveloperSettingsTest, ValueFormsTable)
	{
		struct FCase
		{
			const char* Line;
			// The properties have different types, so each entry brings its own check instead of
			// an expected value.
			std::function<bool(const UTestDeveloperSettings&)> Check;
		};
		// A struct text may be partial: (Open=0.25) sets Open and leaves Base at 2. Enums are
		// accepted by number or qualified name, and repeated + lines append to an array in order.
		// Parentheses and commas inside quotes are plain text.
		const FCase Cases[] = {
			{"bEnabled=0", [](const auto& S) { return !S.bEnabled; }},
			{"bEnabled=yes", [](const auto& S) { return S.bEnabled; }},
			{"PoolCount=-5", [](const auto& S) { return S.PoolCount == -5; }},
			{"Radius=-0.125", [](const auto& S) { return S.Radius == -0.125f; }},
			{"Quality=2", [](const auto& S) { return S.Quality == ETestQuality::High; }},
			{"Quality=ETestQuality::Low", [](const auto& S) { return S.Quality == ETestQuality::Low; }},
			{"Costs=(Open=0.25)", [](const auto& S) { return S.Costs.Open == 0.25f && S.Costs.Base == 2; }},
			{"Costs=( Base = 9 , Open = 1 )", [](const auto& S) { return S.Costs.Base == 9 && S.Costs.Open == 1.f; }},
			{"+CostList=(Base=1)\n+CostList=(Base=2,Open=3)",
				[](const auto& S) { return S.CostList.Num() == 2 && S.CostList[1].Base == 2 && S.CostList[1].Open == 3.f; }},
			{"Tag=(TagName=\"Test.Settings.Climbable\")",
				[](const auto& S) { return S.Tag.ToString() == FString(TEXT("Test.Settings.Climbable")); }},
			{"Weights=((Walk,1),(Climb, 5))",
				[](const auto& S) { return S.Weights.Num() == 2 && S.Weights.FindRef(FName(TEXT("Climb"))) == 5; }},
			{"Label=\"quoted, with (parentheses)\"", [](const auto& S) { return S.Label == FString(TEXT("quoted, with (parentheses)")); }},
		};
		// The tag has to be registered before the table reaches the line that refers to it.
		UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Test.Settings.Climbable")));
		for (const FCase& Case : Cases)
		{
			FScopedLogCapture Capture(false);
			UTestDeveloperSettings* Settings = LoadWith(std::string(Case.Line) + "\n");
			EXPECT_TRUE(Case.Check(*Settings)) << Case.Line;
			// The capture lives for one entry only, so the count belongs to this line. An accepted
			// form must not warn.
			EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning), 0) << Case.Line << "\n" << *Capture.ToString();
		}
	}

	TEST_F(DeveloperSettingsTest, BadValuesKeepTheirDefaultsAndAreReported)
	{
		// The near misses are the telling ones: "12abc" must not be read as 12, and "(Base=1"
		// without its closing bracket must not set Base to 1.
		const char* const BadLines[] = {
			"PoolCount=abc",
			"PoolCount=12abc",
			"Radius=1.2.3",
			"bEnabled=maybe",
			"Costs=(Base=x)",
			"Costs=(Nope=1)",
			"Costs=(Base=1",
			"Offset=1,2,3",
			"Quality=Ultra",
			"Weights=((Walk))",
			"Weights=((Walk,x))",
		};
		for (const char* Line : BadLines)
		{
			FScopedLogCapture Capture(false);
			// The valid key after the bad one shows that a failure skips just that key and reading
			// goes on.
			UTestDeveloperSettings* Settings = LoadWith(std::string(Line) + "\nLabel=kept\n");
			// The properties are checked after each bad line, not just the one named in it, so a
			// value that strays into a neighbour is caught too.
			EXPECT_EQ(Settings->PoolCount, 3) << Line;
			EXPECT_FLOAT_EQ(Settings->Radius, 3000.f) << Line;
			EXPECT_TRUE(Settings->bEnabled) << Line;
			EXPECT_EQ(Settings->Costs.Base, 2) << Line;
			EXPECT_FLOAT_EQ(Settings->Costs.Open, 7.f) << Line;
			EXPECT_EQ(Settings->Quality, ETestQuality::Medium) << Line;
			EXPECT_EQ(Settings->Label, FString(TEXT("kept"))) << "the good keys still load: " << Line;
			// The count is taken before LoadConfig is called below, because that call reads the
			// bad line a second time.
			EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning), 1) << Line << "\n" << *Capture.ToString();
			EXPECT_TRUE(Capture.Contains(TEXT("KestruneTestSettings"))) << "the warning names the section: " << Line;
			// Reading again returns false, which gives callers a way to notice a bad value without
			// watching the log.
			EXPECT_FALSE(Settings->LoadConfig()) << Line;
		}
	}

	TEST_F(DeveloperSettingsTest, UnconfiguredProjectKeepsEveryDefault)
	{
		// No ini file is written here; the reset removes what an earlier test may have left in the
		// cache.
		GConfig->Reset();
		UTestDeveloperSettings* Settings = NewObject<UTestDeveloperSettings>();
		EXPECT_EQ(Settings->PoolCount, 3);
		EXPECT_TRUE(Settings->Names.IsEmpty());
		EXPECT_EQ(Settings->Profile, FName(TEXT("Nav_Default")));
		// Having nothing to read counts as success, in contrast to a value that cannot be parsed.
		EXPECT_TRUE(Settings->LoadConfig());
	}

	TEST_F(DeveloperSettingsTest, SavedValuesComeBackFromTheUserLayer)
	{
		// The project layer says 4 and the object is then set to 8, so the later reading shows
		// which layer wins.
		UTestDeveloperSettings* Settings = LoadWith("PoolCount=4\n");
		Settings->PoolCount = 8;
		Settings->Label = TEXT("with \"quotes\", commas");
		// The second name contains a comma and has to come back as one element, so this exercises
		// quoting within arrays.
		Settings->Names = {TEXT("One"), TEXT("Two, three")};
		Settings->Costs.Base = 11;
		Settings->Offset = FVector(0.5, 1.5, -2.5);
		Settings->Quality = ETestQuality::Low;
		Settings->CostList = {FTestCostConfig{5, 0.5f}};
		Settings->Weights.Add(FName(TEXT("Swim")), 9);
		ASSERT_TRUE(Settings->SaveConfig());
		// The save lands in the user file, while the project's default file keeps its PoolCount=4.
		EXPECT_NE(Project.Read("Saved/Config/Linux/Game.ini").find("KestruneTestSettings"), std::string::npos);
		EXPECT_NE(Project.Read("Config/DefaultGame.ini").find("PoolCount=4"), std::string::npos) << "defaults are never written";

		// Clears the cache so that the next object is filled from the files on disk and not from
		// values still in memory.
		GConfig->Reset();
		UTestDeveloperSettings* Reloaded = NewObject<UTestDeveloperSettings>();
		EXPECT_EQ(Reloaded->PoolCount, 8);
		// The label holds quotes and a comma, so equality shows that escaping on save and
		// unescaping on load match.
		EXPECT_EQ(Reloaded->Label, Settings->Label);
		EXPECT_EQ(Reloaded->Names, Settings->Names);
		EXPECT_EQ(Reloaded->Costs.Base, 11);
		EXPECT_DOUBLE_EQ(Reloaded->Offset.Z, -2.5);
		EXPECT_EQ(Reloaded->Quality, ETestQuality::Low);
		ASSERT_EQ(Reloaded->CostList.Num(), 1);
		EXPECT_EQ(Reloaded->CostList[0].Base, 5);
		EXPECT_EQ(Reloaded->Weights.FindRef(FName(TEXT("Swim"))), 9);
	}
}
