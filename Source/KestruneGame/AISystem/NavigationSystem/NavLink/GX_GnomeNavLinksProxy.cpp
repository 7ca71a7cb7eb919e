#include "KestruneGame/AISystem/NavigationSystem/NavLink/GX_GnomeNavLinksProxy.h"

#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

bool UGX_GnomeNavLinksProxy::OnLinkMoveStarted(UObject* PathComp, const FVector& DestPoint)
{
	const UPathFollowingComponent* PathFollowing = Cast<UPathFollowingComponent>(PathComp);
	if (PathFollowing == nullptr)
	{
		return false;
	}
	AActor* Agent = PathFollowing->GetOwner();
	if (const AController* Controller = Cast<AController>(Agent))
	{
		Agent = Controller->GetPawn();
	}
	if (Agent)
	{
		// The destination lies on the ground: the agent's feet go there (a character whose centre were put
		// there would stand half inside the floor and could not walk on).
		const FVector FeetOffset =
			Cast<ACharacter>(Agent) ? Agent->GetActorLocation() - UGX_CharacterFunctionLibrary::GetFeetTransform(Agent).GetLocation() : FVector::ZeroVector;
		const USceneComponent* Root = Agent->GetRootComponent();
		Agent->TeleportTo(DestPoint + FeetOffset, Root ? Root->GetComponentRotation() : FRotator::ZeroRotator, false, true);
	}
	return false;
}
