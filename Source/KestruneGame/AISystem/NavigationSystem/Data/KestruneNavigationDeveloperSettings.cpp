/*
 * Hands out the configured navigation settings and vets values for them, refusing worker pool
 * sizes outside 1 to 64.
 */
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"

#include "Object/Reflection/Property.h"

const UKestruneNavigationDeveloperSettings* UKestruneNavigationDeveloperSettings::Get()
{
	const UKestruneNavigationDeveloperSettings* Settings = GetDefault<UKestruneNavigationDeveloperSettings>();
	return IsValid(Settings) ? Settings : nullptr;
}

bool UKestruneNavigationDeveloperSettings::CheckConfigValue(const FProperty& Property, const void* Value, FString& OutReason) const
{
	const FName Name = Property.GetFName();
	// The cast below relies on both named properties being int32.
	if (Name == FName(TEXT("SurfaceAnalyzeWorkerStartPoolCount")) || Name == FName(TEXT("WorldGridTaskWorkerStartPoolCount")))
	{
		// No threads would leave the grid ungenerated forever; thousands would exhaust the process.
		const int32 Count = *static_cast<const int32*>(Value);
		// Both ends are allowed: 1 and 64 pass, 0 and 65 are refused with a reason.
		if (Count < 1 || Count > MaxWorkerPoolCount)
		{
			OutReason = FString::Printf(TEXT("%d is outside 1 to %d threads"), Count, MaxWorkerPoolCount);
			return false;
		}
	}
	// The other settings are accepted as parsed.
	return true;
}
