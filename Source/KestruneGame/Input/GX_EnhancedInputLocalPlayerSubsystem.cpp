#include "KestruneGame/Input/GX_EnhancedInputLocalPlayerSubsystem.h"

#include "Core/Misc/AssertionMacros.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "EnhancedInput/UserSettings/EnhancedInputUserSettings.h"
#include "Engine/Subsystems/SubsystemCollection.h"
#include "KestruneGame/Settings/GX_GameSettingSettings.h"
#include "KestruneGame/System/KestruneAssetManager.h"

void UGX_EnhancedInputLocalPlayerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	UEnhancedInputLocalPlayerSubsystem* InputSubsystem =
		CastChecked<UEnhancedInputLocalPlayerSubsystem>(Collection.InitializeDependency(UEnhancedInputLocalPlayerSubsystem::StaticClass()));
	UEnhancedInputUserSettings* UserSettings = InputSubsystem->GetUserSettings();
	if (!UserSettings)
	{
		return;
	}
	// The contexts load through the content loader; the game's asset manager is made sure of only where
	// the engine runs one (players made without an engine, in tools and tests, have none to ask for).
	if (UAssetManager::GetIfInitialized())
	{
		UKestruneAssetManager::Get();
	}
	for (const FGX_InputMappingContextAndPriority& Entry : GetDefault<UGX_GameSettingSettings>()->InputMappingsToRegister)
	{
		if (const UInputMappingContext* Context = Entry.InputMapping.LoadSynchronous())
		{
			UserSettings->RegisterInputMappingContext(Context);
		}
	}
}
