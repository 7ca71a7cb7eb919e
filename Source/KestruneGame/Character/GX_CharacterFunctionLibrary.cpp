#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Pawn.h"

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
