/*
 * Matches receiver actors against component requests and extension handlers, whichever side
 * arrives first. A new receiver is run through the stored requests, and a new request or handler
 * is run through the stored receivers, so registration order does not decide who gets a component.
 * Events reach handlers through Notify, which filters by receiver class. Requests are counted per
 * class pair and handlers are known by id; the returned handles undo either one when they are
 * destroyed. Actors and components are held weakly, so entries can go stale and are checked before
 * use.
 */
#include "Engine/GameFramework/GameFrameworkComponentManager.h"

#include "Engine/Components/ActorComponent.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/World/World.h"

// The manager raises the first three itself; GameActorReady reaches handlers only when a caller
// passes it to SendExtensionEvent.
FName UGameFrameworkComponentManager::NAME_ReceiverAdded(TEXT("ReceiverAdded"));
FName UGameFrameworkComponentManager::NAME_ExtensionAdded(TEXT("ExtensionAdded"));
FName UGameFrameworkComponentManager::NAME_ExtensionRemoved(TEXT("ExtensionRemoved"));
FName UGameFrameworkComponentManager::NAME_GameActorReady(TEXT("GameActorReady"));

FComponentRequestHandle::~FComponentRequestHandle()
{
	// The weak owner lets a handle outlive the manager; its destruction then does nothing.
	if (UGameFrameworkComponentManager* Manager = Owner.Get())
	{
		// Handler ids start at 1, so 0 marks a handle that stands for a component request.
		if (HandlerId != 0)
		{
			Manager->RemoveExtensionHandler(HandlerId);
		}
		else
		{
			Manager->RemoveComponentRequest(ReceiverClass, ComponentClass);
		}
	}
}

UGameFrameworkComponentManager* UGameFrameworkComponentManager::GetForActor(const AActor* Actor)
{
	const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
	const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	return GameInstance ? GameInstance->GetSubsystem<UGameFrameworkComponentManager>() : nullptr;
}

void UGameFrameworkComponentManager::AddGameFrameworkComponentReceiver(AActor* Receiver, bool bAddOnlyInGameWorlds)
{
	if (UGameFrameworkComponentManager* Manager = GetForActor(Receiver))
	{
		Manager->AddReceiver(Receiver, bAddOnlyInGameWorlds);
	}
}

void UGameFrameworkComponentManager::RemoveGameFrameworkComponentReceiver(AActor* Receiver)
{
	if (UGameFrameworkComponentManager* Manager = GetForActor(Receiver))
	{
		Manager->RemoveReceiver(Receiver);
	}
}

void UGameFrameworkComponentManager::SendGameFrameworkComponentExtensionEvent(AActor* Receiver, const FName& EventName, bool bOnlyInGameWorlds)
{
	if (UGameFrameworkComponentManager* Manager = GetForActor(Receiver))
	{
		Manager->SendExtensionEvent(Receiver, EventName, bOnlyInGameWorlds);
	}
}

void UGameFrameworkComponentManager::AddReceiver(AActor* Receiver, bool bAddOnlyInGameWorlds)
{
	// Registering twice is a no-op, so ReceiverAdded is not sent again for an actor that is still
	// registered.
	if (!IsValid(Receiver) || IsReceiver(Receiver))
	{
		return;
	}
	const UWorld* World = Receiver->GetWorld();
	if (bAddOnlyInGameWorlds && (!World || !World->IsGameWorld()))
	{
		return;
	}
	Receivers.Add(TWeakObjectPtr<AActor>(Receiver));
	// IsA also accepts subclasses of the requested class. Each component added here raises
	// ExtensionAdded, so for a new receiver those events come before its ReceiverAdded.
	for (FRequest& Request : Requests)
	{
		if (Receiver->IsA(Request.ReceiverClass))
		{
			AddRequestedComponent(Request, Receiver);
		}
	}
	Notify(Receiver, NAME_ReceiverAdded);
}

// Only forgets the actor: its components are neither destroyed nor announced as removed. Because
// they also leave the Added lists, dropping the request later does not touch them. Stale entries
// of other actors are swept out in the same pass.
void UGameFrameworkComponentManager::RemoveReceiver(AActor* Receiver)
{
	Receivers.RemoveAll([Receiver](const TWeakObjectPtr<AActor>& Entry) { return !Entry.IsValid() || Entry.Get() == Receiver; });
	for (FRequest& Request : Requests)
	{
		Request.Added.RemoveAll([Receiver](const TWeakObjectPtr<UActorComponent>& Component)
		{
			return !Component.IsValid() || Component->GetOwner() == Receiver;
		});
	}
}

bool UGameFrameworkComponentManager::IsReceiver(const AActor* Actor) const
{
	return Receivers.ContainsByPredicate([Actor](const TWeakObjectPtr<AActor>& Entry) { return Entry.Get() == Actor; });
}

void UGameFrameworkComponentManager::AddRequestedComponent(FRequest& Request, AActor* Receiver)
{
	// One component per receiver and request: a second AddComponentRequest for the same pair walks
	// the same receivers again and must not add duplicates.
	for (const TWeakObjectPtr<UActorComponent>& Existing : Request.Added)
	{
		if (Existing.IsValid() && Existing->GetOwner() == Receiver)
		{
			return;
		}
	}
	UActorComponent* Component = NewObject<UActorComponent>(Receiver, Request.ComponentClass);
	if (!Component)
	{
		UE_LOG(LogModularGameplay, Error, TEXT("Could not add a %s to %s."), *Request.ComponentClass->GetName(), *Receiver->GetName());
		return;
	}
	// Registered and recorded before the event goes out, so a handler finds the component in place
	// and a nested call for the same pair sees it as existing.
	Component->RegisterComponent();
	Request.Added.Add(TWeakObjectPtr<UActorComponent>(Component));
	Notify(Receiver, NAME_ExtensionAdded);
}

// Returns null on a bad class. Otherwise the caller must keep the handle: if the result is
// discarded, its destructor runs at once and takes the request back.
TSharedPtr<FComponentRequestHandle> UGameFrameworkComponentManager::AddComponentRequest(const TSoftClassPtr<AActor>& ReceiverClass,
	TSubclassOf<UActorComponent> ComponentClass)
{
	UClass* Receiver = ReceiverClass.LoadSynchronous();
	if (!Receiver || !ComponentClass || ComponentClass->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogModularGameplay, Error, TEXT("AddComponentRequest: '%s' is not an actor class or the component class is not concrete."),
			*ReceiverClass.ToString());
		return nullptr;
	}
	// Equal class pairs share one entry. Two calls with the same pair give RefCount 2; dropping
	// one handle leaves 1 and the components stay, dropping the other reaches 0 and removes them.
	FRequest* Request = Requests.FindByPredicate([&](const FRequest& Entry)
	{
		return Entry.ReceiverClass == Receiver && Entry.ComponentClass == ComponentClass.Get();
	});
	if (!Request)
	{
		FRequest NewRequest;
		NewRequest.ReceiverClass = Receiver;
		NewRequest.ComponentClass = ComponentClass.Get();
		Requests.Add(MoveTemp(NewRequest));
		Request = &Requests.Last();
	}
	++Request->RefCount;
	const UClass* const RequestedComponentClass = ComponentClass.Get();
	// Iterates over a copy, since a handler notified in the loop may register or remove receivers.
	const TArray<TWeakObjectPtr<AActor>> Current = Receivers;
	for (const TWeakObjectPtr<AActor>& Entry : Current)
	{
		if (AActor* Actor = Entry.Get(); Actor && Actor->IsA(Receiver))
		{
			// Look the request up again: notifications may add requests.
			FRequest* Live = Requests.FindByPredicate([&](const FRequest& R)
			{
				return R.ReceiverClass == Receiver && R.ComponentClass == RequestedComponentClass;
			});
			if (Live)
			{
				AddRequestedComponent(*Live, Actor);
			}
		}
	}
	return MakeShared<FComponentRequestHandle>(TWeakObjectPtr<UGameFrameworkComponentManager>(this), Receiver, ComponentClass.Get());
}

void UGameFrameworkComponentManager::RemoveComponentRequest(UClass* ReceiverClass, UClass* ComponentClass)
{
	const int32 Index = Requests.IndexOfByPredicate([&](const FRequest& Entry)
	{
		return Entry.ReceiverClass == ReceiverClass && Entry.ComponentClass == ComponentClass;
	});
	// The decrement happens inside the condition, and only when the entry was found. After
	// Deinitialize has emptied the list, a late handle ends here.
	if (Index == INDEX_NONE || --Requests[Index].RefCount > 0)
	{
		return;
	}
	// The list is copied and the entry removed before any handler runs, so a handler that requests
	// the same pair again starts a fresh entry instead of reviving this one.
	const TArray<TWeakObjectPtr<UActorComponent>> Added = Requests[Index].Added;
	Requests.RemoveAt(Index);
	for (const TWeakObjectPtr<UActorComponent>& Entry : Added)
	{
		if (UActorComponent* Component = Entry.Get())
		{
			AActor* Owner = Component->GetOwner();
			// Sent before the destruction, so handlers can still reach the component on its owner.
			Notify(Owner, NAME_ExtensionRemoved);
			Component->DestroyComponent();
		}
	}
}

TSharedPtr<FComponentRequestHandle> UGameFrameworkComponentManager::AddExtensionHandler(const TSoftClassPtr<AActor>& ReceiverClass,
	FExtensionHandlerDelegate ExtensionHandler)
{
	UClass* Receiver = ReceiverClass.LoadSynchronous();
	if (!Receiver || !ExtensionHandler.IsBound())
	{
		return nullptr;
	}
	FHandler Handler;
	Handler.ReceiverClass = Receiver;
	Handler.Delegate = ExtensionHandler;
	// Ids are handed out in increasing order and not reused, so a handle removes its own handler
	// even when several share a class.
	Handler.Id = NextHandlerId++;
	Handlers.Add(Handler);
	const TArray<TWeakObjectPtr<AActor>> Current = Receivers;
	for (const TWeakObjectPtr<AActor>& Entry : Current)
	{
		if (AActor* Actor = Entry.Get(); Actor && Actor->IsA(Receiver))
		{
			// Catches the new handler up on receivers that registered earlier. Only this handler
			// is called, and it runs before the caller has received the handle.
			ExtensionHandler.ExecuteIfBound(Actor, NAME_ReceiverAdded);
		}
	}
	return MakeShared<FComponentRequestHandle>(TWeakObjectPtr<UGameFrameworkComponentManager>(this), Receiver, nullptr, Handler.Id);
}

void UGameFrameworkComponentManager::RemoveExtensionHandler(int32 HandlerId)
{
	Handlers.RemoveAll([HandlerId](const FHandler& Entry) { return Entry.Id == HandlerId; });
}

void UGameFrameworkComponentManager::SendExtensionEvent(AActor* Receiver, FName EventName, bool bOnlyInGameWorlds)
{
	if (!IsValid(Receiver))
	{
		return;
	}
	const UWorld* World = Receiver->GetWorld();
	if (bOnlyInGameWorlds && (!World || !World->IsGameWorld()))
	{
		return;
	}
	Notify(Receiver, EventName);
}

// Works on a snapshot: a handler added during the dispatch first hears the next event, and one
// removed during it is still called in this round.
void UGameFrameworkComponentManager::Notify(AActor* Receiver, FName EventName)
{
	// Handlers may add or remove handlers.
	const TArray<FHandler> Current = Handlers;
	for (const FHandler& Handler : Current)
	{
		if (Receiver && Receiver->IsA(Handler.ReceiverClass))
		{
			Handler.Delegate.ExecuteIfBound(Receiver, EventName);
		}
	}
}

// Drops the bookkeeping without sending events or destroying the components that were added.
void UGameFrameworkComponentManager::Deinitialize()
{
	Requests.Reset();
	Handlers.Reset();
	Receivers.Reset();
	Super::Deinitialize();
}
