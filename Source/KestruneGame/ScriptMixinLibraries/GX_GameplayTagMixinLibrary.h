// UGX_GameplayTagMixinLibrary: script methods on FGameplayTag.
#pragma once

#include "Core/String/Name.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class UGX_GameplayTagMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_GameplayTagMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "FGameplayTag"))

public:
	// The tag's leaf as a name: for the tag "Parent.ChildToParent.Child" the result is Child. None when the
	// tag has no node in the tag tree.
	static FName GetSimpleName(const FGameplayTag& InTag);
	// All leaf tags below the category, depth first: for the tag Parent the result holds
	// "Parent.ChildToParent.Child" and every other leaf below Parent. A leaf category gives itself; a
	// category without a node gives an empty container.
	static FGameplayTagContainer GetSubTags(const FGameplayTag& InTagCategory);
};
