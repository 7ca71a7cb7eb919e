// UGX_ActorScriptMixinLibrary: script methods on AActor (first argument InActor).
#pragma once

#include "Core/Math/Box.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AActor;
class UKestruneAbilitySystemComponent;

class UGX_ActorScriptMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_ActorScriptMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "AActor"))

public:
	// As UKestruneActorFunctionLibrary::GetCapsuleBoundingBox.
	static FBox GetCapsuleBoundingBox(const AActor* InActor);
	// As UKestruneActorFunctionLibrary::GetVisibleBoundingBox.
	static FBox GetVisibleBoundingBox(const AActor* InActor);
	// The actor's ability system component as the ability system's lookup finds it (interface first,
	// then its components), when it is the game's; null otherwise.
	static UKestruneAbilitySystemComponent* GetKestruneAbilitySystemComponent(AActor* InActor);
};
