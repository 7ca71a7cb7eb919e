/*
 * Keeps the navigation system's list of invokers in step with this component's registration, and
 * supplies the point around which tiles are gathered, read from the owner at each call so that a
 * moving owner is followed.
 */
#include "Engine/AI/Navigation/NavigationInvokerComponent.h"

#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/GameFramework/Actor.h"

FVector UNavigationInvokerComponent::GetInvokerLocation() const
{
	const AActor* Owner = GetOwner();
	// Without an owner the world origin stands in, so tiles are then wanted there.
	return Owner ? Owner->GetActorLocation() : FVector::ZeroVector;
}

void UNavigationInvokerComponent::OnRegister()
{
	Super::OnRegister();
	if (UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(GetWorld()))
	{
		NavSys->RegisterInvoker(*this);
	}
}

void UNavigationInvokerComponent::OnUnregister()
{
	if (UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(GetWorld()))
	{
		NavSys->UnregisterInvoker(*this);
	}
	Super::OnUnregister();
}
