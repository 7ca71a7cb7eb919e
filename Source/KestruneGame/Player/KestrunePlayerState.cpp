/*
 * Builds the state's two components, giving the save component the game's own save class, and
 * extends two of the base's hooks. A welcome goes from the joining player's state through each
 * game controller in the world to that controller's client.
 */
#include "KestruneGame/Player/KestrunePlayerState.h"

#include "Engine/World/World.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "KestruneGame/Save/GX_GameLocalPlayerSaveLoadObject.h"
#include "KestruneGame/UI/Visibility/GX_UIVisibilityComponent.h"
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"

KCLASS_DEFINE(AKestrunePlayerState,
	KPROPERTY(PlayerSaveComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(UIVisibilityComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

AKestrunePlayerState::AKestrunePlayerState()
{
	PlayerSaveComponent = CreateDefaultSubobject<UGX_PlayerSaveComponent>(FName(TEXT("PlayerSaveComponent")));
	PlayerSaveComponent->LocalPlayerSaveLoadObjectClass = UGX_GameLocalPlayerSaveLoadObject::StaticClass();
	UIVisibilityComponent = CreateDefaultSubobject<UGX_UIVisibilityComponent>(FName(TEXT("UIVisibilityComponent")));
}

void AKestrunePlayerState::ClientInitialize(AController* C)
{
	Super::ClientInitialize(C);
	K2_ClientInitialize(C);
}

void AKestrunePlayerState::HandleWelcomeMessage()
{
	Super::HandleWelcomeMessage();
	UWorld* World = GetWorld();
	// World time separates late joiners from the opening crowd: at 1.5 seconds nothing is sent, at
	// 2.0 the name goes out. The false argument says that the player is joining, not leaving.
	if (!World || World->GetTimeSeconds() < WelcomeMessageDelaySeconds || !ShouldBroadCastWelcomeMessage(false))
	{
		return;
	}
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		if (AKestrunePlayerController* Controller = Cast<AKestrunePlayerController>(It->Get()))
		{
			Controller->ClientReceiveWelcomeMessage(GetPlayerName());
		}
	}
}
