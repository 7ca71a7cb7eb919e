// UGX_SmartObjectSubsystem: the game's smart-object subsystem. It takes the platform subsystem's place in
// server and standalone worlds (never on a client; only the most-derived class is created, so a world has
// exactly one smart-object subsystem) and adds the validated entrances of every slot of a definition
// placed at a transform: slot after slot, the rejected candidates of a slot in the order they were checked,
// then that slot's first valid one. The per-slot search is the platform's entrance validation run on the
// game's validation context.
// Game thread only; the queries keep nothing between calls.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Transform.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectValidationContextData.h"
#include "SmartObjects/SmartObjectEntranceValidation.h"
#include "SmartObjects/SmartObjectSubsystem.h"

class AActor;
class UWorld;

class UGX_SmartObjectSubsystem : public USmartObjectSubsystem
{
	KCLASS_DECLARE(UGX_SmartObjectSubsystem, USmartObjectSubsystem)

public:
	UGX_SmartObjectSubsystem() = default;

	// False in a client world; otherwise true only when no class that can be created derives from this
	// one (that class is created instead).
	bool ShouldCreateSubsystem(UObject* Outer) const override;

	// The entrances of every slot of Definition placed at Transform, for Request (SkipActor is ignored by
	// the collision tests). Appends to OutResults and answers whether it holds any; false and nothing added
	// when the request cannot be answered.
	static bool QueryAllValidatedEntranceLocationsByHandle(const UWorld* World, const USmartObjectDefinition& Definition, const FTransform& Transform,
		const AActor* SkipActor, const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectHandle Handle,
		TArray<FSmartObjectSlotEntranceLocationResult>& OutResults);

protected:
	// One slot's candidates, checked and reported in order until Callback answers false.
	static void GX_QueryValidatedSlotEntranceLocationsInternal(const UWorld* World, FSmartObjectValidationContextData& Context,
		const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotDefinition& SlotDefinition,
		const FTransform& SlotTransform, const FSmartObjectSlotEntranceHandle& SlotEntranceHandle, const FSmartObjectEntranceResultCallback& Callback);
};
