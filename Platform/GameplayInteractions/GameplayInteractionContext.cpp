/*
 * Runs one interaction's state tree across separate calls. Activate, Tick and Deactivate each
 * build a short-lived execution context over the same StateTreeInstanceData, which carries the
 * tree's progress from call to call, and each must supply the context data again before using the
 * tree. Activate does its checks first, then names the slot's user, then starts the tree;
 * Deactivate goes the other way, stopping the tree before it clears the user. The static steps
 * take everything they need as arguments and touch no member.
 */
#include "GameplayInteractions/GameplayInteractionContext.h"

#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "GameplayInteractions/GameplayInteractionSmartObjectBehaviorDefinition.h"
#include "GameplayInteractions/GameplayInteractionStateTreeSchema.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeExternalData.h"

namespace
{
	// Lets the error messages below print an actor that may be null, which is often the very thing
	// being reported.
	FString NameSafe(const UObject* Object)
	{
		return Object ? Object->GetName() : FString(TEXT("None"));
	}
	FString FullNameSafe(const UObject* Object)
	{
		return Object ? Object->GetFullName() : FString(TEXT("None"));
	}
}

void FGameplayInteractionContext::ReportError(const AActor* Owner, const FString& Message)
{
	UE_LOG(LogGameplayInteractions, Error, TEXT("%s"), *Message);
	UE_VLOG(Owner, LogGameplayInteractions, Error, TEXT("%s"), *Message);
}

// Context must already hold a tree, since Tree is used without a null check; Activate calls this
// after Context.IsValid() has passed. The schema comes first because it supplies the classes the
// actors are tested against.
bool FGameplayInteractionContext::ValidateStateTreeSchema(const FStateTreeExecutionContext& Context, const AActor* ContextActor,
	const AActor* SmartObjectActor)
{
	const UStateTree* Tree = Context.GetStateTree();
	const UGameplayInteractionStateTreeSchema* Schema = Cast<UGameplayInteractionStateTreeSchema>(Tree->GetSchema());
	if (!Schema)
	{
		ReportError(ContextActor, FString::Printf(TEXT("Failed to activate interaction for %s. Expecting %s schema for StateTree asset: %s."),
			*NameSafe(ContextActor), *UGameplayInteractionStateTreeSchema::StaticClass()->GetName(), *FullNameSafe(Tree)));
		return false;
	}
	// A null actor fails just like one of the wrong class. With a schema class of APawn, a pawn or
	// an object of a class derived from it passes, while a plain AActor is refused and its class
	// is named in the log.
	if (!ContextActor || !ContextActor->IsA(Schema->GetContextActorClass()))
	{
		ReportError(ContextActor, FString::Printf(TEXT("Failed to activate interaction for %s. Expecting Actor to be of type %s (found %s) for StateTree asset: %s."),
			*NameSafe(ContextActor), *Schema->GetContextActorClass()->GetName(), ContextActor ? *ContextActor->GetClass()->GetName() : TEXT("None"),
			*FullNameSafe(Tree)));
		return false;
	}
	if (!SmartObjectActor || !SmartObjectActor->IsA(Schema->GetSmartObjectActorClass()))
	{
		ReportError(ContextActor, FString::Printf(TEXT("Failed to activate interaction for %s. SmartObject Actor to be of type %s (found %s) for StateTree asset: %s."),
			*NameSafe(ContextActor), *Schema->GetSmartObjectActorClass()->GetName(),
			SmartObjectActor ? *SmartObjectActor->GetClass()->GetName() : TEXT("None"), *FullNameSafe(Tree)));
		return false;
	}
	return true;
}

void FGameplayInteractionContext::SetInteractionContextData(FStateTreeExecutionContext& Context, AActor* ContextActor, AActor* SmartObjectActor,
	FSmartObjectClaimHandle& ClaimedHandle, FSmartObjectSlotEntranceHandle& SlotEntranceHandle, FGameplayInteractionAbortContext& AbortContext)
{
	// The names are what ties each value to its description, so they must match those added in
	// UGameplayInteractionStateTreeSchema::RefreshContextDataDescs. Rename an item in both places
	// or in neither.
	Context.SetContextDataByName(FName(TEXT("Actor")), FStateTreeDataView(ContextActor));
	Context.SetContextDataByName(FName(TEXT("SmartObjectActor")), FStateTreeDataView(SmartObjectActor));
	Context.SetContextDataByName(FName(TEXT("SmartObjectClaimedHandle")), FStateTreeDataView(FSmartObjectClaimHandle::StaticStruct(), &ClaimedHandle));
	Context.SetContextDataByName(FName(TEXT("SlotEntranceHandle")),
		FStateTreeDataView(FSmartObjectSlotEntranceHandle::StaticStruct(), &SlotEntranceHandle));
	Context.SetContextDataByName(FName(TEXT("AbortContext")), FStateTreeDataView(FGameplayInteractionAbortContext::StaticStruct(), &AbortContext));

	Context.SetCollectExternalDataCallback(MakeExternalDataCollector(ContextActor));
}

FOnCollectStateTreeExternalData FGameplayInteractionContext::MakeExternalDataCollector(AActor* ContextActor)
{
	// The collector resolves these when it is called, so an actor destroyed in the meantime gives
	// a null source and not a dangling pointer. The world is captured on its own and so does not
	// depend on the actor still being there.
	TWeakObjectPtr<AActor> WeakActor = ContextActor;
	TWeakObjectPtr<UWorld> WeakWorld = ContextActor ? ContextActor->GetWorld() : nullptr;
	return FOnCollectStateTreeExternalData::CreateLambda(
		[WeakActor, WeakWorld](const FStateTreeExecutionContext&, const UStateTree*, const TArray<FStateTreeExternalDataDesc>& Descs,
			TArray<FStateTreeDataView>& OutDataViews)
		{
			AActor* Actor = WeakActor.Get();
			FStateTreeExternalDataSources Sources;
			Sources.World = WeakWorld.Get();
			Sources.Actor = Actor;
			// The one actor is offered under each type it really has: a pawn fills Actor and Pawn
			// and leaves AIController null. The controller possessing a pawn is not looked up.
			Sources.Pawn = Cast<APawn>(Actor);
			Sources.AIController = Cast<AAIController>(Actor);
			if (!StateTreeExternalData::Collect(Sources, Descs, OutDataViews))
			{
				UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to collect external data for %s: %d descriptions for %d views."),
					*NameSafe(Actor), Descs.Num(), OutDataViews.Num());
				return false;
			}
			return true;
		});
}

bool FGameplayInteractionContext::SetSlotUserActor(USmartObjectSubsystem& Subsystem, const FSmartObjectClaimHandle& ClaimedHandle, AActor* User)
{
	// Becomes true only inside the callback, once the record is found, so a callback that is not
	// run and a slot without the record give the same false. The lambda refers to this local,
	// which relies on it running before MutateSlotData returns.
	bool bHasRecord = false;
	Subsystem.MutateSlotData(ClaimedHandle.SlotHandle, [User, &bHasRecord](const FSmartObjectSlotView& Slot)
		{
			if (FGameplayInteractionSlotUserData* UserData = Slot.GetStateDataPtr<FGameplayInteractionSlotUserData>())
			{
				UserData->UserActor = User;
				bHasRecord = true;
			}
		});
	return bHasRecord;
}

void FGameplayInteractionContext::ReportMissingSlotUserData(const AActor* ContextActor, const FSmartObjectClaimHandle& ClaimedHandle)
{
	ReportError(ContextActor, FString::Printf(TEXT("Failed to activate interaction for %s. Slot %s carries no %s record."), *NameSafe(ContextActor),
		*ClaimedHandle.SlotHandle.ToString(), *FGameplayInteractionSlotUserData::StaticStruct()->GetName()));
}

EStateTreeRunStatus FGameplayInteractionContext::StartTree(FStateTreeExecutionContext& Context, UStateTree& Tree)
{
	// Serves only to obtain the tree's default parameters. Start receives a pointer into it, so it
	// has to stay alive across that call.
	FStateTreeReference Reference;
	Reference.SetStateTree(&Tree);
	return Context.Start(&Reference.GetParameters(), -1);
}

// Needed after every construction of an execution context, as a new one does not have this
// interaction's data yet. The context's validity is tested first, before any data is written to
// it.
bool FGameplayInteractionContext::SetContextRequirements(FStateTreeExecutionContext& Context)
{
	if (!Context.IsValid())
	{
		return false;
	}
	// Passes the members themselves, not copies, so an abort reason stored by SetAbortContext is
	// what the tree sees at its next Tick or when Deactivate stops it.
	SetInteractionContextData(Context, ContextActor, SmartObjectActor, ClaimedHandle, SlotEntranceHandle, AbortContext);
	return Context.AreContextDataViewsValid();
}

bool FGameplayInteractionContext::Activate(const UGameplayInteractionSmartObjectBehaviorDefinition& InDefinition)
{
	// Kept for Tick and Deactivate, so the definition must outlive the interaction. It is stored
	// before the checks and stays set when activation fails.
	Definition = &InDefinition;
	if (!IsValid())
	{
		UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to activate interaction. Context is not properly setup."));
		return false;
	}
	UStateTree* Tree = InDefinition.StateTree;
	if (!Tree)
	{
		ReportError(ContextActor, FString::Printf(TEXT("Failed to activate interaction for %s. Definition %s doesn't point to a valid StateTree asset."),
			*NameSafe(ContextActor), *InDefinition.GetFullName()));
		return false;
	}
	FStateTreeExecutionContext Context(*ContextActor, *Tree, StateTreeInstanceData);
	if (!Context.IsValid())
	{
		ReportError(ContextActor,
			FString::Printf(TEXT("Failed to activate interaction for %s. Unable to initialize StateTree execution context for StateTree asset: %s."),
				*NameSafe(ContextActor), *Tree->GetFullName()));
		return false;
	}
	if (!ValidateStateTreeSchema(Context, ContextActor, SmartObjectActor))
	{
		return false;
	}
	if (!SetContextRequirements(Context))
	{
		ReportError(ContextActor,
			FString::Printf(TEXT("Failed to activate interaction for %s. Unable to provide all external data views for StateTree asset: %s."),
				*NameSafe(ContextActor), *Tree->GetFullName()));
		return false;
	}
	USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(ContextActor->GetWorld());
	if (!Subsystem)
	{
		ReportError(ContextActor, FString::Printf(TEXT("Failed to retrieve %s. The subsystem should exist at this point."),
			*USmartObjectSubsystem::StaticClass()->GetName()));
		return false;
	}
	// Comes after the other checks, so a failure in any of them leaves the slot record untouched,
	// and before the start, so tasks in the first states can already read the user from the slot.
	if (!SetSlotUserActor(*Subsystem, ClaimedHandle, ContextActor))
	{
		ReportMissingSlotUserData(ContextActor, ClaimedHandle);
		return false;
	}
	StartTree(Context, *Tree);
	return true;
}

bool FGameplayInteractionContext::Tick(float DeltaTime)
{
	// Definition is null until Activate has been called, so a tick before that returns false here.
	// This early exit leaves LastRunStatus as it was.
	UStateTree* Tree = Definition ? Definition->StateTree.Get() : nullptr;
	if (!IsValid() || !Tree)
	{
		return false;
	}
	FStateTreeExecutionContext Context(*ContextActor, *Tree, StateTreeInstanceData);
	// Stays Unset when the context data cannot be supplied. That is not Running, so the caller is
	// told the interaction no longer runs, and it is not a success status either.
	EStateTreeRunStatus RunStatus = EStateTreeRunStatus::Unset;
	if (SetContextRequirements(Context))
	{
		RunStatus = Context.Tick(DeltaTime);
	}
	LastRunStatus = RunStatus;
	return RunStatus == EStateTreeRunStatus::Running;
}

void FGameplayInteractionContext::Deactivate(EStateTreeRunStatus CompletionStatus)
{
	// Weaker than IsValid on purpose of the cleanup below: a claim that has become invalid or a
	// null smart object actor does not by itself prevent it. Before any activation Definition is
	// null and the call does nothing.
	if (!ContextActor || !Definition)
	{
		return;
	}
	UStateTree* Tree = Definition->StateTree;
	if (!Tree)
	{
		ReportError(ContextActor, FString::Printf(TEXT("Failed to deactivate interaction for %s. Definition %s doesn't point to a valid StateTree asset."),
			*NameSafe(ContextActor), *Definition->GetFullName()));
		return;
	}
	FStateTreeExecutionContext Context(*ContextActor, *Tree, StateTreeInstanceData);
	// If the data cannot be supplied the tree is not stopped, but the slot's user is still cleared
	// below. Stopping comes first so that exit logic in the tree can still find the user in the
	// record.
	if (SetContextRequirements(Context))
	{
		Context.Stop(CompletionStatus);
	}
	if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(ContextActor->GetWorld()))
	{
		// The result is ignored because the slot may already be gone, for instance when its
		// removal caused the abort, and then there is no record left to clear.
		SetSlotUserActor(*Subsystem, ClaimedHandle, nullptr);
	}
	else
	{
		ReportError(ContextActor, FString::Printf(TEXT("Failed to retrieve %s. The subsystem should exist at this point."),
			*USmartObjectSubsystem::StaticClass()->GetName()));
	}
}
