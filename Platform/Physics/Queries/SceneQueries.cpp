// Scene queries of FCollisionScene: broadphase walk over the scene's AABB tree with per-thread stacks,
// then the narrow phase per body:
//  - line traces: exact ray tests against boxes, spheres and capsules, ray/triangle tests (in double
//    precision) against meshes walked through Bullet's triangle tree, conservative advancement against
//    convex hulls;
//  - sweeps: conservative advancement of the query shape, against each element and each triangle near
//    the swept volume, with an initial-overlap test first. The distance it advances on is exact and
//    analytic for spheres and capsules against triangles, Bullet's GJK/EPA for every other pair;
//  - overlaps: the same distances, penetrating beyond the contact tolerance.
// Every Bullet call here works on objects the scene owns, with solvers on the stack, so any number of
// threads may query at once under the scene's read lock.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "Physics/Queries/CapsuleTriangle.h"
#include "Physics/Scene/CollisionScene.h"
#include "Physics/Scene/CollisionSceneImpl.h"
#include "Physics/PhysicalMaterial.h"

using namespace KestrunePhysics;

namespace
{
constexpr float ContactTolerance = FCollisionScene::ContactTolerance;
/** Conservative advancement stops once the shapes are this close (world units). */
constexpr float AdvanceTolerance = 1.e-3f;
constexpr int32 MaxAdvanceIterations = 48;

struct FContact
{
	float Distance = 0.f;
	/** From B towards A: the direction that separates the moving shape A from B. */
	btVector3 NormalOnB = btVector3(0.f, 0.f, 1.f);
	btVector3 PointOnB = btVector3(0.f, 0.f, 0.f);
};

/** Signed distance between two convex shapes (negative when penetrating, with the EPA depth). */
bool ComputeDistance(const btConvexShape* A, const btTransform& TA, const btConvexShape* B, const btTransform& TB, FContact& Out)
{
	btVoronoiSimplexSolver Simplex;
	btGjkEpaPenetrationDepthSolver Epa;
	btGjkPairDetector Gjk(A, B, &Simplex, &Epa);
	btGjkPairDetector::ClosestPointInput Input;
	Input.m_transformA = TA;
	Input.m_transformB = TB;
	Input.m_maximumDistanceSquared = BT_LARGE_FLOAT;
	btPointCollector Collector;
	Gjk.getClosestPoints(Input, Collector, nullptr);
	if (Collector.m_hasResult && Collector.m_distance > ContactTolerance)
	{
		Out.Distance = Collector.m_distance;
		Out.NormalOnB = Collector.m_normalOnBInWorld;
		Out.PointOnB = Collector.m_pointInWorld;
		return true;
	}
	// Touching, penetrating, or no answer. When the origin of the shapes' difference falls on the GJK
	// simplex's boundary (a shape centred on the other box's diagonal, flat faces at zero margin) the pair
	// detector stops at a near-zero distance without ever solving the penetration; the expanding polytope
	// started from its own simplex tells touching from penetrating.
	// It starts from a guessed direction; one along a diagonal or an edge of the shapes ties their supports
	// and stalls it the same way, so the guesses lie off every such direction, with a second and third for
	// an unlucky pose.
	static const btVector3 Guesses[] = {btVector3(0.4364f, 0.2182f, 0.8729f), btVector3(-0.2673f, 0.8018f, 0.5345f),
		btVector3(0.8165f, -0.4082f, -0.4082f)};
	for (const btVector3& Guess : Guesses)
	{
		btGjkEpaSolver2::sResults Penetration;
		if (btGjkEpaSolver2::Penetration(A, TA, B, TB, Guess, Penetration))
		{
			// Only a penetration beyond the tolerance overrides: at a touching contact the detector's normal is the sound one.
			if (Penetration.distance < -ContactTolerance || (!Collector.m_hasResult && Penetration.distance <= ContactTolerance))
			{
				Out.Distance = Penetration.distance;
				Out.NormalOnB = Penetration.normal;
				Out.PointOnB = Penetration.witnesses[1];
				return true;
			}
			break;
		}
	}
	if (!Collector.m_hasResult)
	{
		return false;
	}
	Out.Distance = Collector.m_distance;
	Out.NormalOnB = Collector.m_normalOnBInWorld;
	Out.PointOnB = Collector.m_pointInWorld;
	return true;
}

enum class ECastOutcome : uint8
{
	Miss,
	Hit,
	StartPenetrating,
};

/**
 * Moves a shape by Time * Delta (Time in [0, MaxTime]) until it touches another, on Distance(Time, Contact),
 * the signed distance between the two with the moving shape at Time. The distance between a translating
 * convex shape and a fixed one is convex in time, so Newton steps on it approach the first contact from
 * before and never pass it.
 */
template <typename DistanceFunction>
ECastOutcome CastOnDistance(DistanceFunction&& Distance, const btVector3& Delta, float MaxTime, float& OutTime, FContact& OutContact)
{
	const float DeltaLength = Delta.length();
	float Time = 0.f;
	for (int32 Iteration = 0; Iteration < MaxAdvanceIterations; ++Iteration)
	{
		if (!Distance(Time, OutContact))
		{
			return ECastOutcome::Miss;
		}
		const float Distance = OutContact.Distance;
		const float Closing = -Delta.dot(OutContact.NormalOnB);
		if (Iteration == 0)
		{
			if (Distance < -ContactTolerance)
			{
				OutTime = 0.f;
				return ECastOutcome::StartPenetrating;
			}
			if (Distance <= ContactTolerance)
			{
				// Touching at the start: a hit only when moving into the surface, not along or away from it.
				if (Closing > 1.e-4f * DeltaLength)
				{
					OutTime = 0.f;
					return ECastOutcome::Hit;
				}
				return ECastOutcome::Miss;
			}
		}
		else if (Distance <= AdvanceTolerance)
		{
			OutTime = Time;
			return ECastOutcome::Hit;
		}
		if (Closing <= 1.e-7f * DeltaLength || DeltaLength <= 0.f)
		{
			return ECastOutcome::Miss;
		}
		Time += Distance / Closing;
		if (Time > MaxTime)
		{
			return ECastOutcome::Miss;
		}
	}
	if (OutContact.Distance <= ContactTolerance)
	{
		OutTime = Time;
		return ECastOutcome::Hit;
	}
	return ECastOutcome::Miss;
}

/** CastOnDistance of convex shape A from AStart against B, on Bullet's GJK/EPA distance. */
ECastOutcome CastConvex(const btConvexShape* A, const btTransform& AStart, const btVector3& Delta, const btConvexShape* B,
	const btTransform& TB, float MaxTime, float& OutTime, FContact& OutContact)
{
	btTransform TA = AStart;
	return CastOnDistance(
		[&](float Time, FContact& Contact) {
			TA.setOrigin(AStart.getOrigin() + Delta * Time);
			return ComputeDistance(A, TA, B, TB, Contact);
		},
		Delta, MaxTime, OutTime, OutContact);
}

/** A sphere or capsule query shape placed in a body frame: the segment it sweeps its radius along. */
struct FRoundShape
{
	FVector Start0;
	FVector Start1;
	double Radius = 0.0;
	FVector Delta;

	/** Contact with the triangle with the shape moved by Time * Delta; false for a degenerate triangle. */
	bool Contact(const FVector* Triangle, float Time, FContact& Out) const
	{
		FCapsuleTriangleFace Face;
		if (!PrepareCapsuleTriangleFace(Triangle[0], Triangle[1], Triangle[2], Face))
		{
			return false;
		}
		Contact(Face, Time, Out);
		return true;
	}

	void Contact(const FCapsuleTriangleFace& Face, float Time, FContact& Out) const
	{
		const FVector Offset = Delta * static_cast<double>(Time);
		FCapsuleTriangleContact Exact;
		ComputeCapsuleTriangleContact(Start0 + Offset, Start1 + Offset, Radius, Face, Exact);
		Out.Distance = static_cast<float>(Exact.Distance);
		Out.NormalOnB = ToBt(Exact.Normal);
		Out.PointOnB = ToBt(Exact.PointOnTriangle);
	}

	/**
	 * Whether the shape, anywhere on its way up to MaxTime, stays farther than Margin from the box
	 * [Min, Max] on some axis: then it comes nowhere near anything inside the box.
	 */
	bool StaysClearOfBox(const FVector& Min, const FVector& Max, float MaxTime, double Margin) const
	{
		const FVector Move = Delta * static_cast<double>(MaxTime);
		const FVector End0 = Start0 + Move;
		const FVector End1 = Start1 + Move;
		const double Reach = Radius + Margin;
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			const double Low = std::min({Start0[Axis], Start1[Axis], End0[Axis], End1[Axis]}) - Reach;
			const double High = std::max({Start0[Axis], Start1[Axis], End0[Axis], End1[Axis]}) + Reach;
			if (High < Min[Axis] || Low > Max[Axis])
			{
				return true;
			}
		}
		return false;
	}
};

void ToDoubleTriangle(const btVector3* Triangle, FVector* Out)
{
	for (int32 Corner = 0; Corner < 3; ++Corner)
	{
		Out[Corner] = ToVector(Triangle[Corner]);
	}
}

/** Sweep of a sphere or capsule against one triangle on the exact distance; false for a degenerate triangle. */
bool CastRound(const FRoundShape& Shape, const btVector3* Triangle, const btVector3& Delta, float MaxTime, ECastOutcome& OutOutcome, float& OutTime,
	FContact& OutContact)
{
	FVector Corners[3];
	ToDoubleTriangle(Triangle, Corners);
	// Quick out: the shape stays clear of the triangle's plane, on one side of it, over the whole sweep.
	const FVector FaceCross = (Corners[1] - Corners[0]) ^ (Corners[2] - Corners[0]);
	const double FaceLength = FaceCross.Size();
	if (FaceLength > 0.0)
	{
		const FVector FaceNormal = FaceCross / FaceLength;
		const double Side0 = (Shape.Start0 - Corners[0]) | FaceNormal;
		const double Side1 = (Shape.Start1 - Corners[0]) | FaceNormal;
		const double Move = (Shape.Delta | FaceNormal) * static_cast<double>(MaxTime);
		const double Clear = Shape.Radius + 2.0 * ContactTolerance;
		if (std::min({Side0, Side1, Side0 + Move, Side1 + Move}) > Clear || std::max({Side0, Side1, Side0 + Move, Side1 + Move}) < -Clear)
		{
			OutOutcome = ECastOutcome::Miss;
			return true;
		}
	}
	FCapsuleTriangleFace Face;
	if (!PrepareCapsuleTriangleFace(Corners[0], Corners[1], Corners[2], Face))
	{
		return false;
	}
	// Quick out: the triangle's bounds lie clear of everything the shape sweeps through before MaxTime. Every
	// contact below that is a hit lies within the contact tolerance, so a margin well above it loses none.
	const FVector TriangleMin(std::min({Corners[0].X, Corners[1].X, Corners[2].X}), std::min({Corners[0].Y, Corners[1].Y, Corners[2].Y}),
		std::min({Corners[0].Z, Corners[1].Z, Corners[2].Z}));
	const FVector TriangleMax(std::max({Corners[0].X, Corners[1].X, Corners[2].X}), std::max({Corners[0].Y, Corners[1].Y, Corners[2].Y}),
		std::max({Corners[0].Z, Corners[1].Z, Corners[2].Z}));
	if (Shape.StaysClearOfBox(TriangleMin, TriangleMax, MaxTime, 5.0 * ContactTolerance))
	{
		OutOutcome = ECastOutcome::Miss;
		return true;
	}
	FContact Initial;
	Shape.Contact(Face, 0.f, Initial);
	OutOutcome = CastOnDistance(
		[&](float Time, FContact& Contact) {
			if (Time == 0.f)
			{
				Contact = Initial;
				return true;
			}
			Shape.Contact(Face, Time, Contact);
			return true;
		},
		Delta, MaxTime, OutTime, OutContact);
	return true;
}

/** Ray against an axis-aligned box centred at the origin. Time along Delta; Normal the entry face. */
ECastOutcome RayBox(const btVector3& Origin, const btVector3& Delta, const btVector3& Extent, float MaxTime, float& OutTime,
	btVector3& OutNormal)
{
	if (std::fabs(Origin.x()) < Extent.x() && std::fabs(Origin.y()) < Extent.y() && std::fabs(Origin.z()) < Extent.z())
	{
		OutTime = 0.f;
		return ECastOutcome::StartPenetrating;
	}
	double Enter = 0.0;
	double Exit = MaxTime;
	int32 EnterAxis = -1;
	double EnterSign = 0.0;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const double O = Origin[Axis];
		const double D = Delta[Axis];
		const double E = Extent[Axis];
		if (std::fabs(D) < 1.e-12)
		{
			if (O < -E || O > E)
			{
				return ECastOutcome::Miss;
			}
			continue;
		}
		double T0 = (-E - O) / D;
		double T1 = (E - O) / D;
		double Sign = -1.0;
		if (T0 > T1)
		{
			std::swap(T0, T1);
			Sign = 1.0;
		}
		if (T0 > Enter || EnterAxis < 0)
		{
			if (T0 > Enter)
			{
				Enter = T0;
			}
			EnterAxis = Axis;
			EnterSign = Sign;
		}
		Exit = std::min(Exit, T1);
		if (Enter > Exit)
		{
			return ECastOutcome::Miss;
		}
	}
	if (EnterAxis < 0 || Enter > MaxTime)
	{
		return ECastOutcome::Miss;
	}
	OutTime = static_cast<float>(Enter);
	OutNormal = btVector3(0.f, 0.f, 0.f);
	OutNormal[EnterAxis] = static_cast<btScalar>(EnterSign);
	return ECastOutcome::Hit;
}

/** Ray against a sphere at Center, or a capsule whose segment runs from Center - (0,0,H) to Center + (0,0,H). */
ECastOutcome RayCapsule(const btVector3& Origin, const btVector3& Delta, float Radius, float SegmentHalf, float MaxTime, float& OutTime,
	btVector3& OutNormal)
{
	auto ClosestOnSegment = [SegmentHalf](const btVector3& P) { return btVector3(0.f, 0.f, std::clamp(P.z(), -SegmentHalf, SegmentHalf)); };
	if ((Origin - ClosestOnSegment(Origin)).length2() < Radius * Radius)
	{
		OutTime = 0.f;
		return ECastOutcome::StartPenetrating;
	}
	const double Length = Delta.length();
	if (Length <= 1.e-12)
	{
		return ECastOutcome::Miss;
	}
	const double DX = Delta.x() / Length, DY = Delta.y() / Length, DZ = Delta.z() / Length;
	const double OX = Origin.x(), OY = Origin.y(), OZ = Origin.z();
	const double R2 = static_cast<double>(Radius) * Radius;
	double Best = -1.0;
	// Cylinder side (infinite cylinder around Z, limited to the segment).
	const double A = DX * DX + DY * DY;
	if (A > 1.e-12)
	{
		const double B = OX * DX + OY * DY;
		const double C = OX * OX + OY * OY - R2;
		const double Disc = B * B - A * C;
		if (Disc >= 0.0)
		{
			const double T = (-B - std::sqrt(Disc)) / A;
			const double Z = OZ + T * DZ;
			if (T >= 0.0 && Z >= -SegmentHalf && Z <= SegmentHalf)
			{
				Best = T;
			}
		}
	}
	// End spheres.
	for (double CapZ : {static_cast<double>(SegmentHalf), -static_cast<double>(SegmentHalf)})
	{
		const double PZ = OZ - CapZ;
		const double B = OX * DX + OY * DY + PZ * DZ;
		const double C = OX * OX + OY * OY + PZ * PZ - R2;
		const double Disc = B * B - C;
		if (Disc >= 0.0)
		{
			const double T = -B - std::sqrt(Disc);
			if (T >= 0.0 && (Best < 0.0 || T < Best))
			{
				Best = T;
			}
		}
	}
	if (Best < 0.0 || Best / Length > MaxTime)
	{
		return ECastOutcome::Miss;
	}
	OutTime = static_cast<float>(Best / Length);
	const btVector3 Point(static_cast<btScalar>(OX + DX * Best), static_cast<btScalar>(OY + DY * Best), static_cast<btScalar>(OZ + DZ * Best));
	OutNormal = (Point - ClosestOnSegment(Point)).normalized();
	return ECastOutcome::Hit;
}

/** The query shape as a Bullet convex shape (none for a line). */
struct FQueryShape
{
	std::optional<btBoxShape> Box;
	std::optional<btSphereShape> Sphere;
	std::optional<btCapsuleShapeZ> Capsule;
	const btConvexShape* Convex = nullptr;
	/** A zero-radius point, for conservative advancement of line traces against hulls. */
	btSphereShape Point = btSphereShape(0.f);
	/** A sphere or a Z capsule: a radius around a segment of half length RoundAxisHalfLength. */
	bool bRound = false;
	float RoundRadius = 0.f;
	float RoundAxisHalfLength = 0.f;

	/** The round shape at Transform (its segment along the transform's Z), moving by Delta. */
	FRoundShape PlaceRound(const btTransform& Transform, const btVector3& Delta) const
	{
		FRoundShape Round;
		const FVector Center = ToVector(Transform.getOrigin());
		const FVector Axis = ToVector(Transform.getBasis().getColumn(2)) * static_cast<double>(RoundAxisHalfLength);
		Round.Start0 = Center - Axis;
		Round.Start1 = Center + Axis;
		Round.Radius = RoundRadius;
		Round.Delta = ToVector(Delta);
		return Round;
	}

	explicit FQueryShape(const FCollisionShape& Shape)
	{
		if (Shape.IsNearlyZero())
		{
			return;
		}
		switch (Shape.ShapeType)
		{
		case ECollisionShape::Box:
			Box.emplace(ToBt(Shape.GetBox()));
			Box->setMargin(0.f);
			Convex = &*Box;
			break;
		case ECollisionShape::Sphere:
			Sphere.emplace(Shape.GetSphereRadius());
			Convex = &*Sphere;
			bRound = true;
			RoundRadius = Shape.GetSphereRadius();
			break;
		case ECollisionShape::Capsule:
			Capsule.emplace(Shape.GetCapsuleRadius(), 2.f * Shape.GetCapsuleAxisHalfLength());
			Convex = &*Capsule;
			bRound = true;
			RoundRadius = Shape.GetCapsuleRadius();
			RoundAxisHalfLength = Shape.GetCapsuleAxisHalfLength();
			break;
		default:
			break;
		}
	}
};

/** What the narrow phase found on one body, in world space. */
struct FNarrowHit
{
	float Time = 1.f;
	bool bStartPenetrating = false;
	float Depth = 0.f;
	btVector3 ImpactPoint = btVector3(0.f, 0.f, 0.f);
	btVector3 Normal = btVector3(0.f, 0.f, 1.f);
	btVector3 ImpactNormal = btVector3(0.f, 0.f, 1.f);
	int32 FaceIndex = INDEX_NONE;
	int32 Item = INDEX_NONE;
	bool bComplex = false;
};

btVector3 TriangleNormal(const btVector3* Triangle)
{
	const btVector3 Cross = (Triangle[1] - Triangle[0]).cross(Triangle[2] - Triangle[0]);
	const btScalar Length = Cross.length();
	return Length > 0.f ? Cross / Length : btVector3(0.f, 0.f, 1.f);
}

/** Earliest ray/triangle hit, double precision Moller-Trumbore, both faces. */
struct FRayTriangleCallback final : public btTriangleCallback
{
	double From[3];
	double Dir[3];
	double BestTime;
	int32 BestTriangle = INDEX_NONE;
	btVector3 BestNormal;

	FRayTriangleCallback(const btVector3& InFrom, const btVector3& InDelta, float MaxTime) : BestTime(MaxTime)
	{
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			From[Axis] = InFrom[Axis];
			Dir[Axis] = InDelta[Axis];
		}
	}

	void processTriangle(btVector3* Triangle, int /*PartId*/, int TriangleIndex) override
	{
		double V0[3], E1[3], E2[3];
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			V0[Axis] = Triangle[0][Axis];
			E1[Axis] = Triangle[1][Axis] - V0[Axis];
			E2[Axis] = Triangle[2][Axis] - V0[Axis];
		}
		const double P[3] = {Dir[1] * E2[2] - Dir[2] * E2[1], Dir[2] * E2[0] - Dir[0] * E2[2], Dir[0] * E2[1] - Dir[1] * E2[0]};
		const double Det = E1[0] * P[0] + E1[1] * P[1] + E1[2] * P[2];
		if (std::fabs(Det) < 1.e-18)
		{
			return;
		}
		const double InvDet = 1.0 / Det;
		const double T[3] = {From[0] - V0[0], From[1] - V0[1], From[2] - V0[2]};
		const double U = (T[0] * P[0] + T[1] * P[1] + T[2] * P[2]) * InvDet;
		if (U < 0.0 || U > 1.0)
		{
			return;
		}
		const double Q[3] = {T[1] * E1[2] - T[2] * E1[1], T[2] * E1[0] - T[0] * E1[2], T[0] * E1[1] - T[1] * E1[0]};
		const double V = (Dir[0] * Q[0] + Dir[1] * Q[1] + Dir[2] * Q[2]) * InvDet;
		if (V < 0.0 || U + V > 1.0)
		{
			return;
		}
		const double Time = (E2[0] * Q[0] + E2[1] * Q[1] + E2[2] * Q[2]) * InvDet;
		if (Time < 0.0 || Time >= BestTime)
		{
			return;
		}
		BestTime = Time;
		BestTriangle = TriangleIndex;
		BestNormal = TriangleNormal(Triangle);
	}
};

/** Earliest sweep contact (or deepest initial penetration) of a convex shape against mesh triangles. */
struct FSweepTriangleCallback final : public btTriangleCallback
{
	const btConvexShape* Shape;
	btTransform Start;
	btVector3 Delta;
	bool bFindInitialOverlaps;
	float BestTime;
	int32 BestTriangle = INDEX_NONE;
	FContact BestContact;
	btVector3 BestFaceNormal;
	int32 PenetratingTriangle = INDEX_NONE;
	FContact DeepestContact;
	btVector3 DeepestFaceNormal;

	/** Set for spheres and capsules, which use the exact distance. */
	const FRoundShape* Round;

	FSweepTriangleCallback(const btConvexShape* InShape, const btTransform& InStart, const btVector3& InDelta, bool bInFindInitialOverlaps,
		float MaxTime, const FRoundShape* InRound)
		: Shape(InShape), Start(InStart), Delta(InDelta), bFindInitialOverlaps(bInFindInitialOverlaps), BestTime(MaxTime), Round(InRound)
	{
	}

	void processTriangle(btVector3* Triangle, int /*PartId*/, int TriangleIndex) override
	{
		float Time = 0.f;
		FContact Contact;
		ECastOutcome Outcome = ECastOutcome::Miss;
		// Once a triangle is penetrated at the start, only deeper initial penetrations can change the answer.
		const float MaxTime = bFindInitialOverlaps && PenetratingTriangle != INDEX_NONE ? 0.f : BestTime;
		if (Round == nullptr || !CastRound(*Round, Triangle, Delta, MaxTime, Outcome, Time, Contact))
		{
			btTriangleShape TriangleShape(Triangle[0], Triangle[1], Triangle[2]);
			TriangleShape.setMargin(0.f);
			Outcome = CastConvex(Shape, Start, Delta, &TriangleShape, btTransform::getIdentity(), MaxTime, Time, Contact);
		}
		if (Outcome == ECastOutcome::StartPenetrating)
		{
			if (bFindInitialOverlaps && (PenetratingTriangle == INDEX_NONE || Contact.Distance < DeepestContact.Distance))
			{
				PenetratingTriangle = TriangleIndex;
				DeepestContact = Contact;
				DeepestFaceNormal = TriangleNormal(Triangle);
			}
		}
		else if (Outcome == ECastOutcome::Hit && (Time < BestTime || BestTriangle == INDEX_NONE))
		{
			BestTime = Time;
			BestTriangle = TriangleIndex;
			BestContact = Contact;
			BestFaceNormal = TriangleNormal(Triangle);
		}
	}
};

/** Whether a convex shape penetrates any triangle. */
struct FOverlapTriangleCallback final : public btTriangleCallback
{
	const btConvexShape* Shape;
	btTransform Transform;
	/** Set for spheres and capsules, which use the exact distance. */
	const FRoundShape* Round;
	bool bFound = false;

	FOverlapTriangleCallback(const btConvexShape* InShape, const btTransform& InTransform, const FRoundShape* InRound)
		: Shape(InShape), Transform(InTransform), Round(InRound)
	{
	}

	void processTriangle(btVector3* Triangle, int /*PartId*/, int /*TriangleIndex*/) override
	{
		if (bFound)
		{
			return;
		}
		if (Round != nullptr)
		{
			FVector Corners[3];
			ToDoubleTriangle(Triangle, Corners);
			FContact Exact;
			if (Round->Contact(Corners, 0.f, Exact))
			{
				bFound = Exact.Distance < -ContactTolerance;
				return;
			}
		}
		btTriangleShape TriangleShape(Triangle[0], Triangle[1], Triangle[2]);
		TriangleShape.setMargin(0.f);
		FContact Contact;
		if (ComputeDistance(Shape, Transform, &TriangleShape, btTransform::getIdentity(), Contact) && Contact.Distance < -ContactTolerance)
		{
			bFound = true;
		}
	}
};

/** The face of a box (element frame) that a sweep meets at LocalPoint: of the faces the point lies on, the one
 *  most opposed to the motion. */
btVector3 BoxImpactNormal(const btVector3& LocalPoint, const btVector3& Extent, const btVector3& LocalDelta, const btVector3& Fallback)
{
	btVector3 Best = Fallback;
	btScalar BestDot = BT_LARGE_FLOAT;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		for (btScalar Sign : {btScalar(1), btScalar(-1)})
		{
			if (std::fabs(LocalPoint[Axis] - Sign * Extent[Axis]) <= 10.f * ContactTolerance)
			{
				btVector3 FaceNormal(0.f, 0.f, 0.f);
				FaceNormal[Axis] = Sign;
				const btScalar Dot = FaceNormal.dot(LocalDelta);
				if (Dot < BestDot)
				{
					BestDot = Dot;
					Best = FaceNormal;
				}
			}
		}
	}
	return Best;
}

/** Per-query state shared by all bodies. */
struct FQueryContext
{
	const FCollisionQueryRequest& Request;
	const FCollisionQueryParams& Params;
	FQueryShape Shape;
	btVector3 Start;
	btVector3 End;
	btVector3 Delta;
	btQuaternion Rotation;
	/** The scene's version while the query holds its read lock. */
	uint64 SceneVersion = 0;

	explicit FQueryContext(const FCollisionQueryRequest& InRequest)
		: Request(InRequest), Params(*InRequest.Params), Shape(InRequest.Shape), Start(ToBt(InRequest.Start)), End(ToBt(InRequest.End)),
		  Delta(End - Start), Rotation(ToBt(InRequest.Rotation))
	{
	}

	bool IsLine() const { return Shape.Convex == nullptr; }
};

/** The body's response to the query, ECR_Ignore when the body is filtered out. */
ECollisionResponse ResolveResponse(const FSceneBody& Body, const FQueryContext& Context)
{
	const FCollisionQueryParams& Params = Context.Params;
	if (!ECollisionEnabled::IsQueryEnabled(Body.Filter.CollisionEnabled))
	{
		return ECR_Ignore;
	}
	if (Params.MobilityType == EQueryMobilityType::Static && Body.Filter.Mobility != EComponentMobility::Static)
	{
		return ECR_Ignore;
	}
	if (Params.MobilityType == EQueryMobilityType::Dynamic && Body.Filter.Mobility == EComponentMobility::Static)
	{
		return ECR_Ignore;
	}
	if (Body.Owner.ComponentKey != nullptr && Params.GetIgnoredComponents().Contains(Body.Owner.ComponentKey))
	{
		return ECR_Ignore;
	}
	if (Body.Owner.ActorKey != nullptr && Params.GetIgnoredActors().Contains(Body.Owner.ActorKey))
	{
		return ECR_Ignore;
	}
	ECollisionResponse Response;
	if (Context.Request.FilterMode == ECollisionQueryFilterMode::ObjectType)
	{
		if (!Context.Request.ObjectParams.IsQueried(Body.Filter.ObjectType))
		{
			return ECR_Ignore;
		}
		// Object-type queries: the first hit blocks for single and test queries; multi queries report every hit as a touch.
		Response = Context.Request.Kind == ECollisionQueryKind::Multi ? ECR_Overlap : ECR_Block;
	}
	else
	{
		const ECollisionResponse BodyResponse = Body.Filter.Responses.GetResponse(Context.Request.Channel);
		const ECollisionResponse QueryResponse = Context.Request.QueryResponses.GetResponse(Body.Filter.ObjectType);
		Response = BodyResponse < QueryResponse ? BodyResponse : QueryResponse;
	}
	if ((Response == ECR_Block && Params.bIgnoreBlocks) || (Response == ECR_Overlap && Params.bIgnoreTouches))
	{
		return ECR_Ignore;
	}
	return Response;
}

/**
 * The bodies that sweeps of a sphere or capsule started inside, by start pose: what such a sweep reports is
 * the deepest penetration at its start, and that does not depend on where the sweep goes or how far.
 * The walk tests of the navigation sweep the same capsule from one start toward many targets. Per thread,
 * the last few; an entry is only valid for the scene version it was made in (any change to the scene gives
 * the scene a new version).
 */
struct FStartPenetration
{
	uint64 SceneVersion = 0;
	const FSceneBody* Body = nullptr;
	uint32 BodyGeneration = 0;
	/** The shape's start in the body frame (location, rotation), radius and axis half length, bit for bit. */
	float Pose[9] = {};
	FNarrowHit Hit;
};

struct FStartPenetrations
{
	static constexpr int32 NumEntries = 8;
	FStartPenetration Entries[NumEntries];
	int32 Next = 0;
};

thread_local FStartPenetrations GStartPenetrations;

void MakeStartPose(const btVector3& LocalStart, const btQuaternion& LocalRotation, const FQueryShape& Shape, float* OutPose)
{
	const float Values[9] = {LocalStart.x(), LocalStart.y(), LocalStart.z(), LocalRotation.x(), LocalRotation.y(), LocalRotation.z(),
		LocalRotation.w(), Shape.RoundRadius, Shape.RoundAxisHalfLength};
	std::memcpy(OutPose, Values, sizeof(Values));
}

const FNarrowHit* FindStartPenetration(uint64 SceneVersion, const FSceneBody& Body, const float* Pose)
{
	for (const FStartPenetration& Entry : GStartPenetrations.Entries)
	{
		if (Entry.SceneVersion == SceneVersion && Entry.Body == &Body && Entry.BodyGeneration == Body.Generation
			&& std::memcmp(Entry.Pose, Pose, sizeof(Entry.Pose)) == 0)
		{
			return &Entry.Hit;
		}
	}
	return nullptr;
}

void AddStartPenetration(uint64 SceneVersion, const FSceneBody& Body, const float* Pose, const FNarrowHit& Hit)
{
	FStartPenetration& Entry = GStartPenetrations.Entries[GStartPenetrations.Next];
	GStartPenetrations.Next = (GStartPenetrations.Next + 1) % FStartPenetrations::NumEntries;
	Entry.SceneVersion = SceneVersion;
	Entry.Body = &Body;
	Entry.BodyGeneration = Body.Generation;
	std::memcpy(Entry.Pose, Pose, sizeof(Entry.Pose));
	Entry.Hit = Hit;
}

/** Line trace or sweep against one body. Returns whether it was hit before MaxTime. */
bool TraceBody(const FSceneBody& Body, const FQueryContext& Context, float MaxTime, FNarrowHit& Out)
{
	const bool bComplex = Body.UsesComplex(Context.Params.bTraceComplex);
	const bool bInitial = Context.Params.bFindInitialOverlaps;
	// Everything below runs in the body frame.
	const btVector3 LocalStart = Body.WorldInverse * Context.Start;
	const btVector3 LocalDelta = Body.WorldInverse.getBasis() * Context.Delta;
	const btQuaternion LocalRotation = Body.WorldInverse.getRotation() * Context.Rotation;
	const btTransform LocalShapeStart(LocalRotation, LocalStart);

	bool bFound = false;
	bool bRememberPenetration = false;
	float StartPose[9];
	FNarrowHit Best;
	Best.Time = MaxTime;
	auto Offer = [&](const FNarrowHit& Candidate) {
		// A start-penetrating hit beats any later hit; among those, the deepest wins.
		if (!bFound || Candidate.Time < Best.Time || (Candidate.bStartPenetrating && Best.bStartPenetrating && Candidate.Depth > Best.Depth))
		{
			Best = Candidate;
			bFound = true;
		}
	};

	if (bComplex)
	{
		btBvhTriangleMeshShape* Mesh = Body.MeshShape.get();
		if (Context.IsLine())
		{
			FRayTriangleCallback Callback(LocalStart, LocalDelta, MaxTime);
			Mesh->performRaycast(&Callback, LocalStart, LocalStart + LocalDelta * MaxTime);
			if (Callback.BestTriangle != INDEX_NONE)
			{
				FNarrowHit Hit;
				Hit.Time = static_cast<float>(Callback.BestTime);
				Hit.ImpactPoint = LocalStart + LocalDelta * Hit.Time;
				Hit.Normal = Hit.ImpactNormal = Callback.BestNormal;
				Hit.FaceIndex = Callback.BestTriangle;
				Hit.bComplex = true;
				Offer(Hit);
			}
		}
		else
		{
			// A sphere or capsule that starts inside the mesh reports the deepest penetration at its start
			// whatever its way: the triangles it penetrates all lie in the bounds of its start, which every
			// sweep from there visits, in the tree's fixed order, and each one's depth is taken at the start.
			// Only a sweep of some length walks the tree along a ray.
			const btVector3 Way = LocalDelta * MaxTime;
			bRememberPenetration = Context.Shape.bRound && bInitial && Context.SceneVersion != 0 && Way.length2() > 1.e-6f;
			if (bRememberPenetration)
			{
				MakeStartPose(LocalStart, LocalRotation, Context.Shape, StartPose);
				if (const FNarrowHit* Known = FindStartPenetration(Context.SceneVersion, Body, StartPose))
				{
					Out = *Known;
					return true;
				}
			}
			btVector3 ShapeMin, ShapeMax;
			Context.Shape.Convex->getAabb(btTransform(LocalRotation), ShapeMin, ShapeMax);
			const FRoundShape Round = Context.Shape.PlaceRound(LocalShapeStart, LocalDelta);
			FSweepTriangleCallback Callback(Context.Shape.Convex, LocalShapeStart, LocalDelta, bInitial, MaxTime, Context.Shape.bRound ? &Round : nullptr);
			Mesh->performConvexcast(&Callback, LocalStart, LocalStart + LocalDelta * MaxTime, ShapeMin, ShapeMax);
			if (Callback.PenetratingTriangle != INDEX_NONE)
			{
				FNarrowHit Hit;
				Hit.Time = 0.f;
				Hit.bStartPenetrating = true;
				Hit.Depth = -Callback.DeepestContact.Distance;
				Hit.ImpactPoint = Callback.DeepestContact.PointOnB;
				Hit.Normal = Hit.ImpactNormal = Callback.DeepestContact.NormalOnB;
				Hit.FaceIndex = Callback.PenetratingTriangle;
				Hit.bComplex = true;
				Offer(Hit);
			}
			else if (Callback.BestTriangle != INDEX_NONE)
			{
				FNarrowHit Hit;
				Hit.Time = Callback.BestTime;
				Hit.ImpactPoint = Callback.BestContact.PointOnB;
				Hit.Normal = Callback.BestContact.NormalOnB;
				// The face as the moving shape meets it: triangles are two-sided for sweeps.
				Hit.ImpactNormal = Callback.BestFaceNormal.dot(LocalDelta) > 0.f ? -Callback.BestFaceNormal : Callback.BestFaceNormal;
				Hit.FaceIndex = Callback.BestTriangle;
				Hit.bComplex = true;
				Offer(Hit);
			}
		}
	}
	else
	{
		for (int32 ElementIndex = 0; ElementIndex < static_cast<int32>(Body.Elements.size()); ++ElementIndex)
		{
			const FSceneElement& Element = Body.Elements[ElementIndex];
			const float ElementMaxTime = bFound ? Best.Time : MaxTime;
			FNarrowHit Hit;
			Hit.Item = ElementIndex;
			float Time = 0.f;
			if (Context.IsLine() && Element.Type != ECollisionGeometryType::Convex)
			{
				const btTransform ElementInverse = Element.Local.inverse();
				const btVector3 Origin = ElementInverse * LocalStart;
				const btVector3 Direction = ElementInverse.getBasis() * LocalDelta;
				btVector3 Normal;
				const ECastOutcome Outcome = Element.Type == ECollisionGeometryType::Box
					? RayBox(Origin, Direction, Element.Size, ElementMaxTime, Time, Normal)
					: RayCapsule(Origin, Direction, Element.Size.x(),
						  Element.Type == ECollisionGeometryType::Sphere ? 0.f : Element.Size.y() - Element.Size.x(), ElementMaxTime, Time, Normal);
				if (Outcome == ECastOutcome::Miss || (Outcome == ECastOutcome::StartPenetrating && !bInitial))
				{
					continue;
				}
				Hit.Time = Time;
				Hit.ImpactPoint = LocalStart + LocalDelta * Time;
				if (Outcome == ECastOutcome::StartPenetrating)
				{
					Hit.bStartPenetrating = true;
					const btScalar Length = LocalDelta.length();
					Hit.Normal = Hit.ImpactNormal = Length > 0.f ? -LocalDelta / Length : btVector3(0.f, 0.f, 1.f);
				}
				else
				{
					Hit.Normal = Hit.ImpactNormal = Element.Local.getBasis() * Normal;
				}
				Offer(Hit);
				continue;
			}

			const btConvexShape* Moving = Context.IsLine() ? static_cast<const btConvexShape*>(&Context.Shape.Point) : Context.Shape.Convex;
			FContact Contact;
			const ECastOutcome Outcome = CastConvex(Moving, LocalShapeStart, LocalDelta, Element.Shape.get(), Element.Local, ElementMaxTime, Time, Contact);
			if (Outcome == ECastOutcome::Miss || (Outcome == ECastOutcome::StartPenetrating && !bInitial))
			{
				continue;
			}
			Hit.Time = Time;
			Hit.ImpactPoint = Contact.PointOnB;
			Hit.Normal = Contact.NormalOnB;
			if (Outcome == ECastOutcome::StartPenetrating)
			{
				Hit.bStartPenetrating = true;
				Hit.Depth = -Contact.Distance;
				Hit.ImpactNormal = Hit.Normal;
			}
			else
			{
				const btTransform ElementInverse = Element.Local.inverse();
				const btVector3 ElementPoint = ElementInverse * Contact.PointOnB;
				btVector3 ElementNormal;
				switch (Element.Type)
				{
				case ECollisionGeometryType::Box:
					ElementNormal = BoxImpactNormal(ElementPoint, Element.Size, ElementInverse.getBasis() * LocalDelta,
						ElementInverse.getBasis() * Contact.NormalOnB);
					break;
				case ECollisionGeometryType::Sphere:
					ElementNormal = ElementPoint.normalized();
					break;
				case ECollisionGeometryType::Capsule:
				{
					const float SegmentHalf = Element.Size.y() - Element.Size.x();
					const btVector3 OnSegment(0.f, 0.f, std::clamp(ElementPoint.z(), -SegmentHalf, SegmentHalf));
					ElementNormal = (ElementPoint - OnSegment).normalized();
					break;
				}
				default:
					ElementNormal = ElementInverse.getBasis() * Contact.NormalOnB;
					break;
				}
				Hit.ImpactNormal = Element.Local.getBasis() * ElementNormal;
				if (Context.IsLine())
				{
					Hit.ImpactPoint = LocalStart + LocalDelta * Time;
					Hit.Normal = Hit.ImpactNormal;
				}
			}
			Offer(Hit);
		}
	}

	if (!bFound)
	{
		return false;
	}
	// Back to world space.
	Out = Best;
	Out.ImpactPoint = Body.World * Best.ImpactPoint;
	Out.Normal = (Body.World.getBasis() * Best.Normal).normalized();
	Out.ImpactNormal = (Body.World.getBasis() * Best.ImpactNormal).normalized();
	if (bRememberPenetration && Out.bStartPenetrating)
	{
		AddStartPenetration(Context.SceneVersion, Body, StartPose, Out);
	}
	return true;
}

/** Whether the query shape overlaps the body; OutItem gets the element index (INDEX_NONE for the mesh). */
bool OverlapBody(const FSceneBody& Body, const FQueryContext& Context, int32& OutItem)
{
	const btTransform LocalShape = Body.WorldInverse * btTransform(Context.Rotation, Context.Start);
	if (Body.UsesComplex(Context.Params.bTraceComplex))
	{
		btVector3 Min, Max;
		Context.Shape.Convex->getAabb(LocalShape, Min, Max);
		const FRoundShape Round = Context.Shape.PlaceRound(LocalShape, btVector3(0.f, 0.f, 0.f));
		FOverlapTriangleCallback Callback(Context.Shape.Convex, LocalShape, Context.Shape.bRound ? &Round : nullptr);
		Body.MeshShape->processAllTriangles(&Callback, Min, Max);
		OutItem = INDEX_NONE;
		return Callback.bFound;
	}
	for (int32 ElementIndex = 0; ElementIndex < static_cast<int32>(Body.Elements.size()); ++ElementIndex)
	{
		const FSceneElement& Element = Body.Elements[ElementIndex];
		FContact Contact;
		if (ComputeDistance(Context.Shape.Convex, LocalShape, Element.Shape.get(), Element.Local, Contact) && Contact.Distance < -ContactTolerance)
		{
			OutItem = ElementIndex;
			return true;
		}
	}
	return false;
}

thread_local btAlignedObjectArray<const btDbvtNode*> GTraversalStack;

/** Calls Visit(BodyIndex) for every leaf whose bounds the (swept) query volume touches. */
template <typename VisitorType>
void WalkTree(const btDbvt& Tree, const btVector3& Start, const btVector3& End, const btVector3& HalfExtent, VisitorType&& Visit)
{
	struct FCollector final : public btDbvt::ICollide
	{
		VisitorType& Visitor;
		explicit FCollector(VisitorType& InVisitor) : Visitor(InVisitor) {}
		void Process(const btDbvtNode* Leaf) override { Visitor(static_cast<int32>(reinterpret_cast<intptr_t>(Leaf->data))); }
	};
	if (Tree.m_root == nullptr)
	{
		return;
	}
	FCollector Collector(Visit);
	const btVector3 Delta = End - Start;
	const btScalar Length = Delta.length();
	if (Length <= 1.e-4f)
	{
		const btDbvtVolume Volume = btDbvtVolume::FromCE(Start, HalfExtent + btVector3(Length, Length, Length));
		Tree.collideTVNoStackAlloc(Tree.m_root, Volume, GTraversalStack, Collector);
		return;
	}
	const btVector3 Direction = Delta / Length;
	btVector3 Inverse;
	unsigned int Signs[3];
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		Inverse[Axis] = Direction[Axis] == 0.f ? BT_LARGE_FLOAT : 1.f / Direction[Axis];
		Signs[Axis] = Inverse[Axis] < 0.f;
	}
	// Slightly grown so that hits exactly on a leaf's face are not lost to rounding.
	const btVector3 Grow(ContactTolerance, ContactTolerance, ContactTolerance);
	Tree.rayTestInternal(Tree.m_root, Start, End, Inverse, Signs, Length, -HalfExtent - Grow, HalfExtent + Grow, GTraversalStack, Collector);
}

struct FCandidateHit
{
	FNarrowHit Hit;
	int32 BodyIndex;
	ECollisionResponse Response;
};

FHitResult MakeHitResult(const FSceneBody& Body, const FCandidateHit& Candidate, const FQueryContext& Context)
{
	const FCollisionQueryRequest& Request = Context.Request;
	const FNarrowHit& Narrow = Candidate.Hit;
	FHitResult Hit(Request.Start, Request.End);
	const FVector Delta = Request.End - Request.Start;
	Hit.Time = Narrow.Time;
	Hit.Distance = static_cast<float>(Delta.Size() * Narrow.Time);
	Hit.bBlockingHit = Candidate.Response == ECR_Block;
	Hit.bStartPenetrating = Narrow.bStartPenetrating;
	Hit.PenetrationDepth = Narrow.bStartPenetrating ? Narrow.Depth : 0.f;
	Hit.Location = Request.Start + Delta * static_cast<double>(Narrow.Time);
	Hit.ImpactPoint = Context.IsLine() ? Hit.Location : ToVector(Narrow.ImpactPoint);
	Hit.Normal = ToVector(Narrow.Normal);
	Hit.ImpactNormal = ToVector(Narrow.ImpactNormal);
	Hit.Item = Narrow.Item;
	Hit.Component = Body.Owner.Component;
	Hit.HitObjectHandle = Body.Owner.Actor;
	if (Narrow.bComplex && Context.Params.bReturnFaceIndex)
	{
		Hit.FaceIndex = Narrow.FaceIndex;
	}
	if (Context.Params.bReturnPhysicalMaterial)
	{
		UPhysicalMaterial* TriangleMaterial = Narrow.bComplex && Body.Mesh ? Body.Mesh->GetTriangleMaterial(Narrow.FaceIndex) : nullptr;
		Hit.PhysMaterial = TriangleMaterial != nullptr ? TWeakObjectPtr<UPhysicalMaterial>(TriangleMaterial) : Body.Material;
	}
	return Hit;
}

/** Half extents of the query shape's world-space bounds (zero for a line). */
btVector3 QueryHalfExtent(const FQueryContext& Context)
{
	if (Context.IsLine())
	{
		return btVector3(0.f, 0.f, 0.f);
	}
	btVector3 Min, Max;
	Context.Shape.Convex->getAabb(btTransform(Context.Rotation), Min, Max);
	return (Max - Min) * 0.5f;
}
} // namespace

bool FCollisionScene::Trace(const FCollisionQueryRequest& Request, TArray<FHitResult>& OutHits) const
{
	FQueryContext Context(Request);
	const btVector3 HalfExtent = QueryHalfExtent(Context);
	const ECollisionQueryKind Kind = Request.Kind;

	std::shared_lock Guard(Impl->Lock);
	Context.SceneVersion = Impl->Version;
	// Multi queries keep every candidate; single and test queries only the best block.
	TArray<FCandidateHit> Candidates;
	FCandidateHit Best{FNarrowHit(), INDEX_NONE, ECR_Block};
	bool bAnyBlock = false;
	float BestBlockTime = 1.f;
	int32 BestBlock = INDEX_NONE;

	WalkTree(Impl->Tree, Context.Start, Context.End, HalfExtent, [&](int32 BodyIndex) {
		if (Kind == ECollisionQueryKind::Test && bAnyBlock)
		{
			return;
		}
		const FSceneBody& Body = *Impl->Bodies[BodyIndex];
		const ECollisionResponse Response = ResolveResponse(Body, Context);
		if (Response == ECR_Ignore || (Kind != ECollisionQueryKind::Multi && Response != ECR_Block))
		{
			return;
		}
		// Single and test queries only need hits before the best block so far.
		const float MaxTime = Kind == ECollisionQueryKind::Multi ? 1.f : BestBlockTime;
		FCandidateHit Candidate{FNarrowHit(), BodyIndex, Response};
		if (!TraceBody(Body, Context, MaxTime, Candidate.Hit))
		{
			return;
		}
		if (Response == ECR_Block)
		{
			// Ties go to the lower body index, so that the answer never depends on the tree's shape.
			if (!bAnyBlock || Candidate.Hit.Time < BestBlockTime || (Candidate.Hit.Time == BestBlockTime && BodyIndex < Best.BodyIndex))
			{
				BestBlockTime = Candidate.Hit.Time;
				BestBlock = Kind == ECollisionQueryKind::Multi ? Candidates.Num() : 0;
				Best = Candidate;
			}
			bAnyBlock = true;
		}
		if (Kind == ECollisionQueryKind::Multi)
		{
			Candidates.Add(Candidate);
		}
	});

	if (Kind == ECollisionQueryKind::Test)
	{
		return bAnyBlock;
	}
	if (Kind == ECollisionQueryKind::Single)
	{
		if (BestBlock == INDEX_NONE)
		{
			return false;
		}
		OutHits.Add(MakeHitResult(*Impl->Bodies[Best.BodyIndex], Best, Context));
		return true;
	}

	// Multi: touches up to the first block, by time, then the block.
	TArray<int32> Touches;
	for (int32 Index = 0; Index < Candidates.Num(); ++Index)
	{
		if (Candidates[Index].Response == ECR_Overlap && (!bAnyBlock || Candidates[Index].Hit.Time <= BestBlockTime))
		{
			Touches.Add(Index);
		}
	}
	Touches.StableSort([&](int32 A, int32 B) {
		const FCandidateHit& First = Candidates[A];
		const FCandidateHit& Second = Candidates[B];
		return First.Hit.Time < Second.Hit.Time || (First.Hit.Time == Second.Hit.Time && First.BodyIndex < Second.BodyIndex);
	});
	for (int32 Index : Touches)
	{
		OutHits.Add(MakeHitResult(*Impl->Bodies[Candidates[Index].BodyIndex], Candidates[Index], Context));
	}
	if (BestBlock != INDEX_NONE)
	{
		OutHits.Add(MakeHitResult(*Impl->Bodies[Best.BodyIndex], Best, Context));
	}
	return Request.FilterMode == ECollisionQueryFilterMode::ObjectType ? Touches.Num() > 0 : bAnyBlock;
}

bool FCollisionScene::Overlap(const FCollisionQueryRequest& Request, bool bBlockingOnly, TArray<FOverlapResult>* OutOverlaps) const
{
	const FQueryContext Context(Request);
	if (Context.IsLine())
	{
		// A line has no volume.
		return false;
	}
	const btVector3 HalfExtent = QueryHalfExtent(Context);
	const bool bTest = Request.Kind == ECollisionQueryKind::Test;

	std::shared_lock Guard(Impl->Lock);
	bool bFound = false;
	bool bAnyBlock = false;
	const int32 FirstOverlap = OutOverlaps != nullptr ? OutOverlaps->Num() : 0;
	TArray<int32> OverlapBodies;
	WalkTree(Impl->Tree, Context.Start, Context.Start, HalfExtent, [&](int32 BodyIndex) {
		if (bTest && bFound)
		{
			return;
		}
		const FSceneBody& Body = *Impl->Bodies[BodyIndex];
		const ECollisionResponse Response = ResolveResponse(Body, Context);
		if (Response == ECR_Ignore || (bBlockingOnly && Response != ECR_Block))
		{
			return;
		}
		int32 Item = INDEX_NONE;
		if (!Context.Params.bSkipNarrowPhase && !OverlapBody(Body, Context, Item))
		{
			return;
		}
		bFound = true;
		bAnyBlock |= Response == ECR_Block;
		if (OutOverlaps != nullptr)
		{
			OverlapBodies.Add(BodyIndex);
			FOverlapResult Result;
			Result.Component = Body.Owner.Component;
			Result.OverlapObjectHandle = Body.Owner.Actor;
			Result.ItemIndex = Item;
			Result.bBlockingHit = Response == ECR_Block && Request.FilterMode == ECollisionQueryFilterMode::Channel;
			OutOverlaps->Add(Result);
		}
	});
	if (OutOverlaps != nullptr && OverlapBodies.Num() > 1)
	{
		// In body order, whatever the tree's shape.
		TArray<int32> Order;
		for (int32 Index = 0; Index < OverlapBodies.Num(); ++Index)
		{
			Order.Add(Index);
		}
		Order.StableSort([&](int32 A, int32 B) { return OverlapBodies[A] < OverlapBodies[B]; });
		TArray<FOverlapResult> Sorted;
		for (int32 Index : Order)
		{
			Sorted.Add((*OutOverlaps)[FirstOverlap + Index]);
		}
		for (int32 Index = 0; Index < Sorted.Num(); ++Index)
		{
			(*OutOverlaps)[FirstOverlap + Index] = Sorted[Index];
		}
	}
	if (Request.FilterMode == ECollisionQueryFilterMode::Channel && Request.Kind == ECollisionQueryKind::Multi)
	{
		return bAnyBlock;
	}
	return bFound;
}
