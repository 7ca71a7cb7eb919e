// AKestrunePlayerController: the controller of a human player. The game mode hands it every joining
// player and it tells the game UI manager of its player on the machine that owns the player; it keeps
// the ability system component of its pawn and feeds it the frame's ability input; it saves its
// player's server data when the pawn leaves the game, relays the welcome message of players who join
// a running world, hands itself to its dialogue component, places spectators at a player start and
// leaves the view on the camera the level chooses for its player.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Online/CommonGame/CommonPlayerController.h"

class UGX_LocationGenSource;
class UGX_PlayerDialogueComponent;

class AKestrunePlayerController : public ACommonPlayerController
{
	KCLASS_DECLARE(AKestrunePlayerController, ACommonPlayerController)

public:
	AKestrunePlayerController();

	// The game mode's player initialisation: a local controller tells this machine's UI manager, a
	// remote one makes its owning client do it.
	void GenericPlayerInitialization();
	void ClientGenericPlayerInitialization();
	void ClientGenericPlayerInitialization_Implementation();

	void ClientReceiveWelcomeMessage(const FString& PlayerName);
	void ClientReceiveWelcomeMessage_Implementation(const FString& PlayerName);
	// Script event; records the names by default.
	virtual void ReceiveHandleWelcomeMessage(const FString& PlayerName) { ReceivedWelcomeMessages.Add(PlayerName); }
	const TArray<FString>& GetReceivedWelcomeMessages() const { return ReceivedWelcomeMessages; }

	// The controlled pawn's ability system component when it is the game's class, else null.
	UKestruneAbilitySystemComponent* GetKestruneAbilitySystemComponent() const;
	// The component cached at the last possession or pawn replication (null when it went away).
	UKestruneAbilitySystemComponent* GetCachedAbilitySystemComponent() const { return CachedAbilitySystemComponent.Get(); }

	// True: shows the mouse cursor, input to the game and the UI; false: hides it, input to the game only.
	void ToggleShowMouseCursor(bool bNewShow);

	UGX_PlayerDialogueComponent* GetDialogueComponent() const { return DialogueComponent; }
	// The player's source of location generation (the world generates around its pawn).
	UGX_LocationGenSource* GetLocationGenSource() const { return LocationGenSource; }

	// The cheat manager is forced for this machine's own players only; remote players get cheats
	// when the game mode allows them.
	void AddCheats(bool bForce = false) override;
	void BeginPlay() override;
	void OnRep_Pawn() override;
	void PostProcessInput(float DeltaTime, bool bGamePaused) override;
	void PawnLeavingGame() override;
	ASpectatorPawn* SpawnSpectatorPawn() override;
	// Only the level's auto-activating camera for this player becomes the view target (never the
	// suggested pawn); a network client changes nothing.
	void AutoManageActiveCameraTarget(AActor* SuggestedTarget) override;

protected:
	void OnPossess(APawn* InPawn) override;
	void AssignAbilitySystemComponent();
	void SavePlayerDataOnExit();
	// Runs the developer settings' cheats of the possession phase; only while playing in the editor.
	void RunPossessionCheats();

	UGX_LocationGenSource* LocationGenSource = nullptr;
	UGX_PlayerDialogueComponent* DialogueComponent = nullptr;

private:
	TWeakObjectPtr<UKestruneAbilitySystemComponent> CachedAbilitySystemComponent;
	TArray<FString> ReceivedWelcomeMessages;
};
