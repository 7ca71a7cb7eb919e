#include "KestruneGame/Character/GX_CharacterBase.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "Engine/GameFramework/PlayerState.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterActorComponentInterface.h"
#include "KestruneGame/Core/GX_ActorComponent.h"
#include "KestruneGame/System/KestruneLogChannels.h"

KCLASS_DEFINE(AGX_CharacterBase,
	KPROPERTY(CharacterDataAsset, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(CharacterHeadOffset, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible))

AGX_CharacterBase::AGX_CharacterBase()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
}

FGameplayTag AGX_CharacterBase::GetCharacterTag() const
{
	if (!CharacterDataAsset)
	{
		UE_LOG(LogKestrune, Error, TEXT("%s When returning CharacterTag, no CharacterDataAsset was found for %s"),
			TEXT("AGX_CharacterBase::GetCharacterTag"), *GetName());
		return FGameplayTag();
	}
	return CharacterDataAsset->CharacterTag;
}

void AGX_CharacterBase::PreInitializeComponents()
{
	// A hook may add or remove components: walk a copy.
	const TArray<UActorComponent*> Components = GetComponents();
	for (UActorComponent* Component : Components)
	{
		if (!IsValid(Component))
		{
			continue;
		}
		if (IGX_CharacterActorComponentInterface* CharacterComponent = Cast<IGX_CharacterActorComponentInterface>(Component))
		{
			CharacterComponent->CacheReferences(Component);
		}
		if (IGX_ActorComponentInterface* ActorComponent = Cast<IGX_ActorComponentInterface>(Component))
		{
			ActorComponent->PreInitialize();
		}
	}
	Super::PreInitializeComponents();
}

void AGX_CharacterBase::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	const TArray<UActorComponent*> Components = GetComponents();
	for (UActorComponent* Component : Components)
	{
		if (IGX_ActorComponentInterface* ActorComponent = IsValid(Component) ? Cast<IGX_ActorComponentInterface>(Component) : nullptr)
		{
			ActorComponent->PostInitialize();
		}
	}
}

void AGX_CharacterBase::Restart()
{
	Super::Restart();
	const TArray<UActorComponent*> Components = GetComponents();
	for (UActorComponent* Component : Components)
	{
		if (IGX_CharacterActorComponentInterface* CharacterComponent = IsValid(Component) ? Cast<IGX_CharacterActorComponentInterface>(Component) : nullptr)
		{
			CharacterComponent->CacheReferences(Component);
			CharacterComponent->OnRestart();
		}
	}
	ReceiveRestart();
}

void AGX_CharacterBase::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* EnhancedInputComponent = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	checkf(EnhancedInputComponent, TEXT("%s expects an EnhancedInputComponent, got %s"), *GetName(),
		PlayerInputComponent ? *PlayerInputComponent->GetClass()->GetName() : TEXT("None"));
	const TArray<UActorComponent*> Components = GetComponents();
	for (UActorComponent* Component : Components)
	{
		if (IGX_CharacterActorComponentInterface* CharacterComponent = IsValid(Component) ? Cast<IGX_CharacterActorComponentInterface>(Component) : nullptr)
		{
			CharacterComponent->CacheReferences(Component);
			CharacterComponent->OnSetupInput(EnhancedInputComponent);
		}
	}
	ReceiveSetupPlayerInputComponent(PlayerInputComponent);
}

void AGX_CharacterBase::OnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState)
{
	ReceiveOnPlayerStateChanged(NewPlayerState, OldPlayerState);
	OnPlayerStateChange.Broadcast(this, NewPlayerState);
}
