/*
 * Turns saved or edited tracking flags into calls on the shared timer store and has the store
 * print at a steady pace. BeginPlay and property edits go through ApplyTrackers, which parks flags
 * of unknown timers in PendingTrackers. TickActor retries those before it prints.
 */
#include "KestruneGame/Performance/KestrunePerformanceDisplay.h"

#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"

AKestrunePerformanceDisplay::AKestrunePerformanceDisplay()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
}

void AKestrunePerformanceDisplay::BeginPlay()
{
	Super::BeginPlay();
	// Outside the editor the level's saved flags are never applied by an edit: they apply here.
	ApplyTrackers(PerformanceTrackers);
}

void AKestrunePerformanceDisplay::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	Super::TickActor(DeltaTime, TickType, ThisTickFunction);
	// With both outputs off, the print clock and the pending flags stand still.
	if (!PrintOnScreen && !PrintToLog)
	{
		return;
	}
	ApplyPendingTrackers();
	TimeSinceLastPrint += DeltaTime;
	if (TimeSinceLastPrint > Interval)
	{
		UKestrunePerformanceDebugMenu::ShowPerformance(TimeSinceLastPrint, PrintOnScreen, PrintToLog, ShowAverage);
		// Subtracting keeps the overshoot: with Interval 0.25 and ticks of 0.1 s, the print comes
		// at 0.3 and 0.05 carries over.
		TimeSinceLastPrint -= Interval;
	}
}

void AKestrunePerformanceDisplay::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	Super::PostEditChangeProperty(PropertyChangedEvent);
	if (PropertyChangedEvent.GetPropertyName() == FName(TEXT("PerformanceTrackers")))
	{
		SetPerformanceMap();
	}
}

void AKestrunePerformanceDisplay::SetPerformanceMap()
{
	const TMap<FName, bool> Requested = PerformanceTrackers;
	ApplyTrackers(Requested);
	// GetPerformanceMap only adds, so old entries must go first; unknown names live on in
	// PendingTrackers.
	PerformanceTrackers.Empty();
	UKestrunePerformanceDebugMenu::GetPerformanceMap(PerformanceTrackers);
}

void AKestrunePerformanceDisplay::ApplyTrackers(const TMap<FName, bool>& Requested)
{
	TMap<FName, bool> Known;
	UKestrunePerformanceDebugMenu::GetPerformanceMap(Known);
	for (const TPair<FName, bool>& Entry : Requested)
	{
		if (Known.Contains(Entry.Key))
		{
			UKestrunePerformanceDebugMenu::SetPerformanceTracking(Entry.Key, Entry.Value);
			// An older parked flag would otherwise overwrite this one on a later tick.
			PendingTrackers.Remove(Entry.Key);
		}
		else
		{
			PendingTrackers.FindOrAdd(Entry.Key) = Entry.Value;
		}
	}
}

void AKestrunePerformanceDisplay::ApplyPendingTrackers()
{
	if (PendingTrackers.IsEmpty())
	{
		return;
	}
	// ApplyTrackers changes PendingTrackers, so it must iterate over a copy.
	const TMap<FName, bool> Pending = PendingTrackers;
	PendingTrackers.Empty();
	ApplyTrackers(Pending);
}
