/*
 * Builds, changes and removes the bodies of a collision scene, keeping each in a slot of
 * Impl->Bodies and a leaf of Impl->Tree. AddBody turns a description into Bullet shapes and local
 * bounds, then takes the write lock to claim a slot and insert the leaf. An id pairs the slot
 * index with a generation that rises on reuse, so an old id does not match the slot's next body.
 * Calls that change the scene renew Impl->Version under the exclusive lock, while the getters
 * share it. Meshes are checked by Validate before Bullet sees their arrays.
 */
#include "Physics/Scene/CollisionScene.h"

#include <mutex>

#include "Physics/Scene/CollisionSceneImpl.h"
#include "Physics/PhysicalMaterial.h"
#include "Physics/Scene/PhysicsLog.h"

DEFINE_LOG_CATEGORY(LogPhysics);

using namespace KestrunePhysics;

static_assert(sizeof(FVector3f) == 3 * sizeof(float), "mesh vertices are handed to Bullet as packed floats");
// AddBody casts the vertex floats to btScalar pointers, so a double-precision Bullet would misread
// them.
static_assert(sizeof(btScalar) == sizeof(float), "the scene expects Bullet's single-precision build");

namespace
{
/** Bullet's default margins round box corners and inflate hulls; the scene wants exact geometry. */
std::unique_ptr<btConvexShape> MakeElementShape(const FCollisionGeometryElement& Desc, btVector3& OutSize)
{
	// A null result means the element has no volume, and AddBody then drops the whole body. What
	// OutSize holds depends on the type: half extents for a box or hull, the radius in X and Y for
	// a sphere, radius and half height for a capsule.
	switch (Desc.Type)
	{
	case ECollisionGeometryType::Box:
	{
		if (Desc.BoxExtent.X <= 0.0 || Desc.BoxExtent.Y <= 0.0 || Desc.BoxExtent.Z <= 0.0)
		{
			return nullptr;
		}
		OutSize = ToBt(Desc.BoxExtent);
		auto Shape = std::make_unique<btBoxShape>(OutSize);
		Shape->setMargin(0.f);
		return Shape;
	}
	case ECollisionGeometryType::Sphere:
		if (Desc.Radius <= 0.f)
		{
			return nullptr;
		}
		OutSize = btVector3(Desc.Radius, Desc.Radius, 0.f);
		// The margin is left alone here and for capsules, because Bullet uses their radius as the
		// margin.
		return std::make_unique<btSphereShape>(Desc.Radius);
	case ECollisionGeometryType::Capsule:
	{
		if (Desc.Radius <= 0.f)
		{
			return nullptr;
		}
		// HalfHeight includes the round caps, so it cannot be less than the radius. Bullet instead
		// wants the distance between the cap centres: radius 30 and half height 90 give 120, while
		// half height 20 is raised to 30 and gives 0, a plain sphere.
		const float HalfHeight = Desc.HalfHeight < Desc.Radius ? Desc.Radius : Desc.HalfHeight;
		OutSize = btVector3(Desc.Radius, HalfHeight, 0.f);
		return std::make_unique<btCapsuleShapeZ>(Desc.Radius, 2.f * (HalfHeight - Desc.Radius));
	}
	case ECollisionGeometryType::Convex:
	{
		// Fewer than four points cannot enclose a volume.
		if (Desc.ConvexVertices.Num() < 4)
		{
			return nullptr;
		}
		auto Shape = std::make_unique<btConvexHullShape>();
		for (const FVector& Vertex : Desc.ConvexVertices)
		{
			// Passing false puts off the bounds update, which would otherwise run again for each
			// point; recalcLocalAabb does it once after the loop.
			Shape->addPoint(ToBt(Vertex), false);
		}
		Shape->recalcLocalAabb();
		Shape->setMargin(0.f);
		btVector3 Min, Max;
		Shape->getAabb(btTransform::getIdentity(), Min, Max);
		OutSize = (Max - Min) * 0.5f;
		return Shape;
	}
	}
	return nullptr;
}

void GrowBounds(btVector3& Min, btVector3& Max, const btVector3& PointMin, const btVector3& PointMax)
{
	Min.setMin(PointMin);
	Max.setMax(PointMax);
}
} // namespace

btDbvtVolume FSceneBody::ComputeWorldVolume() const
{
	// Transformed box of the local bounds.
	const btVector3 Center = (LocalMin + LocalMax) * 0.5f;
	// Multiplying the half extents by the absolute rotation matrix gives the tightest axis-aligned
	// box around the rotated one. Half extents (1, 2, 0) turned 90 degrees about Z become (2, 1,
	// 0).
	const btVector3 Extent = (LocalMax - LocalMin) * 0.5f;
	const btMatrix3x3 Abs = World.getBasis().absolute();
	const btVector3 WorldCenter = World * Center;
	const btVector3 WorldExtent(Abs[0].dot(Extent), Abs[1].dot(Extent), Abs[2].dot(Extent));
	return btDbvtVolume::FromCE(WorldCenter, WorldExtent);
}

UPhysicalMaterial* FCollisionTriangleMesh::GetTriangleMaterial(int32 TriangleIndex) const
{
	// Null means the triangle has no material of its own. A mesh with an empty MaterialIndices
	// array gets that answer for every triangle.
	if (TriangleIndex < 0 || TriangleIndex >= MaterialIndices.Num())
	{
		return nullptr;
	}
	const int32 MaterialIndex = MaterialIndices[TriangleIndex];
	// Validate does not compare material indices with Materials, so an index past its end ends up
	// here as null.
	return MaterialIndex < Materials.Num() ? Materials[MaterialIndex].Get() : nullptr;
}

const TCHAR* FCollisionTriangleMesh::Validate() const
{
	if (Indices.Num() == 0 || Indices.Num() % 3 != 0)
	{
		return TEXT("the index count is not a positive multiple of three");
	}
	for (int32 Index : Indices)
	{
		if (Index < 0 || Index >= Vertices.Num())
		{
			return TEXT("an index points outside the vertex array");
		}
	}
	// The triangle tree packs a triangle index into 21 bits.
	if (NumTriangles() >= (1 << 21))
	{
		return TEXT("more than 2097151 triangles in one mesh; split it into several bodies");
	}
	if (MaterialIndices.Num() != 0 && MaterialIndices.Num() != NumTriangles())
	{
		return TEXT("the material index count differs from the triangle count");
	}
	return TEXT("");
}

TSharedPtr<FCollisionTriangleMesh> FCollisionTriangleMesh::MakeHeightfield(int32 NumX, int32 NumY, float CellSize,
	const TArray<float>& Heights, const TArray<uint16>& CellMaterials, const TArray<TWeakObjectPtr<UPhysicalMaterial>>& InMaterials)
{
	if (NumX < 2 || NumY < 2 || CellSize <= 0.f || Heights.Num() != NumX * NumY)
	{
		UE_LOG(LogPhysics, Error, TEXT("Heightfield of %d x %d samples with %d heights and cell size %f is malformed"), NumX, NumY,
			Heights.Num(), CellSize);
		return nullptr;
	}
	const int32 NumCells = (NumX - 1) * (NumY - 1);
	if (CellMaterials.Num() != 0 && CellMaterials.Num() != NumCells)
	{
		UE_LOG(LogPhysics, Error, TEXT("Heightfield has %d cell materials for %d cells"), CellMaterials.Num(), NumCells);
		return nullptr;
	}
	TSharedPtr<FCollisionTriangleMesh> Mesh = MakeShared<FCollisionTriangleMesh>();
	Mesh->Vertices.Reserve(NumX * NumY);
	for (int32 Y = 0; Y < NumY; ++Y)
	{
		for (int32 X = 0; X < NumX; ++X)
		{
			// Samples are stored row by row with X running fastest, and the index arithmetic below
			// relies on that order.
			Mesh->Vertices.Add(FVector3f(X * CellSize, Y * CellSize, Heights[Y * NumX + X]));
		}
	}
	Mesh->Indices.Reserve(NumCells * 6);
	for (int32 Y = 0; Y + 1 < NumY; ++Y)
	{
		for (int32 X = 0; X + 1 < NumX; ++X)
		{
			// With NumX = 3, the cell at X = 1, Y = 0 has corners 1, 2, 4 and 5 and yields
			// triangles (1, 2, 5) and (1, 5, 4).
			const int32 V00 = Y * NumX + X;
			const int32 V10 = V00 + 1;
			const int32 V01 = V00 + NumX;
			const int32 V11 = V01 + 1;
			// Counter-clockwise from above, so the face normals point up.
			Mesh->Indices.Add(V00);
			Mesh->Indices.Add(V10);
			Mesh->Indices.Add(V11);
			Mesh->Indices.Add(V00);
			Mesh->Indices.Add(V11);
			Mesh->Indices.Add(V01);
			if (CellMaterials.Num() != 0)
			{
				// Cells have one column fewer than samples, hence the different row stride. The
				// index is added twice because each cell makes two triangles, which keeps
				// MaterialIndices parallel to the triangles.
				const uint16 Material = CellMaterials[Y * (NumX - 1) + X];
				Mesh->MaterialIndices.Add(Material);
				Mesh->MaterialIndices.Add(Material);
			}
		}
	}
	Mesh->Materials = InMaterials;
	return Mesh;
}

FCollisionScene::FCollisionScene() : Impl(std::make_unique<FImpl>()) {}

FCollisionScene::~FCollisionScene()
{
	Reset();
}

FCollisionBodyId FCollisionScene::AddBody(const FCollisionBodyDesc& Desc)
{
	// Shapes (and the mesh tree, which may be large) are built before the lock is taken.
	auto Body = std::make_unique<FSceneBody>();
	Body->Filter = Desc.Filter;
	Body->Owner = Desc.Owner;
	Body->Material = Desc.PhysMaterial;
	Body->TraceFlag = Desc.TraceFlag;
	Body->World = MakeTransform(Desc.Location, Desc.Rotation);
	Body->WorldInverse = Body->World.inverse();
	// The bounds start inside out, so the first GrowBounds call replaces them entirely. A body
	// that never grows them has no geometry and is turned away before they are used.
	Body->LocalMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
	Body->LocalMax = -Body->LocalMin;

	for (int32 ElementIndex = 0; ElementIndex < Desc.SimpleElements.Num(); ++ElementIndex)
	{
		const FCollisionGeometryElement& ElementDesc = Desc.SimpleElements[ElementIndex];
		FSceneElement Element;
		Element.Type = ElementDesc.Type;
		Element.Shape = MakeElementShape(ElementDesc, Element.Size);
		if (!Element.Shape)
		{
			UE_LOG(LogPhysics, Error, TEXT("Collision element %d of a body has no volume; the body is not added"), ElementIndex);
			return FCollisionBodyId();
		}
		Element.Local = MakeTransform(ElementDesc.Center, ElementDesc.Rotation);
		btVector3 Min, Max;
		// Passing the element's local transform gives bounds in body space, where those of all
		// elements and the mesh can be merged.
		Element.Shape->getAabb(Element.Local, Min, Max);
		GrowBounds(Body->LocalMin, Body->LocalMax, Min, Max);
		Body->Elements.push_back(std::move(Element));
	}

	if (Desc.ComplexMesh)
	{
		const FCollisionTriangleMesh& Mesh = *Desc.ComplexMesh;
		// This must come before Bullet gets the arrays, since building the tree follows every
		// index into the vertices.
		const TCHAR* Problem = Mesh.Validate();
		if (Problem[0] != 0)
		{
			UE_LOG(LogPhysics, Error, TEXT("Collision mesh rejected: %s"), Problem);
			return FCollisionBodyId();
		}
		// Bullet keeps only raw pointers into the mesh arrays, so the body holds a reference to
		// keep them alive.
		Body->Mesh = Desc.ComplexMesh;
		// Bullet reads the shared, immutable arrays in place.
		Body->MeshInterface = std::make_unique<btTriangleIndexVertexArray>(Mesh.NumTriangles(), const_cast<int32*>(Mesh.Indices.GetData()),
			static_cast<int>(3 * sizeof(int32)), Mesh.Vertices.Num(), const_cast<btScalar*>(&Mesh.Vertices.GetData()->X),
			static_cast<int>(sizeof(FVector3f)));
		// The two flags ask for quantized bounds and for the triangle tree to be built right now,
		// while no lock is held.
		Body->MeshShape = std::make_unique<btBvhTriangleMeshShape>(Body->MeshInterface.get(), true, true);
		btVector3 Min, Max;
		Body->MeshShape->getAabb(btTransform::getIdentity(), Min, Max);
		GrowBounds(Body->LocalMin, Body->LocalMax, Min, Max);
	}

	if (!Body->HasSimple() && !Body->HasComplex())
	{
		UE_LOG(LogPhysics, Warning, TEXT("A collision body without geometry is not added"));
		return FCollisionBodyId();
	}

	std::unique_lock Guard(Impl->Lock);
	Impl->Version = FImpl::NewVersion();
	int32 Index;
	if (!Impl->FreeSlots.empty())
	{
		Index = Impl->FreeSlots.back();
		Impl->FreeSlots.pop_back();
		// The old generation has to be read before the next line destroys the husk that holds it.
		Body->Generation = Impl->Bodies[Index]->Generation + 1;
		Impl->Bodies[Index] = std::move(Body);
	}
	else
	{
		Index = static_cast<int32>(Impl->Bodies.size());
		Body->Generation = 1;
		Impl->Bodies.push_back(std::move(Body));
	}
	FSceneBody& Stored = *Impl->Bodies[Index];
	Stored.bAlive = true;
	// The leaf's data pointer carries the slot index itself, not an address, so slot 0 is stored
	// as a null pointer and is still valid.
	Stored.Leaf = Impl->Tree.insert(Stored.ComputeWorldVolume(), reinterpret_cast<void*>(static_cast<intptr_t>(Index)));
	// One small rebalancing pass per insertion spreads the cost of keeping the tree in shape.
	Impl->Tree.optimizeIncremental(1);
	++Impl->NumAlive;
	return FCollisionBodyId{Index, Stored.Generation};
}

bool FCollisionScene::RemoveBody(FCollisionBodyId Id)
{
	// Declared outside the locked block so that it is destroyed after the guard has released the
	// lock.
	std::unique_ptr<FSceneBody> Removed;
	{
		std::unique_lock Guard(Impl->Lock);
		// The version is renewed before the lookup, so a call with a stale id renews it too.
		Impl->Version = FImpl::NewVersion();
		FSceneBody* Body = Impl->Find(Id);
		if (Body == nullptr)
		{
			return false;
		}
		Impl->Tree.remove(Body->Leaf);
		// Keep a husk in the slot so that the next body there gets a new generation.
		auto Husk = std::make_unique<FSceneBody>();
		Husk->Generation = Body->Generation;
		Removed = std::move(Impl->Bodies[Id.Index]);
		Impl->Bodies[Id.Index] = std::move(Husk);
		Impl->FreeSlots.push_back(Id.Index);
		--Impl->NumAlive;
	}
	// Shapes are freed outside the lock.
	return true;
}

bool FCollisionScene::SetBodyTransform(FCollisionBodyId Id, const FVector& Location, const FQuat& Rotation)
{
	std::unique_lock Guard(Impl->Lock);
	Impl->Version = FImpl::NewVersion();
	FSceneBody* Body = Impl->Find(Id);
	if (Body == nullptr)
	{
		return false;
	}
	Body->World = MakeTransform(Location, Rotation);
	Body->WorldInverse = Body->World.inverse();
	// Bullet's update takes the volume by non-const reference, so it needs a named variable. The
	// leaf pointer stays valid after the update.
	btDbvtVolume Volume = Body->ComputeWorldVolume();
	Impl->Tree.update(Body->Leaf, Volume);
	return true;
}

bool FCollisionScene::SetBodyFilter(FCollisionBodyId Id, const FCollisionBodyFilter& Filter)
{
	std::unique_lock Guard(Impl->Lock);
	Impl->Version = FImpl::NewVersion();
	FSceneBody* Body = Impl->Find(Id);
	if (Body == nullptr)
	{
		return false;
	}
	Body->Filter = Filter;
	return true;
}

bool FCollisionScene::SetBodyMaterial(FCollisionBodyId Id, const TWeakObjectPtr<UPhysicalMaterial>& Material)
{
	std::unique_lock Guard(Impl->Lock);
	Impl->Version = FImpl::NewVersion();
	FSceneBody* Body = Impl->Find(Id);
	if (Body == nullptr)
	{
		return false;
	}
	Body->Material = Material;
	return true;
}

bool FCollisionScene::IsValidBody(FCollisionBodyId Id) const
{
	std::shared_lock Guard(Impl->Lock);
	return Impl->Find(Id) != nullptr;
}

FBox FCollisionScene::GetBodyBounds(FCollisionBodyId Id) const
{
	std::shared_lock Guard(Impl->Lock);
	const FSceneBody* Body = Impl->Find(Id);
	if (Body == nullptr)
	{
		return FBox(ForceInit);
	}
	const btDbvtVolume Volume = Body->ComputeWorldVolume();
	return FBox(ToVector(Volume.Mins()), ToVector(Volume.Maxs()));
}

int32 FCollisionScene::GetNumBodies() const
{
	std::shared_lock Guard(Impl->Lock);
	return Impl->NumAlive;
}

void FCollisionScene::Reset()
{
	std::vector<std::unique_ptr<FSceneBody>> Removed;
	{
		std::unique_lock Guard(Impl->Lock);
		Impl->Version = FImpl::NewVersion();
		Impl->Tree.clear();
		for (int32 Index = 0; Index < static_cast<int32>(Impl->Bodies.size()); ++Index)
		{
			std::unique_ptr<FSceneBody>& Slot = Impl->Bodies[Index];
			// Slots emptied by RemoveBody are already in FreeSlots. Listing one twice would give
			// the same slot to two bodies.
			if (Slot->bAlive)
			{
				auto Husk = std::make_unique<FSceneBody>();
				// Copied before Slot is moved from, so ids handed out before the reset stay stale
				// once the slot is reused.
				Husk->Generation = Slot->Generation;
				Removed.push_back(std::move(Slot));
				Slot = std::move(Husk);
				Impl->FreeSlots.push_back(Index);
			}
		}
		Impl->NumAlive = 0;
	}
}
