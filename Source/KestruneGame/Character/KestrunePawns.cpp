// The project's plain pawn and spectator pawn.
#include "KestruneGame/Character/KestrunePawn.h"
#include "KestruneGame/Character/KestruneSpectatorPawn.h"

#include "ZAVorovazov/GX_LocationGenSource.h"

AKestrunePawn::AKestrunePawn()
{
	// Set in the constructor because the engine reads it when it registers the actor's tick.
	PrimaryActorTick.bCanEverTick = true;
}

KCLASS_DEFINE(AKestruneSpectatorPawn, KPROPERTY(LocationGenSource, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(OwnedTags, CPF_Edit | CPF_DisableEditOnInstance))

AKestruneSpectatorPawn::AKestruneSpectatorPawn()
{
	// Default subobjects can be created only while the constructor runs.
	LocationGenSource = CreateDefaultSubobject<UGX_LocationGenSource>(FName(TEXT("LocationGenSource")));
}
