// UGX_RevelMemberDataObject: the state of one revel member, subclassed in script. The member list makes
// one per registered member and replicates it to every client as a subobject of the list. On the
// server it knows its member component, registers its game-trigger callbacks and follows its
// character's player state.
// Game thread only.
#pragma once

#include "KestruneGame/Game/Revel/GX_RevelTypes.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ReplicatedObject.h"

class AActor;
class APawn;
class APlayerState;
class UGX_CallbackSubsystem;
class UGX_RevelMemberComponent;
class UWorld;

class UGX_RevelMemberDataObject : public UGX_ReplicatedObject
{
	KCLASS_DECLARE(UGX_RevelMemberDataObject, UGX_ReplicatedObject)

public:
	UGX_RevelMemberDataObject() = default;

	FRevelId GetRevelId() const { return RevelId; }
	// Can only be used on the server.
	UGX_RevelMemberComponent* GetRevelMemberComponent() const;

	// Server: stores the id and the component, raises ReceiveInitialize, registers the callbacks, and
	// follows the player state of a character owner.
	void InitializeFrom(UWorld* InWorld, FRevelId InRevelId, UGX_RevelMemberComponent* InRevelMemberComponentOwner);
	// Server: unregisters the callbacks (with a live callback subsystem) and raises ReceiveDeinitialize.
	void Deinitialize(UWorld* InWorld);
	// Raises ReceiveOnPlayerStateChanged.
	void OnPlayerStateChanged(bool IsPlayerController, APlayerState* InPlayerState);
	// Bound to the owner character's OnPlayerStateChange.
	void OnPlayerStateChanged_Response(APawn* InPawn, APlayerState* InNewPlayerState);

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	FRevelId RevelId;

protected:
	// Script events: "Initialize", "Deinitialize", the callback registration pair and
	// "SetIsPlayerController".
	virtual void ReceiveInitialize(UObject* WorldContext, AActor* OwnerActor) {}
	virtual void ReceiveDeinitialize(UObject* WorldContext) {}
	virtual void ReceiveRegisterCallbacks(UGX_CallbackSubsystem* InCallbackSubsystem) {}
	virtual void ReceiveUnregisterCallbacks(UGX_CallbackSubsystem* InCallbackSubsystem) {}
	virtual void ReceiveOnPlayerStateChanged(bool IsPlayerController, APlayerState* InPlayerState) {}

private:
	TWeakObjectPtr<UGX_RevelMemberComponent> RevelMemberComponent;
};
