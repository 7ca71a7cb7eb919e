/*
 * Registers the game's console variables and commands, which the static objects below do as they
 * are constructed. Most variables only hold a value for other code to read; "Population.DebugAll"
 * also passes its changes on to four others, and the two gamepad dead zones write straight into
 * global floats. The commands forward to static handlers in other classes. GetConsoleVariables
 * collects the variables by hand, so a new one has to be added both as an object and to that list.
 */
#include "KestruneGame/System/KestruneConsoleVariables.h"

#include "KestruneGame/Performance/KestruneMemoryDebugCommands.h"
#include "KestruneGame/UI/Visibility/GX_UIVisibilityComponent.h"

namespace KestruneConsoleVariables
{
	namespace
	{
		// "Population.DebugAll" switches every population debug drawing at once. The targets are set
		// with the priority of the change that switched it, so that a switch typed at the console
		// also overrides targets that were typed at the console before.
		void OnPopulationDebugAllChanged(IConsoleVariable* Variable)
		{
			// Set takes text, so the bool is turned into "1" or "0". Off is passed on as well:
			// with only DebugZones on, switching DebugAll on and off again leaves DebugZones off.
			const TCHAR* const Value = Variable->GetBool() ? TEXT("1") : TEXT("0");
			const EConsoleVariableFlags SetBy = Variable->GetSetBy();
			// The targets are found by name because their objects are defined further down. A name
			// that is not registered is skipped and the others are still set. A new population
			// debug drawing needs its name in this list to follow DebugAll.
			for (const TCHAR* Name : {TEXT("Population.DebugZones"), TEXT("Population.DebugCharacters"),
					 TEXT("Population.DebugSpawnRadius"), TEXT("Population.DebugCulling")})
			{
				if (IConsoleVariable* Target = IConsoleManager::Get().FindConsoleVariable(Name))
				{
					Target->Set(Value, SetBy);
				}
			}
		}
	}

	// The console and configuration files know a variable by its quoted name. Changing that text
	// cuts off existing settings, while renaming the C++ object affects only the code that uses
	// it.
	TAutoConsoleVariable<bool> CVarShowSmartObject(TEXT("ks.stt.ShowSmartObject"), false,
		TEXT("Shows Debug Data above each smart object"));
	// This distance belongs to the smart object display alone;
	// ks.DebugText.DistanceRenderThreshold is a separate limit with its own default of 2400.
	TAutoConsoleVariable<float> CVarShowSmartObjectDistance(TEXT("ks.stt.ShowSmartObjectDistance"), 2500.0f,
		TEXT("Threshold on how far away from the player we show the debug data"));

	TAutoConsoleVariable<bool> CVarDebugNavGrid(TEXT("ks.DebugNavGrid"), false,
		TEXT("Toggles debug log for the nav grid"));
	TAutoConsoleVariable<bool> CVarDebugCamera(TEXT("ks.DebugCamera"), false,
		TEXT("Toogles debug log for the player camera"));

	TAutoConsoleVariable<bool> CVarDebugMovementTrailCapsule(TEXT("ks.DebugMovementTrailCapsule"), false,
		TEXT("Should the debug movement trail render as a capsule"));
	// The length is set apart from the shape: switching the capsule on leaves the trail at its
	// default length of 0 seconds.
	TAutoConsoleVariable<float> CVarDebugMovementTrailLength(TEXT("ks.DebugMovementTrailLength"), 0.0f,
		TEXT("The length of the debug movement trail in seconds"));
	TAutoConsoleVariable<bool> CVarSpringArmDebug(TEXT("ks.camera.springarm.debug"), false,
		TEXT("Toogles debug draw and log for SpringArm"));

	// DebugAll does not touch this variable, which changes how characters are spawned and not what
	// is drawn.
	TAutoConsoleVariable<bool> CVarPopulationEnableTraceSpawning(TEXT("Population.EnableTraceSpawning"), false,
		TEXT("If true, character spawning will use traces to find valid spawn locations. Mainly to test in gym levels without voxel data."));
	// The switch and its four targets all start as false, so they agree before the callback has
	// ever run. The callback passes on changes of this variable only; a target changed by itself
	// does not alter DebugAll.
	TAutoConsoleVariable<bool> CVarPopulationDebugAll(TEXT("Population.DebugAll"), false,
		TEXT("If greater than 0, all population debug drawing will be enabled."),
		FConsoleVariableDelegate::CreateStatic(&OnPopulationDebugAllChanged));
	TAutoConsoleVariable<bool> CVarPopulationDebugCharacters(TEXT("Population.DebugCharacters"), false,
		TEXT("If true, registered characters will be drawn for debugging purposes."));
	TAutoConsoleVariable<bool> CVarPopulationDebugCulling(TEXT("Population.DebugCulling"), false,
		TEXT("If true, character culling debug info will be drawn."));
	TAutoConsoleVariable<bool> CVarPopulationDebugSpawnRadius(TEXT("Population.DebugSpawnRadius"), false,
		TEXT("If true, spawn radii will be drawn for debugging purposes."));
	TAutoConsoleVariable<bool> CVarPopulationDebugZones(TEXT("Population.DebugZones"), false,
		TEXT("If true, character population zones will be drawn for debugging purposes."));

	TAutoConsoleVariable<float> CVarDebugTextDistanceRenderThreshold(TEXT("ks.DebugText.DistanceRenderThreshold"), 2400.0f,
		TEXT("At what distance should we stop showing the debug above the actor"));
	TAutoConsoleVariable<float> CVarDebugTextDesiredPixelOffset(TEXT("ks.DebugText.DesiredPixelOffset"), 6.0f,
		TEXT("Offsets each string entry for an actor"));

	// The variable stores whatever float it is given. The range 0-24 stands only in the help text,
	// so code that reads the hour has to handle other values.
	TAutoConsoleVariable<float> CVarTimeHour(TEXT("ks.time.hour"), 8.0f,
		TEXT("forces the time to be a certain hour between 0-24"));
	TAutoConsoleVariable<bool> CVarTimeStartEnabled(TEXT("ks.time.startenabled"), false,
		TEXT("forces time of day to start enabled"));
	// As a scale, 1 is the neutral value: 2 would stand for double speed and 0.5 for half.
	TAutoConsoleVariable<float> CVarTimeSpeedScale(TEXT("ks.time.timespeedscale"), 1.0f,
		TEXT("Sets the time speed scale of the time"));

	TAutoConsoleVariable<bool> CVarFoliageParallelFor(TEXT("FoliageParallelFor"), false,
		TEXT("If true, instanced-mesh snapshots are converted in a parallel loop instead of a serial one."));

	// The three PIE switches are independent and start off, so a play session in the editor takes
	// on each kind of setting only when asked to.
	TAutoConsoleVariable<bool> CVarApplyDeviceProfilesInPIE(TEXT("KS.Settings.ApplyDeviceProfilesInPIE"), false,
		TEXT("Should we apply experience/platform emulated device profiles in PIE?"));
	TAutoConsoleVariable<bool> CVarApplyFrameRateSettingsInPIE(TEXT("KS.Settings.ApplyFrameRateSettingsInPIE"), false,
		TEXT("Should we apply frame rate settings in PIE?"));
	TAutoConsoleVariable<bool> CVarApplyFrontEndPerformanceOptionsInPIE(TEXT("KS.Settings.ApplyFrontEndPerformanceOptionsInPIE"), false,
		TEXT("Do we apply front-end specific performance options in PIE?"));
	TAutoConsoleVariable<int32> CVarDeviceProfileDrivenFrameSyncType(TEXT("KS.DeviceProfile.Console.FrameSyncType"), -1,
		TEXT("Sync type when being driven by device profile. Corresponds to r.GTSyncType"), ECVF_Preview);
	// No real frame rate is -1, so a reader can tell this default from a value that a device
	// profile has set.
	TAutoConsoleVariable<int32> CVarDeviceProfileDrivenTargetFps(TEXT("KS.DeviceProfile.Console.TargetFPS"), -1,
		TEXT("Target FPS when being driven by device profile"), ECVF_Preview);
	TAutoConsoleVariable<int32> CVarDeviceProfileDrivenMobileDefaultFrameRate(TEXT("KS.DeviceProfile.Mobile.DefaultFrameRate"), 30,
		TEXT("Default FPS when being driven by device profile"), ECVF_Preview);
	// The default rate and the maximum both start at 30 and nothing here ties them together: a
	// profile that raises only the default to 60 puts it above the maximum.
	TAutoConsoleVariable<int32> CVarDeviceProfileDrivenMobileMaxFrameRate(TEXT("KS.DeviceProfile.Mobile.MaxFrameRate"), 30,
		TEXT("Max FPS when being driven by device profile"), ECVF_Preview);
	// The text is stored as it is and parsed by its readers. In a list such as "30:3,60:2", a rate
	// of 45 has reached only the first threshold, while 60 has reached both.
	TAutoConsoleVariable<FString> CVarMobileQualityLimits(TEXT("KS.DeviceProfile.Mobile.OverallQualityLimits"), FString(),
		TEXT("List of limits on resolution quality of the form \"FPS:MaxQuality,FPS2:MaxQuality2,...\", kicking in when FPS is at or above the threshold"),
		ECVF_Preview);
	TAutoConsoleVariable<FString> CVarMobileResolutionQualityLimits(TEXT("KS.DeviceProfile.Mobile.ResolutionQualityLimits"), FString(),
		TEXT("List of limits on resolution quality of the form \"FPS:MaxResQuality,FPS2:MaxResQuality2,...\", kicking in when FPS is at or above the threshold"),
		ECVF_Preview);
	// This has the same list form as the two limits above, but the second number is a recommended
	// value and not a maximum.
	TAutoConsoleVariable<FString> CVarMobileResolutionQualityRecommendation(TEXT("KS.DeviceProfile.Mobile.ResolutionQualityRecommendation"), FString(),
		TEXT("List of limits on resolution quality of the form \"FPS:Recommendation,FPS2:Recommendation2,...\", kicking in when FPS is at or above the threshold"),
		ECVF_Preview);

	// These floats are the storage of the two gpad variables below. They have constant initial
	// values, so they are ready before any console object is constructed, and other code can read
	// them without a console lookup.
	float GDefaultLeftStickInnerDeadZone = 0.25f;
	float GDefaultRightStickInnerDeadZone = 0.25f;
	namespace
	{
		// The variable holds a reference and not a copy: setting
		// gpad.DefaultLeftStickInnerDeadZone to 0.1 changes GDefaultLeftStickInnerDeadZone itself
		// to 0.1.
		FAutoConsoleVariableRef CVarDefaultLeftStickInnerDeadZone(TEXT("gpad.DefaultLeftStickInnerDeadZone"),
			GDefaultLeftStickInnerDeadZone, TEXT("Gamepad left stick inner deadzone"));
		FAutoConsoleVariableRef CVarDefaultRightStickInnerDeadZone(TEXT("gpad.DefaultRightStickInnerDeadZone"),
			GDefaultRightStickInnerDeadZone, TEXT("Gamepad right stick inner deadzone"));
	}

	TAutoConsoleVariable<bool> CVarShowLoadingScreenReason(TEXT("GX.ShowLoadingScreenReason"), false,
		TEXT("If true, the loading screen will show the reason for loading."));

	// Add and Remove are a pair that take the same tag argument, and both carry the cheat flag.
	// The handlers are static functions, so registration needs no component instance; they receive
	// the world and the arguments with each call.
	FAutoConsoleCommandWithWorldAndArgs CmdUIVisibilitySubsystemAdd(TEXT("GX.UI.VisibilitySubsystem.Add"),
		TEXT("Arguments: GameplayTag\nAdds a GameplayTag to the UIVisibilitySubsystem, which shows the Widget for that Tag."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&UGX_UIVisibilityComponent::HandleAddCommand), ECVF_Cheat);
	FAutoConsoleCommandWithWorldAndArgs CmdUIVisibilitySubsystemRemove(TEXT("GX.UI.VisibilitySubsystem.Remove"),
		TEXT("Arguments: GameplayTag\nRemoves a GameplayTag from the UIVisibilitySubsystem, which hides the Widget for that Tag."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&UGX_UIVisibilityComponent::HandleRemoveCommand), ECVF_Cheat);

	FAutoConsoleCommandWithWorldAndArgs CmdObjListToCollection(TEXT("KS.ObjListToCollection"),
		TEXT("Spits out a collection that contains the current object list"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&KestruneMemoryDebugCommands::ObjListToCollection));

	// Returns the variables in the order of the list below. The commands are left out because they
	// hold no value. The pointers are borrowed from the static objects above, so callers must not
	// delete them.
	TArray<IConsoleVariable*> GetConsoleVariables()
	{
		const TArray<IConsoleVariable*> All = {CVarShowSmartObject.AsVariable(), CVarShowSmartObjectDistance.AsVariable(),
			CVarDebugNavGrid.AsVariable(), CVarDebugCamera.AsVariable(), CVarDebugMovementTrailCapsule.AsVariable(),
			CVarDebugMovementTrailLength.AsVariable(), CVarSpringArmDebug.AsVariable(), CVarPopulationEnableTraceSpawning.AsVariable(),
			CVarPopulationDebugAll.AsVariable(), CVarPopulationDebugCharacters.AsVariable(), CVarPopulationDebugCulling.AsVariable(),
			CVarPopulationDebugSpawnRadius.AsVariable(), CVarPopulationDebugZones.AsVariable(),
			CVarDebugTextDistanceRenderThreshold.AsVariable(), CVarDebugTextDesiredPixelOffset.AsVariable(), CVarTimeHour.AsVariable(),
			CVarTimeStartEnabled.AsVariable(), CVarTimeSpeedScale.AsVariable(), CVarFoliageParallelFor.AsVariable(),
			CVarApplyDeviceProfilesInPIE.AsVariable(), CVarApplyFrameRateSettingsInPIE.AsVariable(),
			CVarApplyFrontEndPerformanceOptionsInPIE.AsVariable(), CVarDeviceProfileDrivenFrameSyncType.AsVariable(),
			CVarDeviceProfileDrivenTargetFps.AsVariable(), CVarDeviceProfileDrivenMobileDefaultFrameRate.AsVariable(),
			CVarDeviceProfileDrivenMobileMaxFrameRate.AsVariable(), CVarMobileQualityLimits.AsVariable(),
			CVarMobileResolutionQualityLimits.AsVariable(), CVarMobileResolutionQualityRecommendation.AsVariable(),
			CVarDefaultLeftStickInnerDeadZone.AsVariable(), CVarDefaultRightStickInnerDeadZone.AsVariable(),
			CVarShowLoadingScreenReason.AsVariable()};
		TArray<IConsoleVariable*> Registered;
		for (IConsoleVariable* Variable : All)
		{
			// A variable without a console entry gives null and is left out, so callers can use
			// each pointer without testing it. The result can therefore be shorter than the list,
			// and positions in it are not fixed.
			if (Variable != nullptr)
			{
				Registered.Add(Variable);
			}
		}
		return Registered;
	}
}
