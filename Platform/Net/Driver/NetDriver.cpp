/*
 * Copies replicated actors from a server world to its clients and carries remote calls both ways.
 * After the actors have ticked, TickFlush builds at most one packet per connection: closed
 * channels first, then spawns, subobjects and changed properties, and the queued calls last, so
 * that a call can name an object created in the same packet. At tick start, TickDispatch takes the
 * packets that have arrived and gives them to ReceivePacket. Net ids name objects on the wire, and
 * each connection's channels remember what that client was sent, which decides what the next flush
 * has to write.
 */
#include "Net/Driver/NetDriver.h"

#include "Net/UnrealNetwork.h"

#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldDelegates.h"
#include "Net/Driver/EngineRemoteCalls.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/RepLayout.h"
#include "Net/NetLog.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Object/Reflection/Property.h"

namespace
{
	// A static inside a function is built on first use, so the order of static initialization does
	// not matter. A world has at most one entry, since both Init methods refuse a world that
	// already has a driver.
	TMap<const UWorld*, UNetDriver*>& DriversByWorld()
	{
		static TMap<const UWorld*, UNetDriver*> Drivers;
		return Drivers;
	}

	// The body is finished in a writer of its own before it goes into the packet as one block
	// behind its type byte.
	void WriteMessage(FNetWriter& Writer, ENetMessageType Type, const FNetWriter& Body)
	{
		Writer.WriteUInt8(uint8(Type));
		Writer.WriteBlock(Body.GetBytes());
	}

	void WriteCallMessage(FNetWriter& Writer, uint32 NetId, const TCHAR* FunctionName, const TArray<uint8>& Arguments)
	{
		FNetWriter Body;
		Body.WriteUInt32(NetId);
		Body.WriteString(FunctionName);
		Body.WriteBlock(Arguments);
		WriteMessage(Writer, ENetMessageType::RemoteCall, Body);
	}

	// Ten doubles in fixed order: location, rotation with W last, scale. The reading side must
	// take them in the same order.
	void WriteTransform(FNetWriter& Writer, const FTransform& Transform)
	{
		const FVector Location = Transform.GetLocation();
		const FQuat Rotation = Transform.GetRotation();
		const FVector Scale = Transform.GetScale3D();
		for (double Value : {Location.X, Location.Y, Location.Z, Rotation.X, Rotation.Y, Rotation.Z, Rotation.W, Scale.X, Scale.Y, Scale.Z})
		{
			Writer.WriteValue(Value);
		}
	}
}

namespace
{
	// The ids of the objects one client has: a reference to anything else is written as none, and is
	// written again (now resolvable) once the client has the object.
	class FConnectionObjectMap final : public FNetObjectMap
	{
	public:
		FConnectionObjectMap(const UNetDriver& InDriver, UNetConnection& InConnection) : Driver(InDriver), Connection(InConnection) {}

		// Say an actor has id 5 and its component id 8. The component is written as 8 only if
		// channel 5 is open and lists 8 among its subobjects; the actor itself needs just the open
		// channel. An object outside any actor gives actor id 0, finds no channel and is written
		// as 0.
		uint32 GetNetIdForObject(const UObject* Object) const override
		{
			const uint32 NetId = Driver.GetNetIdForObject(Object);
			if (NetId == 0)
			{
				return 0;
			}
			const uint32 ActorId = Driver.GetNetIdForObject(UNetDriver::GetOwningActorOf(Object));
			const FActorChannel* Channel = Connection.GetActorChannels().Find(ActorId);
			if (!Channel || (ActorId != NetId && !Channel->SubObjectIds.Contains(NetId)))
			{
				return 0;
			}
			return NetId;
		}
		UObject* GetObjectForNetId(uint32 NetId) const override { return Driver.GetObjectForNetId(NetId); }

	private:
		const UNetDriver& Driver;
		UNetConnection& Connection;
	};
}

UNetDriver::~UNetDriver()
{
	UnregisterWorld();
}

// Runs from Shutdown and again from the destructor; the handles and RegisteredWorld are cleared so
// that the second run has nothing left to remove. RegisteredWorld serves here as a map key and is
// not dereferenced.
void UNetDriver::UnregisterWorld()
{
	FWorldDelegates::OnWorldTickStart.Remove(TickStartHandle);
	FWorldDelegates::OnWorldPostActorTick.Remove(PostActorTickHandle);
	TickStartHandle.Reset();
	PostActorTickHandle.Reset();
	if (RegisteredWorld)
	{
		UNetDriver** Found = DriversByWorld().Find(RegisteredWorld);
		if (Found && *Found == this)
		{
			DriversByWorld().Remove(RegisteredWorld);
		}
		RegisteredWorld = nullptr;
	}
}

bool UNetDriver::InitListen(UWorld* InWorld, ENetMode InNetMode)
{
	// Comes before the checks, so the call tables are filled even when this world is refused.
	Kestrune::Net::RouteEngineRemoteCalls();
	if (!InWorld || FindForWorld(InWorld) || (InNetMode != NM_ListenServer && InNetMode != NM_DedicatedServer))
	{
		UE_LOG(LogNet, Error, TEXT("InitListen: needs a world without a driver and a server net mode"));
		return false;
	}
	bIsServer = true;
	BindWorld(InWorld, InNetMode);
	return true;
}

// The caller has already checked that the world is set and has no driver. From here on the world's
// own ticks drive TickDispatch and TickFlush.
void UNetDriver::BindWorld(UWorld* InWorld, ENetMode InNetMode)
{
	World = InWorld;
	InWorld->SetNetMode(InNetMode);
	DriversByWorld().Add(InWorld, this);
	RegisteredWorld = InWorld;
	TickStartHandle = FWorldDelegates::OnWorldTickStart.AddUObject(this, &UNetDriver::OnWorldTickStart);
	PostActorTickHandle = FWorldDelegates::OnWorldPostActorTick.AddUObject(this, &UNetDriver::OnWorldPostActorTick);
	// The same seed gives the same sequence of loss rolls. The seed is read here, so changing it
	// later has no effect on a running driver.
	LossStream.Initialize(PacketSimulationSettings.RandomSeed);
}

bool UNetDriver::InitConnect(UWorld* InWorld, UNetConnection* InServerConnection)
{
	Kestrune::Net::RouteEngineRemoteCalls();
	if (!InWorld || !InServerConnection || FindForWorld(InWorld))
	{
		UE_LOG(LogNet, Error, TEXT("InitConnect: needs a world without a driver and a connection"));
		return false;
	}
	bIsServer = false;
	ServerConnection = InServerConnection;
	BindWorld(InWorld, NM_Client);
	return true;
}

void UNetDriver::OnWorldTickStart(UWorld* TickedWorld, ELevelTick TickType, float DeltaSeconds)
{
	// The delegates are shared by all worlds, and one process can hold several drivers, so each
	// driver reacts to its own world only.
	if (TickedWorld && TickedWorld == World.Get())
	{
		TickDispatch();
	}
}

void UNetDriver::OnWorldPostActorTick(UWorld* TickedWorld, ELevelTick TickType, float DeltaSeconds)
{
	if (TickedWorld && TickedWorld == World.Get())
	{
		TickFlush(DeltaSeconds);
	}
}

void UNetDriver::Shutdown()
{
	// Close does not call back into the driver, so the list can be walked while its connections
	// close.
	for (UNetConnection* Connection : ClientConnections)
	{
		Connection->Close();
	}
	ClientConnections.Reset();
	if (ServerConnection)
	{
		ServerConnection->Close();
		ServerConnection = nullptr;
	}
	UnregisterWorld();
	World = nullptr;
	// Calls still waiting for a flush are dropped, reliable ones included.
	QueuedCalls.Reset();
}

UNetDriver* UNetDriver::FindForWorld(const UWorld* InWorld)
{
	UNetDriver** Found = InWorld ? DriversByWorld().Find(InWorld) : nullptr;
	return Found ? *Found : nullptr;
}

void UNetDriver::AddClientConnection(UNetConnection* Connection)
{
	if (Connection && bIsServer)
	{
		ClientConnections.AddUnique(Connection);
	}
}

void UNetDriver::RemoveClientConnection(UNetConnection* Connection)
{
	// A connection that is not in this driver's list is left open.
	if (ClientConnections.Remove(Connection) > 0)
	{
		Connection->Close();
	}
}

// The object itself if it is an actor, otherwise the nearest actor among its outers; null when
// there is none.
AActor* UNetDriver::GetOwningActorOf(const UObject* Object)
{
	if (!Object)
	{
		return nullptr;
	}
	if (const AActor* Actor = Cast<AActor>(Object))
	{
		return const_cast<AActor*>(Actor);
	}
	return Object->GetTypedOuter<AActor>();
}

// Answers on the server only; a client always gets null and uses IsOwnedLocally instead. Closed
// connections own nothing.
UNetConnection* UNetDriver::GetOwningConnection(const UObject* Object) const
{
	const AActor* Actor = GetOwningActorOf(Object);
	if (!Actor || !bIsServer)
	{
		return nullptr;
	}
	for (UNetConnection* Connection : ClientConnections)
	{
		if (!Connection->IsClosed() && Connection->IsOwnerOf(Actor))
		{
			return Connection;
		}
	}
	return nullptr;
}

bool UNetDriver::IsOwnedLocally(const UObject* Object) const
{
	const AActor* Actor = GetOwningActorOf(Object);
	const uint32 NetId = GetNetIdForObject(Actor);
	// An id with no entry counts as not owned, and so does an object without an id.
	const bool* bOwned = NetId != 0 ? OwnedByThisClient.Find(NetId) : nullptr;
	return bOwned && *bOwned;
}

uint32 UNetDriver::GetNetIdForObject(const UObject* Object) const
{
	if (!Object)
	{
		return 0;
	}
	const uint32* NetId = IdsByObject.Find(Object);
	if (!NetId)
	{
		return 0;
	}
	// The address may belong to a newer object than the one that got the id.
	const FWeakObjectPtr* Weak = ObjectsById.Find(*NetId);
	return Weak && Weak->Get(true) == Object ? *NetId : 0;
}

UObject* UNetDriver::GetObjectForNetId(uint32 NetId) const
{
	const FWeakObjectPtr* Weak = ObjectsById.Find(NetId);
	return Weak ? Weak->Get() : nullptr;
}

// Ids count upward and an object keeps the one it has. If a dead object's address is reused,
// GetNetIdForObject returns 0 for the newcomer, which then gets a new id instead of inheriting the
// old one.
uint32 UNetDriver::AssignNetId(UObject* Object)
{
	if (const uint32 Existing = GetNetIdForObject(Object))
	{
		return Existing;
	}
	const uint32 NetId = NextNetId++;
	ObjectsById.Add(NetId, FWeakObjectPtr(Object));
	IdsByObject.Add(Object, NetId);
	return NetId;
}

void UNetDriver::ForgetNetId(uint32 NetId)
{
	if (const FWeakObjectPtr* Weak = ObjectsById.Find(NetId))
	{
		if (const UObject* Object = Weak->Get(true))
		{
			const uint32* Mapped = IdsByObject.Find(Object);
			if (Mapped && *Mapped == NetId)
			{
				IdsByObject.Remove(Object);
			}
		}
		ObjectsById.Remove(NetId);
	}
}

// The arguments are already bytes, so later changes to the caller's values do not reach the call.
// Only a pointer to Function is kept; the record must outlive the queue.
void UNetDriver::QueueRemoteCall(UObject* Object, const FRemoteFunction& Function, TArray<uint8>&& Arguments)
{
	FQueuedCall& Call = QueuedCalls.AddDefaulted_GetRef();
	Call.Object = Object;
	Call.Function = &Function;
	Call.Arguments = MoveTemp(Arguments);
}

bool UNetDriver::ShouldLoseUnreliable()
{
	// PktLoss is a percentage. At 25, rolls 1 to 25 lose the call and 26 to 100 keep it; at 0 no
	// number is drawn. Only unreliable calls are put to this test, not properties or reliable
	// calls.
	return PacketSimulationSettings.PktLoss > 0 && LossStream.RandRange(1, 100) <= PacketSimulationSettings.PktLoss;
}

// The answer can change between flushes when the actor's owner changes; ReplicateToConnection then
// opens or closes the channel to match.
bool UNetDriver::IsRelevantFor(const AActor* Actor, const UNetConnection* Connection)
{
	if (Actor->bOnlyRelevantToOwner)
	{
		return Connection->IsOwnerOf(Actor);
	}
	return true;
}

void UNetDriver::GatherSubObjects(AActor* Actor, TArray<UObject*>& OutSubObjects)
{
	for (UActorComponent* Component : Actor->GetComponents())
	{
		if (!IsValid(Component) || !Component->GetIsReplicated() || Component->IsBeingDestroyed())
		{
			continue;
		}
		OutSubObjects.Add(Component);
		for (const TWeakObjectPtr<UObject>& SubObject : Component->GetReplicatedSubObjects())
		{
			if (UObject* Live = SubObject.Get(); Live && Live->IsSupportedForNetworking())
			{
				// The same object may be registered with several components and with the actor as
				// well; listing it once keeps it from being handled twice in a flush.
				OutSubObjects.AddUnique(Live);
			}
		}
	}
	for (const TWeakObjectPtr<UObject>& SubObject : Actor->GetReplicatedSubObjects())
	{
		if (UObject* Live = SubObject.Get(); Live && Live->IsSupportedForNetworking())
		{
			OutSubObjects.AddUnique(Live);
		}
	}
}

void UNetDriver::TickFlush(float DeltaSeconds)
{
	UWorld* BoundWorld = World.Get();
	if (!BoundWorld)
	{
		return;
	}
	if (!bIsServer)
	{
		if (!ServerConnection || ServerConnection->IsClosed())
		{
			// With no open link to the server the calls are dropped, so the queue does not grow
			// while disconnected.
			QueuedCalls.Reset();
			return;
		}
		FNetWriter Writer;
		for (const FQueuedCall& Call : QueuedCalls)
		{
			const uint32 NetId = GetNetIdForObject(Call.Object.Get());
			// An object without a net id cannot be named to the server. Its call is dropped, not
			// kept for a later flush.
			if (NetId == 0 || (!Call.Function->bReliable && ShouldLoseUnreliable()))
			{
				continue;
			}
			WriteCallMessage(Writer, NetId, Call.Function->Name, Call.Arguments);
		}
		QueuedCalls.Reset();
		if (Writer.Num() > 0)
		{
			ServerConnection->SendPacket(Writer.GetBytes());
		}
		return;
	}

	TArray<AActor*> Actors;
	for (AActor* Actor : BoundWorld->GetActorList())
	{
		if (IsValid(Actor) && Actor->bReplicates && !Actor->IsActorBeingDestroyed())
		{
			// Every replicated actor gets its id before the first connection is written, so an
			// actor can look up the id of an owner that stands later in the list.
			AssignNetId(Actor);
			Actors.Add(Actor);
		}
	}
	for (UNetConnection* Connection : ClientConnections)
	{
		if (Connection->IsClosed())
		{
			continue;
		}
		FNetWriter Writer;
		ReplicateToConnection(Connection, Actors, Writer);
		WriteQueuedCalls(Connection, Writer);
		if (Writer.Num() > 0)
		{
			Connection->SendPacket(Writer.GetBytes());
		}
	}
	// Cleared only after the loop, because one queued call may go to several connections.
	QueuedCalls.Reset();

	// Schedule the next updates of the actors that replicated.
	const double Now = BoundWorld->GetTimeSeconds();
	// Done after all connections, so that each was judged by the same due times and pending flags.
	// At 10 updates a second, an actor sent at time 5.0 is next due at 5.1; a frequency of 0 or
	// less makes it due at every flush. An actor that is not due and has no pending update keeps
	// its time, even if a new client was just sent it.
	for (AActor* Actor : Actors)
	{
		double& Next = NextUpdateTimes.FindOrAdd(GetNetIdForObject(Actor));
		if (Next <= Now || Actor->IsNetUpdatePending())
		{
			Next = Now + (Actor->NetUpdateFrequency > 0.f ? 1.0 / double(Actor->NetUpdateFrequency) : 0.0);
		}
		Actor->ClearPendingNetUpdate();
	}
	// Forget the ids of objects that are gone.
	TArray<uint32> Gone;
	// Collected first, because ForgetNetId removes entries from the map walked here.
	for (const TPair<uint32, FWeakObjectPtr>& Pair : ObjectsById)
	{
		if (!Pair.Value.IsValid())
		{
			Gone.Add(Pair.Key);
		}
	}
	bool bAnyChannelUses = false;
	for (uint32 NetId : Gone)
	{
		bAnyChannelUses = false;
		for (UNetConnection* Connection : ClientConnections)
		{
			// Channels are keyed by actor id, so this can only hold back the ids of actors. The id
			// of a vanished subobject goes at once; its destroy message is driven by the channel's
			// own SubObjectIds.
			bAnyChannelUses |= Connection->GetActorChannels().Contains(NetId);
		}
		if (!bAnyChannelUses)
		{
			ForgetNetId(NetId);
			NextUpdateTimes.Remove(NetId);
		}
	}
}

void UNetDriver::ReplicateToConnection(UNetConnection* Connection, const TArray<AActor*>& Actors, FNetWriter& Writer)
{
	TMap<uint32, FActorChannel>& Channels = Connection->GetActorChannels();
	const double Now = World.Get()->GetTimeSeconds();

	// Close the channels of actors that are gone or no longer relevant.
	TArray<uint32> ToClose;
	// Losing relevance is sent as a destroy, just like real destruction. If the actor becomes
	// relevant again, it gets a new channel and a full spawn.
	for (const TPair<uint32, FActorChannel>& Pair : Channels)
	{
		const AActor* Actor = Pair.Value.Actor.Get();
		if (!Actor || Actor->IsActorBeingDestroyed() || !Actor->bReplicates || !IsRelevantFor(Actor, Connection))
		{
			ToClose.Add(Pair.Key);
		}
	}
	for (uint32 NetId : ToClose)
	{
		FNetWriter Body;
		Body.WriteUInt32(NetId);
		WriteMessage(Writer, ENetMessageType::DestroyActor, Body);
		Channels.Remove(NetId);
	}

	for (AActor* Actor : Actors)
	{
		if (!IsRelevantFor(Actor, Connection))
		{
			continue;
		}
		const uint32 NetId = GetNetIdForObject(Actor);
		FActorChannel* Channel = Channels.Find(NetId);
		if (!Channel)
		{
			// In the map before ReplicateActor runs, so that properties referring to the actor
			// itself already resolve. ReplicateActor adds no channels, so the reference stays
			// valid.
			FActorChannel& NewChannel = Channels.Add(NetId, FActorChannel());
			NewChannel.Actor = Actor;
			NewChannel.NetId = NetId;
			NewChannel.SeenDormancyFlushCount = Actor->GetNetDormancyFlushCount();
			ReplicateActor(Connection, Actor, NewChannel, true, Writer);
			NewChannel.bDormantSent = Actor->NetDormancy == DORM_DormantAll || Actor->NetDormancy == DORM_Initial;
			continue;
		}

		const bool bDormant = Actor->NetDormancy == DORM_DormantAll || Actor->NetDormancy == DORM_Initial;
		const bool bFlushed = Channel->SeenDormancyFlushCount != Actor->GetNetDormancyFlushCount();
		// A dormant actor is sent once more after it falls asleep and then skipped until its flush
		// count changes or it wakes.
		if (bDormant && Channel->bDormantSent && !bFlushed)
		{
			continue;
		}
		const double* Next = NextUpdateTimes.Find(NetId);
		// Three things get past the update rate: a dormancy flush, a pending update, and the first
		// pass after going dormant, so that the last state before sleep goes out without waiting
		// for its turn.
		if (!bFlushed && !Actor->IsNetUpdatePending() && Next && Now < *Next && !(bDormant && !Channel->bDormantSent))
		{
			continue;
		}
		Channel->SeenDormancyFlushCount = Actor->GetNetDormancyFlushCount();
		ReplicateActor(Connection, Actor, *Channel, false, Writer);
		// Waking sets this back to false, so the next time the actor goes dormant its final state
		// is sent again.
		Channel->bDormantSent = bDormant;
	}
}

// Writes the actor first, then creates and destroys subobjects, and sends properties last. The
// order matters: a property may refer to any of these objects, and the client must have created
// them by then.
void UNetDriver::ReplicateActor(UNetConnection* Connection, AActor* Actor, FActorChannel& Channel, bool bInitial, FNetWriter& Writer)
{
	const bool bOwned = Connection->IsOwnerOf(Actor);
	// Only the owning client may be told it is autonomous. A pawn whose remote role is autonomous
	// and that client A owns is autonomous on A and simulated on client B.
	const ENetRole Role = bOwned && Actor->GetRemoteRole() == ROLE_AutonomousProxy ? ROLE_AutonomousProxy : ROLE_SimulatedProxy;
	AActor* Owner = Actor->GetOwner();
	const uint32 OwnerId = Owner && Channel.NetId != 0 ? GetNetIdForObject(Owner) : 0;
	// An owner this client does not have yet is sent as 0. Once the owner's channel is open, the
	// ids differ from SentOwnerId, and the actor's next replication sends an ActorState with the
	// real one.
	const uint32 OwnerIdOnClient = OwnerId != 0 && Connection->GetActorChannels().Contains(OwnerId) ? OwnerId : 0;

	if (bInitial)
	{
		FNetWriter Body;
		Body.WriteUInt32(Channel.NetId);
		Body.WriteString(Actor->GetClass()->GetPathName());
		Body.WriteUInt32(OwnerIdOnClient);
		Body.WriteUInt8(uint8(Role));
		Body.WriteBool(bOwned);
		WriteTransform(Body, Actor->GetActorTransform());
		WriteMessage(Writer, ENetMessageType::SpawnActor, Body);
	}
	else if (Channel.SentOwnerId != OwnerIdOnClient || Channel.SentRole != Role || Channel.bSentOwned != bOwned)
	{
		FNetWriter Body;
		Body.WriteUInt32(Channel.NetId);
		Body.WriteUInt32(OwnerIdOnClient);
		Body.WriteUInt8(uint8(Role));
		Body.WriteBool(bOwned);
		WriteMessage(Writer, ENetMessageType::ActorState, Body);
	}
	Channel.SentOwnerId = OwnerIdOnClient;
	Channel.SentRole = Role;
	Channel.bSentOwned = bOwned;
	const bool bAutonomous = Role == ROLE_AutonomousProxy;

	// Subobjects: create the new ones before any property can refer to them, drop the vanished ones
	// and those this connection may not have.
	TArray<UObject*> SubObjects;
	GatherSubObjects(Actor, SubObjects);
	// Conditions are tested again each time, so a subobject meant for the owner drops out of the
	// list when ownership moves away and is destroyed on that client below.
	SubObjects.RemoveAll([bOwned, bAutonomous](const UObject* SubObject) {
		return !Kestrune::Net::IsSubObjectConditionMet(Kestrune::Net::GetSubObjectCondition(SubObject), bOwned, bAutonomous);
	});
	TArray<uint32> CurrentIds;
	for (UObject* SubObject : SubObjects)
	{
		CurrentIds.Add(AssignNetId(SubObject));
	}
	// A client creates a subobject inside its outer, so outers go first, whatever the list order.
	for (bool bProgress = true; bProgress;)
	{
		// With an inner object listed before its outer, the first pass skips the inner and creates
		// the outer, the second creates the inner, and the third changes nothing and ends the
		// loop. Each repeat needs at least one new id, so the loop ends even when an outer can
		// never be reached.
		bProgress = false;
		for (int32 Index = 0; Index < SubObjects.Num(); ++Index)
		{
			const uint32 SubId = CurrentIds[Index];
			const uint32 OuterId = GetNetIdForObject(SubObjects[Index]->GetOuter());
			if (Channel.SubObjectIds.Contains(SubId) || (OuterId != Channel.NetId && !Channel.SubObjectIds.Contains(OuterId)))
			{
				continue;
			}
			FNetWriter Body;
			Body.WriteUInt32(SubId);
			Body.WriteUInt32(OuterId);
			Body.WriteString(SubObjects[Index]->GetClass()->GetPathName());
			Body.WriteString(SubObjects[Index]->GetName());
			WriteMessage(Writer, ENetMessageType::CreateSubObject, Body);
			Channel.SubObjectIds.Add(SubId);
			bProgress = true;
		}
	}
	for (int32 Index = 0; Index < SubObjects.Num(); ++Index)
	{
		// The set belongs to the driver, so the warning appears once per subobject, not once per
		// client or flush.
		if (!Channel.SubObjectIds.Contains(CurrentIds[Index]) && !UnreachableSubObjectsWarned.Contains(CurrentIds[Index]))
		{
			UnreachableSubObjectsWarned.Add(CurrentIds[Index]);
			UE_LOG(LogNet, Warning, TEXT("%s cannot replicate: its outer %s is neither the actor %s nor one of its replicated subobjects"),
				*SubObjects[Index]->GetName(), *SubObjects[Index]->GetOuter()->GetName(), *Actor->GetName());
		}
	}
	// Backwards, so that RemoveAt does not shift the entries still to visit, and because the list
	// is in creation order, inner objects go before their outers.
	for (int32 Index = Channel.SubObjectIds.Num() - 1; Index >= 0; --Index)
	{
		const uint32 SubId = Channel.SubObjectIds[Index];
		if (!CurrentIds.Contains(SubId))
		{
			FNetWriter Body;
			Body.WriteUInt32(SubId);
			WriteMessage(Writer, ENetMessageType::DestroySubObject, Body);
			Channel.SubObjectIds.RemoveAt(Index);
			// Without its old state, a subobject that comes back is compared with its defaults
			// again, as a new copy needs.
			Channel.Objects.Remove(SubId);
		}
	}

	const FConnectionObjectMap Objects(*this, *Connection);
	ReplicateObjectProperties(Actor, Channel.NetId, Channel.Objects.FindOrAdd(Channel.NetId), bInitial, bOwned, bAutonomous, Objects, Writer);
	for (UObject* SubObject : SubObjects)
	{
		const uint32 SubId = GetNetIdForObject(SubObject);
		if (!Channel.SubObjectIds.Contains(SubId))
		{
			continue;
		}
		FObjectReplicationState& State = Channel.Objects.FindOrAdd(SubId);
		// A new state has no object yet. It marks the subobject's first send, so properties sent
		// only initially go out even if the actor's channel has long been open.
		const bool bSubInitial = !State.Object.IsValid();
		State.Object = SubObject;
		ReplicateObjectProperties(SubObject, SubId, State, bInitial || bSubInitial, bOwned, bAutonomous, Objects, Writer);
	}
}

// Finds the object whose values a newly made copy starts with. For a component "Mesh" built by its
// actor's constructor, that is the "Mesh" inside the actor class's default object; nested default
// subobjects are resolved outer by outer. Null means no match, and then nothing is assumed about
// the client's values.
const UObject* UNetDriver::GetReplicationBaseline(const UObject* Object)
{
	if (!Object->HasAnyFlags(RF_DefaultSubObject))
	{
		return Object->GetClass()->GetDefaultObject();
	}
	// A default subobject starts as its outer's constructor made it: the matching subobject of the
	// outer's class default object.
	const UObject* Outer = Object->GetOuter();
	const UObject* OuterBaseline = Outer ? GetReplicationBaseline(Outer) : nullptr;
	return OuterBaseline ? StaticFindObject(Object->GetClass(), const_cast<UObject*>(OuterBaseline), Object->GetName(), true) : nullptr;
}

void UNetDriver::ReplicateObjectProperties(UObject* Object, uint32 NetId, FObjectReplicationState& State, bool bInitial,
	bool bIsOwner, bool bIsAutonomous, const FNetObjectMap& Objects, FNetWriter& Writer)
{
	const FRepLayout& Layout = FRepLayout::Get(Object->GetClass());
	const TArray<FRepLayoutProperty>& Properties = Layout.GetProperties();
	if (Properties.IsEmpty())
	{
		return;
	}
	// True on the first send of this object over this connection, when the state is still empty.
	if (State.LastSent.Num() != Properties.Num())
	{
		State.LastSent.SetNum(Properties.Num());
		State.bSent.SetNum(Properties.Num());
		State.FastArrayStates.SetNum(Properties.Num());
		// The client builds its copy from the same defaults: what still equals them need not be sent.
		if (const UObject* Baseline = GetReplicationBaseline(Object))
		{
			for (int32 Index = 0; Index < Properties.Num(); ++Index)
			{
				const FRepLayoutProperty& Rep = Properties[Index];
				// Fast arrays track what was sent in their own delta state, so they get no
				// baseline bytes.
				if (!Rep.bFastArray)
				{
					FNetWriter BaselineWriter;
					Kestrune::Net::WriteValue(*Rep.Property, Rep.Property->ContainerPtrToValuePtr(static_cast<const void*>(Baseline)),
						BaselineWriter, Objects);
					State.LastSent[Index] = BaselineWriter.TakeBytes();
					// Marked as sent although nothing was. A property still at its default of 100
					// then compares equal and costs no bytes, and setting it to 90 sends it.
					State.bSent[Index] = true;
				}
			}
		}
	}
	State.Object = Object;

	// Kept apart from the body because the entry count comes before the entries and is known only
	// after the loop.
	FNetWriter Entries;
	int32 NumEntries = 0;
	// One scratch stream for every value, so that comparing does not allocate.
	FNetWriter ValueWriter;
	for (int32 Index = 0; Index < Properties.Num(); ++Index)
	{
		const FRepLayoutProperty& Rep = Properties[Index];
		const ELifetimeCondition Condition =
			Rep.Condition == COND_Dynamic ? Kestrune::Net::GetDynamicCondition(Object, Rep.Property->GetFName()) : Rep.Condition;
		// A skipped property leaves LastSent alone, so a change made meanwhile is still noticed if
		// the condition holds at a later flush.
		if (!Kestrune::Net::IsConditionMet(Condition, bInitial, bIsOwner, bIsAutonomous))
		{
			continue;
		}
		void* Value = Rep.Property->ContainerPtrToValuePtr(static_cast<void*>(Object));
		ValueWriter.Reset();
		if (Rep.bFastArray)
		{
			FNetDeltaSerializeInfo Info;
			Info.Writer = &ValueWriter;
			Info.ObjectMap = &Objects;
			Info.State = &State.FastArrayStates[Index];
			static_cast<FFastArraySerializer*>(Value)->NetDeltaSerialize(Info);
			if (!Info.bHandled)
			{
				ensureMsgf(false, TEXT("%s.%s: a fast array without NetDeltaSerialize is not replicated"),
					*Object->GetClass()->GetCppName(), *Rep.Property->GetName());
				continue;
			}
			if (!Info.bOutSomethingChanged)
			{
				continue;
			}
		}
		else
		{
			Kestrune::Net::WriteValue(*Rep.Property, Value, ValueWriter, Objects);
			// Compares written bytes, not values. A reference that was written as 0 therefore
			// counts as changed as soon as the client has the object.
			if (State.bSent[Index] && State.LastSent[Index] == ValueWriter.GetBytes())
			{
				continue;
			}
			State.LastSent[Index] = ValueWriter.GetBytes();
			State.bSent[Index] = true;
		}
		// The property is named by its place in the layout, so both ends must build the same
		// layout for the class.
		Entries.WriteUInt16(uint16(Index));
		Entries.WriteBlock(ValueWriter.GetBytes());
		++NumEntries;
	}
	if (NumEntries == 0)
	{
		return;
	}
	FNetWriter Body;
	Body.WriteUInt32(NetId);
	Body.WriteUInt16(uint16(NumEntries));
	Body.WriteBytes(Entries.GetBytes().GetData(), Entries.Num());
	WriteMessage(Writer, ENetMessageType::Properties, Body);
}

// Runs once per connection, after its actors were replicated, so a channel opened in this same
// flush already counts. Calls keep the order in which they were queued.
void UNetDriver::WriteQueuedCalls(UNetConnection* Connection, FNetWriter& Writer)
{
	for (const FQueuedCall& Call : QueuedCalls)
	{
		UObject* Object = Call.Object.Get();
		const AActor* Actor = GetOwningActorOf(Object);
		const uint32 ActorId = GetNetIdForObject(Actor);
		const uint32 NetId = GetNetIdForObject(Object);
		// A client without the actor misses the call, even a reliable one; it is not held until
		// the channel opens.
		if (!Object || NetId == 0 || !Connection->GetActorChannels().Contains(ActorId))
		{
			continue;
		}
		// Client calls go to the owner alone. Other types reach each connection that has the
		// actor's channel.
		if (Call.Function->Type == ERemoteCallType::Client && GetOwningConnection(Object) != Connection)
		{
			continue;
		}
		// Rolled separately for each connection, so one client may lose a call that another
		// receives.
		if (!Call.Function->bReliable && ShouldLoseUnreliable())
		{
			continue;
		}
		WriteCallMessage(Writer, NetId, Call.Function->Name, Call.Arguments);
	}
}

void UNetDriver::TickDispatch()
{
	if (bIsServer)
	{
		// By index, with Num() read again each round, so the loop holds no iterator into the list
		// while received packets are handled.
		for (int32 Index = 0; Index < ClientConnections.Num(); ++Index)
		{
			UNetConnection* Connection = ClientConnections[Index];
			for (const TArray<uint8>& Packet : Connection->TakeIncomingPackets())
			{
				ReceivePacket(Connection, Packet);
			}
		}
	}
	else if (ServerConnection)
	{
		for (const TArray<uint8>& Packet : ServerConnection->TakeIncomingPackets())
		{
			ReceivePacket(ServerConnection, Packet);
		}
	}
}
