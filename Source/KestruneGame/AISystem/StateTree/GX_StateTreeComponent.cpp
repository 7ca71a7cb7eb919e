/*
 * Picks a state tree from character data, starts it once an AI controller is found, and feeds each
 * execution context what the tree asks for. Control comes in order: PreInitialize stores the tree
 * reference, then BeginPlay calls RunStateTree, which caches the controller and starts the logic.
 * SetContextRequirements uses that cached controller to fill the named context data and installs
 * CollectExternalData as the callback for the external data. The path points are a separate buffer
 * that none of these steps touch.
 */
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"

#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/BehaviourComponentDataAsset.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_ActorComponentScriptMixinLibrary.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeExternalData.h"
#include "StateTree/StateTreeSchema.h"

UGX_StateTreeComponent::UGX_StateTreeComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	// The component starts the tree itself, in BeginPlay.
	bStartLogicAutomatically = false;
}

void UGX_StateTreeComponent::BeginPlay()
{
	Super::BeginPlay();
	RunStateTree();
}

void UGX_StateTreeComponent::PreInitialize()
{
	const UBehaviourComponentDataAsset* Behaviour = Cast<UBehaviourComponentDataAsset>(
		UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(GetOwner(), UBehaviourComponentDataAsset::StaticClass()));
	// Without valid data the component's reference stays as it was, and RunStateTree later decides
	// whether it can be used.
	if (IsValid(Behaviour) && Behaviour->BaseStateTree.IsValid())
	{
		SetStateTreeReference(Behaviour->BaseStateTree);
		return;
	}
	UE_LOG(LogKestrune, Warning, TEXT("%s When initializing the StateTreeComponent's Data Asset, non was found. Remove component if this was intended"),
		TEXT("UGX_StateTreeComponent::PreInitialize"));
}

void UGX_StateTreeComponent::RunStateTree()
{
	const AActor* Owner = GetOwner();
	// Lacking authority is an ordinary case and returns without a log line; the failures further
	// down are logged as errors.
	if (!IsValid(Owner) || Owner->GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	// The weak cache is looked up again only when it is empty or its controller is gone, so a call
	// made before there is a controller fails and a later one can succeed.
	if (!CachedAIController.IsValid())
	{
		CachedAIController = Cast<AAIController>(UGX_ActorComponentScriptMixinLibrary::GetController(this));
	}
	if (!CachedAIController.IsValid())
	{
		UE_LOG(LogKestrune, Error, TEXT("%s When trying to run state tree, the AI Controller was not found"), TEXT("UGX_StateTreeComponent::RunStateTree"));
		return;
	}
	if (GetStateTreeReference().IsValid())
	{
		StartLogic();
	}
	else
	{
		UE_LOG(LogKestrune, Error, TEXT("%s When trying to run state tree, the StateTreeRef was not found"), TEXT("UGX_StateTreeComponent::RunStateTree"));
	}
}

void UGX_StateTreeComponent::StopStateTree()
{
	StopLogic(FString());
}

void UGX_StateTreeComponent::PauseLogic(const FString& Reason)
{
	Super::PauseLogic(Reason);
}

void UGX_StateTreeComponent::SetStateTreeReference(const FStateTreeReference& InReference)
{
	FStateTreeReference& Reference = GetMutableStateTreeReference();
	// Copied field by field into the existing reference; SyncParameters comes last because it
	// works on the tree and parameters just stored.
	Reference.StateTree = InReference.StateTree;
	Reference.Parameters = InReference.Parameters;
	Reference.PropertyOverrides = InReference.PropertyOverrides;
	Reference.SyncParameters();
}

bool UGX_StateTreeComponent::SetContextRequirements(FStateTreeExecutionContext& Context, bool bLogErrors)
{
	if (!CollectDelegate.IsBound())
	{
		CollectDelegate = FOnCollectStateTreeExternalData::CreateUObject(this, &UGX_StateTreeComponent::CollectExternalData);
	}
	Context.SetCollectExternalDataCallback(CollectDelegate);
	// The caller's wish for error lines reaches the fill.
	return SetContextRequirements_Internal(*this, Context, bLogErrors);
}

bool UGX_StateTreeComponent::SetContextRequirements_Internal(UBrainComponent& BrainComponent, FStateTreeExecutionContext& Context, bool bLogErrors)
{
	// The code below dereferences the tree without another test and relies on this one.
	if (!Context.IsValid())
	{
		return false;
	}
	static const FName ActorName(TEXT("Actor"));
	static const FName ControllerName(TEXT("AIController"));
	static const TCHAR* Function = TEXT("UGX_StateTreeComponent::SetContextRequirements");

	const UStateTree* Tree = Context.GetStateTree();
	const UStateTreeComponentSchema* Schema = Cast<UStateTreeComponentSchema>(Tree->GetSchema());
	AAIController* Controller = CachedAIController.Get();
	AActor* ContextActor = nullptr;
	if (Schema)
	{
		const UClass* ActorClass = Schema->GetContextActorClass();
		// With a controller the component's owner is not tried. For a schema that wants a pawn
		// class, the controller fails IsA and its pawn is taken; if neither fits, ContextActor
		// stays null.
		if (Controller)
		{
			if (Controller->IsA(ActorClass))
			{
				ContextActor = Controller;
			}
			else if (APawn* Pawn = Controller->GetPawn(); Pawn && Pawn->IsA(ActorClass))
			{
				ContextActor = Pawn;
			}
		}
		else if (AActor* Owner = BrainComponent.GetOwner(); Owner && Owner->IsA(ActorClass))
		{
			ContextActor = Owner;
		}
		// A missing actor is logged but does not end the fill; AreContextDataViewsValid below
		// gives the verdict.
		if (ContextActor == nullptr && bLogErrors)
		{
			UE_VLOG(GetOwner(), LogStateTree, Error, TEXT("%s: Could not find context actor of type %s. StateTree will not update."), Function,
				ActorClass ? *ActorClass->GetName() : TEXT("None"));
			UE_LOG(LogStateTree, Error, TEXT("%s: Could not find context actor of type %s. StateTree will not update."), Function,
				ActorClass ? *ActorClass->GetName() : TEXT("None"));
		}
	}
	else if (bLogErrors)
	{
		UE_VLOG(GetOwner(), LogStateTree, Error, TEXT("%s: Expected StateTree asset to contain StateTreeComponentSchema. StateTree will not update."),
			Function);
		UE_LOG(LogStateTree, Error, TEXT("%s: Expected StateTree asset to contain StateTreeComponentSchema. StateTree will not update."), Function);
	}

	const UStateTreeSchema* TreeSchema = Tree->GetSchema();
	// A schema of another type than the component schema is filled here too, and only the names it
	// declares are set. Both views may hold null.
	if (TreeSchema && TreeSchema->FindContextData(ControllerName))
	{
		Context.SetContextDataByName(ControllerName, FStateTreeDataView(Controller));
	}
	if (TreeSchema && TreeSchema->FindContextData(ActorName))
	{
		Context.SetContextDataByName(ActorName, FStateTreeDataView(ContextActor));
	}
	const bool bValid = Context.AreContextDataViewsValid();
	if (!bValid && bLogErrors)
	{
		UE_VLOG(GetOwner(), LogStateTree, Error, TEXT("%s: Missing external data requirements. StateTree will not update."), Function);
		UE_LOG(LogStateTree, Error, TEXT("%s: Missing external data requirements. StateTree will not update."), Function);
	}
	return bValid;
}

bool UGX_StateTreeComponent::CollectExternalData(const FStateTreeExecutionContext& Context, const UStateTree* StateTree,
	const TArray<FStateTreeExternalDataDesc>& Descs, TArray<FStateTreeDataView>& OutDataViews) const
{
	UWorld* World = Context.GetWorld();
	if (World == nullptr)
	{
		return false;
	}
	// Each view answers the description at the same index, so the counts must agree before the
	// views are filled.
	if (!ensureMsgf(Descs.Num() == OutDataViews.Num(), "%s: %d descriptions for %d views", "UGX_StateTreeComponent::CollectExternalData",
			Descs.Num(), OutDataViews.Num()))
	{
		return false;
	}
	AActor* Owner = Cast<AActor>(Context.GetOwner());
	if (!IsValid(Owner))
	{
		return false;
	}
	FStateTreeExternalDataSources Sources;
	Sources.World = World;
	// Two kinds of owner are served. A pawn as owner leaves AIController null and is both Pawn and
	// Actor; an AI controller as owner gives its pawn, possibly null, for both, while
	// ComponentOwners still names the controller.
	Sources.AIController = Cast<AAIController>(Owner);
	Sources.Pawn = Sources.AIController ? Sources.AIController->GetPawn() : Cast<APawn>(Owner);
	Sources.ComponentOwners[0] = Owner;
	Sources.Actor = Sources.AIController ? static_cast<AActor*>(Sources.Pawn) : Owner;
	return StateTreeExternalData::Collect(Sources, Descs, OutDataViews);
}

void UGX_StateTreeComponent::SetPathPoints(const TArray<FVector>& Points)
{
	PathPoints.Reset();
	PathPoints.Append(Points);
}

void UGX_StateTreeComponent::ConsumePathPoints(TArray<FVector>& OutPoints)
{
	// A path is handed over once: a second call without a new SetPathPoints appends nothing.
	OutPoints.Append(PathPoints);
	PathPoints.Reset();
}
