/*
 * Keeps a register of live characters grouped by class, announces their arrival and departure, and
 * sets up their navigation on the authority. A spawn registers the character, notifies listeners,
 * then applies radii and navigation relevancy; a despawn notifies first and unregisters last.
 */
#include "KestruneGame/Character/GX_CharacterSubsystem.h"

#include "Core/Logging/Log.h"
#include "Engine/AI/Navigation/NavigationInvokerComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Voxel/World/VoxelCollisionInvokerComponent.h"

void UGX_CharacterSubsystem::BroadcastCharacterSpawn(ACharacter* Character)
{
	if (!IsValid(Character) || Character->IsActorBeingDestroyed())
	{
		return;
	}
	// Keyed by the exact class, so counting a parent class leaves out its subclasses. The
	// character is added before the broadcast: listeners to the third spawn of a class already
	// count 3.
	Characters.FindOrAdd(Character->GetClass()).Characters.Add(Character);
	OnCharacterSpawned.Broadcast(Character);
	SetNavigationRadii(Character);
	if (Character->HasAuthority())
	{
		// Runs after the broadcast, so relevancy switched on by a spawn listener is switched off
		// again here.
		ApplyNavigationRelevancy(Character, false);
	}
}

void UGX_CharacterSubsystem::BroadcastCharacterDespawn(ACharacter* Character)
{
	// A character being destroyed ends its play before it becomes garbage: only garbage is ignored here.
	if (!IsValid(Character))
	{
		return;
	}
	OnCharacterDespawned.Broadcast(Character);
	// Looked up after the broadcast, because a listener that spawns a character may grow the map
	// and move its entries. During the broadcast the leaving character is still counted.
	FRegisteredCharacters* Registered = Characters.Find(Character->GetClass());
	if (!Registered)
	{
		UE_LOG(LogKestrune, Error, TEXT("%s When despawning character %s, no matching Set was found"),
			TEXT("UGX_CharacterSubsystem::BroadcastCharacterDespawn"), *Character->GetName());
		return;
	}
	Registered->Characters.Remove(Character);
}

int32 UGX_CharacterSubsystem::GetNumCharactersOfClass(const UClass* Class) const
{
	const FRegisteredCharacters* Registered = Characters.Find(const_cast<UClass*>(Class));
	return Registered ? Registered->Characters.Num() : 0;
}

void UGX_CharacterSubsystem::SetNavigationRadii(ACharacter* Character)
{
	if (!IsValid(Character) || !Character->HasAuthority())
	{
		return;
	}
	// Radii come from the project settings and replace the values set on the components; a
	// character lacking either invoker skips that part.
	const UKestruneNavigationDeveloperSettings* Settings = GetDefault<UKestruneNavigationDeveloperSettings>();
	if (UNavigationInvokerComponent* NavigationInvoker = Character->FindComponentByClass<UNavigationInvokerComponent>())
	{
		NavigationInvoker->SetGenerationRadii(Settings->NavigationInvokerGenerationRadius, Settings->NavigationInvokerRemovalRadius);
	}
	if (UVoxelCollisionInvokerComponent* CollisionInvoker = Character->FindComponentByClass<UVoxelCollisionInvokerComponent>())
	{
		CollisionInvoker->SetRadius(Settings->VoxelLandscapeCollisionInvokerRadius);
	}
}

void UGX_CharacterSubsystem::ToggleNavigationRelevancy(ACharacter* Character, bool bRelevant)
{
	if (IsValid(Character) && Character->HasAuthority())
	{
		ApplyNavigationRelevancy(Character, bRelevant);
	}
}

// Makes no authority or validity test of its own, so callers must do both first.
void UGX_CharacterSubsystem::ApplyNavigationRelevancy(ACharacter* Character, bool bRelevant)
{
	TArray<UPrimitiveComponent*> Primitives;
	Character->GetComponents(Primitives);
	for (UPrimitiveComponent* Primitive : Primitives)
	{
		Primitive->SetCanEverAffectNavigation(bRelevant);
		if (UShapeComponent* Shape = Cast<UShapeComponent>(Primitive); Shape && !Shape->IsBeingDestroyed())
		{
			Shape->bDynamicObstacle = bRelevant;
		}
	}
}
