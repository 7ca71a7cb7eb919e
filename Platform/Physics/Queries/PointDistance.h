// The distance from a point to collision geometry: 0 inside or on an element, else the Euclidean distance
// to the nearest element's surface. Boxes, spheres and capsules are measured exactly; convex hulls with
// the convex distance solver (a point within a hull counts as inside).
// Pure functions of their inputs: any thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Physics/Shapes/CollisionGeometry.h"

namespace KestrunePhysics
{
/** Distance from Point to one element, both in the body's own frame. Negative for an element with nothing
 *  to measure (a hull without vertices). */
double GetPointDistanceToElement(const FVector& Point, const FCollisionGeometryElement& Element);

/** The smallest distance from Point to any of the elements (body frame); negative when none can be measured. */
double GetPointDistanceToElements(const FVector& Point, const TArray<FCollisionGeometryElement>& Elements);
}
