/*
 * Retires actors after a delay, measures their bounds and finds their input components. Delayed
 * destruction keeps no record of its own: the actor's life span is both the timer that
 * DelayedDestroyActor sets and the value that IsBeingDelayedDestroyed reads. The box functions
 * report failure through an invalid box, the input functions through null, so callers test the
 * result instead of the actor.
 */
#include "KestruneGame/FunctionLibraries/KestruneActorFunctionLibrary.h"

#include "Core/Math/Quat.h"
#include "Engine/Animation/SkeletalMeshComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "Engine/Components/InputComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"

void UKestruneActorFunctionLibrary::DelayedDestroyActor(AActor* Actor, float Delay)
{
	if (!IsValid(Actor))
	{
		return;
	}
	TArray<UPrimitiveComponent*> Primitives;
	Actor->GetComponents(Primitives);
	for (UPrimitiveComponent* Primitive : Primitives)
	{
		if (IsValid(Primitive))
		{
			// Hiding an actor does not stop it from blocking or overlapping, so collision is
			// switched off on each primitive for the time until it is destroyed.
			Primitive->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		}
	}
	Actor->SetActorHiddenInGame(true);
	Actor->SetLifeSpan(Delay);
}

bool UKestruneActorFunctionLibrary::IsBeingDelayedDestroyed(const AActor* Actor)
{
	// Looks only at the remaining life span, so an actor given one by other code also counts.
	return IsValid(Actor) && Actor->GetLifeSpan() > 0.0001f;
}

FBox UKestruneActorFunctionLibrary::GetCapsuleBoundingBox(const AActor* InActor)
{
	if (!IsValid(InActor))
	{
		return FBox(ForceInit);
	}
	const UCapsuleComponent* Capsule = InActor->FindComponentByClass<UCapsuleComponent>();
	if (!IsValid(Capsule))
	{
		return FBox(ForceInit);
	}
	// The capsule's own box (radius, radius, half height), turned into the world and boxed again.
	const FVector LocalExtent(Capsule->GetScaledCapsuleRadius(), Capsule->GetScaledCapsuleRadius(), Capsule->GetScaledCapsuleHalfHeight());
	// Scale is already in LocalExtent, so only rotation and location remain. Summing the absolute
	// axes, each times its extent, gives the half size of the enclosing world box. With radius 40,
	// half height 90 and a 90 degree roll, the parts are (40,0,0), (0,0,40) and (0,90,0), so
	// Extent is (40,90,40).
	const FQuat Rotation = Capsule->GetComponentQuat();
	const FVector AxisX = Rotation.GetAxisX().GetAbs() * LocalExtent.X;
	const FVector AxisY = Rotation.GetAxisY().GetAbs() * LocalExtent.Y;
	const FVector AxisZ = Rotation.GetAxisZ().GetAbs() * LocalExtent.Z;
	const FVector Extent = AxisX + AxisY + AxisZ;
	const FVector Origin = Capsule->GetComponentLocation();
	return FBox(Origin - Extent, Origin + Extent);
}

FBox UKestruneActorFunctionLibrary::GetVisibleBoundingBox(const AActor* InActor)
{
	// Starts invalid, so the first box added replaces it instead of being joined with a point at
	// the world origin.
	FBox Box(ForceInit);
	if (!IsValid(InActor))
	{
		return Box;
	}
	// The actor's own mesh components only (a child actor's are its own): static meshes with a mesh and
	// skeletal meshes with a mesh asset, while visible.
	for (const UActorComponent* Component : InActor->GetComponents())
	{
		const UMeshComponent* MeshComponent = Cast<UMeshComponent>(Component);
		if (!IsValid(MeshComponent) || !MeshComponent->IsVisible())
		{
			continue;
		}
		const UStaticMeshComponent* StaticMeshComponent = Cast<UStaticMeshComponent>(MeshComponent);
		const USkeletalMeshComponent* SkeletalMeshComponent = Cast<USkeletalMeshComponent>(MeshComponent);
		// A component without a mesh has no geometry to enclose, so its bounds must not stretch
		// the union.
		if ((StaticMeshComponent && StaticMeshComponent->GetStaticMesh() != nullptr) ||
			(SkeletalMeshComponent && SkeletalMeshComponent->GetSkeletalMeshAsset() != nullptr))
		{
			Box += MeshComponent->Bounds.GetBox();
		}
	}
	return Box;
}

UEnhancedInputComponent* UKestruneActorFunctionLibrary::GetEnhancedInputComponent(const AActor* Actor)
{
	// An invalid actor arrives here as null, and casting null gives null, so no separate actor
	// check is needed.
	UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(GetInputComponent(Actor));
	return IsValid(Enhanced) ? Enhanced : nullptr;
}

UInputComponent* UKestruneActorFunctionLibrary::GetInputComponent(const AActor* Actor)
{
	if (!IsValid(Actor))
	{
		return nullptr;
	}
	UInputComponent* Input = Actor->InputComponent;
	return IsValid(Input) ? Input : nullptr;
}
