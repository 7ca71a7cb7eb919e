#include "KestruneGame/ScriptMixinLibraries/GX_ActorScriptMixinLibrary.h"

#include "KestruneGame/FunctionLibraries/KestruneActorFunctionLibrary.h"

FBox UGX_ActorScriptMixinLibrary::GetCapsuleBoundingBox(const AActor* InActor)
{
	return UKestruneActorFunctionLibrary::GetCapsuleBoundingBox(InActor);
}
