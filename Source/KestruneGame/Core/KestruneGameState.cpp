#include "KestruneGame/Core/KestruneGameState.h"

#include "Engine/Engine/EngineGlobals.h"
#include "KestruneGame/Core/GameState/Components/KestruneGameFlowStateComponent.h"
#include "ZAZoraDoru/Components/GX_SaveSessionComponent.h"

KCLASS_DEFINE(AKestruneGameState,
	KPROPERTY(ServerFPS, CPF_Net),
	KPROPERTY(SaveSessionComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(GameFlowComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

AKestruneGameState::AKestruneGameState()
{
	PrimaryActorTick.bCanEverTick = true;
	SaveSessionComponent = CreateDefaultSubobject<UGX_SaveSessionComponent>(FName(TEXT("SaveSessionComponent")));
	GameFlowComponent = CreateDefaultSubobject<UKestruneGameFlowStateComponent>(FName(TEXT("GameFlowStateComponent")));
}

void AKestruneGameState::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (HasAuthority())
	{
		ServerFPS = GAverageFPS;
	}
}
