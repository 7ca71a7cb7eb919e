/*
 * Runs one chosen physics test per tick between two movable points and draws what it hit, so that
 * a trace profile can be judged by eye. The tick points the shared navigation debug drawing at
 * this actor's world, shortens its draw duration for the tick, runs the overlap, line or sweep
 * branch and hands the results to the matching DrawHits overload. The property-change handler
 * keeps the switches exclusive for edits, while the branch order in the tick decides if several
 * are set by other means.
 */
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneTraceTester.h"

#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "Object/Reflection/PropertyChangedEvent.h"
#include "Physics/HitResult.h"
#include "Physics/OverlapResult.h"

KCLASS_DEFINE(AKestruneTraceTester,
	KPROPERTY(StartPosition, CPF_Edit | CPF_InstancedReference | CPF_EditConst),
	KPROPERTY(EndPosition, CPF_Edit | CPF_InstancedReference | CPF_EditConst),
	KPROPERTY(CollisionProfile),
	KPROPERTY(DoOverlapTest, CPF_Edit),
	KPROPERTY(DoLineTrace, CPF_Edit),
	KPROPERTY(DoSweepTrace, CPF_Edit),
	KPROPERTY(ShapeSize, CPF_Edit),
	KPROPERTY(TraceProfile, CPF_Edit),
	KPROPERTY(TraceProfileDebugData, CPF_Edit))

AKestruneTraceTester::AKestruneTraceTester()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
	StartPosition = CreateDefaultSubobject<USceneComponent>(FName(TEXT("StartPosition")));
	SetRootComponent(StartPosition);
	EndPosition = CreateDefaultSubobject<USceneComponent>(FName(TEXT("EndPosition")));
	// Attached to the start, the end point keeps its offset when the actor is moved, and moving it
	// alone changes the trace's direction and length.
	EndPosition->SetupAttachment(StartPosition);
	TraceProfile.CollisionProfile = CollisionProfile;
}

void AKestruneTraceTester::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Set before anything is drawn, since the draw helpers are not given a world here. Unlike the
	// duration, it is not put back afterwards.
	NavGridDebug::DebugWorld = GetWorld();
	// Leaving here is possible without cleanup because the shared duration has not been changed
	// yet.
	if (EndPosition == nullptr)
	{
		return;
	}
	const float SavedDuration = NavGridDebug::DrawDuration.load();
	// Half a tick of overlap bridges the gap until the next redraw: a 0.02 s tick draws for 0.03
	// s. The old value is restored at the end, so a return added below would leak the short
	// duration to other users.
	NavGridDebug::DrawDuration = 1.5f * DeltaSeconds;

	const USceneComponent* Root = GetRootComponent();
	const FVector Start = Root != nullptr ? Root->GetComponentLocation() : FVector(0.0, 0.0, 0.0);
	const FVector End = EndPosition->GetComponentLocation();
	TraceProfile.CollisionProfile = CollisionProfile;

	// Only one test runs per tick, with overlap before line and line before sweep. The overlap is
	// made at Start alone, so End has no effect on it.
	if (DoOverlapTest)
	{
		const FTraceShapeArgs Shape = TraceProfile.GetShapeArgs(ShapeSize, -1.f);
		TArray<FOverlapResult> Overlaps;
		const bool bOverlapped = SkarnTrace::DoOverlappingTest(Overlaps, Start, TraceProfile, Shape);
		NavGridDebug::DrawOverlapShape(Start, TraceProfileDebugData.BoxThickness, TraceProfileDebugData.OverlapSuccessColor,
			TraceProfileDebugData.OverlapFailureColor, Shape, bOverlapped);
		DrawHits(Overlaps);
	}
	else if (DoLineTrace)
	{
		TArray<FHitResult> Hits;
		SkarnTrace::DoLineTrace(Hits, Start, End, TraceProfile);
		NavGridDebug::DrawLine(Start, End, TraceProfileDebugData.LineColor, TraceProfileDebugData.LineThickness);
		DrawHits(Hits, Start, End);
	}
	else if (DoSweepTrace)
	{
		const FTraceShapeArgs Shape = TraceProfile.GetShapeArgs(ShapeSize, -1.f);
		TArray<FHitResult> Hits;
		SkarnTrace::DoSweepTrace(Hits, Start, End, TraceProfile, Shape);
		NavGridDebug::DrawShapeSweep(Start, End, TraceProfileDebugData.ShapeColor, Shape, true);
		DrawHits(Hits, Start, End);
	}
	NavGridDebug::DrawDuration = SavedDuration;
}

void AKestruneTraceTester::DrawHits(const TArray<FHitResult>& Hits, const FVector& Start, const FVector& End) const
{
	const FVector Direction = End - Start;
	for (const FHitResult& Hit : Hits)
	{
		// Only the sign matters, so Direction is not normalised. For a trace along +X of length
		// 100, a normal of (-1,0,0) gives -100 and counts as facing the start, while (1,0,0) gives
		// 100 and takes the wrong-normal colour. Zero, from a grazing normal or coinciding end
		// points, also counts as wrong.
		const float Dot = float(Direction.X) * float(Hit.ImpactNormal.X) + float(Direction.Y) * float(Hit.ImpactNormal.Y)
			+ float(Direction.Z) * float(Hit.ImpactNormal.Z);
		const FColor Color = Dot < 0.f ? TraceProfileDebugData.ImpactPointColor : TraceProfileDebugData.ImpactPointWrongNormalColor;
		NavGridDebug::DrawPoint(Hit.ImpactPoint, Color, TraceProfileDebugData.ImpactPointThickness);
	}
}

void AKestruneTraceTester::DrawHits(const TArray<FOverlapResult>& Overlaps) const
{
	for (const FOverlapResult& Overlap : Overlaps)
	{
		const AActor* Actor = Overlap.GetActor();
		const UPrimitiveComponent* Component = Overlap.GetComponent();
		if (IsValid(Actor) && IsValid(Component))
		{
			// This is the component's own location, not a contact point, so for a large floor the
			// point can lie far from the tested shape.
			NavGridDebug::DrawPoint(Component->GetComponentLocation(), TraceProfileDebugData.ImpactPointColor, TraceProfileDebugData.ImpactPointThickness);
		}
	}
}

void AKestruneTraceTester::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	Super::PostEditChangeProperty(PropertyChangedEvent);
	const FName Name = PropertyChangedEvent.GetPropertyName();
	// Reacts only to a switch going on; switching one off leaves the others alone, so all three
	// can be off and the tick then draws nothing.
	if (Name == FName(TEXT("DoOverlapTest")) && DoOverlapTest)
	{
		DoLineTrace = false;
		DoSweepTrace = false;
	}
	else if (Name == FName(TEXT("DoLineTrace")) && DoLineTrace)
	{
		DoOverlapTest = false;
		DoSweepTrace = false;
	}
	else if (Name == FName(TEXT("DoSweepTrace")) && DoSweepTrace)
	{
		DoOverlapTest = false;
		DoLineTrace = false;
	}
}
