#include "Engine/GameFramework/AIController.h"

#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"

const FNavAgentProperties& AAIController::GetNavAgentPropertiesRef() const
{
	const ACharacter* Character = Cast<ACharacter>(GetPawn());
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	if (Capsule == nullptr)
	{
		return FNavAgentProperties::DefaultProperties;
	}
	NavAgentProperties = FNavAgentProperties(Capsule->GetScaledCapsuleRadius(), 2.f * Capsule->GetScaledCapsuleHalfHeight());
	return NavAgentProperties;
}

FVector AAIController::GetNavAgentLocation() const
{
	const APawn* ControlledPawn = GetPawn();
	return ControlledPawn ? ControlledPawn->GetActorLocation() : GetActorLocation();
}
