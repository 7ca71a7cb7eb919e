// Exact contact between a capsule (a segment swept by a radius; a sphere when the segment is a point)
// and a triangle, in double precision: the separation when apart, the minimum translation that
// separates them when they penetrate. Sweeps and overlaps of spheres and capsules against triangle
// meshes use it in place of the general convex solver.
#pragma once

#include "Core/Math/Vector.h"

namespace KestrunePhysics
{
struct FCapsuleTriangleContact
{
	/** Separation of the capsule's surface from the triangle; negative: the penetration depth. */
	double Distance = 0.0;
	/** Unit direction from the triangle towards the capsule that separates them. */
	FVector Normal = FVector(0.0, 0.0, 1.0);
	/** The contact point on the triangle (when penetrating: the triangle's point nearest to where the push moves the
	 *  capsule's deepest point). */
	FVector PointOnTriangle = FVector(0.0, 0.0, 0.0);
};

/** Closest point of the triangle (A, B, C) to P. */
FVector ClosestPointOnTriangle(const FVector& P, const FVector& A, const FVector& B, const FVector& C);

/** Squared distance between the segments P0-P1 and Q0-Q1, with the closest points. */
double ClosestPointsOfSegments(const FVector& P0, const FVector& P1, const FVector& Q0, const FVector& Q1, FVector& OutOnP, FVector& OutOnQ);

/** What the contact needs of a triangle alone: worked out once per triangle instead of once per contact. */
struct FCapsuleTriangleFace
{
	FVector A;
	FVector B;
	FVector C;
	FVector FaceNormal;
	/** The largest squared edge length. */
	double Scale = 0.0;
};

/** The face of the triangle (A, B, C); false for a degenerate (zero-area) triangle. */
bool PrepareCapsuleTriangleFace(const FVector& A, const FVector& B, const FVector& C, FCapsuleTriangleFace& Out);

/**
 * Contact of the capsule around the segment S0-S1 with the given radius and the triangle (A, B, C).
 * False for a degenerate (zero-area) triangle, which the caller hands to the general solver.
 */
bool ComputeCapsuleTriangleContact(const FVector& S0, const FVector& S1, double Radius, const FVector& A, const FVector& B, const FVector& C,
	FCapsuleTriangleContact& Out);
/** The same with the face prepared (bit for bit the same answer). */
void ComputeCapsuleTriangleContact(const FVector& S0, const FVector& S1, double Radius, const FCapsuleTriangleFace& Face, FCapsuleTriangleContact& Out);
} // namespace KestrunePhysics
