// AKestrunePerformanceDisplay: placed in a level, it prints the named performance timers every
// Interval seconds on screen and to the log, and lets a designer switch single timers on and off
// by editing PerformanceTrackers. Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/String/Name.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/Reflection/PropertyChangedEvent.h"

class AKestrunePerformanceDisplay : public AActor
{
	KCLASS(AKestrunePerformanceDisplay, AActor,
		KPROPERTY(PrintOnScreen, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(PrintToLog, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ShowAverage, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(Interval, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(PerformanceTrackers, CPF_Edit | CPF_BlueprintVisible))

public:
	AKestrunePerformanceDisplay();

	bool PrintOnScreen = true;
	bool PrintToLog = true;
	bool ShowAverage = true;
	// Seconds between two prints.
	float Interval = 0.25f;
	// The named timers and whether each is tracked (keys read-only in the editor).
	TMap<FName, bool> PerformanceTrackers;

	void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;
	// Also ticks in editor viewports without play while it prints anything.
	bool ShouldTickIfViewportsOnly() const { return PrintOnScreen || PrintToLog; }
	// Editing: a change of PerformanceTrackers applies its flags and refreshes it from the timer store.
	void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent);

	float GetTimeSinceLastPrint() const { return TimeSinceLastPrint; }

protected:
	void SetPerformanceMap();

private:
	float TimeSinceLastPrint = 0.f;
};
