/*
 * Fills a view from the component's world transform and lens settings, after turning it to the
 * owning pawn's control rotation if asked.
 */
#include "Engine/Camera/CameraComponent.h"

#include "Engine/GameFramework/Pawn.h"

UCameraComponent::UCameraComponent()
{
	bAutoActivate = true;
}

void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
	if (bUsePawnControlRotation)
	{
		if (const APawn* OwningPawn = Cast<APawn>(GetOwner()))
		{
			const FRotator PawnViewRotation = OwningPawn->GetControlRotation();
			// Skips the transform update when the rotation already matches; the turn must precede
			// the reads below.
			if (!PawnViewRotation.Equals(GetComponentRotation(), 0.0))
			{
				SetWorldRotation(PawnViewRotation);
			}
		}
	}
	DesiredView.Location = GetComponentLocation();
	DesiredView.Rotation = GetComponentRotation();
	DesiredView.FOV = FieldOfView;
	DesiredView.DesiredFOV = FieldOfView;
	DesiredView.AspectRatio = AspectRatio;
	DesiredView.bConstrainAspectRatio = bConstrainAspectRatio;
	DesiredView.PostProcessBlendWeight = PostProcessBlendWeight;
}
