/*
 * Prepares the context by running the platform's Init with this function's name for its reports.
 */
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectValidationContextData.h"

bool FSmartObjectValidationContextData::Init(const UWorld* World, const FSmartObjectSlotEntranceLocationRequest& Request, const AActor* SkipActor)
{
	return FSmartObjectValidationContext::Init(World, Request, SkipActor, TEXT("FSmartObjectValidationContextData::Init"));
}
