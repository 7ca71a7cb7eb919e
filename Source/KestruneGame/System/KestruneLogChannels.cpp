/*
 * Gives each category that the header declares extern its single definition, and hands out the
 * whole set as a list of pointers. A new category needs a declaration in the header, a definition
 * here and an entry in the list.
 */
#include "KestruneGame/System/KestruneLogChannels.h"

DEFINE_LOG_CATEGORY(LogKestrune)
DEFINE_LOG_CATEGORY(LogKestruneAssetManager)
DEFINE_LOG_CATEGORY(LogKestruneAbilitySystem)
DEFINE_LOG_CATEGORY(LogKestruneGASLibrary)
DEFINE_LOG_CATEGORY(LogKestruneCheatManager)
DEFINE_LOG_CATEGORY(LogKestruneUIActionRouter)
DEFINE_LOG_CATEGORY(LogKestruneInventory)
DEFINE_LOG_CATEGORY(LogKestruneCamera)
DEFINE_LOG_CATEGORY(LogKestruneSpringArm)
DEFINE_LOG_CATEGORY(LogKSLandscape)
DEFINE_LOG_CATEGORY(LogGXCharacterPopulationSubsystem)
DEFINE_LOG_CATEGORY(LogGXSignificance)
DEFINE_LOG_CATEGORY(LogGXFoliage)
DEFINE_LOG_CATEGORY(LogDEZaror)
DEFINE_LOG_CATEGORY(LogGXGauntlet)
DEFINE_LOG_CATEGORY(LogSkarnNavigation)
DEFINE_LOG_CATEGORY(LogMutatorSubsystem)
DEFINE_LOG_CATEGORY(LogPerformance)
DEFINE_LOG_CATEGORY(LogStaticMeshFunctionLibrary)

TArray<const FLogCategoryBase*> KestruneLogChannels::GetCategories()
{
	// The pointers refer to objects of static storage, so they outlive the returned array.
	// LogCharacterMovement is listed without a definition above because the engine owns it.
	return {&LogKestrune, &LogKestruneAssetManager, &LogKestruneAbilitySystem, &LogKestruneGASLibrary, &LogKestruneCheatManager,
		&LogKestruneUIActionRouter, &LogKestruneInventory, &LogKestruneCamera, &LogKestruneSpringArm, &LogKSLandscape,
		&LogGXCharacterPopulationSubsystem, &LogGXSignificance, &LogGXFoliage, &LogDEZaror, &LogGXGauntlet, &LogSkarnNavigation,
		&LogCharacterMovement, &LogMutatorSubsystem, &LogPerformance, &LogStaticMeshFunctionLibrary};
}
