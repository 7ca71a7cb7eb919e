// The project's plain pawn and spectator pawn.
#include "KestruneGame/Character/KestrunePawn.h"
#include "KestruneGame/Character/KestruneSpectatorPawn.h"

AKestrunePawn::AKestrunePawn()
{
	PrimaryActorTick.bCanEverTick = true;
}

KCLASS_DEFINE(AKestruneSpectatorPawn, KPROPERTY(OwnedTags, CPF_Edit | CPF_DisableEditOnInstance))

AKestruneSpectatorPawn::AKestruneSpectatorPawn()
{
}
