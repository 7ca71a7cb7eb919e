// ASpectatorPawn: the pawn of a player who watches (no collision, no gravity).
#pragma once

#include "Engine/GameFramework/Pawn.h"

class ASpectatorPawn : public APawn
{
	KCLASS(ASpectatorPawn, APawn)

public:
	ASpectatorPawn();
};
