// The game's console variables. They are registered while the module is loaded and read through
// these objects at the moment of use, so a console change takes effect at the next read. The three
// "KS.DeviceProfile.Mobile.*QualityLimits"/"Recommendation" strings are looked up by name instead.
//
// Console commands are registered by the subsystems that own their handlers.
#pragma once

#include "Core/Console/ConsoleManager.h"
#include "Core/Containers/Array.h"

namespace KestruneConsoleVariables
{
	// Smart objects.
	extern TAutoConsoleVariable<bool> CVarShowSmartObject;                  // "ks.stt.ShowSmartObject"
	extern TAutoConsoleVariable<float> CVarShowSmartObjectDistance;         // "ks.stt.ShowSmartObjectDistance"

	// Debug switches without a native reader.
	extern TAutoConsoleVariable<bool> CVarDebugNavGrid;                     // "ks.DebugNavGrid"
	extern TAutoConsoleVariable<bool> CVarDebugCamera;                      // "ks.DebugCamera"

	// Characters.
	extern TAutoConsoleVariable<bool> CVarDebugMovementTrailCapsule;        // "ks.DebugMovementTrailCapsule"
	extern TAutoConsoleVariable<float> CVarDebugMovementTrailLength;        // "ks.DebugMovementTrailLength"
	extern TAutoConsoleVariable<bool> CVarSpringArmDebug;                   // "ks.camera.springarm.debug"

	// Character population.
	extern TAutoConsoleVariable<bool> CVarPopulationEnableTraceSpawning;    // "Population.EnableTraceSpawning"
	extern TAutoConsoleVariable<bool> CVarPopulationDebugAll;               // "Population.DebugAll"
	extern TAutoConsoleVariable<bool> CVarPopulationDebugCharacters;        // "Population.DebugCharacters"
	extern TAutoConsoleVariable<bool> CVarPopulationDebugCulling;           // "Population.DebugCulling"
	extern TAutoConsoleVariable<bool> CVarPopulationDebugSpawnRadius;       // "Population.DebugSpawnRadius"
	extern TAutoConsoleVariable<bool> CVarPopulationDebugZones;             // "Population.DebugZones"

	// Debug text above actors.
	extern TAutoConsoleVariable<float> CVarDebugTextDistanceRenderThreshold; // "ks.DebugText.DistanceRenderThreshold"
	extern TAutoConsoleVariable<float> CVarDebugTextDesiredPixelOffset;      // "ks.DebugText.DesiredPixelOffset"

	// Time of day.
	extern TAutoConsoleVariable<float> CVarTimeHour;                        // "ks.time.hour"
	extern TAutoConsoleVariable<bool> CVarTimeStartEnabled;                 // "ks.time.startenabled"
	extern TAutoConsoleVariable<float> CVarTimeSpeedScale;                  // "ks.time.timespeedscale"

	// Instanced-mesh snapshot conversion.
	extern TAutoConsoleVariable<bool> CVarFoliageParallelFor;               // "FoliageParallelFor"

	// Settings and device profiles.
	extern TAutoConsoleVariable<bool> CVarApplyDeviceProfilesInPIE;         // "KS.Settings.ApplyDeviceProfilesInPIE"
	extern TAutoConsoleVariable<bool> CVarApplyFrameRateSettingsInPIE;      // "KS.Settings.ApplyFrameRateSettingsInPIE"
	extern TAutoConsoleVariable<bool> CVarApplyFrontEndPerformanceOptionsInPIE; // "KS.Settings.ApplyFrontEndPerformanceOptionsInPIE"
	extern TAutoConsoleVariable<int32> CVarDeviceProfileDrivenFrameSyncType; // "KS.DeviceProfile.Console.FrameSyncType"
	extern TAutoConsoleVariable<int32> CVarDeviceProfileDrivenTargetFps;     // "KS.DeviceProfile.Console.TargetFPS"
	extern TAutoConsoleVariable<int32> CVarDeviceProfileDrivenMobileDefaultFrameRate; // "KS.DeviceProfile.Mobile.DefaultFrameRate"
	extern TAutoConsoleVariable<int32> CVarDeviceProfileDrivenMobileMaxFrameRate;     // "KS.DeviceProfile.Mobile.MaxFrameRate"
	extern TAutoConsoleVariable<FString> CVarMobileQualityLimits;            // "KS.DeviceProfile.Mobile.OverallQualityLimits"
	extern TAutoConsoleVariable<FString> CVarMobileResolutionQualityLimits;  // "KS.DeviceProfile.Mobile.ResolutionQualityLimits"
	extern TAutoConsoleVariable<FString> CVarMobileResolutionQualityRecommendation; // "KS.DeviceProfile.Mobile.ResolutionQualityRecommendation"

	// Gamepad dead zones: module floats bound to console variables; only the console changes them.
	extern float GDefaultLeftStickInnerDeadZone;                            // "gpad.DefaultLeftStickInnerDeadZone"
	extern float GDefaultRightStickInnerDeadZone;                           // "gpad.DefaultRightStickInnerDeadZone"

	// User interface.
	extern TAutoConsoleVariable<bool> CVarShowLoadingScreenReason;          // "GX.ShowLoadingScreenReason"

	// The 32 registered variables, in the order above (keeps this file linked into every program that
	// loads the module). An entry is missing when its name was taken by another registration.
	TArray<IConsoleVariable*> GetConsoleVariables();
}
