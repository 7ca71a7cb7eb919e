/*
 * Adds and removes key mappings in a context and reads a mapping's player-facing name from its
 * action.
 */
#include "EnhancedInput/Actions/InputMappingContext.h"

#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputModifiers.h"
#include "EnhancedInput/Actions/InputTriggers.h"

FName FEnhancedActionKeyMapping::GetMappingName() const
{
	return Action && Action->PlayerMappableKeySettings ? Action->PlayerMappableKeySettings->Name : FName();
}

FEnhancedActionKeyMapping& UInputMappingContext::MapKey(const UInputAction* Action, const FKey& Key)
{
	// Duplicates are not checked for; UnmapKey removes them all together.
	Mappings.Add(FEnhancedActionKeyMapping(Action, Key));
	// This refers into the array, so a later add or removal can invalidate it.
	return Mappings.Last();
}

void UInputMappingContext::UnmapKey(const UInputAction* Action, const FKey& Key)
{
	Mappings.RemoveAll([&](const FEnhancedActionKeyMapping& Mapping) { return Mapping.Action == Action && Mapping.Key == Key; });
}
