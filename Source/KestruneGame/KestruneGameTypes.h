// What loading the module registers: its reflected classes and structs (which the object layer builds
// on first use, so the list below makes them known up front: subsystems are created only for known
// classes, and data assets name their class), and the static console variables, native gameplay tags
// and log categories, whose files the accessors below keep linked into every program.
//
// A new reflected class of the module is added to RegisterModuleTypes in KestruneGameTypes.cpp.
#pragma once

#include "Core/Containers/Array.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class FLogCategoryBase;
class IConsoleVariable;

namespace KestruneGameTypes
{
	// Builds the module's classes and structs. Idempotent; called when the module object is made.
	void RegisterModuleTypes();

	// The module's registered console variables, native gameplay tags and log categories.
	TArray<IConsoleVariable*> GetConsoleVariables();
	TArray<FGameplayTag> GetNativeGameplayTags();
	TArray<const FLogCategoryBase*> GetLogCategories();
}
