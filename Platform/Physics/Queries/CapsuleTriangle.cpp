#include "Physics/Queries/CapsuleTriangle.h"

#include <algorithm>
#include <cmath>

namespace KestrunePhysics
{
FVector ClosestPointOnTriangle(const FVector& P, const FVector& A, const FVector& B, const FVector& C)
{
	// Voronoi regions of the vertices, then the edges, then the face.
	const FVector AB = B - A;
	const FVector AC = C - A;
	const FVector AP = P - A;
	const double D1 = AB | AP;
	const double D2 = AC | AP;
	if (D1 <= 0.0 && D2 <= 0.0)
	{
		return A;
	}
	const FVector BP = P - B;
	const double D3 = AB | BP;
	const double D4 = AC | BP;
	if (D3 >= 0.0 && D4 <= D3)
	{
		return B;
	}
	const double VC = D1 * D4 - D3 * D2;
	if (VC <= 0.0 && D1 >= 0.0 && D3 <= 0.0)
	{
		return A + AB * (D1 / (D1 - D3));
	}
	const FVector CP = P - C;
	const double D5 = AB | CP;
	const double D6 = AC | CP;
	if (D6 >= 0.0 && D5 <= D6)
	{
		return C;
	}
	const double VB = D5 * D2 - D1 * D6;
	if (VB <= 0.0 && D2 >= 0.0 && D6 <= 0.0)
	{
		return A + AC * (D2 / (D2 - D6));
	}
	const double VA = D3 * D6 - D5 * D4;
	if (VA <= 0.0 && (D4 - D3) >= 0.0 && (D5 - D6) >= 0.0)
	{
		return B + (C - B) * ((D4 - D3) / ((D4 - D3) + (D5 - D6)));
	}
	const double Denominator = 1.0 / (VA + VB + VC);
	return A + AB * (VB * Denominator) + AC * (VC * Denominator);
}

double ClosestPointsOfSegments(const FVector& P0, const FVector& P1, const FVector& Q0, const FVector& Q1, FVector& OutOnP, FVector& OutOnQ)
{
	constexpr double Epsilon = 1.e-18;
	const FVector D1 = P1 - P0;
	const FVector D2 = Q1 - Q0;
	const FVector R = P0 - Q0;
	const double A = D1 | D1;
	const double E = D2 | D2;
	const double F = D2 | R;
	double S = 0.0;
	double T = 0.0;
	if (A <= Epsilon && E <= Epsilon)
	{
		OutOnP = P0;
		OutOnQ = Q0;
		return (P0 - Q0).SizeSquared();
	}
	if (A <= Epsilon)
	{
		T = std::clamp(F / E, 0.0, 1.0);
	}
	else
	{
		const double C = D1 | R;
		if (E <= Epsilon)
		{
			S = std::clamp(-C / A, 0.0, 1.0);
		}
		else
		{
			const double B = D1 | D2;
			const double Denominator = A * E - B * B;
			S = Denominator > Epsilon * A * E ? std::clamp((B * F - C * E) / Denominator, 0.0, 1.0) : 0.0;
			T = (B * S + F) / E;
			if (T < 0.0)
			{
				T = 0.0;
				S = std::clamp(-C / A, 0.0, 1.0);
			}
			else if (T > 1.0)
			{
				T = 1.0;
				S = std::clamp((B - C) / A, 0.0, 1.0);
			}
		}
	}
	OutOnP = P0 + D1 * S;
	OutOnQ = Q0 + D2 * T;
	return (OutOnP - OutOnQ).SizeSquared();
}

namespace
{
/** Closest points of a segment and a triangle that the segment does not pass through. */
double ClosestPointsOfSegmentAndTriangle(const FVector& S0, const FVector& S1, const FVector& A, const FVector& B, const FVector& C,
	FVector& OutOnSegment, FVector& OutOnTriangle)
{
	OutOnTriangle = ClosestPointOnTriangle(S0, A, B, C);
	OutOnSegment = S0;
	double Best = (S0 - OutOnTriangle).SizeSquared();
	const FVector OnTriangle1 = ClosestPointOnTriangle(S1, A, B, C);
	const double Distance1 = (S1 - OnTriangle1).SizeSquared();
	if (Distance1 < Best)
	{
		Best = Distance1;
		OutOnSegment = S1;
		OutOnTriangle = OnTriangle1;
	}
	const FVector* Edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
	for (const auto& Edge : Edges)
	{
		FVector OnSegment, OnEdge;
		const double Distance = ClosestPointsOfSegments(S0, S1, *Edge[0], *Edge[1], OnSegment, OnEdge);
		if (Distance < Best)
		{
			Best = Distance;
			OutOnSegment = OnSegment;
			OutOnTriangle = OnEdge;
		}
	}
	return Best;
}

/** Whether P projects onto the triangle along its normal (on the inner side of all three edges). */
bool ProjectsInside(const FVector& P, const FVector& A, const FVector& B, const FVector& C, const FVector& Normal)
{
	return (((B - A) ^ (P - A)) | Normal) >= 0.0 && (((C - B) ^ (P - B)) | Normal) >= 0.0 && (((A - C) ^ (P - C)) | Normal) >= 0.0;
}

/** Whether the segment, whose ends lie Side0 and Side1 above the triangle's plane, crosses the triangle's
 *  interior from one side of the plane to the other. */
bool SegmentCrossesTriangle(const FVector& S0, const FVector& S1, double Side0, double Side1, const FVector& A, const FVector& B, const FVector& C,
	const FVector& Normal)
{
	if ((Side0 > 0.0 && Side1 > 0.0) || (Side0 < 0.0 && Side1 < 0.0) || Side0 == Side1)
	{
		return false;
	}
	return ProjectsInside(S0 + (S1 - S0) * (Side0 / (Side0 - Side1)), A, B, C, Normal);
}
} // namespace

bool PrepareCapsuleTriangleFace(const FVector& A, const FVector& B, const FVector& C, FCapsuleTriangleFace& Out)
{
	const FVector FaceCross = (B - A) ^ (C - A);
	const double FaceLength = FaceCross.Size();
	const double Scale = std::max({(B - A).SizeSquared(), (C - A).SizeSquared(), (C - B).SizeSquared()});
	if (!(FaceLength > 1.e-12 * Scale) || Scale <= 0.0)
	{
		return false;
	}
	Out.A = A;
	Out.B = B;
	Out.C = C;
	Out.FaceNormal = FaceCross / FaceLength;
	Out.Scale = Scale;
	return true;
}

bool ComputeCapsuleTriangleContact(const FVector& S0, const FVector& S1, double Radius, const FVector& A, const FVector& B, const FVector& C,
	FCapsuleTriangleContact& Out)
{
	FCapsuleTriangleFace Face;
	if (!PrepareCapsuleTriangleFace(A, B, C, Face))
	{
		return false;
	}
	ComputeCapsuleTriangleContact(S0, S1, Radius, Face, Out);
	return true;
}

void ComputeCapsuleTriangleContact(const FVector& S0, const FVector& S1, double Radius, const FCapsuleTriangleFace& Face, FCapsuleTriangleContact& Out)
{
	const FVector& A = Face.A;
	const FVector& B = Face.B;
	const FVector& C = Face.C;
	const FVector& FaceNormal = Face.FaceNormal;
	const double Scale = Face.Scale;

	FVector OnSegment, OnTriangle;
	const double Side0 = (S0 - A) | FaceNormal;
	const double Side1 = (S1 - A) | FaceNormal;
	double SeparationSquared = 0.0;
	if (((Side0 > 0.0 && Side1 > 0.0) || (Side0 < 0.0 && Side1 < 0.0)) && ProjectsInside(S0, A, B, C, FaceNormal)
		&& ProjectsInside(S1, A, B, C, FaceNormal))
	{
		// Wholly over (or under) the face: the end nearer the plane is closest, straight above its foot.
		OnSegment = std::fabs(Side0) <= std::fabs(Side1) ? S0 : S1;
		const double Side = std::fabs(Side0) <= std::fabs(Side1) ? Side0 : Side1;
		OnTriangle = OnSegment - FaceNormal * Side;
		SeparationSquared = Side * Side;
	}
	else if (!SegmentCrossesTriangle(S0, S1, Side0, Side1, A, B, C, FaceNormal))
	{
		SeparationSquared = ClosestPointsOfSegmentAndTriangle(S0, S1, A, B, C, OnSegment, OnTriangle);
	}
	// Below this the segment direction to the triangle is lost to rounding: treat the axis as touching.
	const double AxisTolerance = 1.e-9 * std::sqrt(Scale);
	if (SeparationSquared > AxisTolerance * AxisTolerance)
	{
		const double Separation = std::sqrt(SeparationSquared);
		Out.Distance = Separation - Radius;
		Out.Normal = (OnSegment - OnTriangle) / Separation;
		Out.PointOnTriangle = OnTriangle;
		return;
	}

	// The segment touches or crosses the triangle: the separating translation lies along one of the
	// face normals of their Minkowski difference (the triangle's normal and the segment crossed with
	// each edge), grown by the radius.
	const FVector Axis = S1 - S0;
	FVector Candidates[4] = {FaceNormal, Axis ^ (B - A), Axis ^ (C - B), Axis ^ (A - C)};
	const FVector Vertices[3] = {A, B, C};
	double BestDepth = 0.0;
	FVector BestNormal = FaceNormal;
	bool bHaveBest = false;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		FVector Candidate = Candidates[Index];
		const double Length = Candidate.Size();
		if (Index > 0 && !(Length > 1.e-9 * std::sqrt(Scale * Axis.SizeSquared())))
		{
			continue;
		}
		Candidate /= Length;
		double TriangleMin = Vertices[0] | Candidate;
		double TriangleMax = TriangleMin;
		for (int32 Vertex = 1; Vertex < 3; ++Vertex)
		{
			const double Projection = Vertices[Vertex] | Candidate;
			TriangleMin = std::min(TriangleMin, Projection);
			TriangleMax = std::max(TriangleMax, Projection);
		}
		const double SegmentMin = std::min(S0 | Candidate, S1 | Candidate) - Radius;
		const double SegmentMax = std::max(S0 | Candidate, S1 | Candidate) + Radius;
		// Pushing the capsule along +Candidate, or along -Candidate.
		const double Up = TriangleMax - SegmentMin;
		const double Down = SegmentMax - TriangleMin;
		const double Depth = std::min(Up, Down);
		if (!bHaveBest || Depth < BestDepth)
		{
			bHaveBest = true;
			BestDepth = Depth;
			BestNormal = Up <= Down ? Candidate : -Candidate;
		}
	}
	Out.Distance = -BestDepth;
	Out.Normal = BestNormal;
	// Where the capsule's deepest point along the push ends up, on the triangle.
	const FVector Deepest = ((S0 | BestNormal) <= (S1 | BestNormal) ? S0 : S1) - BestNormal * Radius;
	Out.PointOnTriangle = ClosestPointOnTriangle(Deepest + BestNormal * BestDepth, A, B, C);
}
} // namespace KestrunePhysics
