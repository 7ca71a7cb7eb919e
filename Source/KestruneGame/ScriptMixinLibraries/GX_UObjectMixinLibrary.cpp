/*
 * Lets scripts mark objects as garbage; null or already marked objects are skipped silently,
 * rooted ones with a warning.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_UObjectMixinLibrary.h"

#include "KestruneGame/System/KestruneLogChannels.h"

void UGX_UObjectMixinLibrary::MarkAsGarbage(UObject* InObject)
{
	if (!IsValid(InObject))
	{
		return;
	}
	if (InObject->IsRooted())
	{
		UE_LOG(LogKestrune, Warning, TEXT("UGX_UObjectMixinLibrary::MarkAsGarbage: %s is rooted and cannot be marked as garbage."),
			*InObject->GetName());
		return;
	}
	InObject->MarkAsGarbage();
}
