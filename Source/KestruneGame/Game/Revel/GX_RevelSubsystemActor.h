// AGX_RevelSubsystemActor: the revel subsystem's replicated actor, one per world; it carries the
// member list ("RevelMemberListComponent"). Transient, not placeable, never ticks.
// Game thread only.
#pragma once

#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemActor.h"

class UGX_RevelMemberListComponent;

class AGX_RevelSubsystemActor : public AGX_SubsystemActor
{
	KCLASS_DECLARE(AGX_RevelSubsystemActor, AGX_SubsystemActor)

public:
	AGX_RevelSubsystemActor();
	// With a member list of ListComponentClass (a UGX_RevelMemberListComponent class; others give the
	// plain list).
	explicit AGX_RevelSubsystemActor(UClass* ListComponentClass);

	UGX_RevelMemberListComponent* GetRevelMemberListComponent() const { return RevelMemberListComponent; }

	UGX_RevelMemberListComponent* RevelMemberListComponent = nullptr;
};
