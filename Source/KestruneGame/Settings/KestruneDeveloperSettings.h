// UKestruneDeveloperSettings: per-user developer settings for playing in the editor ("Developer
// settings / editor cheats"), read from the config file EditorPerProjectUserSettings (section
// [/Script/KestruneGame.KestruneDeveloperSettings]). FKestruneCheatToRun: one console line that the
// game runs at a given moment of a play session in the editor.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "Object/UObject/SoftObjectPath.h"

enum class ECheatExecutionTime : uint8
{
	// When the cheat manager is created.
	OnCheatManagerCreated,
	// When a player pawn is possessed by a player.
	OnPlayerPawnPossession,
};
KENUM(ECheatExecutionTime, ECheatExecutionTime::OnCheatManagerCreated, ECheatExecutionTime::OnPlayerPawnPossession)

struct FKestruneCheatToRun
{
	KSTRUCT(FKestruneCheatToRun,
		KPROPERTY(Enabled, CPF_Edit),
		KPROPERTY(Phase, CPF_Edit),
		KPROPERTY(Cheat, CPF_Edit))

	bool Enabled = false;
	// Editable only while Enabled is set.
	ECheatExecutionTime Phase = ECheatExecutionTime::OnCheatManagerCreated;
	// The console command line; editable only while Enabled is set.
	FString Cheat;

	bool ShouldExecute(ECheatExecutionTime InPhase) const { return Enabled && Phase == InPhase; }
	bool operator==(const FKestruneCheatToRun& Other) const = default;
};

class UKestruneDeveloperSettings : public UDeveloperSettings
{
	KCLASS(UKestruneDeveloperSettings, UDeveloperSettings, KCLASS_CONFIG(EditorPerProjectUserSettings),
		KCLASS_META("ToolTip", "Developer settings / editor cheats"),
		KPROPERTY(TestFullGameFlowInPIE, CPF_Config | CPF_Edit),
		KPROPERTY(SkipLoadingCosmeticBackgroundsInPIE, CPF_Config | CPF_Edit),
		KPROPERTY(EnableCheatsToRun, CPF_Config | CPF_Edit),
		KPROPERTY(CheatsToRun, CPF_Config | CPF_Edit),
		KPROPERTY(CommonEditorMaps, CPF_Config | CPF_Edit))

public:
	UKestruneDeveloperSettings() = default;

	// Play in the editor through the whole game flow (warm-up, waiting for players) instead of
	// going straight to gameplay.
	bool TestFullGameFlowInPIE = false;
	// Skip the cosmetic backgrounds while playing in the editor.
	bool SkipLoadingCosmeticBackgroundsInPIE = false;
	// Whether CheatsToRun is used at all.
	bool EnableCheatsToRun = false;
	// Console lines run while playing in the editor, in list order, each at its phase.
	TArray<FKestruneCheatToRun> CheatsToRun;
	// Maps a developer opens often.
	TArray<FSoftObjectPath> CommonEditorMaps;

	static const UKestruneDeveloperSettings* Get();

	// A copy of CheatsToRun when EnableCheatsToRun is set, otherwise an empty list.
	TArray<FKestruneCheatToRun> GetCheatsToRun() const;

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }
};
