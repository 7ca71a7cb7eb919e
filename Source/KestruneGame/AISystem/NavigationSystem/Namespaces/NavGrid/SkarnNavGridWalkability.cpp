/*
 * Tests by physics traces whether a capsule can move between two points, and uses the answer to
 * connect neighbouring tiles. CanWalkTo tries QuickWalkTest first, which needs only a few sweeps
 * and floor probes, and falls back to SimulateWalk, which moves the capsule in steps of half a
 * radius. TryWalkTo runs this over pairs of standing points and stores each accepted pair as a
 * connection. TryFindStandingSpot is separate: it sweeps down onto a point and shifts sideways
 * until the capsule fits. Details of the traces go into the caller's record when its bRecord is
 * set, and the only shared state is the atomic switch that disables the quick test.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"

#include "Core/Math/MathUtility.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Physics/HitResult.h"

#include <cmath>

namespace SkarnNavGrid
{
	// True makes CanWalkTo skip QuickWalkTest, so each query runs the simulation. It is read with
	// relaxed ordering because no other data is published through it.
	std::atomic<bool> bOnlyUseDetailedCanWalkTo{false};

	namespace
	{
		// The hit with the smallest Time; the first of equal times.
		const FHitResult* GetEarliestHit(const TArray<FHitResult>& Hits)
		{
			// The result points into Hits, so it is valid only while that array lives unchanged;
			// it is null for an empty array.
			const FHitResult* Best = nullptr;
			for (const FHitResult& Hit : Hits)
			{
				if (Best == nullptr || Hit.Time < Best->Time)
				{
					Best = &Hit;
				}
			}
			return Best;
		}

		FTraceShapeArgs CapsuleShape(const FTraceProfile& Profile, float Radius, float Extent)
		{
			// An extent of -1 stands for the radius. The exact comparison works because callers
			// pass the literal value, which a float holds exactly.
			return Profile.GetShapeArgs(Radius, Extent == -1.f ? Radius : Extent);
		}

		constexpr float ThirdStep = 0.33333334f;
	}

	// Expects a unit normal. The clamp keeps rounding error from making acos return NaN; a zero
	// normal yields 90 degrees.
	float GetAngleToUp(const FVector& Normal)
	{
		const double Dot = FMath::Clamp(FVector::UpVector | Normal, -1.0, 1.0);
		return float(FMath::RadiansToDegrees(std::acos(Dot)));
	}

	bool CanStepUp(const FHitResult& Hit, float MaxStepHeight, float MaxSlopeAngle)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::CanStepUp");
		if (GetAngleToUp(Hit.ImpactNormal) > MaxSlopeAngle)
		{
			return false;
		}
		// Compares the height of the shape at contact with its height at the start of the trace,
		// so contact below the start passes.
		return float(Hit.Location.Z - Hit.TraceStart.Z) <= MaxStepHeight;
	}

	bool HasGroundAlong(const FVector& Start, const FVector& End, const FTraceProfile& Profile, float MaxSlopeAngle, float MaxStepHeight,
		float Extent)
	{
		// The probe reaches down through the capsule extent and one step height; the extra 2
		// equals the lift QuickWalkTest gives its points. A step height of 45 and an extent of 90
		// give 137.
		const double Depth = double(MaxStepHeight) + double(Extent) + 2.0;
		// Probes at one third and two thirds of the way; the end points themselves are not probed.
		// One missing or too steep floor fails the whole line.
		for (int32 I = 1; I <= 2; ++I)
		{
			const FVector Point = Start + (End - Start) * double(float(I) * ThirdStep);
			TArray<FHitResult> Hits;
			SkarnTrace::DoLineTrace(Hits, Point, Point - FVector::UpVector * Depth, Profile);
			const FHitResult* Hit = GetEarliestHit(Hits);
			if (Hit == nullptr || GetAngleToUp(Hit->Normal) > MaxSlopeAngle)
			{
				return false;
			}
		}
		return true;
	}

	bool TrySidestep(const FVector& Start, const FVector& End, const FHitResult& BlockingHit, const FTraceProfile& Profile,
		float MaxSlopeAngle, float MaxStepHeight, float Radius, float Extent)
	{
		// The cross product with up is a horizontal direction along the obstacle: normal (1, 0, 0)
		// gives (0, -1, 0). For a vertical normal it vanishes, Side becomes zero and both attempts
		// aim at End itself.
		const FVector Cross = BlockingHit.Normal ^ FVector::UpVector;
		const FVector Side = Cross.SizeSquared() < 1e-8 ? FVector::ZeroVector : Cross.GetSafeNormal();
		const float UsedExtent = Extent == -1.f ? Radius : Extent;
		const FTraceShapeArgs Shape = CapsuleShape(Profile, Radius, UsedExtent);
		for (int32 I = 1; I <= 2; ++I)
		{
			// The end point moves sideways by half a radius, then by two radii: 20 and 80 for a
			// radius of 40.
			const FVector Target = End + Side * (double(I * I) * 0.5 * double(Radius));
			TArray<FHitResult> Hits;
			SkarnTrace::DoSweepTrace(Hits, Start, Target, Profile, Shape);
			const FHitResult* Hit = GetEarliestHit(Hits);
			if (Hit == nullptr)
			{
				if (HasGroundAlong(Start, Target, Profile, MaxSlopeAngle, MaxStepHeight, UsedExtent))
				{
					return true;
				}
				continue;
			}
			if (CanStepUp(*Hit, MaxStepHeight, MaxSlopeAngle)
				&& HasGroundAlong(Start, Target + FVector::UpVector * double(MaxStepHeight), Profile, MaxSlopeAngle, MaxStepHeight, UsedExtent))
			{
				return true;
			}
		}
		return false;
	}

	bool QuickWalkTest(const FVector& Start, const FVector& End, const FTraceProfile& Profile, float MaxSlopeAngle, float MaxStepHeight,
		float Radius, float HalfHeight)
	{
		const FVector RaisedStart = Start + FVector::UpVector * 2.0;
		const FVector RaisedEnd = End + FVector::UpVector * 2.0;
		// Rejects pairs too far apart in height before any trace is made. Both points carry the
		// same lift, so it cancels out here.
		if (FMath::Abs(float(RaisedEnd.Z - RaisedStart.Z)) > MaxStepHeight)
		{
			return false;
		}
		const float Extent = HalfHeight == -1.f ? Radius : HalfHeight;
		TArray<FHitResult> Hits;
		SkarnTrace::DoSweepTrace(Hits, RaisedStart, RaisedEnd, Profile, CapsuleShape(Profile, Radius, Extent));
		const FHitResult* Hit = GetEarliestHit(Hits);
		if (Hit == nullptr)
		{
			return HasGroundAlong(RaisedStart, RaisedEnd, Profile, MaxSlopeAngle, MaxStepHeight, Extent);
		}
		const double Length = (RaisedEnd - RaisedStart).Size();
		// Coinciding points give ratio 0, which avoids a division by zero and leads to the
		// sidestep.
		const double Ratio = Length > 0.0 ? double(Hit->Distance) / Length : 0.0;
		// Stepping up is tried only when the sweep got past 80% of the way: on a length of 100, a
		// hit at 85 qualifies while one at 70 goes straight to the sidestep.
		if (Ratio > 0.8 && CanStepUp(*Hit, MaxStepHeight, MaxSlopeAngle)
			&& HasGroundAlong(RaisedStart, RaisedEnd + FVector::UpVector * double(MaxStepHeight), Profile, MaxSlopeAngle, MaxStepHeight, Extent))
		{
			return true;
		}
		// Below 20% of the way the sidestep is the only way on; in between it decides as well.
		return TrySidestep(RaisedStart, RaisedEnd, *Hit, Profile, MaxSlopeAngle, MaxStepHeight, Radius, Extent);
	}

	FVector GetSlideOffset(const FHitResult& Hit, const FVector& Previous, float Radius)
	{
		// Surfaces facing upward, even slightly, cause no push; SimulateWalk treats them through
		// its height correction.
		if (Hit.Normal.Z > 0.0001)
		{
			return FVector::ZeroVector;
		}
		const double Horizontal = FVector(Hit.ImpactPoint.X - Previous.X, Hit.ImpactPoint.Y - Previous.Y, 0.0).Size();
		// The push is the horizontal reach beyond the radius, held between 0.1 and 0.5 radii. With
		// radius 40, a reach of 50 gives 10, a reach of 100 gives 60 capped to 20, and 42 gives 2
		// raised to 4.
		double Push = Horizontal - double(Radius);
		Push = FMath::Min(Push, 0.5 * double(Radius));
		Push = FMath::Max(Push, 0.1 * double(Radius));
		return FVector(Hit.Normal.X * Push, Hit.Normal.Y * Push, 0.0);
	}

	// Moves the capsule centre toward the lifted goal and succeeds once it is within
	// ArrivalDistance. It fails on a climb that is too steep, on a height change beyond
	// MaxStepHeight from the reference height, or when the iterations run out.
	bool SimulateWalk(FMultiTraceResults& Record, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		float ArrivalDistance, float MaxSlopeAngle, float MaxStepHeight, float Radius, float HalfHeight, int32 Iterations, bool bAsync)
	{
		const float Extent = HalfHeight == -1.f ? Radius : HalfHeight;
		const FTraceShapeArgs Shape = CapsuleShape(Profile, Radius, Extent);
		// Positions in the loop are capsule centres, one unit clear of a floor at the given
		// points. Start and goal must get the same lift for the arrival test to hold.
		const FVector Lift = FVector::UpVector * (double(Extent) + 1.0);
		FVector Current = Start + Lift;
		const FVector Goal = End + Lift;
		float ReferenceHeight = float(Current.Z);
		bool bWentUp = false;
		const double Arrival2 = double(ArrivalDistance) * double(ArrivalDistance);

		int32 Count = Iterations;
		if (Count == -1)
		{
			// A step is half a radius, so this allows twice the steps a straight walk needs:
			// distance 200 and radius 40 give 20 iterations, of which 10 would do. A radius of 0
			// gives no iterations and therefore false.
			Count = Radius > 0.f ? int32(std::ceil(4.0 * (Goal - Current).Size() / double(Radius))) : 0;
		}
		if (Record.bRecord)
		{
			SkarnTrace::ReserveTraceResults(Record, Count);
		}

		double Accumulated = 0.0;
		for (int32 Iteration = 0; Iteration < Count; ++Iteration)
		{
			const FVector Previous = Current;
			if ((Goal - Current).SizeSquared() <= Arrival2)
			{
				return true;
			}
			if (Record.bRecord)
			{
				Record.Positions.Add(Current);
			}

			// The walk normally aims level, leaving height to the floor sweep and the corrections.
			// Only the step after an upward correction aims at the goal's real height.
			FVector Aim(Goal.X, Goal.Y, Current.Z);
			if (bWentUp)
			{
				Aim = Goal;
				bWentUp = false;
			}
			const FVector Direction = (Aim - Current).GetSafeNormal();
			FVector Next = Current + Direction * (double(Radius) * 0.5);
			// When the step reaches or passes the aim, the remaining direction becomes zero or
			// reverses, and the step ends at the goal instead. With 10 left and a step of 20 the
			// dot product is -1, which differs from 1 by 2.
			if (FMath::Abs(((Aim - Next).GetSafeNormal() | Direction) - 1.0) > 0.0001)
			{
				Next = Goal;
			}

			TArray<FHitResult> Hits;
			if (bAsync)
			{
				SkarnTrace::DoSweepTraceForWorld(Hits, Current, Next, Profile, Shape);
			}
			else
			{
				SkarnTrace::DoSweepTrace(Hits, Current, Next, Profile, Shape);
			}

			if (Hits.IsEmpty())
			{
				Current = Next;
				if ((Goal - Current).SizeSquared() <= Arrival2)
				{
					if (Record.bRecord)
					{
						Record.ResultLocation = Current;
					}
					return true;
				}
				TArray<FHitResult> FloorHits;
				// After a free step the capsule is settled onto the floor; when none lies within
				// Extent it keeps its height.
				SkarnTrace::DoSweepTrace(FloorHits, Current, Current - FVector::UpVector * double(Extent), Profile, Shape);
				if (const FHitResult* Floor = GetEarliestHit(FloorHits))
				{
					// The extra unit keeps the next sweep from starting in contact with the floor.
					Current = Floor->Location + FVector::UpVector;
					if (Record.bRecord)
					{
						Record.HitResults.Add(*Floor);
						Record.SecondPositions.Add(Current);
					}
					// Fails only when both normals are too steep and the capsule is above the
					// reference height, so going down a steep surface does not end the walk here.
					if (GetAngleToUp(Floor->Normal) > MaxSlopeAngle && GetAngleToUp(Floor->ImpactNormal) > MaxSlopeAngle
						&& float(Current.Z) > ReferenceHeight)
					{
						return false;
					}
				}
				// A free step counts a quarter radius toward the reference update, which is
				// checked only after a blocked step. With radius 40, two free steps already add up
				// to the 20 needed.
				Accumulated += double(Radius) * 0.25;
				continue;
			}

			const FHitResult& Hit = Hits[0];
			Current = Hit.Location;
			const double Foot = Current.Z - double(Extent);
			if (Record.bRecord)
			{
				Record.HitResults.Add(Hit);
				Record.SecondPositions.Add(Current);
			}
			if ((Goal - Current).SizeSquared() <= Arrival2)
			{
				return true;
			}

			if (Current.Z > Previous.Z)
			{
				const double Horizontal = FVector(Current.X - Previous.X, Current.Y - Previous.Y, 0.0).Size();
				// A purely vertical rise has no angle to compute and would divide by zero. A rise
				// of 10 over 10 gives 45 degrees.
				if (Horizontal != 0.0)
				{
					const float ClimbAngle = float(FMath::RadiansToDegrees(std::atan(FMath::Abs(Current.Z - Previous.Z) / Horizontal)));
					if (Record.bRecord)
					{
						Record.Floats.Add(ClimbAngle);
					}
					if (ClimbAngle > MaxSlopeAngle)
					{
						return false;
					}
				}
			}

			double Correction = 0.0;
			const float SurfaceAngle = GetAngleToUp(Hit.Normal);
			// A surface too steep to walk is treated as a step: its contact height above the
			// capsule's foot must be positive and within the step height. A contact 30 above the
			// foot with a limit of 45 raises the capsule by 31; higher contacts leave only the
			// sideways push.
			if (SurfaceAngle > MaxSlopeAngle)
			{
				const double Rise = Hit.ImpactPoint.Z - Foot;
				if (Rise > 0.0 && Rise <= double(MaxStepHeight))
				{
					Correction = Rise + 1.0;
				}
			}
			else
			{
				// On a walkable slope the correction is the rise over the whole planned step, not
				// just the part swept: 30 degrees over 20 units gives about 11.5.
				const double Rise = std::tan(FMath::DegreesToRadians(double(SurfaceAngle))) * (Next - Previous).Size();
				if (FMath::Abs(Rise) <= double(MaxStepHeight))
				{
					Correction = Rise;
				}
			}
			if (Correction > 0.0)
			{
				bWentUp = true;
			}

			const FVector Offset = GetSlideOffset(Hit, Previous, Radius);
			if (Record.bRecord)
			{
				Record.PushNormals.Add(Hit.Normal);
				Record.PushLengths.Add(Offset);
			}
			Current += Offset;
			Current.Z += Correction;
			// This check must come before the reference update below, or several small rises in a
			// row would escape the limit.
			if (FMath::Abs(double(ReferenceHeight) - Current.Z) > double(MaxStepHeight))
			{
				return false;
			}
			Accumulated += double(Hit.Distance);
			// Moving the reference up after half a radius of progress lets a long gentle slope
			// climb more than one step height in total.
			if (Accumulated >= double(Radius) * 0.5)
			{
				Accumulated = 0.0;
				ReferenceHeight = float(Current.Z);
			}
		}
		return false;
	}

	// A pass of the quick test is final, while a failure only leads to the simulation. Record is
	// handed to the simulation alone, so it stays untouched when the quick test passes.
	bool CanWalkTo(FMultiTraceResults& Record, const FVector& Start, const FVector& End, const FTraceProfile& Profile, float ArrivalDistance,
		float MaxSlopeAngle, float MaxStepHeight, float Radius, float HalfHeight, int32 Iterations, bool bAsync)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::CanWalkTo");
		if (!bOnlyUseDetailedCanWalkTo.load(std::memory_order_relaxed)
			&& QuickWalkTest(Start, End, Profile, MaxSlopeAngle, MaxStepHeight, Radius, HalfHeight))
		{
			return true;
		}
		return SimulateWalk(Record, Start, End, Profile, ArrivalDistance, MaxSlopeAngle, MaxStepHeight, Radius, HalfHeight, Iterations, bAsync);
	}

	TArray<int32> GetStandingImpactPointIndices(const FKestruneTileData& TileData)
	{
		TArray<int32> Indices;
		Indices.Reserve(TileData.SurfaceTypes.Num());
		// The arrays are parallel and the shorter one bounds the loop. Callers use the returned
		// indices on the impact points and normals too, so those must be at least as long.
		for (int32 Index = 0; Index < TileData.SurfaceTypes.Num() && Index < TileData.ImpactPointTypes.Num(); ++Index)
		{
			const EImpactPointType Type = TileData.ImpactPointTypes[Index];
			if (TileData.SurfaceTypes[Index] == ETileSurfaceType::Walkable
				&& (Type == EImpactPointType::FoundImpactPoint || Type == EImpactPointType::FoundImpactPointWrongTile))
			{
				Indices.Add(Index);
			}
		}
		return Indices;
	}

	FKestrunePathConnection MakeConnection(const FVector& From, const FVector& To, const FVector& ConnectionNormal, EPathConnectionType Type)
	{
		FKestrunePathConnection Connection;
		Connection.FromPoint = From;
		Connection.ConnectingPoint = To;
		Connection.ConnectionNormal = ConnectionNormal;
		const FVector Delta = To - From;
		const double Distance = Delta.Size();
		// Coinciding points get a zero direction instead of a division by zero.
		Connection.NormalizedDirection = Distance > 0.0 ? Delta / Distance : FVector::ZeroVector;
		Connection.ConnectionDistance = float(Distance);
		Connection.PathConnection = Type;
		return Connection;
	}

	void TryWalkTo(FKestrunePathTileData& SourcePathTile, const FKestruneTile& NeighborTile, const FKestruneTileData& NeighborData,
		const FKestruneTileData& SourceData, const FTraceProfile& Profile, const FNavGenerationData& Data)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::TryWalkTo");
		// A neighbour that already has connections is skipped, so repeated calls do not trace it
		// again. The null test must precede the read of DistanceToTargetThreshold below.
		if (SourcePathTile.Connections.Contains(NeighborTile) || Data.TraceProfiles == nullptr)
		{
			return;
		}
		const float Step = Data.MaxStepHeight;
		const float Slope = Data.MaxWalkableSlopeAngle;
		const float Arrival = Data.TraceProfiles->DistanceToTargetThreshold;
		const float Radius = Data.GetRadius(true);
		const float HalfHeight = Data.GetHalfHeight(true);
		const bool bAsync = Data.GetTraceMoveSimulationAsync();

		const TArray<int32> From = GetStandingImpactPointIndices(SourceData);
		const TArray<int32> To = GetStandingImpactPointIndices(NeighborData);
		TArray<int32> Accepted;
		for (const int32 I : From)
		{
			const FVector& P = SourceData.ImpactPoints[I];
			Accepted.Reset();
			for (const int32 J : To)
			{
				const FVector& Q = NeighborData.ImpactPoints[J];
				const float Drop = float(P.Z - Q.Z);
				// The height filter costs nothing compared with the traces it saves.
				if (FMath::Abs(Drop) > Step)
				{
					continue;
				}
				// Stepping down onto an unobstructed point with a walkable normal needs no trace:
				// from height 120 to 100 with a step of 45 the drop is 20 and the pair is
				// accepted. Level and upward pairs go through CanWalkTo.
				const bool bFreeStepDown = NeighborData.ImpactPointComplexityType[J] == EImpactPointComplexityType::NoOverlap && Drop > 0.f
					&& Drop <= Step && GetAngleToUp(NeighborData.ImpactNormals[J]) <= Slope;
				FMultiTraceResults Record;
				if (bFreeStepDown || CanWalkTo(Record, P, Q, Profile, Arrival, Slope, Step, Radius, HalfHeight, -1, bAsync))
				{
					Accepted.Add(J);
				}
			}
			for (const int32 J : Accepted)
			{
				const FVector& Q = NeighborData.ImpactPoints[J];
				const FVector HalfSum = (SourceData.ImpactNormals[I] + NeighborData.ImpactNormals[J]) * 0.5;
				const FVector Normal = HalfSum.SizeSquared() > 1e-8 ? HalfSum.GetSafeNormal() : HalfSum;
				// One connection is added per accepted point pair, so a neighbour can end up with
				// several.
				SourcePathTile.AddConnection(NeighborTile, MakeConnection(P, Q, Normal, EPathConnectionType::Walkable));
			}
		}
	}

	// On success the spot and its normal are in Record, whether or not bRecord is set.
	// bOutOnlyWalkable is written only when the first sweep hits something; otherwise it keeps the
	// caller's value.
	bool TryFindStandingSpot(FMultiTraceResults& Record, bool& bOutOnlyWalkable, const FVector& ImpactPoint, const FTraceProfile& Profile,
		float MaxSlopeAngle, float MaxStepHeight, int32 Attempts, float Radius, float HalfHeight, float TileSize)
	{
		const float TestHalf = HalfHeight / 2.f;
		const FTraceShapeArgs Shape = CapsuleShape(Profile, Radius, TestHalf == -1.f ? Radius : TestHalf);
		const double H = double(HalfHeight);
		// The sweep starts well above the point, 271 units for a half height of 90, and ends at
		// the bottom of the tile that holds the point.
		FVector Start = ImpactPoint + FVector::UpVector * (3.0 * H + 1.0);
		const int32 TileEdge = int32(TileSize);
		const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(ImpactPoint, TileEdge);
		const double CenterBottomZ = GetTileAnchorLocation(Tile, TileEdge, ETileAnchor::CenterBottom).Z;
		FVector End(ImpactPoint.X, ImpactPoint.Y, CenterBottomZ);
		if (Record.bRecord)
		{
			SkarnTrace::ReserveTraceResults(Record, Attempts);
		}

		for (int32 Attempt = 0; Attempt < Attempts; ++Attempt)
		{
			TArray<FHitResult> Hits;
			SkarnTrace::DoSweepTrace(Hits, Start, End, Profile, Shape);
			if (Record.bRecord)
			{
				Record.Positions.Add(Start);
				Record.SecondPositions.Add(End);
			}
			if (Hits.IsEmpty())
			{
				// Nothing to stand on below the point: no standing spot.
				return false;
			}

			// Only the unshifted first column may use this shortcut, which takes the highest
			// impact point no more than a step above ImpactPoint. One steep hit rules it out even
			// if a candidate was already found.
			if (Attempt == 0)
			{
				const FHitResult* Candidate = nullptr;
				for (const FHitResult& Hit : Hits)
				{
					bOutOnlyWalkable = true;
					if (GetAngleToUp(Hit.ImpactNormal) > MaxSlopeAngle)
					{
						bOutOnlyWalkable = false;
						break;
					}
					if (Hit.ImpactPoint.Z <= ImpactPoint.Z + double(MaxStepHeight) && (Candidate == nullptr || Hit.ImpactPoint.Z > Candidate->ImpactPoint.Z))
					{
						Candidate = &Hit;
					}
				}
				if (Candidate != nullptr && bOutOnlyWalkable)
				{
					const FVector Spot(End.X, End.Y, End.Z + FMath::Abs(Candidate->ImpactPoint.Z - End.Z));
					// A true result means the headroom is blocked; the search then goes on with
					// the earliest hit.
					if (!SkarnTrace::DoHeadroomSweep(Record, Spot + FVector::UpVector * H, HalfHeight, Profile, Shape))
					{
						Record.ResultLocation = Spot;
						Record.ResultNormal = Candidate->ImpactNormal;
						return true;
					}
				}
			}

			// Hits cannot be empty here, so the dereference is valid.
			const FHitResult& Earliest = *GetEarliestHit(Hits);
			const FVector Foot = Earliest.Location - FVector::UpVector * H;
			const FVector Horizontal = FVector(Earliest.ImpactPoint.X - Foot.X, Earliest.ImpactPoint.Y - Foot.Y, 0.0).GetSafeNormal();
			const FVector Contact = Foot + Horizontal * double(Radius);
			const double Distance = (Earliest.ImpactPoint - Contact).Size();
			if (Record.bRecord)
			{
				Record.Points.Add(Contact);
				Record.Normals.Add(-Horizontal);
				Record.Floats.Add(float(Distance));
			}
			// The tile comparison comes first because it needs no trace. It also rejects spots
			// that the sideways shifts have carried out of the tile of ImpactPoint.
			if (UTileFunctionLibrary::GetTileByWorld(Foot, TileEdge) == Tile
				&& !SkarnTrace::DoHeadroomSweep(Record, Earliest.Location, HalfHeight, Profile, Shape)
				&& GetAngleToUp(Earliest.ImpactNormal.GetSafeNormal()) <= MaxSlopeAngle)
			{
				Record.ResultLocation = Foot;
				Record.ResultNormal = Earliest.ImpactNormal;
				return true;
			}
			// The next column lies off the obstacle along its normal by the measured distance plus
			// one unit. Only X and Y change, so each attempt sweeps the same height range.
			Start.X = Earliest.Location.X + Earliest.Normal.X * (Distance + 1.0);
			Start.Y = Earliest.Location.Y + Earliest.Normal.Y * (Distance + 1.0);
			End.X = Start.X;
			End.Y = Start.Y;
		}
		return false;
	}
}
