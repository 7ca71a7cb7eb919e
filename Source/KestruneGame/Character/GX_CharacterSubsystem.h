// UGX_CharacterSubsystem: the world's registry of living characters by exact class, and the spawn and
// despawn announcements (the character base calls BroadcastCharacterSpawn from BeginPlay and
// BroadcastCharacterDespawn from EndPlay).
//
// On the authority a spawn also sets the character's navigation-invoker radii and voxel collision
// invoker radius from the navigation settings, and makes its primitive components irrelevant to
// navigation (the capsule is no dynamic obstacle either). Clients only register and announce.
// Emptied sets stay in the map.
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/Delegates/Delegate.h"
#include "Engine/Subsystems/WorldSubsystem.h"

class ACharacter;
class UClass;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnCharacterSpawnChange_Signature, ACharacter*, InCharacter);

struct FRegisteredCharacters
{
	KSTRUCT(FRegisteredCharacters)

	TSet<ACharacter*> Characters;

	bool operator==(const FRegisteredCharacters& Other) const { return Characters == Other.Characters; }
};

class UGX_CharacterSubsystem : public UTickableWorldSubsystem
{
	KCLASS(UGX_CharacterSubsystem, UTickableWorldSubsystem)

public:
	UGX_CharacterSubsystem() = default;

	FOnCharacterSpawnChange_Signature OnCharacterSpawned;
	FOnCharacterSpawnChange_Signature OnCharacterDespawned;

	// By the exact class of each character (transient).
	TMap<UClass*, FRegisteredCharacters> Characters;

	// Registers the character under its class, announces it, and on the authority sets its navigation
	// radii and relevancy. A null character or one being destroyed is ignored.
	void BroadcastCharacterSpawn(ACharacter* Character);
	// Announces the despawn, then unregisters (an unknown class is logged as an error). Called from the
	// character's end of play, also while it is being destroyed; only a null or garbage character is ignored.
	void BroadcastCharacterDespawn(ACharacter* Character);

	// The characters registered under exactly this class (0 for an unknown class).
	int32 GetNumCharactersOfClass(const UClass* Class) const;

protected:
	// On the authority: the navigation invoker's generation and removal radii and the voxel collision
	// invoker's radius from UKestruneNavigationDeveloperSettings.
	static void SetNavigationRadii(ACharacter* Character);
	// On the authority: every own primitive component may (not) affect navigation; shapes not being
	// destroyed are (not) dynamic obstacles.
	static void ToggleNavigationRelevancy(ACharacter* Character, bool bRelevant);

private:
	static void ApplyNavigationRelevancy(ACharacter* Character, bool bRelevant);
};
