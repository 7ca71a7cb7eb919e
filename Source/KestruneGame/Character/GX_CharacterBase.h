// AGX_CharacterBase: the character base of players and creatures. On the voxel kit's character it adds
// the game's ability system component, a significance component, the voxel collision invoker and
// listener, a character data asset, replicated death and move-ignore state, the spawn and despawn
// notices of the character subsystem, the start-up hooks of its components, start equipment and the
// dialogue hooks.
//
// Default subobjects, in order: "AbilitySystemComponent" (replicated), "VoxelInvokerComponent" (attached
// to the root), "VoxelCollisionListener", "SignificanceComponent", "GridQueryManager" (files the
// character in the grid query under GridQuery_Pawn and follows it as it moves).
//
// Hook order, for each component in the character's component order:
//   PreInitializeComponents:  CacheReferences, PreInitialize; then the engine's pre-initialisation.
//   PostInitializeComponents: the engine's post-initialisation; then PostInitialize.
//   Restart:                  the engine's restart; CacheReferences, OnRestart; then ReceiveRestart.
//   SetupPlayerInputComponent: CacheReferences, OnSetupInput; then ReceiveSetupPlayerInputComponent.
// BeginPlay announces the spawn (UGX_CharacterSubsystem) and then calls OnSpawned; EndPlay, unless a
// play-in-editor session ends, calls OnDespawned and then announces the despawn.
// On the owning client a restart tells the server the client is ready (Server_ClientReady, accepted only
// from the owning connection); the server then grants the default abilities once.
// IsDead and MoveIgnoreActorsReplicated are written on the server; clients follow through their notifies
// (the move-ignore notify applies the difference between the old and the new array to the pawn's list).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String/Text.h"
#include "DOZiridori/Dialogue/GX_DialogueParticipantInterface.h"
#include "GameplayAbilities/AbilitySystemInterface.h"
#include "GameplayTags/Tags/GameplayTagAssetInterface.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Physics/HitResult.h"
#include "Voxel/World/VoxelCharacter.h"

class AGX_DialogueScene;
class APawn;
class APlayerState;
class UCharacterPrimaryDataAsset;
class UGX_InventoryComponent;
class UGX_GridInstanceComponent;
class UGX_VoxelCollisionListener;
class UInputComponent;
class UKestruneAbilitySystemComponent;
class UKestruneSignificanceComponent;
class UVoxelCollisionInvokerComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnPlayerStateChanged_Signature, APawn*, InPawn, APlayerState*, InNewPlayerState);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FGX_CharacterBaseEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FOnCharacterBaseLaunched, FVector, LaunchVelocity, bool, bXYOverride, bool, bZOverride);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnCharacterBasePostLanded, const FHitResult&, HitResult);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnCharacterDeadChanged, bool, IsDead);

class AGX_CharacterBase : public AVoxelCharacter,
						  public IAbilitySystemInterface,
						  public IGameplayTagAssetInterface,
						  public IGX_DialogueParticipantInterface
{
	KCLASS_DECLARE(AGX_CharacterBase, AVoxelCharacter)

public:
	AGX_CharacterBase();
	// With a movement component of another class (the gnomes move with their own).
	explicit AGX_CharacterBase(UClass* MovementComponentClass);

	// Raised after each jump.
	FGX_CharacterBaseEvent JumpDelegate;
	// Raised when a crouch begins and the collider is not yet shrunk.
	FGX_CharacterBaseEvent ShrinkColliderDelegate;
	// Raised when a crouch ends and the collider is shrunk.
	FGX_CharacterBaseEvent UnshrinkColliderDelegate;
	FOnCharacterBaseLaunched OnCharacterBaseLaunched;
	FOnCharacterBasePostLanded OnPostLanded;
	// Raised when IsDead changes, on the server and on clients.
	FOnCharacterDeadChanged OnDeadChanged;
	// Called on both server and clients.
	FOnPlayerStateChanged_Signature OnPlayerStateChange;

	UKestruneSignificanceComponent* SignificanceComponent = nullptr;
	UGX_VoxelCollisionListener* CollisionListener = nullptr;
	UVoxelCollisionInvokerComponent* VoxelLandscapeCollisionInvoker = nullptr;
	UKestruneAbilitySystemComponent* AbilitySystemComponent = nullptr;
	UGX_GridInstanceComponent* GridInstanceComponent = nullptr;

	// The kind's settings; set on the class defaults. Required (see IsDataValid).
	UCharacterPrimaryDataAsset* CharacterDataAsset = nullptr;
	// Data for script content (the pawn mixin forwards it); zero by default.
	FVector CharacterHeadOffset = FVector::ZeroVector;
	// Data for script content.
	float Mass = 45.f;

	TArray<AActor*> MoveIgnoreActorsReplicated;
	bool IsDead = false;

	UCharacterPrimaryDataAsset* GetCharacterDataAsset() const { return CharacterDataAsset; }
	// The data asset's character tag; without a data asset an error is logged and the empty tag returned.
	FGameplayTag GetCharacterTag() const;
	void GetCharacterHeadOffset(FVector& OutHeadOffset) const { OutHeadOffset = CharacterHeadOffset; }

	bool GetIsDead() const { return IsDead; }
	// Stores and announces a change (nothing for the same value).
	void SetIsDead(bool NewDead);

	UKestruneAbilitySystemComponent* GetKestruneAbilitySystemComponent() const { return AbilitySystemComponent; }
	UAbilitySystemComponent* GetAbilitySystemComponent() const override;
	// The ability system component's owned tags (the container is left alone without one).
	void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override;
	FGameplayTag GetSpeakerTag() const override { return ReceiveGetSpeakerTag(); }

	// True: the pawn's sweeps skip Actor and it joins MoveIgnoreActorsReplicated once; false: it leaves
	// both (every copy). Null is ignored.
	void IgnoreActorWhenMoving(AActor* Actor, bool ShouldIgnore);
	// On the authority, with a data asset: its start equipment goes to the inventories in order.
	void InitializeStartEquipment(const TArray<UGX_InventoryComponent*>& Inventories) const;

	// Native events with defaults (script may override).
	virtual void ResetCamera() {}
	// The root component's world transform (identity without one).
	virtual FTransform GetDialogueViewTransform() const;
	// The speaker name shown in dialogues: the display name of the character's identity (its identity
	// component's runtime data); empty without one.
	virtual FText ReceiveGetSpeakerName() const;
	// The character tag.
	virtual FGameplayTag ReceiveGetSpeakerTag() const { return GetCharacterTag(); }
	// Will be called when the character is just about to be destroyed - Before End Play
	virtual void OnDespawned() {}
	// Will be called when everything is initialized and ready - After Begin Play
	virtual void OnSpawned() {}

	// Reliable server call of the owning client after its restart: on the server, grants the default
	// abilities (once) and, when it granted now, activates the on-spawn abilities.
	void Server_ClientReady();
	void Server_ClientReady_Implementation();

	// Script event raised when this character enters a dialogue scene.
	virtual void ReceiveOnCharacterEnteredDialogue(AGX_DialogueScene* InDialogueScene) {}

	void PreInitializeComponents() override;
	void PostInitializeComponents() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void SpawnDefaultController() override;
	void Restart() override;
	void PawnClientRestart() override;
	// The project gives its pawns enhanced input components: any other kind is a programming error.
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void NotifyControllerChanged() override;
	void OnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState) override;
	void Landed(const FHitResult& Hit) override;
	void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride) override;
	void OnJumped() override;
	bool CanJumpInternal() const override { return Super::CanJumpInternal(); }
	void OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override;
	void OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

	void OnRep_IsDead();
	void OnRep_MoveIgnoreActorsReplicated(const TArray<AActor*>& OldArray);

protected:
	// BeginPlay's announcement without the engine call: the spawn notice (world not tearing down, with a
	// character subsystem), then OnSpawned (with a world).
	void BroadcastSpawn();
	// EndPlay's announcement: OnDespawned, then the despawn notice (world not tearing down, with a
	// character subsystem).
	void BroadcastDespawn();
	// Points the ability system's actor info at this character (owner and avatar).
	void InitAbilityInfo();

	// Script events ("OnPlayerStateChanged", "Restart", "SetupPlayerInputComponent").
	virtual void ReceiveOnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState) {}
	virtual void ReceiveRestart() {}
	virtual void ReceiveSetupPlayerInputComponent(UInputComponent* PlayerInputComponent) {}

private:
	// The components every character kind carries (shared by the constructors).
	void CreateCharacterComponents();
	bool bColliderShrunk = false;
};
