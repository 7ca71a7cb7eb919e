// Geometry a collision body is made of, in the body's own frame:
//  - simple elements (box, sphere, capsule along Z, convex hull), each with a local offset and rotation;
//  - one triangle mesh (complex collision), with an optional material index per triangle. A heightfield
//    is a triangle mesh built from a regular grid of heights (FCollisionTriangleMesh::MakeHeightfield).
// Scale is baked into the geometry by whoever builds it: bodies have location and rotation only.
// Meshes are immutable once shared with the scene (TSharedPtr<const ...>), so several bodies may use one.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/WeakObjectPtr.h"

class UPhysicalMaterial;

enum class ECollisionGeometryType : uint8
{
	Box,
	Sphere,
	/** Z-up capsule: Radius and HalfHeight (half the full height, caps included). */
	Capsule,
	Convex,
};

struct FCollisionGeometryElement
{
	ECollisionGeometryType Type = ECollisionGeometryType::Box;
	FVector Center = FVector(0.0, 0.0, 0.0);
	FQuat Rotation = FQuat::Identity;
	FVector BoxExtent = FVector(0.0, 0.0, 0.0);
	float Radius = 0.f;
	float HalfHeight = 0.f;
	/** Points of a convex hull; the hull of these points is the element. */
	TArray<FVector> ConvexVertices;

	static FCollisionGeometryElement MakeBox(const FVector& HalfExtent, const FVector& InCenter = FVector(0.0, 0.0, 0.0),
		const FQuat& InRotation = FQuat::Identity)
	{
		FCollisionGeometryElement Element;
		Element.Type = ECollisionGeometryType::Box;
		Element.BoxExtent = HalfExtent;
		Element.Center = InCenter;
		Element.Rotation = InRotation;
		return Element;
	}
	static FCollisionGeometryElement MakeSphere(float InRadius, const FVector& InCenter = FVector(0.0, 0.0, 0.0))
	{
		FCollisionGeometryElement Element;
		Element.Type = ECollisionGeometryType::Sphere;
		Element.Radius = InRadius;
		Element.Center = InCenter;
		return Element;
	}
	static FCollisionGeometryElement MakeCapsule(float InRadius, float InHalfHeight, const FVector& InCenter = FVector(0.0, 0.0, 0.0),
		const FQuat& InRotation = FQuat::Identity)
	{
		FCollisionGeometryElement Element;
		Element.Type = ECollisionGeometryType::Capsule;
		Element.Radius = InRadius;
		Element.HalfHeight = InHalfHeight < InRadius ? InRadius : InHalfHeight;
		Element.Center = InCenter;
		Element.Rotation = InRotation;
		return Element;
	}
	static FCollisionGeometryElement MakeConvex(const TArray<FVector>& Vertices)
	{
		FCollisionGeometryElement Element;
		Element.Type = ECollisionGeometryType::Convex;
		Element.ConvexVertices = Vertices;
		return Element;
	}
};

struct FCollisionTriangleMesh
{
	TArray<FVector3f> Vertices;
	/** Three vertex indices per triangle, counter-clockwise seen from the side the face normal points to. */
	TArray<int32> Indices;
	/** Per triangle: an index into Materials; empty when every triangle uses the body's material. */
	TArray<uint16> MaterialIndices;
	TArray<TWeakObjectPtr<UPhysicalMaterial>> Materials;

	int32 NumTriangles() const { return Indices.Num() / 3; }

	/** The material of one triangle, or nullptr when the mesh carries none for it. */
	UPhysicalMaterial* GetTriangleMaterial(int32 TriangleIndex) const;

	/** Empty string when the mesh is usable; otherwise what is wrong with it. */
	const TCHAR* Validate() const;

	/**
	 * A heightfield over NumX x NumY samples spaced CellSize apart, sample (X, Y) at
	 * (X * CellSize, Y * CellSize, Heights[Y * NumX + X]) in the body frame. Two triangles per cell,
	 * face normals up; triangle 2 * (Y * (NumX - 1) + X) and the next one belong to cell (X, Y).
	 * CellMaterials (empty, or one per cell) index into Materials.
	 */
	static TSharedPtr<FCollisionTriangleMesh> MakeHeightfield(int32 NumX, int32 NumY, float CellSize, const TArray<float>& Heights,
		const TArray<uint16>& CellMaterials = TArray<uint16>(),
		const TArray<TWeakObjectPtr<UPhysicalMaterial>>& InMaterials = TArray<TWeakObjectPtr<UPhysicalMaterial>>());
};
