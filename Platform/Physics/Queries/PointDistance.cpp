/*
 * Measures how far a point lies from collision elements by dispatching on each element's type.
 * Boxes, spheres and capsules use closed formulas, while hulls are rebuilt as Bullet shapes for
 * its GJK solver on each call. The list version keeps the smallest usable result, relying on -1 to
 * mark elements that gave none.
 */
#include "Physics/Queries/PointDistance.h"

#include "Physics/Scene/BulletIncludes.h"

#include <algorithm>
#include <cmath>

namespace KestrunePhysics
{
namespace
{
	double ConvexDistance(const FVector& Point, const FCollisionGeometryElement& Element)
	{
		if (Element.ConvexVertices.IsEmpty())
		{
			return -1.0;
		}
		btConvexHullShape Hull;
		// Passing false postpones the bounds update, so it runs once after the last vertex instead
		// of per point.
		for (const FVector& Vertex : Element.ConvexVertices)
		{
			Hull.addPoint(btVector3(btScalar(Vertex.X), btScalar(Vertex.Y), btScalar(Vertex.Z)), false);
		}
		Hull.recalcLocalAabb();
		Hull.setMargin(0.f);
		// A sphere of radius 0 is the point itself.
		btSphereShape PointShape(0.f);
		btTransform HullTransform(btQuaternion(btScalar(Element.Rotation.X), btScalar(Element.Rotation.Y), btScalar(Element.Rotation.Z),
									  btScalar(Element.Rotation.W)),
			btVector3(btScalar(Element.Center.X), btScalar(Element.Center.Y), btScalar(Element.Center.Z)));
		btTransform PointTransform(btQuaternion::getIdentity(), btVector3(btScalar(Point.X), btScalar(Point.Y), btScalar(Point.Z)));
		btGjkEpaSolver2::sResults Results;
		if (btGjkEpaSolver2::Distance(&Hull, HullTransform, &PointShape, PointTransform, btVector3(1.f, 0.f, 0.f), Results))
		{
			return std::max(0.0, double(Results.distance));
		}
		// The solver reports overlap: the point lies within the hull.
		return 0.0;
	}
}

double GetPointDistanceToElement(const FVector& Point, const FCollisionGeometryElement& Element)
{
	switch (Element.Type)
	{
		case ECollisionGeometryType::Box:
		{
			// In the box's frame only the excess beyond each half extent counts: extents of 10 and
			// local (13, 4, -14) give (3, 0, 4), so 5.
			const FVector Local = Element.Rotation.UnrotateVector(Point - Element.Center);
			const FVector Outside(std::max(0.0, std::fabs(Local.X) - Element.BoxExtent.X), std::max(0.0, std::fabs(Local.Y) - Element.BoxExtent.Y),
				std::max(0.0, std::fabs(Local.Z) - Element.BoxExtent.Z));
			return Outside.Size();
		}
		case ECollisionGeometryType::Sphere:
			return std::max(0.0, (Point - Element.Center).Size() - double(Element.Radius));
		case ECollisionGeometryType::Capsule:
		{
			const FVector Local = Element.Rotation.UnrotateVector(Point - Element.Center);
			// HalfHeight includes the cap: 50 with radius 20 leaves a segment of ±30. The floor at
			// 0 keeps the clamp bounds ordered when the radius is larger.
			const double HalfSegment = std::max(0.0, double(Element.HalfHeight) - double(Element.Radius));
			const FVector Nearest(0.0, 0.0, std::clamp(Local.Z, -HalfSegment, HalfSegment));
			return std::max(0.0, (Local - Nearest).Size() - double(Element.Radius));
		}
		case ECollisionGeometryType::Convex:
			return ConvexDistance(Point, Element);
	}
	return -1.0;
}

double GetPointDistanceToElements(const FVector& Point, const TArray<FCollisionGeometryElement>& Elements)
{
	double Best = -1.0;
	for (const FCollisionGeometryElement& Element : Elements)
	{
		const double Distance = GetPointDistanceToElement(Point, Element);
		// Negative results are skipped, or they would win as smallest: -1, 7, 3 yields 3.
		if (Distance >= 0.0 && (Best < 0.0 || Distance < Best))
		{
			Best = Distance;
		}
	}
	return Best;
}
}
