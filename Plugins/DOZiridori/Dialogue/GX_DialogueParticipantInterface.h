// IGX_DialogueParticipantInterface: implemented by the actors that take part in dialogues. A dialogue
// names its speakers by gameplay tag; GetSpeakerTag tells which speaker this participant is (the empty
// tag by default: no speaker).
#pragma once

#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Interface.h"

class UGX_DialogueParticipantInterface : public UInterface
{
	KINTERFACE(UGX_DialogueParticipantInterface, IGX_DialogueParticipantInterface)
};

class IGX_DialogueParticipantInterface
{
	KINTERFACE_BODY(IGX_DialogueParticipantInterface, UGX_DialogueParticipantInterface)

public:
	virtual FGameplayTag GetSpeakerTag() const { return FGameplayTag(); }
};
