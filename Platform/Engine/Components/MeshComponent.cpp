/*
 * Resolves which material each mesh slot shows by laying the sparse OverrideMaterials list over
 * defaults that derived classes supply through virtual getters. Lookups by name search only the
 * default slots and then go on by index. Changes to the list mark the render state dirty.
 */
#include "Engine/Components/MeshComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Materials/MaterialInterface.h"

int32 UMeshComponent::GetNumMaterials() const
{
	// Overrides may outnumber the mesh's slots: three overrides on a two-slot mesh give 3.
	return FMath::Max(OverrideMaterials.Num(), GetNumDefaultMaterials());
}

UMaterialInterface* UMeshComponent::GetMaterial(int32 ElementIndex) const
{
	if (OverrideMaterials.IsValidIndex(ElementIndex) && IsValid(OverrideMaterials[ElementIndex]))
	{
		return OverrideMaterials[ElementIndex];
	}
	return ElementIndex >= 0 && ElementIndex < GetNumDefaultMaterials() ? GetDefaultMaterial(ElementIndex) : nullptr;
}

void UMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
	if (ElementIndex < 0)
	{
		return;
	}
	if (OverrideMaterials.Num() <= ElementIndex)
	{
		OverrideMaterials.SetNum(ElementIndex + 1);
	}
	// Setting the same material again leaves the render state alone.
	if (OverrideMaterials[ElementIndex] != Material)
	{
		OverrideMaterials[ElementIndex] = Material;
		MarkRenderStateDirty();
	}
}

void UMeshComponent::SetMaterialByName(FName MaterialSlotName, UMaterialInterface* Material)
{
	const int32 Index = GetMaterialIndex(MaterialSlotName);
	if (Index != INDEX_NONE)
	{
		SetMaterial(Index, Material);
	}
}

TArray<FName> UMeshComponent::GetMaterialSlotNames() const
{
	TArray<FName> Names;
	for (int32 Index = 0; Index < GetNumDefaultMaterials(); ++Index)
	{
		Names.Add(GetDefaultMaterialSlotName(Index));
	}
	return Names;
}

int32 UMeshComponent::GetMaterialIndex(FName MaterialSlotName) const
{
	if (MaterialSlotName.IsNone())
	{
		// Unnamed slots report NAME_None, so without this check an empty name would match the
		// first of them.
		return INDEX_NONE;
	}
	for (int32 Index = 0; Index < GetNumDefaultMaterials(); ++Index)
	{
		if (GetDefaultMaterialSlotName(Index) == MaterialSlotName)
		{
			// When slots share a name, the lowest index wins.
			return Index;
		}
	}
	return INDEX_NONE;
}

void UMeshComponent::EmptyOverrideMaterials()
{
	if (OverrideMaterials.Num() > 0)
	{
		OverrideMaterials.Reset();
		MarkRenderStateDirty();
	}
}

TArray<UMaterialInterface*> UMeshComponent::GetMaterials() const
{
	TArray<UMaterialInterface*> Materials;
	for (int32 Index = 0; Index < GetNumMaterials(); ++Index)
	{
		Materials.Add(GetMaterial(Index));
	}
	return Materials;
}
