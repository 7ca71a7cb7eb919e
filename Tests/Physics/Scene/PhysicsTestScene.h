// A small scene builder for the collision tests: bodies straight into a world's collision scene, no
// engine objects needed.
#pragma once

#include <gtest/gtest.h>

#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Physics/Scene/CollisionScene.h"
#include "Physics/WorldCollisionQueries.h"

namespace PhysicsTest
{
inline FCollisionBodyFilter BlockAllStatic()
{
	FCollisionBodyFilter Filter;
	Filter.ObjectType = ECC_WorldStatic;
	Filter.Responses = FCollisionResponseContainer(ECR_Block);
	Filter.Mobility = EComponentMobility::Static;
	return Filter;
}

inline FCollisionBodyFilter WithResponse(ECollisionChannel Channel, ECollisionResponse Response, ECollisionChannel ObjectType = ECC_WorldStatic)
{
	FCollisionBodyFilter Filter = BlockAllStatic();
	Filter.ObjectType = ObjectType;
	Filter.Responses.SetResponse(Channel, Response);
	return Filter;
}

struct FTestScene
{
	FWorldCollisionQueries World;

	FCollisionScene& Scene() { return World.GetCollisionScene(); }

	FCollisionBodyId Add(FCollisionBodyDesc Desc)
	{
		const FCollisionBodyId Id = Scene().AddBody(Desc);
		EXPECT_TRUE(Id.IsValid());
		return Id;
	}

	FCollisionBodyId AddBox(const FVector& Center, const FVector& Extent, const FCollisionBodyFilter& Filter = BlockAllStatic(),
		const FQuat& Rotation = FQuat::Identity)
	{
		FCollisionBodyDesc Desc;
		Desc.Filter = Filter;
		Desc.Location = Center;
		Desc.Rotation = Rotation;
		Desc.SimpleElements.Add(FCollisionGeometryElement::MakeBox(Extent));
		return Add(Desc);
	}

	FCollisionBodyId AddSphere(const FVector& Center, float Radius, const FCollisionBodyFilter& Filter = BlockAllStatic())
	{
		FCollisionBodyDesc Desc;
		Desc.Filter = Filter;
		Desc.Location = Center;
		Desc.SimpleElements.Add(FCollisionGeometryElement::MakeSphere(Radius));
		return Add(Desc);
	}

	FCollisionBodyId AddCapsule(const FVector& Center, float Radius, float HalfHeight, const FCollisionBodyFilter& Filter = BlockAllStatic())
	{
		FCollisionBodyDesc Desc;
		Desc.Filter = Filter;
		Desc.Location = Center;
		Desc.SimpleElements.Add(FCollisionGeometryElement::MakeCapsule(Radius, HalfHeight));
		return Add(Desc);
	}

	/** A square of two triangles at height Z, facing up, from -HalfSize to +HalfSize on X and Y. */
	static TSharedPtr<FCollisionTriangleMesh> MakeQuad(double HalfSize, double Z)
	{
		TSharedPtr<FCollisionTriangleMesh> Mesh = MakeShared<FCollisionTriangleMesh>();
		const float H = static_cast<float>(HalfSize);
		const float Height = static_cast<float>(Z);
		Mesh->Vertices = {FVector3f(-H, -H, Height), FVector3f(H, -H, Height), FVector3f(H, H, Height), FVector3f(-H, H, Height)};
		Mesh->Indices = {0, 1, 2, 0, 2, 3};
		return Mesh;
	}

	FCollisionBodyId AddMesh(const TSharedPtr<const FCollisionTriangleMesh>& Mesh, const FVector& Location = FVector(0.0, 0.0, 0.0),
		const FCollisionBodyFilter& Filter = BlockAllStatic())
	{
		FCollisionBodyDesc Desc;
		Desc.Filter = Filter;
		Desc.Location = Location;
		Desc.ComplexMesh = Mesh;
		return Add(Desc);
	}
};

inline void ExpectVectorNear(const FVector& Actual, const FVector& Expected, double Tolerance, const char* What)
{
	EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << What;
	EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << What;
	EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << What;
}
} // namespace PhysicsTest
