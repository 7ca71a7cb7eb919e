// ASpectatorPawn: the pawn of a player who watches: a default pawn that flies without gravity, whose
// collision sphere has the "Spectator" profile. Not replicated: each machine makes its own.
#pragma once

#include "Engine/GameFramework/DefaultPawn.h"

class ASpectatorPawn : public ADefaultPawn
{
	KCLASS(ASpectatorPawn, ADefaultPawn)

public:
	ASpectatorPawn();
};
