/*
 * Hands the text to the message component of the world's first player controller, whose server
 * call passes it on; a null world, an invalid controller or a missing component ends the call
 * silently.
 */
#include "KestruneGame/FunctionLibraries/KestruneNetworkFunctionLibrary.h"

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "KestruneGame/Player/KestruneMessageComponent.h"

void UKestruneNetworkFunctionLibrary::PrintMessageToAllClients(const FString& Message, const UWorld* World)
{
	APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
	if (!IsValid(Controller))
	{
		return;
	}
	if (UKestruneMessageComponent* Messages = Cast<UKestruneMessageComponent>(Controller->FindComponentByClass(UKestruneMessageComponent::StaticClass())))
	{
		Messages->Server_SendMessageToAllClients(Message);
	}
}
