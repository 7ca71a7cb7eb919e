/*
 * Runs a state tree on behalf of an actor. Each start, tick and stop builds a short-lived
 * execution context over the same InstanceData, fills it through SetContextRequirements and then
 * calls the matching method of the context, so whatever lasts between ticks lives in InstanceData.
 * bIsRunning follows the status the context returns, while bIsPaused only holds back ticks.
 * Context data and the external-data callback must be set before the context is validated, because
 * validation runs the callback.
 */
#include "StateTree/StateTreeComponent.h"

#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeExternalData.h"
#include "StateTree/StateTreeSchema.h"

UStateTreeComponent::UStateTreeComponent() = default;

void UStateTreeComponent::SetStateTree(UStateTree* InStateTree)
{
	StateTreeRef.SetStateTree(InStateTree);
}

// Only the reference changes here. A new tree begins to run through StartLogic.
void UStateTreeComponent::SetStateTreeReference(const FStateTreeReference& InReference)
{
	StateTreeRef = InReference;
	StateTreeRef.SyncParameters();
}

void UStateTreeComponent::BeginPlay()
{
	Super::BeginPlay();
	if (bStartLogicAutomatically)
	{
		StartLogic();
	}
}

void UStateTreeComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Stopping comes before the base class ends play, so tasks of a running tree get their
	// ExitState first.
	Cleanup();
	Super::EndPlay(EndPlayReason);
}

void UStateTreeComponent::StartLogic()
{
	UStateTree* Tree = StateTreeRef.GetStateTree();
	if (Tree == nullptr)
	{
		UE_LOG(LogStateTree, Warning, TEXT("%s: no state tree to start."), GetOwner() ? *GetOwner()->GetName() : *GetName());
		return;
	}
	if (!Tree->IsReadyToRun())
	{
		UE_LOG(LogStateTree, Error, TEXT("%s: %s was refused at load (%s); nothing runs."), GetOwner() ? *GetOwner()->GetName() : *GetName(),
			*Tree->GetPathName(), *Tree->GetLoadError());
		UE_VLOG(GetOwner(), LogStateTree, Error, TEXT("%s was refused at load (%s); nothing runs."), *Tree->GetPathName(), *Tree->GetLoadError());
		return;
	}
	FStateTreeExecutionContext Context(*GetOwner(), *Tree, InstanceData);
	// Errors are logged for this one call. Ticks leave bLogErrors false, otherwise a missing item
	// would be logged every frame.
	if (!SetContextRequirements(Context, true))
	{
		UE_LOG(LogStateTree, Error, TEXT("%s: the context of %s could not be filled; nothing runs."), GetOwner() ? *GetOwner()->GetName() : *GetName(),
			*Tree->GetPathName());
		UE_VLOG(GetOwner(), LogStateTree, Error, TEXT("The context of %s could not be filled; nothing runs."), *Tree->GetPathName());
		return;
	}
	StateTreeRef.SyncParameters();
	const EStateTreeRunStatus Status = Context.Start(&StateTreeRef.GetParameters());
	// Start still returns Running when a task completes during entry, as that completion waits for
	// the next tick. A finished tree is therefore noticed in TickComponent.
	bIsRunning = Status == EStateTreeRunStatus::Running;
	bIsPaused = false;
	UE_VLOG(GetOwner(), LogStateTree, Log, TEXT("Started %s: %s."), *Tree->GetPathName(), *LexToString(Status));
}

void UStateTreeComponent::RestartLogic()
{
	StopLogic(TEXT("Restart"));
	StartLogic();
}

void UStateTreeComponent::StopLogic(const FString& Reason)
{
	UStateTree* Tree = StateTreeRef.GetStateTree();
	if (Tree == nullptr || !bIsRunning || GetOwner() == nullptr)
	{
		bIsRunning = false;
		return;
	}
	UE_LOG(LogStateTree, Verbose, TEXT("%s: StopLogic (%s)"), *GetOwner()->GetName(), *Reason);
	FStateTreeExecutionContext Context(*GetOwner(), *Tree, InstanceData);
	// The result is ignored so that active states still get their ExitState calls when some
	// context data has gone, for example after the pawn was lost.
	SetContextRequirements(Context);
	Context.Stop(EStateTreeRunStatus::Stopped);
	bIsRunning = false;
	bIsPaused = false;
	UE_VLOG(GetOwner(), LogStateTree, Log, TEXT("Stopped %s (%s)."), *Tree->GetPathName(), *Reason);
}

void UStateTreeComponent::PauseLogic(const FString& Reason)
{
	// The active states stay entered and no task is told. TickComponent merely returns early until
	// ResumeLogic clears the flag.
	bIsPaused = true;
}

EAILogicResuming UStateTreeComponent::ResumeLogic(const FString& Reason)
{
	bIsPaused = false;
	if (!bIsRunning)
	{
		StartLogic();
		return EAILogicResuming::RestartedInstead;
	}
	return EAILogicResuming::Continue;
}

void UStateTreeComponent::Cleanup()
{
	StopLogic(TEXT("Cleanup"));
}

void UStateTreeComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	UStateTree* Tree = StateTreeRef.GetStateTree();
	if (!bIsRunning || bIsPaused || Tree == nullptr)
	{
		return;
	}
	AActor* Owner = GetOwner();
	if (Owner == nullptr)
	{
		return;
	}
	FStateTreeExecutionContext Context(*Owner, *Tree, InstanceData);
	// Missing data skips this tick but leaves bIsRunning set, so the tree carries on from the same
	// states once the data is back.
	if (!SetContextRequirements(Context))
	{
		return;
	}
	const EStateTreeRunStatus Status = Context.Tick(DeltaTime);
	if (Status != EStateTreeRunStatus::Running)
	{
		bIsRunning = false;
		UE_VLOG(GetOwner(), LogStateTree, Log, TEXT("%s finished: %s."), *Tree->GetPathName(), *LexToString(Status));
	}
}

bool UStateTreeComponent::SetContextRequirements(FStateTreeExecutionContext& Context, bool bLogErrors)
{
	if (!Context.IsValid())
	{
		return false;
	}
	const UStateTree* Tree = Context.GetStateTree();
	if (!Tree->GetExternalDataDescs().IsEmpty())
	{
		if (!CollectExternalDataDelegate.IsBound())
		{
			CollectExternalDataDelegate = FOnCollectStateTreeExternalData::CreateUObject(this, &UStateTreeComponent::CollectExternalData);
		}
		Context.SetCollectExternalDataCallback(CollectExternalDataDelegate);
	}
	static const FName ActorName(TEXT("Actor"));
	static const FName ControllerName(TEXT("AIController"));
	FContextCache& Cache = ContextCache;
	// Replacing the whole cache also clears the remembered owner, which forces the context actor
	// to be worked out again. That is needed because it depends on the schema's actor class.
	if (Tree != Cache.Tree || Tree->GetSchema() != Cache.TreeSchema)
	{
		Cache = FContextCache();
		Cache.Tree = Tree;
		Cache.TreeSchema = Tree->GetSchema();
		Cache.Schema = Cast<UStateTreeComponentSchema>(Tree->GetSchema());
		Cache.bNamesController = Cache.Schema && Cache.Schema->FindContextData(ControllerName);
	}
	if (Cache.Schema == nullptr)
	{
		UE_CLOG(bLogErrors, LogStateTree, Error, TEXT("%s: expected %s to use a component schema."), *GetName(), *Tree->GetPathName());
		return false;
	}

	// The AI owner: the owner itself, or the controller of the owner when it is a pawn.
	AActor* Owner = GetOwner();
	const UClass* OwnerClass = Owner ? Owner->GetClass() : nullptr;
	// Classes are compared as well as pointers, since a new object of another class may take a
	// freed address. Cache.Owner and Cache.OwnerClass are not updated here: the larger comparison
	// below must still see the difference in order to choose the context actor again.
	if (Owner != Cache.Owner || OwnerClass != Cache.OwnerClass)
	{
		Cache.bOwnerIsController = Owner && Owner->IsA(AAIController::StaticClass());
		Cache.bOwnerIsPawn = !Cache.bOwnerIsController && Owner && Owner->IsA(APawn::StaticClass());
	}
	AAIController* AIOwner = nullptr;
	if (Cache.bOwnerIsController)
	{
		AIOwner = static_cast<AAIController*>(Owner);
	}
	else if (Cache.bOwnerIsPawn)
	{
		// The controller and its pawn are looked up on every call, because possession can change
		// while the owner stays the same.
		AIOwner = Cast<AAIController>(static_cast<APawn*>(Owner)->GetController());
	}
	APawn* Pawn = AIOwner ? AIOwner->GetPawn() : nullptr;
	const UClass* AIOwnerClass = AIOwner ? AIOwner->GetClass() : nullptr;
	const UClass* PawnClass = Pawn ? Pawn->GetClass() : nullptr;

	if (Owner != Cache.Owner || OwnerClass != Cache.OwnerClass || AIOwner != Cache.AIOwner || AIOwnerClass != Cache.AIOwnerClass
		|| Pawn != Cache.Pawn || PawnClass != Cache.PawnClass)
	{
		// The context actor: the owner when it is of the schema's actor class, else (for an owner
		// that is the AI controller) the controller's pawn when that one is.
		const UClass* ActorClass = Cache.Schema->GetContextActorClass();
		AActor* ContextActor = Owner && Owner->IsA(ActorClass) ? Owner : nullptr;
		// For an owner that is an AI controller and a schema class of Pawn, the line above yields
		// null and the possessed pawn is taken here. With a schema class of Actor the controller
		// itself already matches, so it stays the context actor.
		if (AIOwner && (ContextActor == nullptr || ContextActor == AIOwner) && Pawn && Pawn->IsA(ActorClass) && !AIOwner->IsA(ActorClass))
		{
			ContextActor = Pawn;
		}
		Cache.Owner = Owner;
		Cache.OwnerClass = OwnerClass;
		Cache.AIOwner = AIOwner;
		Cache.AIOwnerClass = AIOwnerClass;
		Cache.Pawn = Pawn;
		Cache.PawnClass = PawnClass;
		Cache.ContextActor = ContextActor;
	}
	Context.SetContextDataByName(ActorName, FStateTreeDataView(Cache.ContextActor));
	// The controller is offered only to a schema that names it, because a name the schema lacks is
	// refused with an error.
	if (Cache.bNamesController)
	{
		Context.SetContextDataByName(ControllerName, FStateTreeDataView(AIOwner));
	}
	// This also runs the external-data callback, so it must follow the context data and the
	// callback set above.
	const bool bValid = Context.AreAllDataViewsValid();
	UE_CLOG(!bValid && bLogErrors, LogStateTree, Error, TEXT("%s: missing context or external data for %s."), *GetName(), *Tree->GetPathName());
	return bValid;
}

bool UStateTreeComponent::CollectExternalData(const FStateTreeExecutionContext& Context, const UStateTree* StateTree,
	const TArray<FStateTreeExternalDataDesc>& Descs, TArray<FStateTreeDataView>& OutDataViews) const
{
	UWorld* World = GetWorld();
	AActor* Owner = GetOwner();
	if (World == nullptr || Owner == nullptr)
	{
		return false;
	}
	FStateTreeExternalDataSources Sources;
	Sources.World = World;
	Sources.AIController = GetAIOwner();
	// With an AI controller its pawn is used, even when that is null. Without one, the owner
	// counts as the pawn if it is one.
	Sources.Pawn = Sources.AIController ? Sources.AIController->GetPawn() : Cast<APawn>(Owner);
	Sources.ComponentOwners[0] = Owner;
	// The second slot stays null when the pawn is the owner, so the same actor is not listed
	// twice.
	Sources.ComponentOwners[1] = Sources.Pawn != Owner ? Sources.Pawn : nullptr;
	Sources.Actor = Sources.AIController && Sources.Pawn ? static_cast<AActor*>(Sources.Pawn) : Owner;
	return StateTreeExternalData::Collect(Sources, Descs, OutDataViews);
}
