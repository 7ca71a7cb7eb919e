// FSmartObjectValidationContextData: the settings one entrance query of the game's smart-object subsystem
// works with (navigation data and filter, search extents, validation filter and its entry or exit
// parameters, user capsule, ground and transition trace settings and their collision query parameters),
// resolved once per query from the request, the slot validation filter and the user actor. It is the
// smart-object platform's validation context, reflected so that its navigation data and validation filter
// are named by reflection, and its Init reports as "FSmartObjectValidationContextData::Init".
//
// Init fails (false, a line in LogSmartObject and in the user actor's visual log) when the request has no
// usable validation filter (neither its own nor the user actor's smart-object user component), when the
// user capsule of an overlap check cannot be resolved for the user actor, or when a navigation projection
// is asked for without navigation data or with a navigation filter that does not resolve.
// Game thread only.
#pragma once

#include "Engine/AI/Navigation/NavigationData.h"
#include "SmartObjects/SmartObjectEntranceValidation.h"
#include "SmartObjects/SmartObjectSlotValidationFilter.h"

struct FSmartObjectValidationContextData : FSmartObjectValidationContext
{
	KSTRUCT(FSmartObjectValidationContextData, KPROPERTY(NavigationData), KPROPERTY(ValidationFilter))

	bool Init(const UWorld* World, const FSmartObjectSlotEntranceLocationRequest& Request, const AActor* SkipActor);
};
