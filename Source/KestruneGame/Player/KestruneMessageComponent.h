// UKestruneMessageComponent: relays a player's text message to every player. It lives on the player
// controllers; the server checks each message (not empty, at most MaxMessageLength bytes, at most
// MaxMessagesPerSecond from one player) before it sends it to all clients.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Engine/Components/ActorComponent.h"

class UKestruneMessageComponent : public UActorComponent
{
	KCLASS(UKestruneMessageComponent, UActorComponent)

public:
	UKestruneMessageComponent();

	static constexpr int32 MaxMessageLength = 512;
	static constexpr int32 MaxMessagesPerSecond = 5;

	void Server_SendMessageToAllClients(const FString& Message);
	bool Server_SendMessageToAllClients_Validate(const FString& Message) const;
	void Server_SendMessageToAllClients_Implementation(const FString& Message);

	void Client_ReceiveMessage(const FString& Message);
	void Client_ReceiveMessage_Implementation(const FString& Message);

	const TArray<FString>& GetReceivedMessages() const { return ReceivedMessages; }

private:
	bool AcceptFromSender();

	TArray<FString> ReceivedMessages;
	double RateWindowStart = -1.0;
	int32 MessagesInWindow = 0;
};
