/*
 * Sets up ticking at construction and looks the owner up once, so a later change of owner goes
 * unnoticed.
 */
#include "KestruneGame/Character/GX_AIMovementTracer.h"

#include "Engine/GameFramework/Character.h"

UGX_AIMovementTracer::UGX_AIMovementTracer()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.TickInterval = 0.1f;
}

void UGX_AIMovementTracer::BeginPlay()
{
	Super::BeginPlay();
	OwnerPawn = Cast<ACharacter>(GetOwner());
}
