// USkeletalMesh: a skinned mesh asset as gameplay code sees it: its bounds, its sockets (named places
// relative to the mesh), its material slots, the names of its morph targets and the anim instance class
// that post-processes every pose. As content (JSON): "Bounds" (a box), "Sockets"
// ({"SocketName", "RelativeLocation", "RelativeRotation", "RelativeScale"} each), "Materials"
// ({"MaterialSlotName", "MaterialInterface"} each), "MorphTargets" (names) and "PostProcessAnimBlueprint"
// (a class). A mesh whose bounds are inverted or that names a socket, slot or morph target twice fails to
// load with an error naming the file.
// Leaves out: the skeleton, bones and skin weights, LODs, render data and physics assets (no skinning).
//
// Game thread only.
#pragma once

#include "Engine/Assets/AssetDataCheck.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Engine/Animation/AnimInstance.h"
#include "Engine/Collision/BoxSphereBounds.h"
#include "Engine/Materials/MaterialInterface.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

struct FSkeletalMeshSocket
{
	KSTRUCT(FSkeletalMeshSocket, KPROPERTY(SocketName, CPF_Edit), KPROPERTY(RelativeLocation, CPF_Edit),
		KPROPERTY(RelativeRotation, CPF_Edit), KPROPERTY(RelativeScale, CPF_Edit))
	bool operator==(const FSkeletalMeshSocket&) const = default;

	FName SocketName;
	FVector RelativeLocation = FVector::ZeroVector;
	FRotator RelativeRotation = FRotator::ZeroRotator;
	FVector RelativeScale = FVector(1.0, 1.0, 1.0);

	FTransform GetLocalTransform() const { return FTransform(RelativeRotation, RelativeLocation, RelativeScale); }
};

struct FSkeletalMaterial
{
	KSTRUCT(FSkeletalMaterial, KPROPERTY(MaterialInterface, CPF_Edit), KPROPERTY(MaterialSlotName, CPF_Edit))
	bool operator==(const FSkeletalMaterial&) const = default;

	UMaterialInterface* MaterialInterface = nullptr;
	FName MaterialSlotName;
};

class USkeletalMesh : public UObject
{
	KCLASS_DECLARE(USkeletalMesh, UObject)

public:
	FBox Bounds = FBox(FVector::ZeroVector, FVector::ZeroVector);
	TArray<FSkeletalMeshSocket> Sockets;
	TArray<FSkeletalMaterial> Materials;
	TArray<FName> MorphTargets;
	TSubclassOf<UAnimInstance> PostProcessAnimBlueprint;

	FBoxSphereBounds GetBounds() const { return FBoxSphereBounds(Bounds); }
	const FSkeletalMeshSocket* FindSocket(FName InSocketName) const;
	const TArray<FSkeletalMaterial>& GetMaterials() const { return Materials; }
	bool HasMorphTarget(FName MorphTargetName) const { return MorphTargets.Contains(MorphTargetName); }
	TSubclassOf<UAnimInstance> GetPostProcessAnimBlueprint() const { return PostProcessAnimBlueprint; }

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Why the loaded data cannot be used (false with OutError), for IsDataValid.
	bool CheckData(FString& OutError) const;
};
