// UStaticMesh: a mesh asset as far as gameplay code sees it: its triangles (which also serve as complex
// collision), their bounds, a body setup with simple collision elements and the default body instance
// (collision profile), the generate-mesh-distance-field build flag and the asset user data list.
// Meshes are built synchronously when their geometry is set (or loaded), so the body setup can always be
// read. As a content asset (JSON) a mesh names its "Vertices", "Indices" (three per triangle),
// "bGenerateMeshDistanceField", an instanced "BodySetup", instanced "AssetUserData" entries and its
// material slots, "StaticMaterials" ({"MaterialSlotName", "MaterialInterface"} each: the slot's name and
// default material); a mesh whose loaded triangles are malformed keeps none (logged), and a mesh with two
// slots of one name fails to load.
// Leaves out: render data, LODs and sections, sockets, nanite and source models, cooking.
//
// Game thread only.
#pragma once

#include "Engine/Assets/AssetDataCheck.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Collision/BoxSphereBounds.h"
#include "Engine/Materials/MaterialInterface.h"
#include "Engine/StaticMesh/Interface_AssetUserData.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"
#include "Physics/Shapes/CollisionGeometry.h"

class UBodySetup;

/** One material slot of a mesh: its name and default material. */
struct FStaticMaterial
{
	KSTRUCT(FStaticMaterial, KPROPERTY(MaterialInterface, CPF_Edit), KPROPERTY(MaterialSlotName, CPF_Edit))
	bool operator==(const FStaticMaterial&) const = default;

	UMaterialInterface* MaterialInterface = nullptr;
	FName MaterialSlotName;
};

class UStaticMesh : public UObject, public IInterface_AssetUserData
{
	KCLASS_DECLARE(UStaticMesh, UObject)

public:
	/**
	 * Replaces the triangles (three vertex indices each, counter-clockwise seen from outside) and
	 * recomputes the bounds. False, with the mesh unchanged and an error in the log, when the data is
	 * malformed (index count not a multiple of three, an index out of range, a non-finite vertex).
	 */
	bool SetGeometry(const TArray<FVector3f>& Vertices, const TArray<int32>& Indices);
	/** The triangles as shared collision data; null for a mesh without triangles. */
	const TSharedPtr<const FCollisionTriangleMesh>& GetTriangleMesh() const { return TriangleMesh; }
	int32 GetNumTriangles() const { return TriangleMesh ? TriangleMesh->NumTriangles() : 0; }

	/** Local bounds of the triangles; zero bounds at the origin without any. */
	FBoxSphereBounds GetBounds() const { return ExtendedBounds; }
	/** Local box of the triangles; an invalid box without any. */
	FBox GetBoundingBox() const { return BoundingBox; }

	UBodySetup* GetBodySetup() const { return BodySetup; }
	/** Makes the body setup when the mesh has none (profile "BlockAll"). */
	void CreateBodySetup();

	bool bGenerateMeshDistanceField = false;

	/** Material slots, in element order. */
	TArray<FStaticMaterial> StaticMaterials;
	const TArray<FStaticMaterial>& GetStaticMaterials() const { return StaticMaterials; }
	void SetStaticMaterials(const TArray<FStaticMaterial>& InStaticMaterials) { StaticMaterials = InStaticMaterials; }
	/** The default material of a slot; null outside the slots. */
	UMaterialInterface* GetMaterial(int32 MaterialIndex) const;
	/** The slot of that name, INDEX_NONE when none has it. */
	int32 GetMaterialIndex(FName MaterialSlotName) const;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Why the loaded data cannot be used (false with OutError), for IsDataValid.
	bool CheckData(FString& OutError) const;

public:
	/** Builds the loaded triangles and body setup. */
	void PostLoad() override;

	// IInterface_AssetUserData
	void AddAssetUserData(UAssetUserData* InUserData) override { FAssetUserDataList::Add(AssetUserData, InUserData); }
	UAssetUserData* GetAssetUserDataOfClass(const UClass* InUserDataClass) override { return FAssetUserDataList::GetOfClass(AssetUserData, InUserDataClass); }
	void RemoveUserDataOfClass(const UClass* InUserDataClass) override { FAssetUserDataList::RemoveOfClass(AssetUserData, InUserDataClass); }
	const TArray<UAssetUserData*>* GetAssetUserDataArray() const override { return &AssetUserData; }

private:
	/** The triangles as set or loaded (the source of TriangleMesh). */
	TArray<FVector3f> Vertices;
	TArray<int32> Indices;
	TSharedPtr<const FCollisionTriangleMesh> TriangleMesh;
	FBox BoundingBox = FBox(ForceInit);
	FBoxSphereBounds ExtendedBounds;
	UBodySetup* BodySetup = nullptr;
	TArray<UAssetUserData*> AssetUserData;
};
