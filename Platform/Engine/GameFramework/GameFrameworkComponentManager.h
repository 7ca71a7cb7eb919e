// UGameFrameworkComponentManager: adds components to actors of a class from outside (game features,
// configuration) and tells listeners of extension events.
//
// Actors that take part register as receivers (the modular actors do it in
// PreInitializeComponents and leave in EndPlay). A component request (receiver class, component
// class) adds one component of that class to every receiver of that class, present and future, for
// as long as the request handle lives; dropping the last handle of a request removes the components
// it added. Extension handlers hear ExtensionAdded/Removed for those components and every event
// sent with SendExtensionEvent (for example NAME_GameActorReady from BeginPlay).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/Name.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UActorComponent;
class UGameFrameworkComponentManager;

DECLARE_DELEGATE_TwoParams(FExtensionHandlerDelegate, AActor*, FName);

// Keeps a component request alive; removing the request when the last handle goes.
struct FComponentRequestHandle
{
	FComponentRequestHandle(const TWeakObjectPtr<UGameFrameworkComponentManager>& InOwner, UClass* InReceiverClass, UClass* InComponentClass,
		int32 InHandlerId = 0)
		: Owner(InOwner), ReceiverClass(InReceiverClass), ComponentClass(InComponentClass), HandlerId(InHandlerId)
	{
	}
	FComponentRequestHandle(const FComponentRequestHandle&) = delete;
	FComponentRequestHandle& operator=(const FComponentRequestHandle&) = delete;
	~FComponentRequestHandle();
	bool IsValid() const { return Owner.IsValid(); }

private:
	TWeakObjectPtr<UGameFrameworkComponentManager> Owner;
	UClass* ReceiverClass;
	UClass* ComponentClass;
	int32 HandlerId;
};

class UGameFrameworkComponentManager : public UGameInstanceSubsystem
{
	KCLASS(UGameFrameworkComponentManager, UGameInstanceSubsystem)

public:
	UGameFrameworkComponentManager() = default;

	static FName NAME_ReceiverAdded;
	static FName NAME_ExtensionAdded;
	static FName NAME_ExtensionRemoved;
	static FName NAME_GameActorReady;

	// The manager of the actor's game instance, or null.
	static UGameFrameworkComponentManager* GetForActor(const AActor* Actor);
	static void AddGameFrameworkComponentReceiver(AActor* Receiver, bool bAddOnlyInGameWorlds = true);
	static void RemoveGameFrameworkComponentReceiver(AActor* Receiver);
	static void SendGameFrameworkComponentExtensionEvent(AActor* Receiver, const FName& EventName, bool bOnlyInGameWorlds = true);

	void AddReceiver(AActor* Receiver, bool bAddOnlyInGameWorlds = true);
	void RemoveReceiver(AActor* Receiver);
	bool IsReceiver(const AActor* Actor) const;

	TSharedPtr<FComponentRequestHandle> AddComponentRequest(const TSoftClassPtr<AActor>& ReceiverClass, TSubclassOf<UActorComponent> ComponentClass);
	// The handler is called at once for every current receiver (NAME_ExtensionAdded for components
	// already added, NAME_ReceiverAdded otherwise); drop the handle to stop listening.
	TSharedPtr<FComponentRequestHandle> AddExtensionHandler(const TSoftClassPtr<AActor>& ReceiverClass, FExtensionHandlerDelegate ExtensionHandler);
	void SendExtensionEvent(AActor* Receiver, FName EventName, bool bOnlyInGameWorlds = true);

	void Deinitialize() override;

private:
	friend struct FComponentRequestHandle;

	struct FRequest
	{
		UClass* ReceiverClass = nullptr;
		UClass* ComponentClass = nullptr;
		int32 RefCount = 0;
		TArray<TWeakObjectPtr<UActorComponent>> Added;
	};
	struct FHandler
	{
		UClass* ReceiverClass = nullptr;
		FExtensionHandlerDelegate Delegate;
		int32 Id = 0;
	};

	void RemoveComponentRequest(UClass* ReceiverClass, UClass* ComponentClass);
	void RemoveExtensionHandler(int32 HandlerId);
	void AddRequestedComponent(FRequest& Request, AActor* Receiver);
	void Notify(AActor* Receiver, FName EventName);

	TArray<TWeakObjectPtr<AActor>> Receivers;
	TArray<FRequest> Requests;
	TArray<FHandler> Handlers;
	int32 NextHandlerId = 1;
};
