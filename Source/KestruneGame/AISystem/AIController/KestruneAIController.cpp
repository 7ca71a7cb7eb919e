/*
 * Starts and stops one behaviour tree along with possession. A tree may arrive before or after the
 * pawn: SetupBehaviourTree and OnPossess both go through StartTreeLogic, which does nothing until
 * a tree is set. The cached tree component decides whether a start reuses it or has the engine set
 * one up.
 */
#include "KestruneGame/AISystem/AIController/KestruneAIController.h"

#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"

KCLASS_DEFINE(AKestruneAIController, KPROPERTY(BehaviourTreeComponent, CPF_Transient | CPF_InstancedReference),
	KPROPERTY(BehaviourTree, CPF_Transient), KCLASS_META("HideCategories", "Collision Rendering Transformation"))

KCLASS_DEFINE(AKestruneCharacterSpawner,
	KCLASS_META("HideCategories", "Object Actor Collision LevelInstance Cooking Input LOD HLOD Physics Replication Networking Rendering"))

AKestruneAIController::AKestruneAIController()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = false;
}

void AKestruneAIController::OnPossess(APawn* InPawn)
{
	// The base call stores the pawn first, since StartTreeLogic may ask for it through GetPawn.
	Super::OnPossess(InPawn);
	StartTreeLogic();
}

void AKestruneAIController::OnUnPossess()
{
	Super::OnUnPossess();
	// Works after the pawn is released because it needs only the cached component.
	StopTreeLogic();
}

void AKestruneAIController::SetupBehaviourTree(UBehaviorTree*& InBehaviourTree)
{
	BehaviourTree = InBehaviourTree;
	// Null when the brain is missing or of another type; StartTreeLogic then takes the
	// RunBehaviorTree path.
	BehaviourTreeComponent = Cast<UBehaviorTreeComponent>(GetBrainComponent());
	StartTreeLogic();
}

void AKestruneAIController::StartTreeLogic()
{
	if (BehaviourTree == nullptr || !IsValid(BehaviourTree))
	{
		return;
	}
	if (BehaviourTreeComponent != nullptr && IsValid(BehaviourTreeComponent))
	{
		BehaviourTreeComponent->StartTree(*BehaviourTree, EBTExecutionMode::Looped);
		return;
	}
	RunBehaviorTree(BehaviourTree);
	// Cached so that the next start, such as a new possession, restarts this component directly.
	BehaviourTreeComponent = Cast<UBehaviorTreeComponent>(GetBrainComponent());
	if (APawn* ControlledPawn = GetPawn())
	{
		UKestruneNavigationComponent* Navigation = ControlledPawn->FindComponentByClass<UKestruneNavigationComponent>();
		if (Navigation != nullptr && IsValid(Navigation))
		{
			Navigation->AddOnScreenNavigationStateMessage(TEXT("Started Behaviour Tree"), -1.f, -1);
		}
	}
}

void AKestruneAIController::StopTreeLogic() const
{
	if (BehaviourTreeComponent != nullptr && IsValid(BehaviourTreeComponent))
	{
		BehaviourTreeComponent->StopTree(EBTStopMode::Safe);
	}
}

AKestruneCharacterSpawner::AKestruneCharacterSpawner()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = false;
	bReplicates = false;
}
