// The loading screen manager: shown until the world plays and has a game state, while a game-state
// component or a registered processor asks for it, with its reason; the visibility event on changes.
#include "Engine/Framework/FrameworkTestTypes.h"

#include "CommonLoadingScreen/LoadingProcessInterface.h"
#include "CommonLoadingScreen/LoadingScreenManager.h"
#include "Core/Console/ConsoleManager.h"
#include "Engine/GameFramework/GameFrameworkComponent.h"

#include <vector>

// Stands in for a game-state component that wants the loading screen kept up. The manager finds it
// through the game state, so the test never registers it as a processor.
class ULoadingScreenTestComponent : public UGameStateComponent, public ILoadingProcessInterface
{
	KCLASS(ULoadingScreenTestComponent, UGameStateComponent)

public:
	// Starts true, so the request stands from the moment the component is registered; the test
	// withdraws it by setting this to false.
	bool bPending = true;

	bool ShouldShowLoadingScreen(FString& OutReason) const override
	{
		// The reason is written only while the component asks; when it returns false, OutReason is
		// left as the caller passed it.
		if (bPending)
		{
			OutReason = TEXT("Game Flow Pending...");
		}
		return bPending;
	}
};

// Asks without end: its answer depends on no state, so the request can stop only when the object
// itself goes away.
class ULoadingScreenTestProcessor : public UObject, public ILoadingProcessInterface
{
	KCLASS(ULoadingScreenTestProcessor, UObject)

public:
	bool ShouldShowLoadingScreen(FString& OutReason) const override
	{
		OutReason = TEXT("still loading");
		return true;
	}
};

namespace
{
	// The game's switch for showing the reason (the module registers it; this test program has its own).
	TAutoConsoleVariable<bool> CVarShowReason(TEXT("GX.ShowLoadingScreenReason"), false, TEXT("Show the loading screen's reason."));

	class LoadingScreenManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Touching the class descriptors first makes them exist before a game instance is
			// built and asked for its manager.
			ULoadingScreenManager::StaticClass();
			ULoadingScreenTestComponent::StaticClass();
			ULoadingScreenTestProcessor::StaticClass();
		}
	};
}

TEST_F(LoadingScreenManagerTest, ShownUntilTheWorldPlaysAndWhileSomethingAsks)
{
	FrameworkTest::FSession Session(TEXT("TestMap?game=/Script/KestruneGame.FrameworkTestGameMode"));
	ASSERT_NE(Session.World, nullptr);
	ULoadingScreenManager* Manager = Session.GameInstance->GetSubsystem<ULoadingScreenManager>();
	ASSERT_NE(Manager, nullptr);
	std::vector<bool> Changes;
	// Bound before the first update, so the initial change to visible is recorded as well.
	Manager->OnLoadingScreenVisibilityChangedDelegate().AddLambda([&Changes](bool bVisible) { Changes.push_back(bVisible); });

	// A component of the game state asks for it.
	AGameStateBase* GameState = Session.World->GetGameState();
	ULoadingScreenTestComponent* Component = NewObject<ULoadingScreenTestComponent>(GameState);
	Component->RegisterComponent();
	Manager->UpdateLoadingScreen();
	EXPECT_TRUE(Manager->GetLoadingScreenDisplayStatus());
	EXPECT_TRUE(Manager->GetDebugReasonForShowingOrHidingLoadingScreen().Contains(TEXT("Game Flow Pending...")));
	EXPECT_EQ(Manager->GetDisplayedReason(), TEXT("")) << "the reason is shown only when asked for";
	// The variable is global to the process, so it is put back to false below to keep other tests
	// from seeing the reason.
	CVarShowReason->Set(true);
	EXPECT_TRUE(Manager->GetDisplayedReason().Contains(TEXT("Game Flow Pending...")));
	CVarShowReason->Set(false);

	Component->bPending = false;
	Manager->UpdateLoadingScreen();
	EXPECT_FALSE(Manager->GetLoadingScreenDisplayStatus());
	// A second update with nothing changed must not raise the event again, which is why the list
	// still holds just true and false.
	Manager->UpdateLoadingScreen();
	EXPECT_EQ(Changes, (std::vector<bool>{true, false})) << "told once per change";

	// A registered processor asks for it until it goes.
	ULoadingScreenTestProcessor* Processor = NewObject<ULoadingScreenTestProcessor>();
	Manager->RegisterLoadingProcessor(Processor);
	Manager->UpdateLoadingScreen();
	EXPECT_TRUE(Manager->GetLoadingScreenDisplayStatus());
	EXPECT_TRUE(Manager->GetDebugReasonForShowingOrHidingLoadingScreen().Contains(TEXT("still loading")));
	// The processor is never unregistered. Marking it as garbage is enough, so the manager has to
	// pass over processors that are no longer alive.
	Processor->MarkAsGarbage();
	Manager->UpdateLoadingScreen();
	EXPECT_FALSE(Manager->GetLoadingScreenDisplayStatus());
}

TEST_F(LoadingScreenManagerTest, ShownWithoutAWorldOrGameState)
{
	// Built by hand instead of through a session, so the game instance has no world at the first
	// update.
	UGameInstance* GameInstance = NewObject<UGameInstance>();
	GameInstance->Init();
	ULoadingScreenManager* Manager = GameInstance->GetSubsystem<ULoadingScreenManager>();
	ASSERT_NE(Manager, nullptr);
	Manager->UpdateLoadingScreen();
	EXPECT_TRUE(Manager->GetLoadingScreenDisplayStatus());
	EXPECT_TRUE(Manager->GetDebugReasonForShowingOrHidingLoadingScreen().Contains(TEXT("no world")));

	// A client world without its replicated game state yet.
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ClientMap")), GameInstance, NM_Client);
	// In a client world the game state comes by replication. No server exists here, so beginning
	// play leaves it missing and the reason moves on from the world to the game state.
	GameInstance->SetWorld(World);
	World->InitializeActorsForPlay();
	World->BeginPlay();
	Manager->UpdateLoadingScreen();
	EXPECT_TRUE(Manager->GetLoadingScreenDisplayStatus());
	EXPECT_TRUE(Manager->GetDebugReasonForShowingOrHidingLoadingScreen().Contains(TEXT("GameState")));

	// No session object cleans up here: the world goes first, then the game instance that refers
	// to it, and the collection reclaims both.
	World->DestroyWorld(false);
	GameInstance->Shutdown();
	GameInstance->MarkAsGarbage();
	CollectGarbage();
}
