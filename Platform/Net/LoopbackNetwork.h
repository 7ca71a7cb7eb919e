// FLoopbackNetwork: one server world and any number of client worlds in this process, joined by loopback
// connections. Every change crosses as bytes; nothing is shared between the sides but the process.
//
//     FLoopbackNetwork Network(ServerWorld, NM_ListenServer);
//     UNetConnection* ToClient = Network.AddClient(ClientWorld);   // server side of the new client
//     ToClient->SetOwningActor(PlayerController);                   // what the client owns
//     Network.Tick(1.f / 30.f);                                     // worlds tick, packets move both ways
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Engine/Engine/EngineTypes.h"
#include "Object/UObject/StrongObjectPtr.h"

class UNetConnection;
class UNetDriver;
class UWorld;

class FLoopbackNetwork
{
public:
	explicit FLoopbackNetwork(UWorld* ServerWorld, ENetMode ServerNetMode = NM_ListenServer);
	~FLoopbackNetwork();
	FLoopbackNetwork(const FLoopbackNetwork&) = delete;
	FLoopbackNetwork& operator=(const FLoopbackNetwork&) = delete;

	// Joins ClientWorld as a client; returns the server's connection to it (null on failure).
	UNetConnection* AddClient(UWorld* ClientWorld);
	// Disconnects the client; its world keeps what it had received.
	void RemoveClient(UWorld* ClientWorld);

	[[nodiscard]] UNetDriver* GetServerDriver() const { return ServerDriver.Get(); }
	[[nodiscard]] UNetDriver* GetClientDriver(const UWorld* ClientWorld) const;
	[[nodiscard]] UNetConnection* GetServerConnectionFor(const UWorld* ClientWorld) const;
	[[nodiscard]] int32 NumClients() const { return Clients.Num(); }

	// Ticks the server world (which replicates to the clients as it ends), then the client worlds (which
	// read that and send their calls), and has the server read those calls at once. Worlds ticked by the
	// engine loop replicate the same way without this.
	void Tick(float DeltaSeconds);
	// Moves traffic without ticking the worlds: server to clients, then clients to server.
	void Pump();

private:
	struct FClient
	{
		UWorld* World = nullptr;
		TStrongObjectPtr<UNetDriver> Driver;
		TStrongObjectPtr<UNetConnection> ServerSide;
		TStrongObjectPtr<UNetConnection> ClientSide;
	};

	void ServerToClients(float DeltaSeconds);
	void ClientsToServer(float DeltaSeconds);

	UWorld* ServerWorld = nullptr;
	TStrongObjectPtr<UNetDriver> ServerDriver;
	TArray<FClient> Clients;
};
