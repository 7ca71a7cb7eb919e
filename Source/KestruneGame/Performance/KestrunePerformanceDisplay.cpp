#include "KestruneGame/Performance/KestrunePerformanceDisplay.h"

#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"

AKestrunePerformanceDisplay::AKestrunePerformanceDisplay()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
}

void AKestrunePerformanceDisplay::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	Super::TickActor(DeltaTime, TickType, ThisTickFunction);
	if (!PrintOnScreen && !PrintToLog)
	{
		return;
	}
	TimeSinceLastPrint += DeltaTime;
	if (TimeSinceLastPrint > Interval)
	{
		UKestrunePerformanceDebugMenu::ShowPerformance(TimeSinceLastPrint, PrintOnScreen, PrintToLog, ShowAverage);
		TimeSinceLastPrint -= Interval;
	}
}

void AKestrunePerformanceDisplay::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	if (PropertyChangedEvent.GetPropertyName() == FName(TEXT("PerformanceTrackers")))
	{
		SetPerformanceMap();
	}
}

void AKestrunePerformanceDisplay::SetPerformanceMap()
{
	const TMap<FName, bool> Requested = PerformanceTrackers;
	for (const TPair<FName, bool>& Entry : Requested)
	{
		UKestrunePerformanceDebugMenu::SetPerformanceTracking(Entry.Key, Entry.Value);
	}
	PerformanceTrackers.Empty();
	UKestrunePerformanceDebugMenu::GetPerformanceMap(PerformanceTrackers);
}
