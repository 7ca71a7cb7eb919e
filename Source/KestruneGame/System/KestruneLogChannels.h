// The module's log categories. Every category compiles at every verbosity; the second argument is
// the default run-time verbosity ("Log LogFoo Verbose" changes it while the game runs).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Logging/Log.h"
// LogCharacterMovement (Log) is the engine's own category, shared by the module's movement code.
#include "Engine/GameFramework/GameFrameworkLog.h"

// The general category of every subsystem.
DECLARE_LOG_CATEGORY_EXTERN(LogKestrune, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKestruneAssetManager, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKestruneAbilitySystem, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKestruneGASLibrary, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKestruneCheatManager, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKestruneUIActionRouter, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKestruneInventory, Display, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKestruneCamera, Display, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKestruneSpringArm, Display, All)
DECLARE_LOG_CATEGORY_EXTERN(LogKSLandscape, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogGXCharacterPopulationSubsystem, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogGXSignificance, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogGXFoliage, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogDEZaror, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogGXGauntlet, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogSkarnNavigation, Display, All)
DECLARE_LOG_CATEGORY_EXTERN(LogMutatorSubsystem, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogPerformance, Display, All)
DECLARE_LOG_CATEGORY_EXTERN(LogStaticMeshFunctionLibrary, Log, All)

namespace KestruneLogChannels
{
	// The categories above, in order (keeps this file linked into every program that loads the
	// module).
	TArray<const FLogCategoryBase*> GetCategories();
}
