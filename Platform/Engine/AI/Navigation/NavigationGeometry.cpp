// Gathering the navigation-relevant collision of a world for the navigation mesh generator: static
// geometry as triangles, dynamic obstacles as area boxes.

#include "Engine/AI/Navigation/RecastNavMesh.h"

#include "Engine/AI/Navigation/NavAreaBase.h"
#include "Engine/AI/Navigation/NavigationSystem.h"

#include "Engine/Collision/BodySetup.h"
#include "Engine/Collision/CollisionMeshComponent.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/StaticMesh/InstancedStaticMeshComponent.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

namespace
{

	void AddMesh(FNavigationGeometry& Geometry, const FCollisionTriangleMesh& Mesh, const FTransform& Transform)
	{
		// Mesh indices count from the mesh's own first vertex, so they are shifted by the number
		// of vertices already gathered: with 8 present, index 2 becomes 10. The count has to be
		// read before the new vertices go in.
		const int32 Base = Geometry.Vertices.Num();
		for (const FVector3f& Vertex : Mesh.Vertices)
		{
			Geometry.Vertices.Add(Transform.TransformPosition(FVector(Vertex.X, Vertex.Y, Vertex.Z)));
		}
		for (const int32 Index : Mesh.Indices)
		{
			Geometry.Indices.Add(Base + Index);
		}
	}

	// Elements in the frame Transform (without scale; the elements carry it). Round and convex elements
	// are taken as their boxes.
	void AddElements(FNavigationGeometry& Geometry, const TArray<FCollisionGeometryElement>& Elements, const FTransform& Transform)
	{
		for (const FCollisionGeometryElement& Element : Elements)
		{
			FVector Center = Element.Center;
			FVector Extent(0.0, 0.0, 0.0);
			switch (Element.Type)
			{
			case ECollisionGeometryType::Box:
				Extent = Element.BoxExtent;
				break;
			case ECollisionGeometryType::Sphere:
				Extent = FVector(Element.Radius, Element.Radius, Element.Radius);
				break;
			case ECollisionGeometryType::Capsule:
				Extent = FVector(Element.Radius, Element.Radius, Element.HalfHeight);
				break;
			case ECollisionGeometryType::Convex:
			{
				if (Element.ConvexVertices.IsEmpty())
				{
					// Continues the element loop, not the switch, so a hull without vertices adds
					// no box.
					continue;
				}
				FBox Box(ForceInit);
				for (const FVector& Vertex : Element.ConvexVertices)
				{
					Box += Vertex;
				}
				// Hull vertices are relative to the element and need not be centred on it, so the
				// box centre is rotated before it is added. Vertices with X from 0 to 10 give a
				// centre offset of 5 and an extent of 5; under a 90 degree yaw that offset points
				// along Y.
				Center = Element.Center + Element.Rotation.RotateVector(Box.GetCenter());
				Extent = Box.GetExtent();
				break;
			}
			}
			// The element's own rotation applies first, then the frame's.
			Geometry.AddBox(Transform.TransformPositionNoScale(Center), Extent, Transform.GetRotation() * Element.Rotation);
		}
	}

	// Keeps rotation and location for elements whose dimensions already include the scale, so that
	// it is not applied twice.
	FTransform WithoutScale(const FTransform& Transform)
	{
		return FTransform(Transform.GetRotation(), Transform.GetLocation());
	}

	// Adds either the simple shapes or the triangles of a mesh, not both. Simple shapes win when
	// there are some, unless the component's flag or the body setup asks for complex collision as
	// simple.
	void AddStaticMesh(FNavigationGeometry& Geometry, const UStaticMesh& Mesh, const FTransform& Transform, ECollisionTraceFlag Flag)
	{
		TArray<FCollisionGeometryElement> Elements;
		if (const UBodySetup* BodySetup = Mesh.GetBodySetup(); BodySetup && Flag != CTF_UseComplexAsSimple && BodySetup->CollisionTraceFlag != CTF_UseComplexAsSimple)
		{
			BodySetup->AggGeom.GetCollisionElements(Transform.GetScale3D(), Elements);
		}
		if (!Elements.IsEmpty())
		{
			AddElements(Geometry, Elements, WithoutScale(Transform));
		}
		else if (const TSharedPtr<const FCollisionTriangleMesh>& Triangles = Mesh.GetTriangleMesh())
		{
			// The triangles are unscaled, so they take the full transform, unlike the elements
			// above.
			AddMesh(Geometry, *Triangles, Transform);
		}
	}

	void AddObstacle(FNavigationGeometry& Geometry, const UShapeComponent& Shape)
	{
		const FTransform& Transform = Shape.GetComponentTransform();
		FNavigationAreaModifier Modifier;
		Modifier.Center = Transform.GetLocation();
		Modifier.Rotation = Transform.GetRotation();
		// An obstacle with no area class set gets the null area and so carves a hole.
		Modifier.AreaId = FNavigationAreaIds::GetAreaId(Shape.AreaClass.Get() ? Shape.AreaClass.Get() : UNavArea_Null::StaticClass());
		if (const UBoxComponent* Box = Cast<UBoxComponent>(&Shape))
		{
			Modifier.HalfExtent = Box->GetScaledBoxExtent();
		}
		else if (const USphereComponent* Sphere = Cast<USphereComponent>(&Shape))
		{
			const double Radius = Sphere->GetScaledSphereRadius();
			Modifier.HalfExtent = FVector(Radius, Radius, Radius);
		}
		else if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(&Shape))
		{
			const double Radius = Capsule->GetScaledCapsuleRadius();
			Modifier.HalfExtent = FVector(Radius, Radius, Capsule->GetScaledCapsuleHalfHeight());
		}
		else
		{
			// Other shape kinds have no box equivalent here and leave no modifier behind.
			return;
		}
		Geometry.Modifiers.Add(Modifier);
	}

	void AddComponent(FNavigationGeometry& Geometry, const UPrimitiveComponent& Component)
	{
		const FTransform& Transform = Component.GetComponentTransform();
		// The first matching cast wins, so a derived component type has to be tested before its
		// base. A component that matches no branch contributes nothing.
		if (const UBoxComponent* Box = Cast<UBoxComponent>(&Component))
		{
			Geometry.AddBox(Transform.GetLocation(), Box->GetScaledBoxExtent(), Transform.GetRotation());
		}
		else if (const USphereComponent* Sphere = Cast<USphereComponent>(&Component))
		{
			const double Radius = Sphere->GetScaledSphereRadius();
			Geometry.AddBox(Transform.GetLocation(), FVector(Radius, Radius, Radius), Transform.GetRotation());
		}
		else if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(&Component))
		{
			const double Radius = Capsule->GetScaledCapsuleRadius();
			Geometry.AddBox(Transform.GetLocation(), FVector(Radius, Radius, Capsule->GetScaledCapsuleHalfHeight()), Transform.GetRotation());
		}
		else if (const UCollisionMeshComponent* MeshComponent = Cast<UCollisionMeshComponent>(&Component))
		{
			if (const TSharedPtr<const FCollisionTriangleMesh>& Mesh = MeshComponent->GetCollisionMesh())
			{
				AddMesh(Geometry, *Mesh, Transform);
			}
			// Simple elements are added on top of the triangles here, whereas AddStaticMesh picks
			// one of the two.
			TArray<FCollisionGeometryElement> Scaled;
			const FVector Scale = Transform.GetScale3D();
			// Each element is taken by value, so scaling it leaves the component's own collision
			// unchanged.
			for (FCollisionGeometryElement Element : MeshComponent->GetSimpleCollision())
			{
				Element.Center = Element.Center * Scale;
				// The centre keeps the sign of the scale, so mirroring moves it across, while the
				// extent must stay positive. With an X scale of -2, centre 10 and extent 5 become
				// -20 and 10.
				Element.BoxExtent = Element.BoxExtent * Scale.GetAbs();
				for (FVector& Vertex : Element.ConvexVertices)
				{
					Vertex = Vertex * Scale;
				}
				Scaled.Add(MoveTemp(Element));
			}
			AddElements(Geometry, Scaled, WithoutScale(Transform));
		}
		else if (const UHeightfieldComponent* Heightfield = Cast<UHeightfieldComponent>(&Component))
		{
			if (const TSharedPtr<const FCollisionTriangleMesh>& Mesh = Heightfield->GetCollisionMesh())
			{
				AddMesh(Geometry, *Mesh, Transform);
			}
		}
		else if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(&Component))
		{
			if (const UStaticMesh* Mesh = Instanced->GetStaticMesh())
			{
				for (int32 Index = 0; Index < Instanced->GetInstanceCount(); ++Index)
				{
					FTransform InstanceTransform;
					// The last argument requests world space, the space of all gathered geometry.
					// An instance whose transform cannot be fetched is skipped.
					if (Instanced->GetInstanceTransform(Index, InstanceTransform, true))
					{
						AddStaticMesh(Geometry, *Mesh, InstanceTransform, Instanced->GetCollisionTraceFlag());
					}
				}
			}
		}
		else if (const UStaticMeshComponent* StaticMesh = Cast<UStaticMeshComponent>(&Component))
		{
			if (const UStaticMesh* Mesh = StaticMesh->GetStaticMesh())
			{
				AddStaticMesh(Geometry, *Mesh, Transform, StaticMesh->GetCollisionTraceFlag());
			}
		}
	}
}

void FNavigationGeometry::AddTriangle(const FVector& A, const FVector& B, const FVector& C)
{
	// Every call adds three new vertices without sharing any with earlier triangles, and the
	// winding is the order of the arguments.
	const int32 Base = Vertices.Num();
	Vertices.Add(A);
	Vertices.Add(B);
	Vertices.Add(C);
	Indices.Add(Base);
	Indices.Add(Base + 1);
	Indices.Add(Base + 2);
}

// Adds the box as 12 triangles and, if it stands upright, also records it in SolidBoxes, so an
// upright box appears in both lists.
void FNavigationGeometry::AddBox(const FVector& Center, const FVector& HalfExtent, const FQuat& Rotation)
{
	// Rotates the up axis and checks that it still points up. Pure yaw passes, a tilt of more than
	// about 0.8 degrees fails, and so does an upside-down box, whose Z is -1.
	if (FMath::Abs(Rotation.RotateVector(FVector(0.0, 0.0, 1.0)).Z - 1.0) < 1.e-4)
	{
		FNavigationAreaModifier Solid;
		Solid.Center = Center;
		Solid.HalfExtent = HalfExtent.GetAbs();
		Solid.Rotation = Rotation;
		SolidBoxes.Add(Solid);
	}
	const int32 Base = Vertices.Num();
	for (int32 Corner = 0; Corner < 8; ++Corner)
	{
		// Bits 0, 1 and 2 of the corner number choose the positive side on X, Y and Z. Corner 5
		// (binary 101) is +X, -Y, +Z. The face table relies on this numbering.
		const FVector Local((Corner & 1) ? HalfExtent.X : -HalfExtent.X, (Corner & 2) ? HalfExtent.Y : -HalfExtent.Y,
			(Corner & 4) ? HalfExtent.Z : -HalfExtent.Z);
		Vertices.Add(Center + Rotation.RotateVector(Local));
	}
	// Counter-clockwise seen from outside: -X, +X, -Y, +Y, -Z, +Z.
	static constexpr int32 Faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
	for (const auto& Face : Faces)
	{
		// Splits the quad along the diagonal from its first to its third corner, keeping the
		// winding: {0, 4, 6, 2} becomes (0, 4, 6) and (0, 6, 2).
		Indices.Add(Base + Face[0]);
		Indices.Add(Base + Face[1]);
		Indices.Add(Base + Face[2]);
		Indices.Add(Base + Face[0]);
		Indices.Add(Base + Face[2]);
		Indices.Add(Base + Face[3]);
	}
}

FNavigationGeometry FNavigationGeometry::Gather(const UWorld& World, const FBox& Bounds)
{
	FNavigationGeometry Geometry;
	for (TActorIterator<AActor> It(&World); It; ++It)
	{
		const AActor* Actor = *It;
		if (Actor == nullptr || Actor->IsActorBeingDestroyed())
		{
			continue;
		}
		for (const UActorComponent* Owned : Actor->GetComponents())
		{
			const UPrimitiveComponent* Component = Cast<UPrimitiveComponent>(Owned);
			// A coarse test on the component's box. A component that merely touches Bounds is
			// gathered whole, so the result can reach beyond Bounds.
			if (Component == nullptr || !IsValid(Component) || !Component->Bounds.GetBox().Intersect(Bounds))
			{
				continue;
			}
			switch (FNavigationSystem::GetNavigationRelevance(*Component))
			{
			case ENavigationRelevance::Geometry:
				AddComponent(Geometry, *Component);
				break;
			case ENavigationRelevance::Obstacle:
				// The cast result is dereferenced unchecked, which requires GetNavigationRelevance
				// to answer Obstacle for shape components only.
				AddObstacle(Geometry, *Cast<UShapeComponent>(Component));
				break;
			case ENavigationRelevance::None:
				break;
			}
		}
	}
	return Geometry;
}

// Encloses all eight rotated corners, so a turned box gets larger bounds than its own size: half
// extents of 10 by 10 at 45 degrees of yaw reach about 14.1 on X and Y.
FBox FNavigationAreaModifier::GetBounds() const
{
	// Starts as an empty box, so the first corner sets the bounds and the world origin is not
	// drawn in.
	FBox Box(ForceInit);
	for (int32 Corner = 0; Corner < 8; ++Corner)
	{
		const FVector Local((Corner & 1) ? HalfExtent.X : -HalfExtent.X, (Corner & 2) ? HalfExtent.Y : -HalfExtent.Y,
			(Corner & 4) ? HalfExtent.Z : -HalfExtent.Z);
		Box += Center + Rotation.RotateVector(Local);
	}
	return Box;
}
