// UBrainComponent: the logic of an AI (a behaviour tree, a state tree), on its controller or its pawn,
// and the AI messages it receives.
//
// An AI message (FAIMessage) has a name ("MoveFinished", "RepathFailed", ...), a sender, the id of
// the request it reports on, a success or failure status and eight bits of flags. Send hands it to a
// brain (of a controller, a pawn's controller, or directly); the brain queues it and delivers it at
// its next tick to the observers of that message name whose request id is equivalent. A message for a
// controller or brain that is gone is dropped.
// Leaves out: the brain's resource locks and the logic-locking of AI tasks.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/Name.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/AI/AITypes.h"
#include "Engine/Components/ActorComponent.h"

class AAIController;
class AController;
class APawn;
class UBlackboardComponent;
class UBrainComponent;

struct FAIMessage
{
	enum EStatus : uint8
	{
		Failure,
		Success,
	};

	FName MessageName;
	TWeakObjectPtr<UObject> Sender;
	FAIRequestID RequestID;
	EStatus Status = Success;
	uint8 MessageFlags = 0;

	FAIMessage() = default;
	FAIMessage(FName InMessage, UObject* InSender) : MessageName(InMessage), Sender(InSender) {}
	FAIMessage(FName InMessage, UObject* InSender, FAIRequestID InRequestID, bool bSuccess)
		: MessageName(InMessage), Sender(InSender), RequestID(InRequestID), Status(bSuccess ? Success : Failure)
	{
	}
	FAIMessage(FName InMessage, UObject* InSender, FAIRequestID InRequestID, EStatus InStatus)
		: MessageName(InMessage), Sender(InSender), RequestID(InRequestID), Status(InStatus)
	{
	}

	void SetFlags(uint8 Flags) { MessageFlags = Flags; }
	void SetFlag(uint8 Flag) { MessageFlags |= Flag; }
	void ClearFlag(uint8 Flag) { MessageFlags &= ~Flag; }
	[[nodiscard]] bool HasFlag(uint8 Flag) const { return (MessageFlags & Flag) != 0; }
	[[nodiscard]] bool IsSuccess() const { return Status == Success; }

	// To the brain of Controller (dropped when the controller or its brain is gone).
	static void Send(AController* Controller, const FAIMessage& Message);
	// To the brain of Pawn's controller.
	static void Send(APawn* Pawn, const FAIMessage& Message);
	static void Send(UBrainComponent* BrainComp, const FAIMessage& Message);
};

DECLARE_DELEGATE_TwoParams(FOnAIMessage, UBrainComponent*, const FAIMessage&);

// One registration for a message name (and request id); it ends when the handle is released.
struct FAIMessageObserver
{
	FName MessageType;
	FAIRequestID MessageID = FAIRequestID::AnyRequest;
	FOnAIMessage ObserverDelegate;
	TWeakObjectPtr<UBrainComponent> Owner;

	~FAIMessageObserver();
	static TSharedPtr<FAIMessageObserver> Create(UBrainComponent* BrainComp, FName MessageType, FOnAIMessage const& Delegate);
	static TSharedPtr<FAIMessageObserver> Create(UBrainComponent* BrainComp, FName MessageType, FAIRequestID MessageID, FOnAIMessage const& Delegate);
	void OnMessage(const FAIMessage& Message);
};
using FAIMessageObserverHandle = TSharedPtr<FAIMessageObserver>;

enum class EAILogicResuming : uint8
{
	Continue,
	RestartedInstead,
};

class UBrainComponent : public UActorComponent
{
	KCLASS(UBrainComponent, UActorComponent, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("AIModule"))

public:
	static const FName AIMessage_MoveFinished;
	static const FName AIMessage_RepathFailed;
	static const FName AIMessage_QueryFinished;

	UBrainComponent();

	virtual void StartLogic() {}
	virtual void RestartLogic() {}
	virtual void StopLogic(const FString& Reason) {}
	virtual void PauseLogic(const FString& Reason) { bIsPaused = true; }
	// Continue when the logic was paused, RestartedInstead when it had to start over.
	virtual EAILogicResuming ResumeLogic(const FString& Reason);
	virtual void Cleanup() {}
	[[nodiscard]] virtual bool IsRunning() const { return false; }
	[[nodiscard]] virtual bool IsPaused() const { return bIsPaused; }

	// Queues Message for the next tick.
	virtual void HandleMessage(const FAIMessage& Message);
	// Delivers the queued messages now: to the registered observers, then to OnMessage.
	void ProcessPendingMessages();
	[[nodiscard]] int32 GetNumPendingMessages() const { return MessagesToProcess.Num(); }

	// The controller this brain works for: its owner, or its owner pawn's controller.
	[[nodiscard]] AAIController* GetAIOwner() const;
	// The blackboard of that controller (or of the owner); may be null.
	[[nodiscard]] UBlackboardComponent* GetBlackboardComponent() const;

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	friend struct FAIMessageObserver;

	// A delivered message, after the generic observers.
	virtual void OnMessage(const FAIMessage& Message) {}

	TArray<FAIMessageObserver*> MessageObservers;
	TArray<FAIMessage> MessagesToProcess;
	bool bIsPaused = false;
};
