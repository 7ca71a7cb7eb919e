// AKestrunePlayerController: the controller of a human player. The game mode hands it every joining
// player; it saves its player's server data when the pawn leaves the game, and relays the welcome
// message of players who join a running world.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Online/CommonGame/CommonPlayerController.h"

class AKestrunePlayerController : public ACommonPlayerController
{
	KCLASS(AKestrunePlayerController, ACommonPlayerController, KCLASS_CONFIG(Game))

public:
	AKestrunePlayerController();

	// The game mode's player initialisation: a local controller initialises its UI here, a remote
	// one makes its owning client do it.
	void GenericPlayerInitialization();
	void ClientGenericPlayerInitialization();
	void ClientGenericPlayerInitialization_Implementation();

	void ClientReceiveWelcomeMessage(const FString& PlayerName);
	void ClientReceiveWelcomeMessage_Implementation(const FString& PlayerName);
	// Script event; records the names by default.
	virtual void ReceiveHandleWelcomeMessage(const FString& PlayerName) { ReceivedWelcomeMessages.Add(PlayerName); }
	const TArray<FString>& GetReceivedWelcomeMessages() const { return ReceivedWelcomeMessages; }

	// The cheat manager is forced for this machine's own players only; remote players get cheats
	// when the game mode allows them.
	void AddCheats(bool bForce = false) override;
	void PawnLeavingGame() override;

	int32 GetNumPlayerInitializations() const { return NumPlayerInitializations; }

protected:
	void SavePlayerDataOnExit();

private:
	TArray<FString> ReceivedWelcomeMessages;
	int32 NumPlayerInitializations = 0;
};
