/*
 * Carries AI messages from senders to observers in two stages. The Send overloads narrow a pawn or
 * controller down to its brain, whose HandleMessage queues the message. TickComponent later
 * empties the queue through ProcessPendingMessages, which offers each message to the registered
 * observers and then to the brain's own OnMessage. Observers are listed as raw pointers, so
 * registration depends on each observer's destructor taking itself off the list.
 */
#include "Engine/AI/BrainComponent.h"

#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"

const FName UBrainComponent::AIMessage_MoveFinished(TEXT("MoveFinished"));
const FName UBrainComponent::AIMessage_RepathFailed(TEXT("RepathFailed"));
const FName UBrainComponent::AIMessage_QueryFinished(TEXT("QueryFinished"));

void FAIMessage::Send(AController* Controller, const FAIMessage& Message)
{
	// A controller that is not an AAIController casts to null and is dropped the same way as a
	// missing one.
	AAIController* AIController = Cast<AAIController>(Controller);
	if (!IsValid(AIController) || AIController->IsActorBeingDestroyed())
	{
		UE_LOG(LogBehaviorTree, Verbose, TEXT("AI message %s dropped: its controller is gone"), *Message.MessageName.ToString());
		return;
	}
	Send(AIController->GetBrainComponent(), Message);
}

void FAIMessage::Send(APawn* Pawn, const FAIMessage& Message)
{
	// An invalid pawn is passed on as a null controller, so the drop is logged in one place.
	Send(IsValid(Pawn) ? Pawn->GetController() : nullptr, Message);
}

void FAIMessage::Send(UBrainComponent* BrainComp, const FAIMessage& Message)
{
	if (!IsValid(BrainComp) || BrainComp->IsBeingDestroyed())
	{
		UE_LOG(LogBehaviorTree, Verbose, TEXT("AI message %s dropped: no brain to receive it"), *Message.MessageName.ToString());
		return;
	}
	BrainComp->HandleMessage(Message);
}

FAIMessageObserver::~FAIMessageObserver()
{
	// Owner is a weak pointer: when the brain went first, there is no list left to leave.
	if (UBrainComponent* Brain = Owner.Get())
	{
		Brain->MessageObservers.Remove(this);
	}
}

TSharedPtr<FAIMessageObserver> FAIMessageObserver::Create(UBrainComponent* BrainComp, FName MessageType, FOnAIMessage const& Delegate)
{
	return Create(BrainComp, MessageType, FAIRequestID::AnyRequest, Delegate);
}

TSharedPtr<FAIMessageObserver> FAIMessageObserver::Create(UBrainComponent* BrainComp, FName MessageType, FAIRequestID MessageID,
	FOnAIMessage const& Delegate)
{
	if (!IsValid(BrainComp))
	{
		return nullptr;
	}
	TSharedPtr<FAIMessageObserver> Observer = MakeShared<FAIMessageObserver>();
	Observer->MessageType = MessageType;
	Observer->MessageID = MessageID;
	Observer->ObserverDelegate = Delegate;
	Observer->Owner = BrainComp;
	// The brain stores only the raw pointer, and the returned handle is the sole owner. A caller
	// that discards the handle ends the registration immediately.
	BrainComp->MessageObservers.Add(Observer.Get());
	return Observer;
}

void FAIMessageObserver::OnMessage(const FAIMessage& Message)
{
	if (Message.MessageName == MessageType && MessageID.IsEquivalent(Message.RequestID))
	{
		ObserverDelegate.ExecuteIfBound(Owner.Get(), Message);
	}
}

UBrainComponent::UBrainComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

EAILogicResuming UBrainComponent::ResumeLogic(const FString& Reason)
{
	bIsPaused = false;
	return EAILogicResuming::Continue;
}

void UBrainComponent::HandleMessage(const FAIMessage& Message)
{
	// Queuing instead of delivering means a message sent from inside an observer does not re-enter
	// the observers.
	MessagesToProcess.Add(Message);
}

void UBrainComponent::ProcessPendingMessages()
{
	// Observers may send further messages while these are delivered; those wait for the next round.
	TArray<FAIMessage> Messages = std::move(MessagesToProcess);
	// A moved-from array is not guaranteed to be empty, so it is reset before observers can add to
	// it.
	MessagesToProcess.Reset();
	for (const FAIMessage& Message : Messages)
	{
		// A callback may register or release observers, which changes MessageObservers, so the
		// loop walks a copy. An observer registered during this message first takes part in the
		// next one.
		const TArray<FAIMessageObserver*> Observers = MessageObservers;
		for (FAIMessageObserver* Observer : Observers)
		{
			// An earlier callback may have destroyed this observer. Its destructor removed it from
			// the live list, so the lookup keeps the copied pointer from being used after that.
			if (MessageObservers.Contains(Observer))
			{
				Observer->OnMessage(Message);
			}
		}
		OnMessage(Message);
	}
}

AAIController* UBrainComponent::GetAIOwner() const
{
	AActor* Owner = GetOwner();
	if (AAIController* Controller = Cast<AAIController>(Owner))
	{
		return Controller;
	}
	const APawn* Pawn = Cast<APawn>(Owner);
	return Pawn ? Cast<AAIController>(Pawn->GetController()) : nullptr;
}

UBlackboardComponent* UBrainComponent::GetBlackboardComponent() const
{
	if (const AAIController* Controller = GetAIOwner())
	{
		if (UBlackboardComponent* Blackboard = Controller->GetBlackboardComponent())
		{
			return Blackboard;
		}
	}
	// Reached when there is no AI controller or the controller has no blackboard; a blackboard
	// placed directly on the owner then serves.
	const AActor* Owner = GetOwner();
	return Owner ? Owner->FindComponentByClass<UBlackboardComponent>() : nullptr;
}

void UBrainComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!MessagesToProcess.IsEmpty())
	{
		ProcessPendingMessages();
	}
}
