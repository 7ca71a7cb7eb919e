/*
 * Carries a revel member's server-side life from InitializeFrom to Deinitialize and forwards each
 * stage to overridable events. Initialization stores the identity, raises the initialize event,
 * offers the callback subsystem and then, for a character owner, starts following its player
 * state. Only RevelId is registered for replication by this class; the weak component pointer is
 * set in InitializeFrom alone.
 */
#include "KestruneGame/Game/Revel/GX_RevelMemberDataObject.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberComponent.h"
#include "Net/UnrealNetwork.h"

KCLASS_DEFINE(UGX_RevelMemberDataObject, KPROPERTY(RevelId, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

void UGX_RevelMemberDataObject::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UGX_RevelMemberDataObject, RevelId);
}

UGX_RevelMemberComponent* UGX_RevelMemberDataObject::GetRevelMemberComponent() const
{
	return RevelMemberComponent.Get();
}

void UGX_RevelMemberDataObject::InitializeFrom(UWorld* InWorld, FRevelId InRevelId, UGX_RevelMemberComponent* InRevelMemberComponentOwner)
{
	if (!ensureMsgf(IsValid(InRevelMemberComponentOwner), TEXT("%s RevelMemberDataObject was initialize with a nullptr component, which should be impossible %s "),
			TEXT("UGX_RevelMemberDataObject::InitializeFrom"), *GetName()))
	{
		return;
	}
	// Both fields are set before the first event, so handlers can already use GetRevelId and
	// GetRevelMemberComponent.
	RevelId = InRevelId;
	RevelMemberComponent = InRevelMemberComponentOwner;
	ReceiveInitialize(InWorld, InRevelMemberComponentOwner->GetOwner());
	// Raised even when the world or subsystem is missing, so an override must accept null; the
	// unregister event in Deinitialize is skipped in that case.
	ReceiveRegisterCallbacks(InWorld ? InWorld->GetSubsystem<UGX_CallbackSubsystem>() : nullptr);

	AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(InRevelMemberComponentOwner->GetOwner());
	if (IsValid(Character))
	{
		Character->OnPlayerStateChange.AddDynamic(this, &UGX_RevelMemberDataObject::OnPlayerStateChanged_Response);
		// The binding reports later changes only. A player state the character already has is
		// therefore delivered by hand, or the object would not hear of it until the next change.
		if (APlayerState* PlayerState = Character->GetPlayerState())
		{
			OnPlayerStateChanged(Character->IsPlayerControlled(), PlayerState);
		}
	}
}

void UGX_RevelMemberDataObject::Deinitialize(UWorld* InWorld)
{
	UGX_CallbackSubsystem* Callbacks = InWorld ? InWorld->GetSubsystem<UGX_CallbackSubsystem>() : nullptr;
	if (IsValid(Callbacks))
	{
		// Runs before ReceiveDeinitialize, so callbacks are released before the script tears down
		// its own state.
		ReceiveUnregisterCallbacks(Callbacks);
	}
	ReceiveDeinitialize(InWorld);
}

void UGX_RevelMemberDataObject::OnPlayerStateChanged(bool IsPlayerController, APlayerState* InPlayerState)
{
	ReceiveOnPlayerStateChanged(IsPlayerController, InPlayerState);
}

void UGX_RevelMemberDataObject::OnPlayerStateChanged_Response(APawn* InPawn, APlayerState* InNewPlayerState)
{
	// Reduces the pawn to a flag; a null or dying pawn counts as not player-controlled, and the
	// new player state is passed on unchecked, null included.
	OnPlayerStateChanged(IsValid(InPawn) && InPawn->IsPlayerControlled(), InNewPlayerState);
}
