// UNetConnection: one end of the link between the server and one client.
//
// On the server there is one connection per client, and it is the UPlayer that the client's player
// controller plays through (the game mode's Login hands it over; SetPlayer makes that controller the
// connection's owning actor). The owning actor decides which actors the client owns: an actor is owned by a connection when the connection's owning
// actor is the actor itself or stands in its chain of owners. On a client the single connection leads
// to the server. Packets are byte arrays; over the loopback link SendPacket copies them into the peer's
// incoming queue, so the two sides share no memory.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Engine/Engine/EngineTypes.h"
#include "Engine/GameFramework/Player.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UNetDriver;

// What a connection has received of one replicated object (server side).
struct FObjectReplicationState
{
	TWeakObjectPtr<UObject> Object;
	// Per replicated property (layout order): the bytes last sent; empty until first sent.
	TArray<TArray<uint8>> LastSent;
	TArray<bool> bSent;
	TArray<FFastArrayDeltaState> FastArrayStates;
};

// An actor open on one connection (server side).
struct FActorChannel
{
	TWeakObjectPtr<AActor> Actor;
	uint32 NetId = 0;
	uint32 SentOwnerId = 0;
	ENetRole SentRole = ROLE_None;
	bool bSentOwned = false;
	uint32 SeenDormancyFlushCount = 0;
	bool bDormantSent = false;
	// The actor and its subobjects, by net id.
	TMap<uint32, FObjectReplicationState> Objects;
	// Subobjects the client has, in creation order.
	TArray<uint32> SubObjectIds;
};

class UNetConnection : public UPlayer
{
	KCLASS(UNetConnection, UPlayer)

public:
	// The controller now playing through this connection also becomes its owning actor.
	void SwitchController(APlayerController* PC) override;

	UNetDriver* GetDriver() const { return Driver; }
	// The server's connection to a client: its player controller (or whatever actor owns its things).
	AActor* GetOwningActor() const { return OwningActor.Get(); }
	void SetOwningActor(AActor* InOwningActor) { OwningActor = InOwningActor; }
	// Whether Actor (or an owner up its chain) is this connection's owning actor.
	bool IsOwnerOf(const AActor* Actor) const;

	// Queues a packet for the peer (copied). Packets to a closed connection are dropped.
	void SendPacket(const TArray<uint8>& Packet);
	// Takes the packets that arrived since the last call.
	TArray<TArray<uint8>> TakeIncomingPackets();
	bool IsClosed() const { return bClosed; }
	void Close();

	// Driver use.
	void InitConnection(UNetDriver* InDriver, UNetConnection* InPeer);
	TMap<uint32, FActorChannel>& GetActorChannels() { return ActorChannels; }
	const TMap<uint32, FActorChannel>& GetActorChannels() const { return ActorChannels; }
	int64 NumPacketsSent = 0;
	int64 NumBytesSent = 0;

	// Warnings about what the peer sent are limited to MaxPeerWarningsPerSecond a second of wall time,
	// so that a client cannot flood the server's log. True when this warning may be logged; then
	// OutSuppressed is the number dropped since the last one logged. False counts it as dropped.
	static constexpr int32 MaxPeerWarningsPerSecond = 10;
	bool ShouldLogPeerWarning(int32& OutSuppressed);

private:
	UNetDriver* Driver = nullptr;
	TWeakObjectPtr<UNetConnection> Peer;
	TWeakObjectPtr<AActor> OwningActor;
	TArray<TArray<uint8>> Incoming;
	TMap<uint32, FActorChannel> ActorChannels;
	bool bClosed = false;
	double PeerWarningWindowStart = -1.0;
	int32 PeerWarningsInWindow = 0;
	int32 SuppressedPeerWarnings = 0;
};
