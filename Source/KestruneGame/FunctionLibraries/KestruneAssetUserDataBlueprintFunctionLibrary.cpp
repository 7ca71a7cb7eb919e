/*
 * Finds, creates and reads tag asset user data on objects, and on the mesh behind a hit. Lookups
 * and additions first resolve the object to its carrier, which for an actor is the root component,
 * so both work on the same list. Hits take another path and read the mesh asset, so data attached
 * to the hit component itself is not consulted.
 */
#include "KestruneGame/FunctionLibraries/KestruneAssetUserDataBlueprintFunctionLibrary.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/StaticMesh/Interface_AssetUserData.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"
#include "KestruneGame/FunctionLibraries/KestruneTagAssetUserData.h"
#include "Object/UObject/UObjectGlobals.h"
#include "Physics/HitResult.h"

namespace
{
	// The object itself, or an actor's root component, as a carrier of asset user data.
	IInterface_AssetUserData* AsUserDataOwner(UObject* Object)
	{
		if (!IsValid(Object))
		{
			return nullptr;
		}
		if (AActor* Actor = Cast<AActor>(Object))
		{
			Object = Actor->GetRootComponent();
			// An actor may have no root component, so the replacement needs its own check.
			if (!IsValid(Object))
			{
				return nullptr;
			}
		}
		// The interface is not a UObject class, so this is a C++ cross-cast; it gives null for an
		// object that does not implement it.
		return dynamic_cast<IInterface_AssetUserData*>(Object);
	}
}

UKestruneTagAssetUserData* UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(UObject* Object)
{
	IInterface_AssetUserData* Owner = AsUserDataOwner(Object);
	return Owner != nullptr ? Owner->GetAssetUserData<UKestruneTagAssetUserData>() : nullptr;
}

const UKestruneTagAssetUserData* UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(const UObject* Object)
{
	// Reading the list changes nothing of the object.
	return GetTagAssetUserData(const_cast<UObject*>(Object));
}

UKestruneTagAssetUserData* UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(UObject* Object)
{
	IInterface_AssetUserData* Owner = AsUserDataOwner(Object);
	if (Owner == nullptr)
	{
		return nullptr;
	}
	// Checked first so that repeated calls return the same object and do not replace tags already
	// stored.
	if (UKestruneTagAssetUserData* Existing = Owner->GetAssetUserData<UKestruneTagAssetUserData>())
	{
		return Existing;
	}
	// The outer is the resolved carrier, not the argument: for an actor, the new object belongs to
	// the root component whose list holds it.
	UObject* Outer = dynamic_cast<UObject*>(Owner);
	UKestruneTagAssetUserData* UserData =
		NewObject<UKestruneTagAssetUserData>(Outer, UKestruneTagAssetUserData::StaticClass(), NAME_None, RF_Public | RF_Transactional);
	Owner->AddAssetUserData(UserData);
	return UserData;
}

UKestruneTagAssetUserData* UKestruneAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(const FHitResult& Hit)
{
	UStaticMesh* Mesh = nullptr;
	// A hit static mesh component settles the choice even when it has no mesh: the result is then
	// null, and the actor's other components are not tried.
	if (UStaticMeshComponent* HitMeshComponent = Cast<UStaticMeshComponent>(Hit.GetComponent()); IsValid(HitMeshComponent))
	{
		Mesh = HitMeshComponent->GetStaticMesh();
	}
	else if (AActor* HitActor = Hit.GetActor(); IsValid(HitActor))
	{
		if (UStaticMeshComponent* FirstMeshComponent = HitActor->FindComponentByClass<UStaticMeshComponent>(); IsValid(FirstMeshComponent))
		{
			Mesh = FirstMeshComponent->GetStaticMesh();
		}
	}
	return Mesh != nullptr ? Mesh->GetAssetUserData<UKestruneTagAssetUserData>() : nullptr;
}
