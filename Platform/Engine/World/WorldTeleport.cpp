// The world's teleport-spot search: whether an actor's collision, placed at a location, overlaps
// blocking geometry, and the nearest free spot around it when it does.
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "Physics/HitResult.h"

#include <algorithm>
#include <vector>

namespace
{
	// The actor's root, when it is a primitive whose collision answers queries; only such an actor
	// can encroach anything.
	const UPrimitiveComponent* GetEncroachingRoot(const AActor* TestActor)
	{
		const UPrimitiveComponent* Root = TestActor ? Cast<UPrimitiveComponent>(TestActor->GetRootComponent()) : nullptr;
		if (!Root || !Root->IsQueryCollisionEnabled() || Root->GetCollisionShape().IsLine())
		{
			return nullptr;
		}
		return Root;
	}

	// How far the free-spot search reaches, in multiples of the shape's extent along each axis.
	constexpr int32 SearchRings = 2;
	// Clearance added to a measured penetration so that the pushed-out shape no longer touches.
	constexpr double PushOutClearance = 0.125;
}

bool UWorld::EncroachingBlockingGeometry(const AActor* TestActor, const FVector& TestLocation, const FRotator& TestRotation,
	FVector* ProposedAdjustment) const
{
	const UPrimitiveComponent* Root = GetEncroachingRoot(TestActor);
	if (ProposedAdjustment)
	{
		*ProposedAdjustment = FVector::ZeroVector;
	}
	if (!Root)
	{
		return false;
	}
	const FCollisionShape Shape = Root->GetCollisionShape();
	const FQuat Rotation = TestRotation.Quaternion();
	FCollisionQueryParams Params(FName(TEXT("FindTeleportSpot")), false, TestActor);
	FCollisionResponseParams Response;
	Root->InitSweepCollisionParams(Params, Response);
	const ECollisionChannel Channel = Root->GetCollisionObjectType();
	if (!OverlapBlockingTestByChannel(TestLocation, Rotation, Channel, Shape, Params, Response))
	{
		return false;
	}
	if (ProposedAdjustment)
	{
		// The push out of every blocking body the shape starts inside, each along its own normal.
		TArray<FHitResult> Hits;
		SweepMultiByChannel(Hits, TestLocation, TestLocation, Rotation, Channel, Shape, Params, Response);
		FVector Adjustment = FVector::ZeroVector;
		for (const FHitResult& Hit : Hits)
		{
			if (Hit.bBlockingHit && Hit.bStartPenetrating && Hit.PenetrationDepth > 0.f)
			{
				Adjustment += Hit.Normal.GetSafeNormal() * (double(Hit.PenetrationDepth) + PushOutClearance);
			}
		}
		*ProposedAdjustment = Adjustment;
	}
	return true;
}

bool UWorld::FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, FRotator TestRotation) const
{
	const UPrimitiveComponent* Root = GetEncroachingRoot(TestActor);
	if (!Root)
	{
		return true;
	}
	FVector Adjustment;
	if (!EncroachingBlockingGeometry(TestActor, TestLocation, TestRotation, &Adjustment))
	{
		return true;
	}
	if (!Adjustment.IsNearlyZero() && !EncroachingBlockingGeometry(TestActor, TestLocation + Adjustment, TestRotation))
	{
		TestLocation += Adjustment;
		return true;
	}

	// No single push frees it: try the spots one and two shape extents away in the 26 directions of a
	// cube around it, nearest first (upward before downward at equal distance).
	const FVector Extent = Root->GetCollisionShape().GetExtent();
	struct FCandidate
	{
		FVector Offset;
		int32 Order;
	};
	std::vector<FCandidate> Offsets;
	for (int32 Ring = 1; Ring <= SearchRings; ++Ring)
	{
		for (int32 Z = 1; Z >= -1; --Z)
		{
			for (int32 X = -1; X <= 1; ++X)
			{
				for (int32 Y = -1; Y <= 1; ++Y)
				{
					if (X != 0 || Y != 0 || Z != 0)
					{
						Offsets.push_back({FVector(X * Extent.X * Ring, Y * Extent.Y * Ring, Z * Extent.Z * Ring), int32(Offsets.size())});
					}
				}
			}
		}
	}
	// Nearest first; at equal distance in the order they were made.
	std::sort(Offsets.begin(), Offsets.end(), [](const FCandidate& A, const FCandidate& B) {
		const double SizeA = A.Offset.SizeSquared();
		const double SizeB = B.Offset.SizeSquared();
		return SizeA != SizeB ? SizeA < SizeB : A.Order < B.Order;
	});
	for (const FCandidate& Offset : Offsets)
	{
		const FVector Candidate = TestLocation + Offset.Offset;
		if (!EncroachingBlockingGeometry(TestActor, Candidate, TestRotation))
		{
			TestLocation = Candidate;
			return true;
		}
	}
	return false;
}
