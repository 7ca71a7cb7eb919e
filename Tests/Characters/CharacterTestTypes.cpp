/*
 * Writes the spawn and despawn hooks and notices of the test characters as text into one shared
 * list, and connects a recorder to a character's events. The list lasts for the whole process, so
 * entries from an earlier test stay until someone clears it. Hook lines start with "On" and notice
 * lines do not, which keeps the two apart.
 */
#include "Characters/CharacterTestTypes.h"

#include "Engine/GameFramework/Character.h"

namespace CharacterTest
{
	std::vector<std::string>& EventLog()
	{
		static std::vector<std::string> Log;
		return Log;
	}
}

void ARecordingCharacterBase::OnSpawned()
{
	CharacterTest::EventLog().push_back(std::string("OnSpawned ") + *GetName());
}

void ARecordingCharacterBase::OnDespawned()
{
	CharacterTest::EventLog().push_back(std::string("OnDespawned ") + *GetName());
}

void UCharacterEventRecorder::HandleSpawned(ACharacter* Character)
{
	CharacterTest::EventLog().push_back(std::string("Spawned ") + (Character ? *Character->GetName() : "None"));
}

void UCharacterEventRecorder::HandleDespawned(ACharacter* Character)
{
	CharacterTest::EventLog().push_back(std::string("Despawned ") + (Character ? *Character->GetName() : "None"));
}

void UCharacterEventRecorder::Watch(AGX_CharacterBase* Character)
{
	// The handlers bound here only update the recorder's own fields; they add nothing to the event
	// log.
	Character->OnDeadChanged.AddDynamic(this, &UCharacterEventRecorder::HandleDeadChanged);
	Character->ShrinkColliderDelegate.AddDynamic(this, &UCharacterEventRecorder::HandleShrink);
	Character->UnshrinkColliderDelegate.AddDynamic(this, &UCharacterEventRecorder::HandleUnshrink);
	Character->JumpDelegate.AddDynamic(this, &UCharacterEventRecorder::HandleJump);
	Character->OnPostLanded.AddDynamic(this, &UCharacterEventRecorder::HandleLanded);
	Character->OnCharacterBaseLaunched.AddDynamic(this, &UCharacterEventRecorder::HandleLaunched);
}
