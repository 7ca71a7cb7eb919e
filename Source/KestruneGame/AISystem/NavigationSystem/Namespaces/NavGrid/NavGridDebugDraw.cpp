/*
 * Wraps the engine's debug drawing so that callers need neither a world nor a life time. Each
 * primitive asks CurrentWorld for the world and gives up on null; the shapes and sweeps also take
 * their life time from LifeTime, while text uses the duration it is given. Both lookups read the
 * thread's OpenPass first and fall back to the shared DebugWorld and DrawDuration when no pass is
 * open. FDrawPass fills that state on construction and clears it on destruction, so a pass lasts
 * exactly as long as the outermost object's scope.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/Debug/DrawDebugTraceHelpers.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "Physics/HitResult.h"

namespace NavGridDebug
{
	namespace
	{
		constexpr bool bPersistent = false;
		constexpr uint8 DepthPriority = 0;
		constexpr int32 SphereSegments = 8;
		// A SizeFactor of 1.5 gives an arrow head of 30.
		constexpr float ArrowHeadPerSizeFactor = 20.f;

		// The pass open on this thread, if any: its world (null when it had none to draw into) and life time.
		struct FOpenPass
		{
			bool bOpen = false;
			UWorld* World = nullptr;
			float LifeTime = 0.f;
		};
		// Thread local, so a pass opened on one thread leaves the lookups on other threads alone
		// and needs no lock. World is a raw pointer that does not keep the world alive, so it must
		// not outlast the pass.
		thread_local FOpenPass OpenPass;

		// A world can still be reachable while it is being torn down, so its flag is tested as
		// well as the pointer.
		UWorld* ResolveDrawWorld()
		{
			UWorld* World = DebugWorld.Get();
			return World != nullptr && !World->bIsTearingDown ? World : nullptr;
		}

		float LifeTime()
		{
			return OpenPass.bOpen ? OpenPass.LifeTime : DrawDuration.load(std::memory_order_relaxed);
		}
	}

	namespace
	{
		// GetDrawWorld for the primitives of this file, inlined into each of them.
		inline UWorld* CurrentWorld()
		{
			// A null world found at the start of a pass is returned as it is, without another
			// attempt: a pass opened before a world is set draws nothing until it ends.
			return OpenPass.bOpen ? OpenPass.World : ResolveDrawWorld();
		}
	}

	UWorld* GetDrawWorld()
	{
		return CurrentWorld();
	}

	// bOutermost is taken before the body sets bOpen, and the destructor relies on it to know
	// whether this object owns the open state.
	FDrawPass::FDrawPass() : bOutermost(!OpenPass.bOpen)
	{
		if (bOutermost)
		{
			OpenPass.World = ResolveDrawWorld();
			OpenPass.LifeTime = DrawDuration.load(std::memory_order_relaxed);
			OpenPass.bOpen = true;
		}
	}

	FDrawPass::~FDrawPass()
	{
		if (bOutermost)
		{
			// Only the outermost pass clears the state. If an inner one did, the primitives after
			// it would go back to resolving world and life time one by one.
			OpenPass = FOpenPass();
		}
	}

	void DrawArrow(const FVector& Start, const FVector& End, const FColor& Color, float Thickness, float SizeFactor)
	{
		if (UWorld* World = CurrentWorld())
		{
			DrawDebugDirectionalArrow(World, Start, End, SizeFactor * ArrowHeadPerSizeFactor, Color, bPersistent, LifeTime(), DepthPriority, Thickness);
		}
	}

	void DrawBox(const FVector& Center, const FColor& Color, float HalfSize, float Thickness)
	{
		if (UWorld* World = CurrentWorld())
		{
			DrawDebugBox(World, Center, FVector(HalfSize, HalfSize, HalfSize), Color, bPersistent, LifeTime(), DepthPriority, Thickness);
		}
	}

	void DrawLine(const FVector& Start, const FVector& End, const FColor& Color, float Thickness)
	{
		if (UWorld* World = CurrentWorld())
		{
			DrawDebugLine(World, Start, End, Color, bPersistent, LifeTime(), DepthPriority, Thickness);
		}
	}

	void DrawPoint(const FVector& Location, const FColor& Color, float Size)
	{
		if (UWorld* World = CurrentWorld())
		{
			DrawDebugPoint(World, Location, Size, Color, bPersistent, LifeTime(), DepthPriority);
		}
	}

	void DrawSphere(const FVector& Center, const FColor& Color, float Radius, float Thickness)
	{
		if (UWorld* World = CurrentWorld())
		{
			DrawDebugSphere(World, Center, Radius, SphereSegments, Color, bPersistent, LifeTime(), DepthPriority, Thickness);
		}
	}

	void DrawOverlapShape(const FVector& Location, float Thickness, const FColor& OverlapColor, const FColor& FreeColor,
		const FTraceShapeArgs& Shape, bool bOverlapped)
	{
		UWorld* World = CurrentWorld();
		if (World == nullptr)
		{
			return;
		}
		const FColor& Color = bOverlapped ? OverlapColor : FreeColor;
		switch (Shape.CollisionShapeType)
		{
		case ETraceShape::Sphere:
			DrawDebugSphere(World, Location, Shape.Radius, SphereSegments, Color, bPersistent, LifeTime(), DepthPriority, Thickness);
			break;
		case ETraceShape::Capsule:
			// This helper takes the half height before the radius, while the capsule trace helper
			// in DrawShapeSweep takes the radius first. Both are plain numbers, so a swap would
			// compile and draw the wrong capsule.
			DrawDebugCapsule(World, Location, Shape.Extent, Shape.Radius, FQuat::Identity, Color, bPersistent, LifeTime(), DepthPriority, Thickness);
			break;
		case ETraceShape::Box:
			DrawBox(Location, Color, Shape.Extent, Thickness);
			break;
		case ETraceShape::Line:
			DrawDebugPoint(World, Location, FMath::Max(Thickness, 1.f), FColor::Red, bPersistent, LifeTime(), DepthPriority);
			break;
		}
	}

	void DrawShapeSweep(const FVector& Start, const FVector& End, const FLinearColor& TraceColor, const FTraceShapeArgs& Shape, bool bHit)
	{
		UWorld* World = CurrentWorld();
		if (World == nullptr)
		{
			return;
		}
		// Left at its defaults because callers pass only the bHit flag, so the trace helpers
		// receive no impact point or normal.
		const FHitResult Hit;
		const FLinearColor HitColor(FColor::Red);
		const float Time = LifeTime();
		switch (Shape.CollisionShapeType)
		{
		case ETraceShape::Line:
			// ForDuration is what makes the helper use Time; the one-frame mode would ignore it.
			DrawDebugLineTraceSingle(World, Start, End, EDrawDebugTrace::ForDuration, bHit, Hit, TraceColor, HitColor, Time);
			break;
		case ETraceShape::Sphere:
			DrawDebugSphereTraceSingle(World, Start, End, Shape.Radius, EDrawDebugTrace::ForDuration, bHit, Hit, TraceColor, HitColor, Time);
			break;
		case ETraceShape::Capsule:
			DrawDebugCapsuleTraceSingle(
				World, Start, End, Shape.Radius, Shape.Extent, EDrawDebugTrace::ForDuration, bHit, Hit, TraceColor, HitColor, Time);
			break;
		case ETraceShape::Box:
			DrawDebugBoxTraceSingle(World, Start, End, FVector(Shape.Extent, Shape.Extent, Shape.Extent), FRotator(0.0, 0.0, 0.0),
				EDrawDebugTrace::ForDuration, bHit, Hit, TraceColor, HitColor, Time);
			break;
		}
	}

	void DrawString(const FVector& Location, const FString& Text, const FColor& Color, float Duration, AActor* Actor, const FVector& DesiredOffset)
	{
		UWorld* World = CurrentWorld();
		if (World == nullptr || World->GetNetMode() == NM_DedicatedServer)
		{
			return;
		}
		AActor* BaseActor = Actor != nullptr ? Actor : World->GetWorldSettings();
		// Start and desired location are equal when no offset is given, so the text stays in place
		// instead of drifting. A zero vector therefore cannot be used to send text to the world
		// origin.
		const FVector Desired = DesiredOffset.IsZero() ? Location : DesiredOffset;
		for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
		{
			APlayerController* Controller = It->Get();
			if (Controller == nullptr || Controller->GetPlayer() == nullptr || Controller->GetHUD() == nullptr)
			{
				continue;
			}
			// Skipping the overwrite check lets several texts share one actor. Without it, each
			// new text on the world settings actor would replace the one before.
			Controller->GetHUD()->AddDebugText(Text, BaseActor, Duration, Location, Desired, Color, /*bSkipOverwriteCheck=*/true,
				/*bAbsoluteLocation=*/true, /*bKeepAttachedToActor=*/true, /*InFont=*/nullptr, /*FontScale=*/1.f, /*bDrawShadow=*/true);
		}
	}

	// Example: from (0,0,0) to (30,40,0) at 0.5, the squared length is 2500, the direction
	// (0.6,0.8,0) and the distance 25, giving (15,20,0). Fraction is not clamped, so values above
	// 1 go past To and negative ones go behind From.
	FVector GetScaledOffsetLocation(const FVector& From, const FVector& To, float Fraction)
	{
		const FVector Delta = To - From;
		const double LengthSquared = Delta.SizeSquared();
		// Yields a zero vector when the points nearly coincide, which makes the result From and
		// avoids a division by zero.
		const FVector Direction = Delta.GetSafeNormal(UE_DOUBLE_SMALL_NUMBER);
		const float Distance = static_cast<float>(FMath::Sqrt(LengthSquared) * Fraction);
		return From + Direction * Distance;
	}
}
