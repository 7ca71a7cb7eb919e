/*
 * Relays text through two remote calls: a client's message runs on the server, which drops blank
 * or too frequent ones and then calls every game controller's copy of the component back on its
 * client. The rate window belongs to the component, so one player's flood does not use up
 * another's allowance. Received texts are kept and also printed on screen.
 */
#include "KestruneGame/Player/KestruneMessageComponent.h"

#include "KestruneGame/DebugSystem/KestruneDebugFunctionLibrary.h"

#include "Core/Logging/Log.h"
#include "Engine/World/World.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Net/RemoteCall.h"

KNET_RPC(UKestruneMessageComponent, Server_SendMessageToAllClients, Server, Reliable, (const FString& Message), (Message))
KNET_RPC(UKestruneMessageComponent, Client_ReceiveMessage, Client, Reliable, (const FString& Message), (Message))

UKestruneMessageComponent::UKestruneMessageComponent()
{
	SetIsReplicated(true);
	PrimaryComponentTick.bCanEverTick = false;
}

bool UKestruneMessageComponent::Server_SendMessageToAllClients_Validate(const FString& Message) const
{
	// A message that no player could have typed is refused with the call; an empty one is dropped.
	return Message.Len() <= MaxMessageLength;
}

// Counts calls in a window that opens with its first call and restarts after one second. With six
// calls from 10.0 to 10.5, the sixth brings the count to 6, over the limit of 5, and is refused; a
// call at 11.0 starts again at 1.
bool UKestruneMessageComponent::AcceptFromSender()
{
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	if (RateWindowStart < 0.0 || Now - RateWindowStart >= 1.0)
	{
		RateWindowStart = Now;
		MessagesInWindow = 0;
	}
	return ++MessagesInWindow <= MaxMessagesPerSecond;
}

void UKestruneMessageComponent::Server_SendMessageToAllClients_Implementation(const FString& Message)
{
	// Blank text returns before the rate check, so it costs the sender nothing.
	if (Message.TrimStartAndEnd().IsEmpty())
	{
		return;
	}
	if (!AcceptFromSender())
	{
		UE_LOG(LogKestrune, Warning, TEXT("KestruneMessageComponent: %s sends more than %d messages a second; message dropped."),
			GetOwner() ? *GetOwner()->GetName() : TEXT("?"), MaxMessagesPerSecond);
		return;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		AKestrunePlayerController* Controller = Cast<AKestrunePlayerController>(It->Get());
		if (!IsValid(Controller))
		{
			continue;
		}
		if (UKestruneMessageComponent* Messages = Cast<UKestruneMessageComponent>(Controller->FindComponentByClass(UKestruneMessageComponent::StaticClass())))
		{
			Messages->Client_ReceiveMessage(Message);
		}
	}
}

void UKestruneMessageComponent::Client_ReceiveMessage_Implementation(const FString& Message)
{
	ReceivedMessages.Add(Message);
	UKestruneDebugFunctionLibrary::PrintToScreen(Message, TEXT("KestruneMessageComponent"), 10.f, FColor(0, 255, 255, 255));
}
