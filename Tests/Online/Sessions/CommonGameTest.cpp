// The common game UI the framework drives: a layout per local player, widgets pushed on layers
// (at once and after loading), deactivation and removal.
#include "Online/Sessions/OnlineTestTypes.h"

#include "Online/CommonGame/CommonLocalPlayer.h"
#include "Online/CommonGame/GameUIManagerSubsystem.h"
#include "Online/CommonGame/PrimaryGameLayout.h"

#include <vector>

// An empty screen that adds nothing to its base, so the tests have a concrete class to push.
class UCommonGameTestScreen : public UCommonActivatableWidget
{
	KCLASS(UCommonGameTestScreen, UCommonActivatableWidget)
};

namespace
{
	// Each test gets its own temporary project and a running session. Project is declared before
	// Session, so even without TearDown the session would be destroyed first.
	class CommonGameTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			UCommonGameTestScreen::StaticClass();
			RegisterOnlineClasses();
			// The file must exist before the session is built, because it selects the local player
			// class that the tests cast to.
			Project.Write("Config/DefaultEngine.ini", "[/Script/Engine.Engine]\nLocalPlayerClassName=/Script/KestruneGame.CommonLocalPlayer\n");
			// The session is created here and not as a plain member, which would be built before
			// the config file is written.
			Session = std::make_unique<OnlineTest::FOnlineSession>();
		}
		void TearDown() override { Session.reset(); }

		EngineTest::FTempProject Project;
		std::unique_ptr<OnlineTest::FOnlineSession> Session;
	};

	const FGameplayTag& MenuLayer()
	{
		// Layers are keyed by tag; an empty tag stands for the game-menu layer here (no tags are registered in this test).
		static const FGameplayTag Tag;
		return Tag;
	}
}

TEST_F(CommonGameTest, EachLocalPlayerHasALayoutFoundThroughItsWorld)
{
	UCommonLocalPlayer* Player = Cast<UCommonLocalPlayer>(Session->LocalPlayer);
	ASSERT_NE(Player, nullptr) << "the configured local player class is used";
	UPrimaryGameLayout* Layout = Player->GetRootUILayout();
	ASSERT_NE(Layout, nullptr);
	EXPECT_EQ(Layout->GetOwningLocalPlayer(), Player);
	// The layout can be reached from a world or from a player controller, and both ways must end
	// at the same object.
	EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Session->GameInstance->GetWorld()), Layout);
	EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Session->Host()), Layout);

	Session->GameInstance->RemoveLocalPlayer(Player);
	// Removing the player takes away its layout. The player object itself can still be asked, as
	// nothing has collected it yet.
	EXPECT_EQ(Player->GetRootUILayout(), nullptr);
}

TEST_F(CommonGameTest, WidgetsStackOnLayersAndReportDeactivation)
{
	UPrimaryGameLayout* Layout = Cast<UCommonLocalPlayer>(Session->LocalPlayer)->GetRootUILayout();
	ASSERT_NE(Layout, nullptr);
	std::vector<EAsyncWidgetLayerState> States;
	UCommonActivatableWidget* Pushed = nullptr;
	// The class is already in memory, so both callbacks arrive before this call returns and the
	// test needs no extra frame. Initialize comes before the push and AfterPush when the widget is
	// on the layer.
	Layout->PushWidgetToLayerStackAsync(MenuLayer(), true, TSoftClassPtr<UCommonActivatableWidget>(UCommonGameTestScreen::StaticClass()),
		[&](EAsyncWidgetLayerState State, UCommonActivatableWidget* Widget)
		{
			States.push_back(State);
			Pushed = Widget;
		});
	EXPECT_EQ(States, (std::vector<EAsyncWidgetLayerState>{EAsyncWidgetLayerState::Initialize, EAsyncWidgetLayerState::AfterPush}));
	ASSERT_NE(Pushed, nullptr);
	EXPECT_TRUE(Pushed->IsActivated());
	EXPECT_FALSE(Layout->IsInputSuspended()) << "input comes back once the push is done";
	EXPECT_EQ(Pushed->GetOwningPlayer(), Session->Host());

	// Pushing Second raises the count to 1. Removing it makes Pushed active again, and the
	// explicit DeactivateWidget brings the count to 2.
	int32 Deactivations = 0;
	Pushed->OnDeactivated().AddLambda([&Deactivations]() { ++Deactivations; });
	UCommonActivatableWidget* Second = Layout->PushWidgetToLayerStack<UCommonActivatableWidget>(MenuLayer(), UCommonGameTestScreen::StaticClass());
	ASSERT_NE(Second, nullptr);
	EXPECT_EQ(Layout->GetActiveWidget(MenuLayer()), Second);
	EXPECT_EQ(Deactivations, 1) << "the widget below is deactivated";
	Layout->FindAndRemoveWidgetFromLayer(Second);
	EXPECT_EQ(Layout->GetActiveWidget(MenuLayer()), Pushed);
	EXPECT_TRUE(Pushed->IsActivated());
	Pushed->DeactivateWidget();
	EXPECT_EQ(Deactivations, 2);

	States.clear();
	// With an empty class there is nothing to load, so the callback reports Canceled alone,
	// without Initialize first.
	Layout->PushWidgetToLayerStackAsync(MenuLayer(), false, TSoftClassPtr<UCommonActivatableWidget>(),
		[&States](EAsyncWidgetLayerState State, UCommonActivatableWidget*) { States.push_back(State); });
	EXPECT_EQ(States, (std::vector<EAsyncWidgetLayerState>{EAsyncWidgetLayerState::Canceled}));
	// The one widget left is Pushed: deactivating it did not take it off the layer, and the
	// canceled push added nothing.
	EXPECT_EQ(Layout->GetNumWidgets(MenuLayer()), 1);
}
