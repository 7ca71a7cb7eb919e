// UNetDriver: replication between one server world and its clients.
//
// The server driver gives every replicated actor, replicated component and registered subobject a net
// id, and each flush writes, per connection, one packet: actors that became relevant (spawned there by
// class, with their owner, role and transform), their subobjects, the replicated properties that
// changed (by condition: initial-only, owner-only, ...), fast-array deltas, destroyed or no longer
// relevant actors, then the queued client calls and multicasts. A client driver applies those packets
// to its world (roles: simulated or autonomous proxy, the server as remote authority; the notifications
// of a packet run once all of its values are in place, so that an owner's notification sees its
// subobjects' new values) and sends its
// server calls; the player controller it owns becomes the controller of the first local player of its
// game instance. Packets are only bytes; see UNetConnection for the loopback link and FLoopbackNetwork
// for a server with in-process clients.
//
// A driver follows its world's ticks: packets that arrived are read as the world's tick starts, and the
// flush runs after its actors have ticked. TickDispatch and TickFlush may also be called directly.
//
// Relevancy: without viewers every replicated actor is relevant to every connection, except that an
// actor with bOnlyRelevantToOwner is relevant only to the connection that owns it. Dormant actors
// (DORM_DormantAll, DORM_Initial) send nothing after their last update until FlushNetDormancy; an actor
// updates at most NetUpdateFrequency times a second (at every flush when it is 0) unless ForceNetUpdate
// was called.
//
// Nothing a client sends is trusted: a client may only send server calls, on objects its connection
// owns, with arguments that read cleanly and pass _Validate; a malformed packet is dropped from the
// failing message on, with a warning, on either side.
// Leaves out: distance relevancy, priorities and bandwidth limits, replays, the replication graph,
// connection handshakes and timeouts (the loopback link is connected from the start).
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/Transform.h"
#include "Core/Templates/Function.h"
#include "Engine/Engine/EngineTypes.h"
#include "Net/RemoteCall.h"
#include "Net/Serialization/NetPropertySerialization.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UNetConnection;
class UWorld;
struct FActorChannel;
struct FObjectReplicationState;

// The messages of a packet: [type u8][length u32][body].
enum class ENetMessageType : uint8
{
	SpawnActor = 1,
	ActorState = 2,
	CreateSubObject = 3,
	DestroySubObject = 4,
	Properties = 5,
	DestroyActor = 6,
	RemoteCall = 7,
};

struct FPacketSimulationSettings
{
	// Percentage (0..100) of unreliable calls lost on the way. Reliable traffic always arrives.
	int32 PktLoss = 0;
	int32 RandomSeed = 0;
};

class UNetDriver : public UObject, public FNetObjectMap
{
	KCLASS(UNetDriver, UObject)

public:
	~UNetDriver() override;

	// Makes World the server (NM_ListenServer or NM_DedicatedServer). False when World already has a driver.
	bool InitListen(UWorld* InWorld, ENetMode InNetMode = NM_ListenServer);
	// Makes World a client (NM_Client) whose connection to the server is InServerConnection.
	bool InitConnect(UWorld* InWorld, UNetConnection* InServerConnection);
	// Closes every connection and unbinds the world.
	void Shutdown();

	// The driver bound to World, or null (standalone).
	static UNetDriver* FindForWorld(const UWorld* World);

	[[nodiscard]] bool IsServer() const { return bIsServer; }
	UWorld* GetWorld() const override { return World.Get(); }
	[[nodiscard]] UNetConnection* GetServerConnection() const { return ServerConnection; }
	[[nodiscard]] const TArray<UNetConnection*>& GetClientConnections() const { return ClientConnections; }
	// Server: a new client. Everything relevant to it is sent at the next flush.
	void AddClientConnection(UNetConnection* Connection);
	void RemoveClientConnection(UNetConnection* Connection);

	// Server: the connection that owns Actor (or the actor owning the object), or null.
	[[nodiscard]] UNetConnection* GetOwningConnection(const UObject* Object) const;
	// Client: whether the server said this client owns Actor (or the actor owning the object).
	[[nodiscard]] bool IsOwnedLocally(const UObject* Object) const;

	// Server: replicates to every connection and sends the packets. Client: sends the queued server calls.
	void TickFlush(float DeltaSeconds);
	// Reads every packet that arrived on this driver's connections.
	void TickDispatch();
	// Reads one packet that arrived on Connection.
	void ReceivePacket(UNetConnection* Connection, const TArray<uint8>& Packet);

	// FNetObjectMap
	[[nodiscard]] uint32 GetNetIdForObject(const UObject* Object) const override;
	[[nodiscard]] UObject* GetObjectForNetId(uint32 NetId) const override;

	// Queued by remote calls; sent at the next flush.
	void QueueRemoteCall(UObject* Object, const FRemoteFunction& Function, TArray<uint8>&& Arguments);

	FPacketSimulationSettings PacketSimulationSettings;

	// The actor a replicated object belongs to: itself, or its first actor outer.
	static AActor* GetOwningActorOf(const UObject* Object);

private:
	struct FQueuedCall
	{
		TWeakObjectPtr<UObject> Object;
		const FRemoteFunction* Function = nullptr;
		TArray<uint8> Arguments;
	};

	void BindWorld(UWorld* InWorld, ENetMode InNetMode);
	void UnregisterWorld();
	void OnWorldTickStart(UWorld* TickedWorld, ELevelTick TickType, float DeltaSeconds);
	void OnWorldPostActorTick(UWorld* TickedWorld, ELevelTick TickType, float DeltaSeconds);

	// Server side.
	uint32 AssignNetId(UObject* Object);
	void ForgetNetId(uint32 NetId);
	void ReplicateToConnection(UNetConnection* Connection, const TArray<AActor*>& Actors, FNetWriter& Writer);
	void ReplicateActor(UNetConnection* Connection, AActor* Actor, FActorChannel& Channel, bool bInitial, FNetWriter& Writer);
	void ReplicateObjectProperties(UObject* Object, uint32 NetId, FObjectReplicationState& State, bool bInitial, bool bIsOwner,
		bool bIsAutonomous, const FNetObjectMap& Objects, FNetWriter& Writer);
	void WriteQueuedCalls(UNetConnection* Connection, FNetWriter& Writer);
	bool ShouldLoseUnreliable();
	// The object whose values the client's new copy starts with, or null when unknown.
	static const UObject* GetReplicationBaseline(const UObject* Object);
	static bool IsRelevantFor(const AActor* Actor, const UNetConnection* Connection);
	static void GatherSubObjects(AActor* Actor, TArray<UObject*>& OutSubObjects);

	// Receive side (NetDriverReceive.cpp).
	bool ReceiveOnServer(UNetConnection* Connection, ENetMessageType Type, FNetReader& Body);
	bool ReceiveOnClient(ENetMessageType Type, FNetReader& Body);
	bool ReceiveSpawnActor(FNetReader& Body);
	bool ReceiveActorState(FNetReader& Body);
	bool ReceiveCreateSubObject(FNetReader& Body);
	bool ReceiveDestroySubObject(FNetReader& Body);
	bool ReceiveProperties(FNetReader& Body);
	bool ReceiveDestroyActor(FNetReader& Body);
	bool ReceiveRemoteCall(UNetConnection* Connection, FNetReader& Body);
	void RegisterClientObject(uint32 NetId, UObject* Object);
	// Runs the notifications of the packet just read, once every value of it is in place.
	void RunPendingRepNotifies();
	void FinishPendingSpawns();
	void HandleClientPlayer(AActor* Actor);

	TWeakObjectPtr<UWorld> World;
	// The key this driver is registered under, kept apart from World so that it can be removed even
	// after the world is gone.
	const UWorld* RegisteredWorld = nullptr;
	FDelegateHandle TickStartHandle;
	FDelegateHandle PostActorTickHandle;
	bool bIsServer = false;
	UNetConnection* ServerConnection = nullptr;
	TArray<UNetConnection*> ClientConnections;

	uint32 NextNetId = 1;
	TMap<uint32, FWeakObjectPtr> ObjectsById;
	TMap<const UObject*, uint32> IdsByObject;
	// Server: when each actor (by net id) may next send an update.
	TMap<uint32, double> NextUpdateTimes;
	// Client: actors the server said this client owns.
	TMap<uint32, bool> OwnedByThisClient;
	// Client: the notifications of the packet being read, in arrival order.
	TArray<TFunction<void()>> PendingRepNotifies;
	TArray<TWeakObjectPtr<AActor>> PendingFinishSpawn;
	TArray<FTransform> PendingFinishTransforms;

	TArray<FQueuedCall> QueuedCalls;
	// Subobjects already reported as impossible to create on clients.
	TSet<uint32> UnreachableSubObjectsWarned;
	FRandomStream LossStream;
};
