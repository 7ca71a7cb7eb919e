// Small character kinds for the character tests: a data asset whose component data assets the test sets,
// a character that records its spawn and despawn hooks, and a recorder of the character subsystem's and
// the character's events.
#pragma once

#include "Core/Containers/Array.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"

#include <string>
#include <vector>

class ACharacter;

namespace CharacterTest
{
	// Every hook and event the test types record, in order.
	std::vector<std::string>& EventLog();
}

// A character kind whose component data assets are set by the test.
class UTestCharacterKind : public UCharacterPrimaryDataAsset
{
	KCLASS(UTestCharacterKind, UCharacterPrimaryDataAsset)

public:
	TArray<UCharacterComponentDataAsset*> Components;

protected:
	void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& Out) const override { Out = Components; }
};

// A component data asset that refuses validation with a message when the test says so.
class UTestComponentData : public UCharacterComponentDataAsset
{
	KCLASS(UTestComponentData, UCharacterComponentDataAsset)

public:
	bool bRefuse = false;

protected:
	bool ReceiveIsDataValid(FString& OutErrorMessage) const override
	{
		if (bRefuse)
		{
			OutErrorMessage = TEXT("Walk speed must be positive");
		}
		return !bRefuse;
	}
};

// Records OnSpawned and OnDespawned in the event log.
class ARecordingCharacterBase : public AGX_CharacterBase
{
	KCLASS(ARecordingCharacterBase, AGX_CharacterBase)

public:
	void OnSpawned() override;
	void OnDespawned() override;
};

class ARecordingCharacterSubclass : public ARecordingCharacterBase
{
	KCLASS(ARecordingCharacterSubclass, ARecordingCharacterBase)
};

// Records the character subsystem's notices and a character's events in the event log and counts them.
class UCharacterEventRecorder : public UObject
{
	KCLASS(UCharacterEventRecorder, UObject)

public:
	int32 DeadChanges = 0;
	bool LastDead = false;
	int32 Shrinks = 0;
	int32 Unshrinks = 0;
	int32 Jumps = 0;
	int32 Landings = 0;
	TArray<FVector> Launches;

	void HandleSpawned(ACharacter* Character);
	void HandleDespawned(ACharacter* Character);
	void HandleDeadChanged(bool bDead)
	{
		++DeadChanges;
		LastDead = bDead;
	}
	void HandleShrink() { ++Shrinks; }
	void HandleUnshrink() { ++Unshrinks; }
	void HandleJump() { ++Jumps; }
	void HandleLanded(const FHitResult&) { ++Landings; }
	void HandleLaunched(FVector Velocity, bool, bool) { Launches.Add(Velocity); }

	// Binds every event of Character.
	void Watch(AGX_CharacterBase* Character);
};
