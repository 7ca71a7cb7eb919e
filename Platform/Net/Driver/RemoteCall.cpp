/*
 * Keeps the process-wide table of remote functions and decides where each call goes.
 * CallRemoteFunction asks RouteRemoteCall first, writes the arguments through GetObjectMap and
 * hands them to SendRemoteCall when bRemote is set, then runs the implementation when bLocal is
 * set. A route with neither flag drops the call.
 */
#include "Net/RemoteCall.h"

#include "Core/Containers/Map.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/NetLog.h"

namespace
{
	// By function name; each entry's class tells which class declares it.
	TMap<FString, TArray<const FRemoteFunction*>>& Registry()
	{
		// Built on first use, because Register runs from static initialisers in other .cpp files,
		// whose order is unspecified.
		static TMap<FString, TArray<const FRemoteFunction*>> Functions;
		return Functions;
	}

	// Standalone play: every call runs here.
	class FNoObjects final : public FNetObjectMap
	{
	public:
		uint32 GetNetIdForObject(const UObject*) const override { return 0; }
		UObject* GetObjectForNetId(uint32) const override { return nullptr; }
	};
}

bool FRemoteFunctionRegistry::Register(const FRemoteFunction* Function)
{
	// Stores the pointer itself, so the descriptor must live as long as the registry; registering
	// it twice keeps one entry.
	Registry().FindOrAdd(FString(Function->Name)).AddUnique(Function);
	return true;
}

const FRemoteFunction* FRemoteFunctionRegistry::Find(const UClass* Class, FName Name)
{
	const TArray<const FRemoteFunction*>* Candidates = Registry().Find(Name.ToString());
	if (!Candidates || !Class)
	{
		return nullptr;
	}
	// Walks from the class towards its root, so the most derived declaration wins: if a parent and
	// its child both declare a name, looking it up on the child finds the child's.
	for (const UClass* Walk = Class; Walk; Walk = Walk->GetSuperClass())
	{
		for (const FRemoteFunction* Function : *Candidates)
		{
			if (Function->GetClass() == Walk && Function->Name == Name.ToString())
			{
				return Function;
			}
		}
	}
	return nullptr;
}

namespace Kestrune::Net
{
	FRemoteCallRoute RouteRemoteCall(UObject* Object, const FRemoteFunction& Function)
	{
		FRemoteCallRoute Route;
		UWorld* World = Object ? Object->GetWorld() : nullptr;
		UNetDriver* Driver = UNetDriver::FindForWorld(World);
		AActor* Actor = UNetDriver::GetOwningActorOf(Object);
		if (!Driver || !Actor)
		{
			// A client that lost its server runs nothing that belongs to the server.
			if (World && World->IsNetMode(NM_Client) && Function.Type == ERemoteCallType::Server)
			{
				UE_LOG(LogNet, Warning, TEXT("No connection to a server: function %s will not be processed."), Function.Name);
				return Route;
			}
			// Driver stays null here, even if one was found for an object without an owning actor.
			Route.bLocal = true;
			return Route;
		}
		Route.Driver = Driver;
		if (Driver->IsServer())
		{
			switch (Function.Type)
			{
			case ERemoteCallType::Server:
				Route.bLocal = true;
				break;
			case ERemoteCallType::Client:
				if (Driver->GetOwningConnection(Object))
				{
					// Sent only: the server does not also run a client call that has an owning
					// connection.
					Route.bRemote = true;
				}
				else if (World->GetNetMode() != NM_DedicatedServer)
				{
					// Owned by the listen server's own player (or nobody): it runs here.
					Route.bLocal = true;
				}
				else
				{
					UE_LOG(LogNet, Warning, TEXT("No owning connection for actor %s. Function %s will not be processed."),
						*Actor->GetName(), Function.Name);
				}
				break;
			case ERemoteCallType::NetMulticast:
				Route.bLocal = true;
				// A multicast on an actor that does not replicate still runs on the server, but is
				// not sent.
				Route.bRemote = Actor->bReplicates;
				break;
			}
			return Route;
		}
		switch (Function.Type)
		{
		case ERemoteCallType::Server:
			if (Driver->IsOwnedLocally(Object))
			{
				Route.bRemote = true;
			}
			else
			{
				UE_LOG(LogNet, Warning, TEXT("No owning connection for actor %s. Function %s will not be processed."),
					*Actor->GetName(), Function.Name);
			}
			break;
		case ERemoteCallType::Client:
		case ERemoteCallType::NetMulticast:
			// A client never sends these two kinds; calling one here runs it on this machine
			// alone.
			Route.bLocal = true;
			break;
		}
		return Route;
	}

	void SendRemoteCall(const FRemoteCallRoute& Route, UObject* Object, const FRemoteFunction& Function, TArray<uint8>&& Arguments)
	{
		if (Route.Driver)
		{
			Route.Driver->QueueRemoteCall(Object, Function, MoveTemp(Arguments));
		}
	}

	const FNetObjectMap& GetObjectMap(const FRemoteCallRoute& Route)
	{
		static const FNoObjects NoObjects;
		// RouteRemoteCall sets bRemote only after Driver, so arguments to be sent are written with
		// the driver's map. The casts give both branches one type.
		return Route.Driver ? static_cast<const FNetObjectMap&>(*Route.Driver) : static_cast<const FNetObjectMap&>(NoObjects);
	}

	void LogValidationFailed(const UObject* Object, const FRemoteFunction& Function)
	{
		UE_LOG(LogNet, Warning, TEXT("Refused remote call %s on %s: its arguments failed validation"), Function.Name,
			Object ? *Object->GetName() : TEXT("(null)"));
	}
}
