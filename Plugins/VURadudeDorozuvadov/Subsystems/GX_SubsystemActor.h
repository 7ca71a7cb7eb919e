// AGX_SubsystemActor: the replicated actor behind a UGX_SubsystemBackedByRepActor. It replicates to
// every connection and, when it begins play (on the server or as it arrives on a client), hands itself
// to the subsystems of its world that ask for its class.
//
// Game thread only.
#pragma once

#include "Engine/GameFramework/Actor.h"

class AGX_SubsystemActor : public AActor
{
	KCLASS(AGX_SubsystemActor, AActor)

public:
	AGX_SubsystemActor();

	void BeginPlay() override;
};
