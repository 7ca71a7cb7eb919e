// Built with the AI module (it owns brains, blackboards and tasks), not with the engine library.
#include "Engine/GameFramework/AIController.h"

#include "Engine/AI/AITypes.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "GameplayTasks/GameplayTasksComponent.h"

KCLASS_DEFINE(AAIController, KCLASS_PACKAGE("AIModule"), KPROPERTY(DefaultNavigationFilterClass, CPF_Edit))

AAIController::AAIController() = default;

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

void AAIController::OnPossess(APawn* InPawn)
{
	Super::OnPossess(InPawn);
	if (BrainComponent == nullptr)
	{
		BrainComponent = FindComponentByClass<UBrainComponent>();
	}
	if (bStartAILogicOnPossess && BrainComponent)
	{
		BrainComponent->StartLogic();
	}
}

void AAIController::OnUnPossess()
{
	Super::OnUnPossess();
	if (bStopAILogicOnUnposses && IsValid(BrainComponent))
	{
		BrainComponent->StopLogic(TEXT("Unpossessed"));
	}
}

bool AAIController::RunBehaviorTree(UBehaviorTree* BTAsset)
{
	if (BTAsset == nullptr)
	{
		UE_LOG(LogBehaviorTree, Warning, TEXT("RunBehaviorTree: %s was asked to run no tree."), *GetName());
		return false;
	}
	if (!BTAsset->IsReadyToRun())
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("RunBehaviorTree: %s was refused at load (%s); %s runs nothing."), *BTAsset->GetPathName(),
			*BTAsset->GetLoadError(), *GetName());
		return false;
	}
	UBlackboardComponent* BlackboardComp = Blackboard;
	if (UBlackboardData* BlackboardAsset = BTAsset->GetBlackboardAsset())
	{
		if (BlackboardComp == nullptr || !BlackboardComp->IsCompatibleWith(BlackboardAsset))
		{
			if (!UseBlackboard(BlackboardAsset, BlackboardComp))
			{
				return false;
			}
		}
	}
	UBehaviorTreeComponent* TreeComp = Cast<UBehaviorTreeComponent>(BrainComponent);
	if (TreeComp == nullptr)
	{
		TreeComp = NewObject<UBehaviorTreeComponent>(this, UBehaviorTreeComponent::StaticClass(), FName(TEXT("BTComponent")));
		TreeComp->RegisterComponent();
		BrainComponent = TreeComp;
	}
	return TreeComp->StartTree(*BTAsset, EBTExecutionMode::Looped);
}

bool AAIController::UseBlackboard(UBlackboardData* BlackboardAsset, UBlackboardComponent*& OutComponent)
{
	if (BlackboardAsset == nullptr)
	{
		OutComponent = Blackboard;
		return false;
	}
	if (Blackboard == nullptr)
	{
		Blackboard = FindComponentByClass<UBlackboardComponent>();
	}
	if (Blackboard == nullptr)
	{
		Blackboard = NewObject<UBlackboardComponent>(this, UBlackboardComponent::StaticClass(), FName(TEXT("BlackboardComponent")));
		Blackboard->RegisterComponent();
	}
	OutComponent = Blackboard;
	if (Blackboard->IsCompatibleWith(BlackboardAsset))
	{
		return true;
	}
	if (!Blackboard->InitializeBlackboard(*BlackboardAsset))
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("UseBlackboard: %s could not set up the blackboard %s."), *GetName(), *BlackboardAsset->GetPathName());
		return false;
	}
	if (BrainComponent)
	{
		Blackboard->CacheBrainComponent(*BrainComponent);
	}
	return true;
}

UGameplayTasksComponent* AAIController::GetGameplayTasksComponent() const
{
	if (CachedGameplayTasksComponent == nullptr || !IsValid(CachedGameplayTasksComponent))
	{
		CachedGameplayTasksComponent = FindComponentByClass<UGameplayTasksComponent>();
		if (CachedGameplayTasksComponent == nullptr && !IsActorBeingDestroyed())
		{
			AAIController* MutableThis = const_cast<AAIController*>(this);
			CachedGameplayTasksComponent =
				NewObject<UGameplayTasksComponent>(MutableThis, UGameplayTasksComponent::StaticClass(), FName(TEXT("GameplayTasksComponent")));
			CachedGameplayTasksComponent->RegisterComponent();
		}
	}
	return CachedGameplayTasksComponent;
}

UGameplayTasksComponent* AAIController::GetGameplayTasksComponent(const UGameplayTask& Task) const
{
	return GetGameplayTasksComponent();
}

AActor* AAIController::GetGameplayTaskOwner(const UGameplayTask* Task) const
{
	return const_cast<AAIController*>(this);
}

AActor* AAIController::GetGameplayTaskAvatar(const UGameplayTask* Task) const
{
	return GetPawn();
}

uint8 AAIController::GetGameplayTaskDefaultPriority() const
{
	return EAITaskPriority::AutonomousAI;
}
