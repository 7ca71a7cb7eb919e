/*
 * Keeps component, mesh and parameters independently and reruns one shared apply step after each
 * stored change, so they may arrive in any order. Until both mesh and component are valid the
 * values simply wait in the entry.
 */
#include "KestruneGame/Character/Customization/GX_CustomizationSlotEntry.h"

#include "Engine/Animation/SkeletalMesh.h"
#include "Engine/Animation/SkeletalMeshComponent.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"

void FGX_CustomizationSlotEntry::SetComponent(USkeletalMeshComponent* Component, bool bOwnsLifetime)
{
	EntryComponent = Component;
	SlotOwnsComponentLifetime = bOwnsLifetime;
	ApplyCustomizationToMesh();
}

void FGX_CustomizationSlotEntry::UpdateMesh(USkeletalMesh* Mesh)
{
	if (!IsValid(Mesh))
	{
		return;
	}
	EntryMesh = Mesh;
	ApplyCustomizationToMesh();
}

void FGX_CustomizationSlotEntry::UpdateParams(const TMap<FName, FLinearColor>& Params)
{
	EntryParams = Params;
	ApplyCustomizationToMesh();
}

void FGX_CustomizationSlotEntry::ApplyCustomizationToMesh()
{
	if (!IsValid(EntryMesh) || !IsValid(EntryComponent))
	{
		return;
	}
	EntryComponent->SetSkeletalMesh(EntryMesh, true);
	// Without parameters the mesh keeps the materials it already has and no dynamic instance is
	// created.
	if (EntryParams.IsEmpty())
	{
		return;
	}
	// The weak pointer also reads as invalid once the instance has been destroyed, so a new one is
	// then made.
	if (!DynamicMaterial.IsValid())
	{
		DynamicMaterial = EntryComponent->CreateDynamicMaterialInstance(0);
	}
	if (UMaterialInstanceDynamic* Material = DynamicMaterial.Get())
	{
		for (const auto& Pair : EntryParams)
		{
			Material->SetVectorParameterValue(Pair.Key, Pair.Value);
		}
	}
}

void FGX_CustomizationSlotEntry::CleanupSlot()
{
	// A borrowed component is left alive and only forgotten.
	if (IsValid(EntryComponent) && SlotOwnsComponentLifetime)
	{
		EntryComponent->DestroyComponent(false);
	}
	EntryComponent = nullptr;
	DynamicMaterial.Reset();
	EntryMesh = nullptr;
	EntryParams.Empty();
}
