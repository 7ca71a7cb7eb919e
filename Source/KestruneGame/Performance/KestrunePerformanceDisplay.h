// AKestrunePerformanceDisplay: placed in a level, it prints the named performance timers every
// Interval seconds on screen and to the log, and lets a designer switch single timers on and off
// by editing PerformanceTrackers. Game thread only.
//
// A timer enters the store only when it first starts, so a flag of PerformanceTrackers (the level's
// saved choice, applied at BeginPlay, or an edit) that names a timer not started yet is kept and applied
// on the first tick that finds the timer.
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

	void BeginPlay() override;
	void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;
	// Also ticks in editor viewports without play while it prints anything.
	bool ShouldTickIfViewportsOnly() const override { return PrintOnScreen || PrintToLog; }
	// Editing: a change of PerformanceTrackers applies its flags and refreshes it from the timer store.
	void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;

	float GetTimeSinceLastPrint() const { return TimeSinceLastPrint; }
	// The flags of timers not started yet, applied once they are.
	const TMap<FName, bool>& GetPendingTrackers() const { return PendingTrackers; }

protected:
	void SetPerformanceMap();

private:
	// Applies the flags of Requested to the known timers; keeps the others pending.
	void ApplyTrackers(const TMap<FName, bool>& Requested);
	void ApplyPendingTrackers();

	float TimeSinceLastPrint = 0.f;
	TMap<FName, bool> PendingTrackers;
};
