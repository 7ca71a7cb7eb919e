#include "KestruneGame/Player/KestrunePlayerController.h"

#include "Engine/GameFramework/PlayerState.h"
#include "Net/RemoteCall.h"
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

KNET_RPC(AKestrunePlayerController, ClientGenericPlayerInitialization, Client, Reliable, (), ())
KNET_RPC(AKestrunePlayerController, ClientReceiveWelcomeMessage, Client, Reliable, (const FString& PlayerName), (PlayerName))

AKestrunePlayerController::AKestrunePlayerController()
{
	bAlwaysRelevant = true;
}

void AKestrunePlayerController::GenericPlayerInitialization()
{
	if (IsLocalController())
	{
		// The UI of this machine's player: the UI manager made its layout when the local player was added.
		++NumPlayerInitializations;
		return;
	}
	ClientGenericPlayerInitialization();
}

void AKestrunePlayerController::ClientGenericPlayerInitialization_Implementation()
{
	GenericPlayerInitialization();
}

void AKestrunePlayerController::ClientReceiveWelcomeMessage_Implementation(const FString& PlayerName)
{
	ReceiveHandleWelcomeMessage(PlayerName);
}

void AKestrunePlayerController::AddCheats(bool bForce)
{
	Super::AddCheats(bForce || IsLocalController());
}

void AKestrunePlayerController::PawnLeavingGame()
{
	SavePlayerDataOnExit();
	Super::PawnLeavingGame();
}

void AKestrunePlayerController::SavePlayerDataOnExit()
{
	UGX_SaveSubsystem* Saves = UGX_SaveSubsystem::Get(this);
	UGX_SaveLoadObject* Outermost = Saves ? Saves->GetOutermostSaveGameObject() : nullptr;
	APlayerState* State = GetPlayerState();
	if (!IsValid(Outermost) || !IsValid(State))
	{
		return;
	}
	if (UGX_PlayerSaveComponent* SaveComponent = Cast<UGX_PlayerSaveComponent>(State->FindComponentByClass(UGX_PlayerSaveComponent::StaticClass())))
	{
		SaveComponent->SaveServerPlayerData(Outermost);
	}
}
