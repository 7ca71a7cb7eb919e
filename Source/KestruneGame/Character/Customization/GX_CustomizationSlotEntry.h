// FGX_CustomizationSlotEntry: one customization slot of a character: the skeletal mesh component that
// shows it, the mesh to show and the colour parameters put on the component's first material (through
// a dynamic material instance made once and reused while it lives). Every setter applies the entry to
// its component at once. Clearing destroys the component only when the slot owns it.
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Math/Color.h"
#include "Core/String/Name.h"
#include "Engine/Animation/SkeletalMesh.h"
#include "Engine/Animation/SkeletalMeshComponent.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"
#include "Object/UObject/WeakObjectPtr.h"

struct FGX_CustomizationSlotEntry
{
	KSTRUCT(FGX_CustomizationSlotEntry, KPROPERTY(EntryComponent, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(EntryMesh, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(EntryParams, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(SlotOwnsComponentLifetime, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	USkeletalMeshComponent* EntryComponent = nullptr;
	USkeletalMesh* EntryMesh = nullptr;
	TMap<FName, FLinearColor> EntryParams;

	// Stores the component (destroyed by CleanupSlot when bOwnsLifetime), then applies the entry.
	void SetComponent(USkeletalMeshComponent* Component, bool bOwnsLifetime);
	// Stores a valid mesh and applies the entry; a null or destroyed mesh is ignored.
	void UpdateMesh(USkeletalMesh* Mesh);
	// Replaces the parameters, then applies the entry.
	void UpdateParams(const TMap<FName, FLinearColor>& Params);
	// Shows the mesh on the component and puts the parameters on its dynamic material; nothing without
	// both a valid mesh and a valid component, no material without parameters.
	void ApplyCustomizationToMesh();
	// Destroys an owned component, then forgets component, material, mesh and parameters.
	void CleanupSlot();

	bool OwnsComponentLifetime() const { return SlotOwnsComponentLifetime; }
	UMaterialInstanceDynamic* GetDynamicMaterial() const { return DynamicMaterial.Get(); }

protected:
	bool SlotOwnsComponentLifetime = false;

private:
	TWeakObjectPtr<UMaterialInstanceDynamic> DynamicMaterial;
};
