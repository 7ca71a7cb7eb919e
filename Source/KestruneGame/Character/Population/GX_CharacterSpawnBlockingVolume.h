// AGX_CharacterSpawnBlockingVolume ("AI Spawning Blocking Volume"): no new population character is made
// inside it. On the authority it registers with the world's population subsystem when it begins play
// and leaves it when it ends play; where there is no subsystem it is not registered. Its brush uses
// the collision profile "IntangibleVisionBlocker".
// Game thread only.
#pragma once

#include "Engine/GameFramework/Volume.h"

class AGX_CharacterSpawnBlockingVolume : public AVolume
{
	KCLASS(AGX_CharacterSpawnBlockingVolume, AVolume, KCLASS_META("DisplayName", "AI Spawning Blocking Volume"))

public:
	AGX_CharacterSpawnBlockingVolume();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};
