/*
 * Turns a character's identity description into the shared runtime object held by the world's
 * identity subsystem. Setting an identity, receiving one by replication and resolving a missing
 * one all end in UpdateIdentity, which reads CharacterIdentity, so the description has to be
 * written first. Resolution runs at post-initialisation and again whenever the runtime object is
 * asked for while there is none, so an early failure can be made good later.
 */
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentitySubsystem.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "Net/UnrealNetwork.h"

KCLASS_DEFINE(UGX_OrvelIdentityComponent, KCLASS_META("ClassGroupNames", "Custom"), KCLASS_META("BlueprintSpawnableComponent", "true"),
	KPROPERTY_REPNOTIFY(CharacterIdentity, OnRep_OnCharacterIdentity,
		CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SaveGame),
	KPROPERTY(CharacterIdentityData, CPF_EditConst | CPF_Transient))

UGX_OrvelIdentityComponent::UGX_OrvelIdentityComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
	SetIsReplicated(true);
}

void UGX_OrvelIdentityComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME_CONDITION(UGX_OrvelIdentityComponent, CharacterIdentity, COND_InitialOnly);
}

UGX_OrvelIdentityRuntimeData* UGX_OrvelIdentityComponent::GetIdentityRuntimeData()
{
	if (!IsValid(CharacterIdentityData))
	{
		TryResolveUnresolvedIdentity();
	}
	return IsValid(CharacterIdentityData) ? CharacterIdentityData : nullptr;
}

void UGX_OrvelIdentityComponent::SetIdentity(const FGX_OrvelIdentityDescription& Description)
{
	CharacterIdentity = Description;
	UpdateIdentity();
}

void UGX_OrvelIdentityComponent::UpdateIdentity()
{
	UWorld* World = GetWorld();
	UGX_OrvelIdentitySubsystem* Subsystem = IsValid(World) ? World->GetSubsystem<UGX_OrvelIdentitySubsystem>() : nullptr;
	// Leaves the previous runtime object in place and raises no event.
	if (!IsValid(Subsystem))
	{
		return;
	}
	CharacterIdentityData = Subsystem->GetOrvelIdentity(CharacterIdentity);
	// Raised even when the subsystem returned no object, so a handler has to expect null data.
	ReceiveIdentityUpdated();
}

void UGX_OrvelIdentityComponent::PostInitialize()
{
	Super::PostInitialize();
	TryResolveUnresolvedIdentity();
}

void UGX_OrvelIdentityComponent::OnRep_OnCharacterIdentity()
{
	UpdateIdentity();
}

void UGX_OrvelIdentityComponent::TryResolveUnresolvedIdentity()
{
	if (CharacterIdentity.HasIdentity())
	{
		// Skips the update when the object is already there, so repeated calls do not raise the
		// script event again.
		if (!IsValid(CharacterIdentityData))
		{
			UpdateIdentity();
		}
		return;
	}
	AActor* Owner = GetOwner();
	// A client stops here: drawing its own random name could give it a different gnome than the
	// server's.
	if (!IsValid(Owner) || !Owner->HasAuthority())
	{
		return;
	}
	UWorld* World = GetWorld();
	UGX_OrvelIdentitySubsystem* Subsystem = IsValid(World) ? World->GetSubsystem<UGX_OrvelIdentitySubsystem>() : nullptr;
	if (!IsValid(Subsystem))
	{
		return;
	}
	const FGameplayTag GnomeTag = UKestruneTags::GetRef().TagCharacter.Gnome;
	const FGameplayTag CharacterTag = UGX_CharacterFunctionLibrary::GetCharacterTag(Owner);
	const UGX_OrvelIdentityCollection* Collection = Subsystem->GetOrvelIdentityCollection();
	// The name stays None for a character that is not a gnome, a missing collection or an empty
	// gnome list. CharacterIdentity is then left as it was, and the next request for the runtime
	// object tries again.
	const FName Name = GnomeTag.IsValid() && CharacterTag.MatchesTag(GnomeTag) && IsValid(Collection) ? Collection->GetRandomGnomeIdentity() : FName();
	if (Name.IsNone())
	{
		return;
	}
	// The drawn name is stored in the replicated description before the update, so the lookup uses
	// it and clients receive the result of the draw.
	CharacterIdentity = FGX_OrvelIdentityDescription(EGX_OrvelIdentityType::Gnome, Name);
	UpdateIdentity();
}
