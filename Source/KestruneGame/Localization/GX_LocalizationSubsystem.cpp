/*
 * When a world's subsystem is initialised, this walks the configured soft references, takes or
 * loads each asset and keeps the valid ones; without settings the list stays as it was.
 */
#include "KestruneGame/Localization/GX_LocalizationSubsystem.h"

#include "KestruneGame/Localization/GX_LocalizationDeveloperSettings.h"

bool UGX_LocalizationSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	if (!Super::ShouldCreateSubsystem(Outer))
	{
		return false;
	}
	TArray<UClass*> DerivedClasses;
	// Direct subclasses are enough to ask for: a deeper one implies a direct one.
	GetDerivedClasses(GetClass(), DerivedClasses, false);
	return DerivedClasses.IsEmpty();
}

void UGX_LocalizationSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	LoadLocalizationDataAssets();
}

void UGX_LocalizationSubsystem::LoadLocalizationDataAssets()
{
	const UGX_LocalizationDeveloperSettings* Settings = UGX_LocalizationDeveloperSettings::Get();
	if (Settings == nullptr)
	{
		return;
	}
	// A copy, so the loop does not depend on the settings' array while loads run.
	const TArray<TSoftObjectPtr<UGX_LocalizationDataAsset>> Assets = Settings->LocalizationDataAssets;
	for (const TSoftObjectPtr<UGX_LocalizationDataAsset>& Asset : Assets)
	{
		if (Asset.IsNull())
		{
			continue;
		}
		if (UGX_LocalizationDataAsset* Loaded = Asset.Get())
		{
			AddLocalizationDataAssetToArray(Loaded);
			continue;
		}
		// A failed load or cast gives null, which the add ignores.
		AddLocalizationDataAssetToArray(Cast<UGX_LocalizationDataAsset>(Asset.LoadSynchronous()));
	}
}

void UGX_LocalizationSubsystem::AddLocalizationDataAssetToArray(UGX_LocalizationDataAsset* Asset)
{
	if (IsValid(Asset))
	{
		LocalizationDataAssets.Add(Asset);
	}
}
