/*
 * Answers questions about an arbitrary actor by casting it to the class that holds the answer and
 * falling back to a neutral value when the cast or a validity test fails. The tag and component
 * asset lookups both go through GetCharacterDataAsset, so its validity rules hold for them too.
 * Nothing here keeps state between calls.
 */
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"

FTransform UGX_CharacterFunctionLibrary::GetFeetTransform(const AActor* InActor)
{
	const ACharacter* Character = Cast<ACharacter>(InActor);
	if (!IsValid(Character) || Character->IsActorBeingDestroyed())
	{
		return FTransform::Identity;
	}
	const USceneComponent* Root = Character->GetRootComponent();
	FTransform Feet = Root ? Root->GetComponentTransform() : FTransform::Identity;
	if (const UCapsuleComponent* Capsule = Character->GetCapsuleComponent(); IsValid(Capsule))
	{
		// Lowers the position along world Z whatever the rotation: a root at Z 200 with a half
		// height of 90 gives feet at Z 110. Without a valid capsule the root transform is returned
		// unchanged.
		Feet.SetTranslation(Feet.GetTranslation() - FVector(0.0, 0.0, double(Capsule->GetUnscaledCapsuleHalfHeight())));
	}
	return Feet;
}

bool UGX_CharacterFunctionLibrary::IsDead(const AActor* InActor)
{
	const AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(InActor);
	return IsValid(Character) && Character->GetIsDead();
}

bool UGX_CharacterFunctionLibrary::IsLocallyControlled(const AActor* InActor)
{
	const APawn* Pawn = Cast<APawn>(InActor);
	if (!IsValid(Pawn) || Pawn->IsActorBeingDestroyed())
	{
		return false;
	}
	// On a server the pawn's own test would also accept AI controllers, since they run there. The
	// authority branch therefore asks for a local player: a listen server's host passes, a remote
	// player's pawn does not.
	if (!Pawn->HasAuthority())
	{
		return Pawn->IsLocallyControlled();
	}
	const APlayerController* Controller = Cast<APlayerController>(Pawn->GetController());
	return IsValid(Controller) && Controller->GetLocalPlayer() != nullptr;
}

UCharacterPrimaryDataAsset* UGX_CharacterFunctionLibrary::GetCharacterDataAsset(const AActor* InActor)
{
	const AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(InActor);
	if (!IsValid(Character))
	{
		return nullptr;
	}
	UCharacterPrimaryDataAsset* DataAsset = Character->GetCharacterDataAsset();
	return IsValid(DataAsset) ? DataAsset : nullptr;
}

FGameplayTag UGX_CharacterFunctionLibrary::GetCharacterTag(const AActor* InActor)
{
	// Goes through the asset lookup and not the character's own GetCharacterTag, which logs an
	// error when the asset is missing.
	const UCharacterPrimaryDataAsset* DataAsset = GetCharacterDataAsset(InActor);
	return DataAsset ? DataAsset->CharacterTag : FGameplayTag();
}

UCharacterComponentDataAsset* UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(const AActor* InActor,
	TSubclassOf<UCharacterComponentDataAsset> InType)
{
	const UCharacterPrimaryDataAsset* DataAsset = GetCharacterDataAsset(InActor);
	return DataAsset ? DataAsset->GetDataAssetForComponent(InType) : nullptr;
}

TOptional<FGX_OrvelIdentityDescription> UGX_CharacterFunctionLibrary::GetIdentityDescription(const AActor* InActor)
{
	const UGX_OrvelIdentityComponent* Component = IsValid(InActor) ? InActor->FindComponentByClass<UGX_OrvelIdentityComponent>() : nullptr;
	if (!IsValid(Component))
	{
		return TOptional<FGX_OrvelIdentityDescription>();
	}
	// A set result says only that the component exists; the description itself is passed on
	// unchecked.
	return TOptional<FGX_OrvelIdentityDescription>(Component->GetIdentityDescription());
}

UGX_OrvelIdentityRuntimeData* UGX_CharacterFunctionLibrary::GetIdentityRuntimeData(const AActor* InActor)
{
	UGX_OrvelIdentityComponent* Component = IsValid(InActor) ? InActor->FindComponentByClass<UGX_OrvelIdentityComponent>() : nullptr;
	return IsValid(Component) ? Component->GetIdentityRuntimeData() : nullptr;
}
