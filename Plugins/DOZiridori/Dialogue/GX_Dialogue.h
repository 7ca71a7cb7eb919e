// UGX_Dialogue: a dialogue asset of the dialogue plugin. Only the asset type exists here: what the
// game refers to (trigger payloads, quest bundles) names a dialogue by it.
// Leaves out: the dialogue subsystem (the participant interface is GX_DialogueParticipantInterface.h).
#pragma once

#include "Engine/Assets/DataAsset.h"

class UGX_Dialogue : public UDataAsset
{
	KCLASS(UGX_Dialogue, UDataAsset)

public:
	UGX_Dialogue() = default;
};
