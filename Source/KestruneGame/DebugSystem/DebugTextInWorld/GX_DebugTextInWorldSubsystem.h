// UGX_DebugTextInWorldSubsystem: puts short coloured debug lines above actors for one player. The lines
// live on the subsystem's replicated actor (AGX_DebugTextInWorldSubsystemActor) for one frame; without
// the actor, additions do nothing. Game thread only.
#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemBackedByRepActor.h"

class AActor;
class APlayerController;

class UGX_DebugTextInWorldSubsystem : public UGX_SubsystemBackedByRepActor
{
	KCLASS(UGX_DebugTextInWorldSubsystem, UGX_SubsystemBackedByRepActor)

public:
	TSubclassOf<AGX_SubsystemActor> GetSubsystemActorClass() const override;

	void AddDebugTextInLocation(APlayerController* InPlayerController, AActor* TextHolder, const FVector& Location, const FString& TextToDisplay,
		FColor TextColor = FColor(255, 255, 0, 255));
	void AddDebugTextOnTopOfActor(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay,
		FColor TextColor = FColor(255, 255, 0, 255));
};
