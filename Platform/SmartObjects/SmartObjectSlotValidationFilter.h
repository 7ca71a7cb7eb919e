// Slot validation filters: the rules by which an entrance (or exit) of a slot is checked for one kind of
// user: the navigation filter and search extents of the projection onto navigation, the ground and
// transition trace settings, and the user capsule. A filter is used through its class's default object;
// it holds entry parameters and exit parameters (or uses the entry ones for exits).
// USmartObjectUserComponent names the filter class of the actor that carries it.
//
// Read-only after start-up; game thread.
// Leaves out: per-slot filter overrides, the editor's capsule previews.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/Components/ActorComponent.h"
#include "Object/UObject/SubclassOf.h"
#include "SmartObjects/SmartObjectTypes.h"

class AActor;

struct FSmartObjectSlotValidationParams
{
	KSTRUCT(FSmartObjectSlotValidationParams, KPROPERTY(NavigationFilter), KPROPERTY(SearchExtents), KPROPERTY(GroundTraceParameters),
		KPROPERTY(TransitionTraceParameters), KPROPERTY(UserCapsule), KPROPERTY(bUseNavigationCapsuleSize))

	// The capsule for a request's capsule: the request's when bUseNavigationCapsuleSize, else this one's.
	FSmartObjectUserCapsuleParams GetUserCapsule(const FSmartObjectUserCapsuleParams& RequestedCapsule) const;
	// The capsule for UserActor: its navigation agent's size when bUseNavigationCapsuleSize (false when the
	// actor has no agent size), else this one's.
	bool GetUserCapsuleForActor(const AActor& UserActor, FSmartObjectUserCapsuleParams& OutCapsule) const;
	const FSmartObjectUserCapsuleParams& GetUserCapsule() const { return UserCapsule; }

	TSubclassOf<UNavigationQueryFilter> NavigationFilter;
	// Half size of the box around a candidate within which it is projected and traced to the ground.
	FVector SearchExtents = FVector(5.0, 5.0, 40.0);
	FSmartObjectTraceParams GroundTraceParameters;
	FSmartObjectTraceParams TransitionTraceParameters;
	FSmartObjectUserCapsuleParams UserCapsule;
	bool bUseNavigationCapsuleSize = false;
};

class USmartObjectSlotValidationFilter : public UObject
{
	KCLASS(USmartObjectSlotValidationFilter, UObject, KCLASS_PACKAGE("SmartObjects"), KPROPERTY(EntryParameters),
		KPROPERTY(ExitParameters), KPROPERTY(bUseEntryParametersForExit))

public:
	USmartObjectSlotValidationFilter() = default;

	const FSmartObjectSlotValidationParams& GetEntryValidationParams() const { return EntryParameters; }
	const FSmartObjectSlotValidationParams& GetExitValidationParams() const
	{
		return bUseEntryParametersForExit ? EntryParameters : ExitParameters;
	}

	FSmartObjectSlotValidationParams EntryParameters;
	FSmartObjectSlotValidationParams ExitParameters;
	bool bUseEntryParametersForExit = true;
};

// Marks its owner as a smart-object user and names the validation filter its entrances are checked with.
class USmartObjectUserComponent : public UActorComponent
{
	KCLASS(USmartObjectUserComponent, UActorComponent, KCLASS_PACKAGE("SmartObjects"), KPROPERTY(ValidationFilter, CPF_Edit))

public:
	USmartObjectUserComponent() = default;

	TSubclassOf<USmartObjectSlotValidationFilter> GetValidationFilter() const { return ValidationFilter; }
	void SetValidationFilter(TSubclassOf<USmartObjectSlotValidationFilter> InFilter) { ValidationFilter = InFilter; }

	TSubclassOf<USmartObjectSlotValidationFilter> ValidationFilter;
};
