// UMeshComponent: a primitive that shows a mesh asset with a material per slot. Each slot shows the
// component's override material when one is set, else the mesh's default material of that slot.
// Slot changes mark the render state dirty; nothing is drawn.
// Leaves out: material relevance, texture streaming, overlay materials, per-section visibility.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Materials/MaterialInterface.h"


class UMeshComponent : public UPrimitiveComponent
{
	KCLASS(UMeshComponent, UPrimitiveComponent, KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(OverrideMaterials, CPF_Edit))

public:
	// Per slot; null entries show the mesh's default.
	TArray<UMaterialInterface*> OverrideMaterials;

	int32 GetNumMaterials() const override;
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	// Sets the override of a slot (the list grows as needed); a negative index is ignored.
	void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) override;
	// The slot of that name (the mesh's slot names); ignored for a name the mesh does not have.
	void SetMaterialByName(FName MaterialSlotName, UMaterialInterface* Material) override;
	TArray<FName> GetMaterialSlotNames() const override;
	int32 GetMaterialIndex(FName MaterialSlotName) const override;
	// Every slot back to the mesh's default.
	void EmptyOverrideMaterials();
	// The materials of all slots, in order.
	TArray<UMaterialInterface*> GetMaterials() const;

protected:
	// The mesh's default material of a slot, its slot count and names (none without a mesh).
	virtual UMaterialInterface* GetDefaultMaterial(int32 ElementIndex) const { return nullptr; }
	virtual int32 GetNumDefaultMaterials() const { return 0; }
	virtual FName GetDefaultMaterialSlotName(int32 ElementIndex) const { return NAME_None; }
};
