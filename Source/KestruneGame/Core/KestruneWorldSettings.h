// AKestruneWorldSettings: the game's per-map world settings: a forced world seed for the world
// generation, and a forced wait for the navigation generation. Values are set by level designers in
// the class defaults and only read at run time.
//
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Object/Reflection/PropertyChangedEvent.h"

class AKestruneWorldSettings;

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnWorldSettingsChanged, AKestruneWorldSettings* /*WorldSettings*/,
	FPropertyChangedEvent& /*PropertyChangedEvent*/);

class AKestruneWorldSettings : public AWorldSettings
{
	KCLASS(AKestruneWorldSettings, AWorldSettings, KCLASS_CONFIG(Game),
		KPROPERTY(ForceStandaloneNetMode, CPF_Edit | CPF_DisableEditOnInstance | CPF_EditorOnly),
		KPROPERTY(ForceSeed, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_EditorOnly),
		KPROPERTY(Seed, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_EditorOnly),
		KPROPERTY(ForceWaitNavigationGeneration, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(WaitWithGenerationTime, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	AKestruneWorldSettings();

	// Read by no native code.
	bool ForceStandaloneNetMode = false;
	// The world generation uses Seed instead of choosing one.
	bool ForceSeed = false;
	// Seed to force.
	int32 Seed = 0;
	// The navigation subsystem holds the engine's navigation build for WaitWithGenerationTime seconds
	// after play begins.
	bool ForceWaitNavigationGeneration = false;
	float WaitWithGenerationTime = 16.0f;

	bool ShouldForceSeed() const { return ForceSeed; }

	// Raised for every edit of a property of these settings; the world generation follows it to
	// rebuild with a new forced seed. Nothing edits world settings while the game runs.
	FOnWorldSettingsChanged& GetOnWorldSettingsChanged() { return OnWorldSettingsChanged; }

private:
	FOnWorldSettingsChanged OnWorldSettingsChanged;
};
