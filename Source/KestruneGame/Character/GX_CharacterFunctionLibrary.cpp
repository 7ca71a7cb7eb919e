#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"

FTransform UGX_CharacterFunctionLibrary::GetFeetTransform(const AActor* Actor)
{
	if (!IsValid(Actor))
	{
		return FTransform::Identity;
	}
	FTransform Feet = Actor->GetActorTransform();
	if (const UCapsuleComponent* Capsule = Actor->FindComponentByClass<UCapsuleComponent>(); IsValid(Capsule))
	{
		Feet.SetTranslation(Capsule->GetComponentLocation() - FVector(0.0, 0.0, Capsule->GetScaledCapsuleHalfHeight()));
	}
	return Feet;
}

bool UGX_CharacterFunctionLibrary::IsLocallyControlled(const AActor* Actor)
{
	const APawn* Pawn = Cast<APawn>(Actor);
	return IsValid(Pawn) && Pawn->IsLocallyControlled();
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
	const UCharacterPrimaryDataAsset* DataAsset = GetCharacterDataAsset(InActor);
	return DataAsset ? DataAsset->CharacterTag : FGameplayTag();
}

UCharacterComponentDataAsset* UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(const AActor* InActor,
	TSubclassOf<UCharacterComponentDataAsset> InType)
{
	const UCharacterPrimaryDataAsset* DataAsset = GetCharacterDataAsset(InActor);
	return DataAsset ? DataAsset->GetDataAssetForComponent(InType) : nullptr;
}
