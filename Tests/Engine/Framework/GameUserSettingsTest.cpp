// Game user settings: saved under Saved/Config/ and read back, an old version reset to defaults,
// values a screen cannot have replaced, the engine's configured class; the headless viewport.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineLoop.h"
#include "Engine/GameFramework/GameUserSettings.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerState.h"

#include <gtest/gtest.h>

// Takes game user settings through ini files in a temporary project, then runs an engine loop to
// check the settings object, the viewport and the average frame rate it produces. The derived
// class adds one config property, to show that a subclass saves and loads its own values beside
// the inherited ones. Config files are written before the load or Loop.Init() that reads them, and
// the engine tests end with Loop.Exit() followed by a garbage collection. The last test stands
// apart and checks player states in worlds of different net modes.
class UGameUserSettingsTestSettings : public UGameUserSettings
{
	KCLASS(UGameUserSettingsTestSettings, UGameUserSettings, KPROPERTY(MouseSensitivity, CPF_Config))

public:
	float MouseSensitivity = 1.f;
};

TEST(GameUserSettingsTest, SavedSettingsComeBackFromSavedConfig)
{
	EngineTest::FTempProject Project;
	UGameUserSettingsTestSettings* Settings = NewObject<UGameUserSettingsTestSettings>();
	Settings->LoadSettings();
	// The project has no settings file yet, so the load leaves the default resolution.
	EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1280, 720));
	Settings->SetFrameRateLimit(60.f);
	Settings->SetVSyncEnabled(true);
	Settings->SetScreenResolution(FIntPoint(1920, 1080));
	Settings->SetFullscreenMode(EWindowMode::WindowedFullscreen);
	Settings->MouseSensitivity = 2.5f;
	ASSERT_TRUE(Settings->SaveSettings());
	const std::string Saved = Project.Read("Saved/Config/Linux/GameUserSettings.ini");
	// The section carries the path of the object's own class, without the U prefix, so the
	// subclass does not share a section with UGameUserSettings.
	EXPECT_NE(Saved.find("[/Script/KestruneGame.GameUserSettingsTestSettings]"), std::string::npos) << Saved;
	EXPECT_NE(Saved.find("FrameRateLimit="), std::string::npos);

	// Drops the configuration held in memory. Without this the second object could get its values
	// from there, and the test would not show that the file can be read back.
	GConfig->Reset();
	UGameUserSettingsTestSettings* Loaded = NewObject<UGameUserSettingsTestSettings>();
	Loaded->LoadSettings(true);
	EXPECT_FLOAT_EQ(Loaded->GetFrameRateLimit(), 60.f);
	EXPECT_TRUE(Loaded->IsVSyncEnabled());
	EXPECT_EQ(Loaded->GetScreenResolution(), FIntPoint(1920, 1080));
	EXPECT_EQ(Loaded->GetFullscreenMode(), EWindowMode::WindowedFullscreen);
	EXPECT_FLOAT_EQ(Loaded->MouseSensitivity, 2.5f);
}

TEST(GameUserSettingsTest, AnOldVersionAndImpossibleValuesAreReplaced)
{
	EngineTest::FTempProject Project;
	Project.Write("Config/DefaultGameUserSettings.ini",
		"[/Script/KestruneGame.GameUserSettings]\nVersion=2\nFrameRateLimit=144\n");
	UGameUserSettings* Old = NewObject<UGameUserSettings>();
	Old->LoadSettings(true);
	// The load leaves a valid version behind, not the 2 from the file. The frame rate limit of 144
	// goes with it, although 144 by itself would be a usable value.
	EXPECT_TRUE(Old->IsVersionValid());
	EXPECT_FLOAT_EQ(Old->GetFrameRateLimit(), 0.f) << "settings of another version are not trusted";

	// This version is accepted, so the values are judged one by one. A limit of -30 becomes 0,
	// fullscreen mode 7 becomes Windowed and audio level 9 becomes 3. The resolution is replaced
	// as a pair: 0 by 99999 gives 1280 by 720.
	Project.Write("Config/DefaultGameUserSettings.ini",
		"[/Script/KestruneGame.GameUserSettings]\nVersion=5\nFrameRateLimit=-30\nResolutionSizeX=0\nResolutionSizeY=99999\nFullscreenMode=7\nAudioQualityLevel=9\n");
	UGameUserSettings* Bad = NewObject<UGameUserSettings>();
	Bad->LoadSettings(true);
	EXPECT_FLOAT_EQ(Bad->GetFrameRateLimit(), 0.f);
	EXPECT_EQ(Bad->GetScreenResolution(), FIntPoint(1280, 720));
	EXPECT_EQ(Bad->GetFullscreenMode(), EWindowMode::Windowed);
	EXPECT_EQ(Bad->GetAudioQualityLevel(), 3);
}

TEST(GameUserSettingsTest, TheEngineMakesTheConfiguredClassAndAViewport)
{
	UGameUserSettingsTestSettings::StaticClass();
	// Has to come before Loop.Init(), and holds only if an earlier test in the same process has
	// shut its engine down.
	EXPECT_EQ(UGameUserSettings::GetGameUserSettings(), nullptr) << "no engine, no settings";
	EngineTest::FTempProject Project;
	// Both files must exist before Init(): the first picks the settings class, the second gives
	// the resolution that the viewport reports further down.
	Project.Write("Config/DefaultEngine.ini",
		"[/Script/Engine.Engine]\nGameUserSettingsClassName=/Script/KestruneGame.GameUserSettingsTestSettings\n");
	Project.Write("Config/DefaultGameUserSettings.ini", "[/Script/KestruneGame.GameUserSettingsTestSettings]\nVersion=5\nResolutionSizeX=800\nResolutionSizeY=600\n");
	FEngineLoop Loop;
	FEngineLoopInitParams Params;
	Params.bPaceToWallClock = false;
	Params.bStartGameInstance = false;
	ASSERT_TRUE(Loop.Init(Params));
	UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
	// The cast fails if the engine fell back to the plain settings class.
	ASSERT_NE(Cast<UGameUserSettingsTestSettings>(Settings), nullptr);
	EXPECT_EQ(UGameUserSettings::GetGameUserSettings(), Settings);

	UGameViewportClient* Viewport = GEngine->GameViewport;
	ASSERT_NE(Viewport, nullptr);
	EXPECT_EQ(Viewport->GetGameInstance(), GEngine->GetGameInstance());
	FVector2D Size;
	Viewport->GetViewportSize(Size);
	EXPECT_DOUBLE_EQ(Size.X, 800.0);
	EXPECT_DOUBLE_EQ(Size.Y, 600.0);

	UObject* Top = NewObject<UObject>();
	UObject* Bottom = NewObject<UObject>();
	// The number is the layer, and contents come back from low to high. Top is added first with 10
	// and Bottom second with 0, yet Bottom is listed first.
	Viewport->AddViewportWidgetContent(Top, 10);
	Viewport->AddViewportWidgetContent(Bottom, 0);
	const TArray<UObject*> Contents = Viewport->GetViewportWidgetContents();
	ASSERT_EQ(Contents.Num(), 2);
	EXPECT_EQ(Contents[0], Bottom);
	EXPECT_EQ(Contents[1], Top);
	Viewport->RemoveViewportWidgetContent(Bottom);
	EXPECT_EQ(Viewport->GetViewportWidgetContents().Num(), 1);
	Loop.Exit();
	// Comes after Exit(), when the engine no longer needs its objects.
	CollectGarbage();
}

TEST(GameUserSettingsTest, DedicatedServersHaveNoViewport)
{
	EngineTest::FTempProject Project;
	FEngineLoop Loop;
	FEngineLoopInitParams Params;
	Params.NetMode = NM_DedicatedServer;
	Params.bPaceToWallClock = false;
	Params.bStartGameInstance = false;
	ASSERT_TRUE(Loop.Init(Params));
	// Init() still succeeds; a missing viewport is a normal state here, so code that uses
	// GameViewport must allow for null.
	EXPECT_EQ(GEngine->GameViewport, nullptr);
	Loop.Exit();
	CollectGarbage();
}

TEST(EngineFrameRateTest, TheAverageFrameRateFollowsTheEngineTick)
{
	EngineTest::FTempProject Project;
	FEngineLoop Loop;
	FEngineLoopInitParams Params;
	Params.bPaceToWallClock = false;
	Params.bStartGameInstance = false;
	Params.bUseFixedFrameRate = true;
	Params.FixedFrameRate = 30.f;
	ASSERT_TRUE(Loop.Init(Params));
	for (int32 Frame = 0; Frame < 5; ++Frame)
	{
		Loop.Tick();
	}
	// With a fixed rate a frame counts as 1/30 second however long it really took, so five ticks
	// average 30 frames per second and 1000 / 30, about 33.33, milliseconds.
	EXPECT_NEAR(GAverageFPS, 30.f, 0.01f);
	EXPECT_NEAR(GAverageMS, 1000.f / 30.f, 0.01f);
	Loop.Exit();
	CollectGarbage();
}

TEST(PlayerStateTest, WelcomeMessagesOnlyForActivePlayersOfNetworkedGames)
{
	struct FCase
	{
		const char* Label;
		ENetMode NetMode;
		bool bInactive;
		bool bExpected;
	};
	// The message needs both conditions. The first two rows differ only in the net mode, the last
	// two only in the inactive flag.
	const FCase Cases[] = {
		{"standalone", NM_Standalone, false, false},
		{"listen server", NM_ListenServer, false, true},
		{"inactive player", NM_ListenServer, true, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// The net mode is given when the world is constructed, so each row gets its own world.
		EngineTest::FTestWorld World(true, EWorldType::Game, Case.NetMode);
		APlayerState* State = World->SpawnActor<APlayerState>();
		ASSERT_NE(State, nullptr);
		State->bIsInactive = Case.bInactive;
		EXPECT_EQ(State->ShouldBroadCastWelcomeMessage(), Case.bExpected);
	}
}
