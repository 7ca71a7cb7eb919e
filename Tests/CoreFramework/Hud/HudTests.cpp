// The game's HUD: the user-interface navigation it installs, the pawn-changed event at every
// possession change, and InitializeHUD once per possessed pawn as soon as the pawn has a player state,
// on this machine and on a listen server's client whose pawn's player state arrives frames later.
#include "CoreFramework/Hud/HudTestSession.h"
#include "Core/Config/ConfigCache.h"
#include "Engine/Application/SlateApplication.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/UI/HUD/KestruneHUD.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
	using FPawnChange = std::pair<APawn*, APawn*>;
	using FInitialization = std::pair<APawn*, APlayerState*>;

	class ARecordingHUD : public AKestruneHUD
	{
		KCLASS(ARecordingHUD, AKestruneHUD)

	public:
		// The pawn (and its player state) of each InitializeHUD.
		std::vector<std::pair<APawn*, APlayerState*>> Initializations;
		// Each OnNewPlayerPawnSet (new, old).
		std::vector<std::pair<APawn*, APawn*>> PawnsSet;

		ARecordingHUD() { OnNewPlayerPawnSetDelegate().AddDynamic(this, &ARecordingHUD::RecordPawnSet); }
		void RecordPawnSet(APawn* NewPawn, APawn* OldPawn) { PawnsSet.emplace_back(NewPawn, OldPawn); }

	protected:
		void InitializeHUD() override
		{
			APawn* Pawn = GetOwningPawn();
			Initializations.emplace_back(Pawn, Pawn ? Pawn->GetPlayerState() : nullptr);
		}
	};

	// The input settings' input component class while it lives.
	class FScopedInputComponentClass
	{
	public:
		explicit FScopedInputComponentClass(const TCHAR* ClassPath)
		{
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"), ClassPath, GInputIni);
		}
		~FScopedInputComponentClass()
		{
			GConfig->RemoveKey(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"), GInputIni);
		}
		FScopedInputComponentClass(const FScopedInputComponentClass&) = delete;
		FScopedInputComponentClass& operator=(const FScopedInputComponentClass&) = delete;
	};

	ARecordingHUD* GiveHUD(APlayerController* Controller)
	{
		Controller->ClientSetHUD(ARecordingHUD::StaticClass());
		return Cast<ARecordingHUD>(Controller->GetHUD());
	}
}

TEST(KestruneHUD, InstallsTheGamesUserInterfaceNavigation)
{
	FSlateApplication::Get().SetNavigationConfig(MakeShared<FNavigationConfig>());
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ASSERT_NE(Controller, nullptr);
	ASSERT_NE(GiveHUD(Controller), nullptr);
	const TSharedRef<FNavigationConfig> Config = FSlateApplication::Get().GetNavigationConfig();
	EXPECT_FALSE(Config->bTabNavigation);
	EXPECT_TRUE(Config->bKeyNavigation);
	EXPECT_TRUE(Config->bAnalogNavigation);
	const FNavigationConfig Defaults;
	EXPECT_EQ(Config->AnalogNavigationHorizontalThreshold, Defaults.AnalogNavigationHorizontalThreshold);
	EXPECT_EQ(Config->AnalogNavigationVerticalThreshold, Defaults.AnalogNavigationVerticalThreshold);
}

TEST(KestruneHUD, InitializesOncePerPossessedPawnWhenItHasAPlayerState)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ASSERT_TRUE(Controller && Controller->IsLocalController() && Controller->GetPlayerState());
	AGX_CharacterBase* Early = World->SpawnActor<AGX_CharacterBase>();
	Controller->Possess(Early);
	ARecordingHUD* HUD = GiveHUD(Controller);
	ASSERT_NE(HUD, nullptr);
	// The pawn possessed before the HUD began play counts too.
	ASSERT_EQ(HUD->Initializations.size(), 1u);
	EXPECT_EQ(HUD->Initializations[0].first, Early);
	EXPECT_EQ(HUD->PawnsSet, (std::vector<FPawnChange>{{Early, nullptr}}));

	AGX_CharacterBase* Next = World->SpawnActor<AGX_CharacterBase>();
	Controller->Possess(Next);
	ASSERT_EQ(HUD->Initializations.size(), 2u);
	EXPECT_EQ(HUD->Initializations[1].first, Next);
	EXPECT_EQ(HUD->PawnsSet.back(), FPawnChange(Next, Early));

	// A character possessed while the controller has no player state waits for one.
	Controller->SetPlayerState(nullptr);
	AGX_CharacterBase* Late = World->SpawnActor<AGX_CharacterBase>();
	Controller->Possess(Late);
	EXPECT_EQ(HUD->Initializations.size(), 2u);
	Controller->InitPlayerState();
	ASSERT_NE(Controller->GetPlayerState(), nullptr);
	ASSERT_EQ(HUD->Initializations.size(), 3u);
	EXPECT_EQ(HUD->Initializations[2], FInitialization(Late, Controller->GetPlayerState()));
	// Served once: a further player-state change of that pawn does not initialise again.
	APlayerState* Other = World->SpawnActor<APlayerState>();
	Late->SetPlayerState(Other);
	EXPECT_EQ(HUD->Initializations.size(), 3u);

	// A pawn that is not a character base and has no player state is not waited for.
	Controller->SetPlayerState(nullptr);
	APawn* PlainPawn = World->SpawnActor<APawn>();
	Controller->Possess(PlainPawn);
	PlainPawn->SetPlayerState(Other);
	EXPECT_EQ(HUD->Initializations.size(), 3u);
	EXPECT_EQ(HUD->PawnsSet.size(), 4u);
}

TEST(KestruneHUD, APawnLeftBeforeItsPlayerStateArrivedIsNotInitialized)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ARecordingHUD* HUD = Controller ? GiveHUD(Controller) : nullptr;
	ASSERT_NE(HUD, nullptr);
	APlayerState* State = Controller->GetPlayerState();
	Controller->SetPlayerState(nullptr);
	AGX_CharacterBase* Abandoned = World->SpawnActor<AGX_CharacterBase>();
	AGX_CharacterBase* Taken = World->SpawnActor<AGX_CharacterBase>();
	Controller->Possess(Abandoned);
	Controller->Possess(Taken);
	// The abandoned character gets a player state later: the HUD follows Taken and ignores it.
	Abandoned->SetPlayerState(State);
	EXPECT_TRUE(HUD->Initializations.empty());
	APlayerState* TakenState = World->SpawnActor<APlayerState>();
	Taken->SetPlayerState(TakenState);
	ASSERT_EQ(HUD->Initializations.size(), 1u);
	EXPECT_EQ(HUD->Initializations[0].first, Taken);

	// After end-play the HUD hears nothing of the controller.
	const size_t PawnsSetBefore = HUD->PawnsSet.size();
	HUD->Destroy();
	EXPECT_FALSE(Controller->OnPossessedPawnChanged.IsAlreadyBound(HUD, &AKestruneHUD::OnPossessedPawnChanged));
	Controller->Possess(Abandoned);
	EXPECT_EQ(HUD->PawnsSet.size(), PawnsSetBefore);
}

TEST(KestruneHUD, AClientsHUDInitializesWhenItsPawnsPlayerStateReplicates)
{
	// The client restarts its possessed characters, whose input is the game's enhanced input component.
	const FScopedInputComponentClass EnhancedInput(TEXT("/Script/EnhancedInput.EnhancedInputComponent"));
	HudTest::FListenServerWithClient Session;
	APlayerController* Remote = Session.RemoteController;
	ASSERT_NE(Remote, nullptr);
	// The server gives the client its HUD.
	Remote->ClientSetHUD(ARecordingHUD::StaticClass());
	EXPECT_EQ(Remote->GetHUD(), nullptr);
	Session.Tick(3);
	APlayerController* ClientController = Session.ReplicaOf<APlayerController>(Remote);
	ASSERT_TRUE(ClientController && ClientController->IsLocalController());
	ARecordingHUD* HUD = Cast<ARecordingHUD>(ClientController->GetHUD());
	ASSERT_NE(HUD, nullptr);
	EXPECT_EQ(HUD->GetWorld(), Session.Client.Get());

	// The server possesses a character; its player state reaches the client only some frames later.
	AGX_CharacterBase* Character = Session.Server->SpawnActor<AGX_CharacterBase>();
	ASSERT_NE(Character, nullptr);
	Remote->Possess(Character);
	APlayerState* ServerState = Character->GetPlayerState();
	ASSERT_NE(ServerState, nullptr);
	Character->SetPlayerState(nullptr);
	Session.Tick(3);
	AGX_CharacterBase* ClientCharacter = Session.ReplicaOf<AGX_CharacterBase>(Character);
	ASSERT_NE(ClientCharacter, nullptr);
	EXPECT_EQ(ClientController->GetPawn(), ClientCharacter) << "the client's controller takes its replicated pawn";
	EXPECT_EQ(ClientCharacter->GetPlayerState(), nullptr);
	EXPECT_EQ(HUD->PawnsSet.back(), FPawnChange(ClientCharacter, nullptr));
	EXPECT_TRUE(HUD->Initializations.empty());

	Character->SetPlayerState(ServerState);
	Session.Tick(3);
	APlayerState* ClientState = Session.ReplicaOf<APlayerState>(ServerState);
	ASSERT_NE(ClientState, nullptr);
	ASSERT_EQ(HUD->Initializations.size(), 1u);
	EXPECT_EQ(HUD->Initializations[0], FInitialization(ClientCharacter, ClientState));
	EXPECT_EQ(ClientState->GetPawn(), ClientCharacter);

	// A second character that arrives with its player state initialises the HUD at once, once.
	AGX_CharacterBase* Second = Session.Server->SpawnActor<AGX_CharacterBase>();
	Remote->Possess(Second);
	Session.Tick(3);
	AGX_CharacterBase* ClientSecond = Session.ReplicaOf<AGX_CharacterBase>(Second);
	ASSERT_NE(ClientSecond, nullptr);
	ASSERT_EQ(HUD->Initializations.size(), 2u);
	EXPECT_EQ(HUD->Initializations[1].first, ClientSecond);
	EXPECT_EQ(ClientController->GetPawn(), ClientSecond);
	Session.Tick(3);
	EXPECT_EQ(HUD->Initializations.size(), 2u);
}
