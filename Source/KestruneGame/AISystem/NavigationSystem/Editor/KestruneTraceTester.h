// AKestruneTraceTester: checks the navigation's trace profiles by hand. Each tick (in editor viewports as in
// a running game) it runs one line trace, shape sweep or overlap test between its two points with the
// navigation's own trace helpers and TraceProfile, and draws the shape and the hits in the shared navigation
// debug world for 1.5 ticks. The three test switches are exclusive: switching one on switches the others
// off. CollisionProfile overrides the profile's collision profile on every tick.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/TraceProfile.h"

struct FHitResult;
struct FOverlapResult;
class USceneComponent;

class AKestruneTraceTester : public AActor
{
	KCLASS_DECLARE(AKestruneTraceTester, AActor)

public:
	AKestruneTraceTester();

	USceneComponent* StartPosition = nullptr;
	USceneComponent* EndPosition = nullptr;
	FName CollisionProfile = FName(TEXT("Gnome"));
	bool DoOverlapTest = false;
	bool DoLineTrace = false;
	bool DoSweepTrace = false;
	float ShapeSize = 0.f;
	FTraceProfile TraceProfile;
	FTraceProfileDebugData TraceProfileDebugData;

	void Tick(float DeltaSeconds) override;
	bool ShouldTickIfViewportsOnly() const override { return true; }
	void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;

	// One point per hit at its impact point: ImpactPointColor when its normal faces the trace's start, else
	// ImpactPointWrongNormalColor.
	void DrawHits(const TArray<FHitResult>& Hits, const FVector& Start, const FVector& End) const;
	// One point per overlap whose actor and component are alive, at the component.
	void DrawHits(const TArray<FOverlapResult>& Overlaps) const;
};
