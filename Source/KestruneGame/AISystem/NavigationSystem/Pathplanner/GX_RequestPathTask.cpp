/*
 * Plans a path once and reports the outcome through one of two delegates. A task is filled either
 * by the static factory or from a controller's pawn, and both routes store their inputs through
 * Setup. Activation then leads to BeginFindPath, which looks up a navigation asset or grid
 * controller that is not usable, and on to the search itself. Both outcomes broadcast first and
 * end the task afterwards, all within the same call.
 */
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_RequestPathTask.h"

#include "Core/Profiling/CpuProfiler.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/AI/AIResources.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Character.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"

KCLASS_DEFINE(UGX_RequestPathTask,
	KPROPERTY(AIController), KPROPERTY(CharacterBase), KPROPERTY(NavGenerationDataAsset), KPROPERTY(NavController))

UGX_RequestPathTask::UGX_RequestPathTask()
{
	AddRequiredResource(UAIResource_Movement::StaticClass());
	AddClaimedResource(UAIResource_Movement::StaticClass());
}

// The asset and grid controller may be null here, because BeginFindPath looks them up before
// planning.
UGX_RequestPathTask* UGX_RequestPathTask::RequestPath(ACharacter* Character, const FVector& GoalLocation, UNavGenerationDataAsset* NavGenerationDataAsset,
	UGX_WorldGridController* GridController)
{
	if (Character == nullptr || !IsValid(Character) || Character->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	AAIController* Controller = Cast<AAIController>(Character->GetController());
	if (Controller == nullptr || !IsValid(Controller))
	{
		return nullptr;
	}
	UGX_RequestPathTask* Task = UAITask::NewAITask<UGX_RequestPathTask>(*Controller, Controller, EAITaskPriority::High);
	if (Task != nullptr)
	{
		Task->Setup(Character, Controller, GoalLocation, NavGenerationDataAsset, GridController);
	}
	return Task;
}

void UGX_RequestPathTask::Setup(ACharacter* InCharacter, AAIController* InController, const FVector& InGoalLocation,
	UNavGenerationDataAsset* InNavGenerationDataAsset, UGX_WorldGridController* InGridController)
{
	CharacterBase = InCharacter;
	AIController = InController;
	GoalLocation = InGoalLocation;
	NavGenerationDataAsset = InNavGenerationDataAsset;
	NavController = InGridController;
}

// Setup runs only once an asset has been found, so a false return leaves the stored fields as they
// were.
bool UGX_RequestPathTask::InitializeFrom(AAIController& InController, const FVector& InGoalLocation)
{
	ACharacter* Character = Cast<ACharacter>(InController.GetPawn());
	UNavGenerationDataAsset* Asset = UKestruneNavigationFunctionLibrary::GetNavGenerationByCharacter(Character);
	if (Asset == nullptr || !IsValid(Asset))
	{
		return false;
	}
	Setup(Character, &InController, InGoalLocation, Asset, UKestruneNavigationFunctionLibrary::GetGridController(*Asset, Character));
	return true;
}

void UGX_RequestPathTask::Activate()
{
	Super::Activate();
	if (!IsFinished())
	{
		BeginFindPath();
	}
}

bool UGX_RequestPathTask::BeginFindPath()
{
	// The asset comes first because the grid controller lookup below dereferences it. Inputs that
	// are still valid are kept, so a caller's own choice wins over the lookup.
	if (NavGenerationDataAsset == nullptr || !IsValid(NavGenerationDataAsset))
	{
		NavGenerationDataAsset = UKestruneNavigationFunctionLibrary::GetNavGenerationByCharacter(CharacterBase);
	}
	if (NavGenerationDataAsset != nullptr && IsValid(NavGenerationDataAsset) && (NavController == nullptr || !IsValid(NavController)))
	{
		NavController = UKestruneNavigationFunctionLibrary::GetGridController(*NavGenerationDataAsset, CharacterBase);
	}
	if (NavController != nullptr && IsValid(NavController))
	{
		FindPathAsync();
		return true;
	}
	// Only this delegate fires when there is no grid controller; a search that ran and found
	// nothing reports through OnRequestFinished with Invalid instead.
	OnRequestFailed.Broadcast();
	EndTask();
	return false;
}

void UGX_RequestPathTask::FindPathAsync()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnPath::FindPathAsync");
	const USceneComponent* Root = CharacterBase ? CharacterBase->GetRootComponent() : nullptr;
	const FVector Start = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	const FGX_PathPlan Plan =
		UKestruneNavigationFunctionLibrary::TryFindPath_Simple(CharacterBase, Start, GoalLocation, *NavGenerationDataAsset, NavController);
	// Stored before the broadcast so that listeners can already read the new plan through
	// GetPathPlan.
	PathPlan = Plan;
	// Both levels must be filled for Success: a plan with three parts but no tiles is reported as
	// Invalid.
	const EPathFollowingResult Result = PathPlan.HasValidPath() ? EPathFollowingResult::Success : EPathFollowingResult::Invalid;
	OnRequestFinished.Broadcast(Result, AIController);
	EndTask();
}
