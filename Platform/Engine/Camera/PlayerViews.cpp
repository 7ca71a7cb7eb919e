// The frame's views (UWorld::UpdatePlayerViews): camera updates, then the render-visibility stamp.
#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/Camera/SceneView.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

#include <cmath>

// Builds the planes from the view's own axes. The horizontal angle is taken from the view and the
// vertical one follows from it and the aspect ratio.
FSceneViewFrustum::FSceneViewFrustum(const FMinimalViewInfo& View, float AspectRatio)
	: Eye(View.Location)
{
	const FVector Forward = View.Rotation.RotateVector(FVector(1.0, 0.0, 0.0));
	const FVector Right = View.Rotation.RotateVector(FVector(0.0, 1.0, 0.0));
	const FVector Up = View.Rotation.RotateVector(FVector(0.0, 0.0, 1.0));
	// The clamp keeps the half angle above 0 and below 90 degrees, where the tangent used next is
	// positive and finite.
	const double HalfH = FMath::DegreesToRadians(double(FMath::Clamp(View.FOV, 0.001f, 179.9f))) * 0.5;
	const double Aspect = AspectRatio > 0.f ? double(AspectRatio) : 1.0;
	// The ratio applies to the tangents, not to the angles: 90 degrees at 16:9 gives atan(1 /
	// 1.778), a vertical half angle of about 29.4 degrees.
	const double HalfV = std::atan(std::tan(HalfH) / Aspect);
	const double CosH = std::cos(HalfH);
	const double SinH = std::sin(HalfH);
	const double CosV = std::cos(HalfV);
	const double SinV = std::sin(HalfV);
	Normals[0] = Forward;
	// A side plane holds the edge direction (Forward * cos + Side * sin); its inward normal turns
	// towards the view axis.
	Normals[1] = Right * CosH + Forward * SinH;
	Normals[2] = Right * -CosH + Forward * SinH;
	Normals[3] = Up * -CosV + Forward * SinV;
	Normals[4] = Up * CosV + Forward * SinV;
}

bool FSceneViewFrustum::IntersectBox(const FVector& Origin, const FVector& Extent) const
{
	const FVector ToBox = Origin - Eye;
	for (const FVector& Normal : Normals)
	{
		// How far the box extends from its centre along this normal. A centre 10 units outside the
		// plane with a reach of 12 still has a part inside, so the box is kept.
		const double Reach = std::abs(Normal.X) * Extent.X + std::abs(Normal.Y) * Extent.Y + std::abs(Normal.Z) * Extent.Z;
		if (FVector::DotProduct(Normal, ToBox) + Reach < 0.0)
		{
			return false;
		}
	}
	return true;
}

void UWorld::UpdatePlayerViews(float DeltaSeconds)
{
	TArray<FSceneViewFrustum> Views;
	for (const TWeakObjectPtr<APlayerController>& Weak : PlayerControllerList)
	{
		APlayerController* Controller = Weak.Get();
		if (!IsValid(Controller))
		{
			continue;
		}
		// Comes before the cache is read below, so the view is this frame's. Controllers that are
		// not local get their camera update too, but add no view.
		Controller->UpdateCameraManager(DeltaSeconds);
		if (!Controller->IsLocalController() || !IsValid(Controller->PlayerCameraManager))
		{
			continue;
		}
		const FMinimalViewInfo& POV = Controller->PlayerCameraManager->GetCameraCacheView();
		int32 SizeX = 0;
		int32 SizeY = 0;
		Controller->GetViewportSize(SizeX, SizeY);
		const float ViewportAspect = SizeX > 0 && SizeY > 0 ? float(SizeX) / float(SizeY) : 16.f / 9.f;
		// A constrained view keeps its own ratio whatever the window's shape; otherwise the
		// viewport decides, with 16:9 while it has no size.
		Views.Emplace(POV, POV.bConstrainAspectRatio ? POV.AspectRatio : ViewportAspect);
	}
	// Without a local view no primitive gets a new render time.
	if (Views.Num() == 0)
	{
		return;
	}

	// Every visible primitive that a view sees was rendered this frame.
	const float Now = float(TimeSeconds);
	for (AActor* Actor : Actors)
	{
		if (!IsValid(Actor) || Actor->IsHidden())
		{
			continue;
		}
		for (UActorComponent* Component : Actor->GetComponents())
		{
			UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
			if (!Primitive || !Primitive->IsRegistered() || !Primitive->IsVisible() || Primitive->bHiddenInGame)
			{
				continue;
			}
			for (const FSceneViewFrustum& View : Views)
			{
				if (View.IntersectBox(Primitive->Bounds.Origin, Primitive->Bounds.BoxExtent))
				{
					Primitive->SetLastRenderTime(Now);
					// One view is enough, as the stamp would be the same for the others.
					break;
				}
			}
		}
	}
}
