/*
 * Passes requests for in-world text on to the replicated actor, whose class GetSubsystemActorClass
 * supplies to the base class. Nothing is stored here, so a request made while that actor is absent
 * or being destroyed is dropped, not queued.
 */
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystem.h"

#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystemActor.h"

TSubclassOf<AGX_SubsystemActor> UGX_DebugTextInWorldSubsystem::GetSubsystemActorClass() const
{
	return AGX_DebugTextInWorldSubsystemActor::StaticClass();
}

void UGX_DebugTextInWorldSubsystem::AddDebugTextInLocation(APlayerController* InPlayerController, AActor* TextHolder, const FVector& Location,
	const FString& TextToDisplay, FColor TextColor)
{
	AGX_DebugTextInWorldSubsystemActor* Actor = GetActor<AGX_DebugTextInWorldSubsystemActor>();
	// The validity test comes first, since the actor may be null and the second test calls into
	// it.
	if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
	{
		Actor->AddDebugTextInLocation(InPlayerController, TextHolder, Location, TextToDisplay, TextColor);
	}
}

void UGX_DebugTextInWorldSubsystem::AddDebugTextOnTopOfActor(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay,
	FColor TextColor)
{
	AGX_DebugTextInWorldSubsystemActor* Actor = GetActor<AGX_DebugTextInWorldSubsystemActor>();
	if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
	{
		Actor->AddDebugTextOnTopOfActor(InPlayerController, TextHolder, TextToDisplay, TextColor);
	}
}
