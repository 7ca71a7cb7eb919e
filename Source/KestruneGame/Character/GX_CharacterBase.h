// AGX_CharacterBase: the character base of players and creatures. It runs the start-up hooks of its
// components (IGX_CharacterActorComponentInterface and IGX_ActorComponentInterface) before begin-play,
// tells them of restarts and player-input set-up, carries the kind's data asset, and reports every
// change of its player state through OnPlayerStateChange, on the server and on clients.
//
// Hook order, for each component in the character's component order:
//   PreInitializeComponents:  CacheReferences, PreInitialize; then the engine's pre-initialisation.
//   PostInitializeComponents: the engine's post-initialisation; then PostInitialize.
//   Restart:                  the engine's restart; CacheReferences, OnRestart; then ReceiveRestart.
//   SetupPlayerInputComponent: CacheReferences, OnSetupInput; then ReceiveSetupPlayerInputComponent.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector.h"
#include "Engine/GameFramework/ModularCharacter.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class APawn;
class APlayerState;
class UCharacterPrimaryDataAsset;
class UInputComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnPlayerStateChanged_Signature, APawn*, InPawn, APlayerState*, InNewPlayerState);

class AGX_CharacterBase : public AModularCharacter
{
	KCLASS_DECLARE(AGX_CharacterBase, AModularCharacter)

public:
	AGX_CharacterBase();

	// Called on both server and clients.
	FOnPlayerStateChanged_Signature OnPlayerStateChange;

	// The kind's settings; set on the class defaults. Required for the tag and component data lookups.
	UCharacterPrimaryDataAsset* CharacterDataAsset = nullptr;
	// Data for script content (the pawn mixin forwards it); zero by default.
	FVector CharacterHeadOffset = FVector::ZeroVector;

	UCharacterPrimaryDataAsset* GetCharacterDataAsset() const { return CharacterDataAsset; }
	// The data asset's character tag; without a data asset an error is logged and the empty tag returned.
	FGameplayTag GetCharacterTag() const;
	void GetCharacterHeadOffset(FVector& OutHeadOffset) const { OutHeadOffset = CharacterHeadOffset; }

	void PreInitializeComponents() override;
	void PostInitializeComponents() override;
	void Restart() override;
	// The project gives its pawns enhanced input components: any other kind is a programming error.
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void OnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState) override;

protected:
	// Script events ("OnPlayerStateChanged", "Restart", "SetupPlayerInputComponent").
	virtual void ReceiveOnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState) {}
	virtual void ReceiveRestart() {}
	virtual void ReceiveSetupPlayerInputComponent(UInputComponent* PlayerInputComponent) {}
};
