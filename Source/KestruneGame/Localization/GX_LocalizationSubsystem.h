// UGX_LocalizationSubsystem: the base of the game's (script) localization subsystem. Each world gets one
// instance, of the most derived class only, which loads the configured localization data assets when it
// is initialised and keeps them referenced for the world's lifetime.
//
// Game thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "KestruneGame/Localization/GX_LocalizationDataAsset.h"

class UGX_LocalizationSubsystem : public UWorldSubsystem
{
	KCLASS(UGX_LocalizationSubsystem, UWorldSubsystem, KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(LocalizationDataAssets, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_LocalizationSubsystem() = default;

	// True only when no class derives from this object's class.
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;

	const TArray<UGX_LocalizationDataAsset*>& GetLocalizationDataAssets() const { return LocalizationDataAssets; }

protected:
	void LoadLocalizationDataAssets();
	// Appends a valid asset (duplicates allowed); ignores null and dying objects.
	void AddLocalizationDataAssetToArray(UGX_LocalizationDataAsset* Asset);

	// Category "GX_LocalizationSubsystem".
	TArray<UGX_LocalizationDataAsset*> LocalizationDataAssets;
};
