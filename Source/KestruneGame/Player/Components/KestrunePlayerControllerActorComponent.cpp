/*
 * Switches ticking on in the constructor and passes begin-play and tick straight to the engine
 * component, so derived classes can override either.
 */
#include "KestruneGame/Player/Components/KestrunePlayerControllerActorComponent.h"

UKestrunePlayerControllerActorComponent::UKestrunePlayerControllerActorComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void UKestrunePlayerControllerActorComponent::BeginPlay()
{
	Super::BeginPlay();
}

void UKestrunePlayerControllerActorComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
}
