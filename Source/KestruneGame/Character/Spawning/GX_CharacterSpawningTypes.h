// The types of character spawning: the handle of a spawn in flight, the spawn target, the request with
// its completion callbacks, and the subsystem's entry of one request in flight.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"
#include "Object/Reflection/PropertyBuilder.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class ACharacter;
class UClass;
class USceneComponent;
class FStreamableHandle;

// The id of one spawn request. -1 is the invalid handle, returned wherever a request is refused; ids of
// one world count up from 0 and are never reused.
struct FGX_CharacterSpawnHandle
{
	KSTRUCT(FGX_CharacterSpawnHandle)

	static constexpr int32 InvalidId = -1;

	FGX_CharacterSpawnHandle() = default;
	explicit FGX_CharacterSpawnHandle(int32 InId) : Id(InId) {}

	int32 GetId() const { return Id; }
	bool IsValid() const { return Id != InvalidId; }

	bool operator==(const FGX_CharacterSpawnHandle& Other) const { return Id == Other.Id; }
	friend uint32 GetTypeHash(const FGX_CharacterSpawnHandle& Handle) { return static_cast<uint32>(Handle.Id); }

private:
	int32 Id = InvalidId;
};

// The one invalid handle value.
inline const FGX_CharacterSpawnHandle InvalidCharacterSpawnHandle{};

enum class ECharacterSpawnTargetType : uint8
{
	Actor = 0,
	Component = 1,
	Location = 2,
};
KENUM(ECharacterSpawnTargetType, ECharacterSpawnTargetType::Actor, ECharacterSpawnTargetType::Component,
	ECharacterSpawnTargetType::Location)

// Where to spawn: the root of an actor, a scene component, or a location with a rotation. The location
// and rotation are also the fallback when the actor or component is gone by the time of the spawn.
struct FCharacterSpawnTarget
{
	KSTRUCT(FCharacterSpawnTarget, KPROPERTY(TargetType, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(TargetActor, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(TargetComponent, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(TargetLocation, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(TargetRotation, CPF_Edit | CPF_BlueprintVisible))

	ECharacterSpawnTargetType TargetType = ECharacterSpawnTargetType::Actor;
	TWeakObjectPtr<AActor> TargetActor;
	TWeakObjectPtr<USceneComponent> TargetComponent;
	FVector TargetLocation = FVector::ZeroVector;
	FRotator TargetRotation = FRotator::ZeroRotator;
};

// Called once when a request's character has been spawned: the character tag of its data asset, the
// character, the request's handle.
DECLARE_DELEGATE_ThreeParams(FOnCharacterSpawnedSignature, FGameplayTag /*CharacterTag*/, ACharacter* /*SpawnedCharacter*/,
	FGX_CharacterSpawnHandle /*SpawnHandleId*/);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnAnyCharacterSpawnedSignature, FGameplayTag /*CharacterTag*/,
	ACharacter* /*SpawnedCharacter*/, FGX_CharacterSpawnHandle /*SpawnHandleId*/);
// The script-facing twin of FOnCharacterSpawnedSignature.
DECLARE_DYNAMIC_DELEGATE_ThreeParams(K2_OnCharacterSpawnedSignature, FGameplayTag, CharacterTag, ACharacter*, SpawnedCharacter,
	FGX_CharacterSpawnHandle, SpawnHandleId);
// Called once, on a later tick or in a flush, when a request can never spawn (its tag names no character
// data asset, the data asset or its character class does not load, or either is of the wrong class): the
// request's character tag and its handle. The request is gone from the subsystem by then.
DECLARE_DELEGATE_TwoParams(FOnCharacterSpawnFailedSignature, FGameplayTag /*CharacterTag*/, FGX_CharacterSpawnHandle /*SpawnHandleId*/);

// What to spawn and where.
struct FCharacterSpawnRequest
{
	KSTRUCT(FCharacterSpawnRequest, KPROPERTY(CharacterTag, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(CharacterSpawnTarget, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(UseRotationForSpawning, CPF_Edit | CPF_BlueprintVisible))

	// The character kind (a tag under "Character"); converted to the primary asset id of its character data asset.
	FGameplayTag CharacterTag;
	// When set, the spawned character's identity component receives it before construction finishes.
	TOptional<FGX_OrvelIdentityDescription> CharacterIdentity;
	FCharacterSpawnTarget CharacterSpawnTarget;
	// When false the character spawns with zero rotation.
	bool UseRotationForSpawning = false;
	FOnCharacterSpawnedSignature OnSpawnedCallback;
	FOnCharacterSpawnFailedSignature OnSpawnFailedCallback;
};

// The subsystem's entry of one request in flight.
struct FPendingCharacterSpawnHandle
{
	KSTRUCT(FPendingCharacterSpawnHandle)

	FGX_CharacterSpawnHandle HandleId;
	// The caller's request, callbacks included.
	FCharacterSpawnRequest SpawnRequest;
	// The paths that must be in memory before the spawn: the character class of the data asset.
	TArray<FSoftObjectPath> AssetsToLoad;
	// The resolved classes of AssetsToLoad (classes are kept by the class registry, not as objects).
	TArray<UClass*> LoadedCharacterAssets;
	// Null until the character data asset has loaded.
	UCharacterPrimaryDataAsset* CharacterDataAsset = nullptr;
	TSharedPtr<FStreamableHandle> CharacterDataAssetHandle;
};
