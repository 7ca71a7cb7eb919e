/*
 * Runs a server and its clients in one process, joined by pairs of connections that are each
 * other's peer. Each client has a world and a driver of its own, and the server driver holds the
 * other end of each pair. A flush on one side queues packets at the peer, and a dispatch on the
 * other side reads them. Tick gets this done by ticking the worlds, whose delegates call the
 * drivers; Pump calls the drivers directly and leaves world time alone.
 */
#include "Net/LoopbackNetwork.h"

#include "Engine/World/World.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/NetLog.h"
#include "Object/UObject/Package.h"

FLoopbackNetwork::FLoopbackNetwork(UWorld* InServerWorld, ENetMode ServerNetMode) : ServerWorld(InServerWorld)
{
	ServerDriver.Reset(NewObject<UNetDriver>(GetTransientPackage()));
	if (!ServerDriver.Get()->InitListen(InServerWorld, ServerNetMode))
	{
		// A null ServerDriver is how the other methods know that no server is running.
		ServerDriver.Get()->MarkAsGarbage();
		ServerDriver.Reset();
	}
}

FLoopbackNetwork::~FLoopbackNetwork()
{
	for (FClient& Client : Clients)
	{
		Client.Driver.Get()->Shutdown();
		Client.Driver.Get()->MarkAsGarbage();
		Client.ServerSide.Get()->MarkAsGarbage();
		Client.ClientSide.Get()->MarkAsGarbage();
	}
	if (UNetDriver* Driver = ServerDriver.Get())
	{
		Driver->Shutdown();
		Driver->MarkAsGarbage();
	}
}

UNetConnection* FLoopbackNetwork::AddClient(UWorld* ClientWorld)
{
	if (!ServerDriver.Get() || !ClientWorld || ClientWorld == ServerWorld || GetClientDriver(ClientWorld))
	{
		UE_LOG(LogNet, Error, TEXT("AddClient: needs a running server and a client world of its own"));
		return nullptr;
	}
	FClient Client;
	Client.World = ClientWorld;
	Client.ServerSide.Reset(NewObject<UNetConnection>(GetTransientPackage()));
	Client.ClientSide.Reset(NewObject<UNetConnection>(GetTransientPackage()));
	Client.Driver.Reset(NewObject<UNetDriver>(GetTransientPackage()));
	Client.ServerSide.Get()->InitConnection(ServerDriver.Get(), Client.ClientSide.Get());
	Client.ClientSide.Get()->InitConnection(Client.Driver.Get(), Client.ServerSide.Get());
	if (!Client.Driver.Get()->InitConnect(ClientWorld, Client.ClientSide.Get()))
	{
		return nullptr;
	}
	// The server learns of the connection only once the client driver has started, so a failed
	// InitConnect leaves the server's list unchanged.
	ServerDriver.Get()->AddClientConnection(Client.ServerSide.Get());
	// Read before MoveTemp hands the contents of Client to the array.
	UNetConnection* ServerSide = Client.ServerSide.Get();
	Clients.Add(MoveTemp(Client));
	return ServerSide;
}

void FLoopbackNetwork::RemoveClient(UWorld* ClientWorld)
{
	const int32 Index = Clients.IndexOfByPredicate([ClientWorld](const FClient& Client) { return Client.World == ClientWorld; });
	if (Index == INDEX_NONE)
	{
		return;
	}
	FClient& Client = Clients[Index];
	// An entry exists only if AddClient found a running server, so ServerDriver is set here. This
	// closes the server end; the client driver's Shutdown closes the other.
	ServerDriver.Get()->RemoveClientConnection(Client.ServerSide.Get());
	Client.Driver.Get()->Shutdown();
	Client.Driver.Get()->MarkAsGarbage();
	Client.ServerSide.Get()->MarkAsGarbage();
	Client.ClientSide.Get()->MarkAsGarbage();
	// Last, because Client is a reference into this array.
	Clients.RemoveAt(Index);
}

UNetDriver* FLoopbackNetwork::GetClientDriver(const UWorld* ClientWorld) const
{
	const FClient* Client = Clients.FindByPredicate([ClientWorld](const FClient& Entry) { return Entry.World == ClientWorld; });
	return Client ? Client->Driver.Get() : nullptr;
}

UNetConnection* FLoopbackNetwork::GetServerConnectionFor(const UWorld* ClientWorld) const
{
	const FClient* Client = Clients.FindByPredicate([ClientWorld](const FClient& Entry) { return Entry.World == ClientWorld; });
	return Client ? Client->ServerSide.Get() : nullptr;
}

void FLoopbackNetwork::ServerToClients(float DeltaSeconds)
{
	if (UNetDriver* Driver = ServerDriver.Get())
	{
		Driver->TickFlush(DeltaSeconds);
	}
	for (FClient& Client : Clients)
	{
		Client.Driver.Get()->TickDispatch();
	}
}

void FLoopbackNetwork::ClientsToServer(float DeltaSeconds)
{
	for (FClient& Client : Clients)
	{
		Client.Driver.Get()->TickFlush(DeltaSeconds);
	}
	if (UNetDriver* Driver = ServerDriver.Get())
	{
		Driver->TickDispatch();
	}
}

void FLoopbackNetwork::Tick(float DeltaSeconds)
{
	// Each driver reads at its world's tick start and flushes after its actors ticked.
	if (ServerWorld)
	{
		ServerWorld->Tick(LEVELTICK_All, DeltaSeconds);
	}
	// After the server, so clients read in this same call what the server has just flushed.
	for (FClient& Client : Clients)
	{
		Client.World->Tick(LEVELTICK_All, DeltaSeconds);
	}
	// The clients' calls are read now rather than at the next server tick.
	if (UNetDriver* Driver = ServerDriver.Get())
	{
		Driver->TickDispatch();
	}
}

// World time stands still, so an actor whose next update is not yet due stays unsent unless an
// update is pending or its dormancy was flushed.
void FLoopbackNetwork::Pump()
{
	ServerToClients(0.f);
	ClientsToServer(0.f);
}
