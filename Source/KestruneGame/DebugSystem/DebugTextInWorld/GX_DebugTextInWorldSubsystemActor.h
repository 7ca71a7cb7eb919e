// AGX_DebugTextInWorldSubsystemActor: holds the debug lines added during a frame, per text-holding
// actor, and at the end of its tick draws them on the chosen player's HUD, stacked above the actor
// with a spacing that keeps a roughly constant distance on screen; then it forgets them, so callers
// add their lines again every frame they want them shown. Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldTypes.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemActor.h"

class APlayerController;

class AGX_DebugTextInWorldSubsystemActor : public AGX_SubsystemActor
{
	KCLASS(AGX_DebugTextInWorldSubsystemActor, AGX_SubsystemActor)

public:
	AGX_DebugTextInWorldSubsystemActor();

	static constexpr float MinLineSpacing = 5.f;
	static constexpr float MaxLineSpacing = 100.f;

	void AddDebugTextInLocation(APlayerController* InPlayerController, AActor* TextHolder, const FVector& Location, const FString& TextToDisplay,
		FColor TextColor = FColor(255, 255, 0, 255));
	void AddDebugTextOnTopOfActor(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay,
		FColor TextColor = FColor(255, 255, 0, 255));

	void Tick(float DeltaSeconds) override;

	const TMap<TWeakObjectPtr<AActor>, FTextInWorldData>& GetDebugTextToDisplay() const { return DebugTextToDisplay; }

private:
	void AddText(APlayerController* InPlayerController, AActor* TextHolder, const FColoredText& Line);
	void ShowTextInWorld(float DeltaSeconds);

	TMap<TWeakObjectPtr<AActor>, FTextInWorldData> DebugTextToDisplay;
};
