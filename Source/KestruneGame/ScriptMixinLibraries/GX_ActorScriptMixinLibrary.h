// UGX_ActorScriptMixinLibrary: script methods on AActor (first argument InActor).
#pragma once

#include "Core/Math/Box.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AActor;

class UGX_ActorScriptMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_ActorScriptMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "AActor"))

public:
	// As UKestruneActorFunctionLibrary::GetCapsuleBoundingBox.
	static FBox GetCapsuleBoundingBox(const AActor* InActor);
};
