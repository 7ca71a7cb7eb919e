/*
 * Gives the game's components a tick that can be switched on later but starts off.
 */
#include "KestruneGame/Core/GX_ActorComponent.h"

UGX_ActorComponent::UGX_ActorComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
}
