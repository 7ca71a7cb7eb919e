// The receiving half of UNetDriver: packets from clients (server calls only) and from the server.
#include "Net/Driver/NetDriver.h"

#include "Engine/Components/ActorComponent.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/RepLayout.h"
#include "Net/NetLog.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Object/Reflection/Property.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace
{
	// Limit handed to ReadString for class paths, subobject names and function names, so that the
	// sender cannot choose how long a string may get.
	constexpr int32 MaxPathLength = 1024;

	// Reads ten doubles in a fixed order: translation in 0 to 2, rotation as X, Y, Z, W in 3 to 6,
	// scale in 7 to 9. OutTransform is assigned only after all ten were read, so a short body
	// leaves it untouched.
	bool ReadTransform(FNetReader& Reader, FTransform& OutTransform)
	{
		double Values[10] = {};
		for (double& Value : Values)
		{
			if (!Reader.ReadValue(Value))
			{
				return false;
			}
		}
		FQuat Rotation;
		Rotation.X = Values[3];
		Rotation.Y = Values[4];
		Rotation.Z = Values[5];
		Rotation.W = Values[6];
		OutTransform = FTransform(Rotation, FVector(Values[0], Values[1], Values[2]), FVector(Values[7], Values[8], Values[9]));
		return true;
	}

	// Accepts only the two proxy roles, so a message can never give a client's copy
	// ROLE_Authority. Any other value sets the reader's error, which ReceivePacket later logs;
	// OutRole keeps its value on failure.
	bool ReadRole(FNetReader& Reader, ENetRole& OutRole)
	{
		uint8 Role = 0;
		if (!Reader.ReadUInt8(Role))
		{
			return false;
		}
		if (Role != ROLE_SimulatedProxy && Role != ROLE_AutonomousProxy)
		{
			Reader.SetError(FString::Printf(TEXT("bad role %d"), int32(Role)));
			return false;
		}
		OutRole = ENetRole(Role);
		return true;
	}

	// A name the peer sent, fit for one log line: quoted, control and non-ASCII bytes escaped, cut to
	// MaxLoggedNameLength characters, so that it can neither forge lines nor flood them.
	constexpr int32 MaxLoggedNameLength = 64;

	// The length limit counts bytes of the name, not characters written: an escaped byte takes
	// four, so 64 control bytes become 256 characters. The quote and the backslash are escaped
	// too, so the closing quote and the escapes stay unambiguous in the log.
	FString QuoteForLog(const FString& Name)
	{
		std::string Quoted = "'";
		const std::string_view Text = Name.ToView();
		for (size_t Index = 0; Index < Text.size(); ++Index)
		{
			// Reached only by names longer than the limit: 64 bytes end the loop normally, while
			// 65 bytes give the first 64 followed by "(65 bytes)".
			if (Index == size_t(MaxLoggedNameLength))
			{
				Quoted += "'... (" + std::to_string(Text.size()) + " bytes)";
				return FString(Quoted);
			}
			// Without the cast, a byte such as 0xe9 would be negative where char is signed and
			// would print as ffffffe9, cut off by the small buffer, instead of e9.
			const unsigned char Char = static_cast<unsigned char>(Text[Index]);
			if (Char < 0x20 || Char >= 0x7f || Char == '\'' || Char == '\\')
			{
				char Escaped[8];
				std::snprintf(Escaped, sizeof(Escaped), "\\x%02x", Char);
				Quoted += Escaped;
			}
			else
			{
				Quoted += char(Char);
			}
		}
		Quoted += "'";
		return FString(Quoted);
	}

	// " (N similar warnings ... were not logged)" after a quiet spell, else nothing.
	FString SuppressedNote(int32 Suppressed)
	{
		return Suppressed > 0 ? FString::Printf(TEXT(" (%d more warnings about this connection were not logged)"), Suppressed) : FString();
	}

	FString DescribeConnection(const UNetConnection* Connection)
	{
		const AActor* Owning = Connection ? Connection->GetOwningActor() : nullptr;
		return Connection ? FString::Printf(TEXT("%s (owner %s)"), *Connection->GetName(), Owning ? *Owning->GetName() : TEXT("none"))
						  : FString(TEXT("(no connection)"));
	}
}

// Splits the packet into messages and handles them in order. Each body gets its own reader, so a
// handler that leaves bytes unread does not shift the next message. The first failure ends the
// loop, but messages handled before it stay applied, and on a client their notifications and
// spawns are still completed below.
void UNetDriver::ReceivePacket(UNetConnection* Connection, const TArray<uint8>& Packet)
{
	if (!World.Get() || !Connection || Connection->IsClosed())
	{
		return;
	}
	FNetReader Reader(Packet);
	while (!Reader.AtEnd())
	{
		uint8 Type = 0;
		// Starts out empty so that the failure branch can query it even when the type or the
		// length could not be read.
		FNetReader Body(nullptr, 0);
		bool bOk = Reader.ReadUInt8(Type) && Reader.ReadBlock(Body);
		if (bOk)
		{
			bOk = bIsServer ? ReceiveOnServer(Connection, ENetMessageType(Type), Body)
							: ReceiveOnClient(ENetMessageType(Type), Body);
		}
		if (!bOk)
		{
			int32 Suppressed = 0;
			if (Connection->ShouldLogPeerWarning(Suppressed))
			{
				// A framing error in the packet takes precedence over an error in the body; the
				// fixed text covers handlers that failed without setting either.
				const FString Reason = Reader.IsError() ? Reader.GetError() : (Body.IsError() ? Body.GetError() : FString(TEXT("bad message")));
				UE_LOG(LogNet, Warning, TEXT("Dropped a malformed packet (%d bytes) from %s: message %d: %s%s"), Packet.Num(),
					*DescribeConnection(Connection), int32(Type), *Reason, *SuppressedNote(Suppressed));
			}
			break;
		}
	}
	if (!bIsServer)
	{
		// Notifications come first, so for an actor spawned by this packet they run while its
		// spawning is still deferred; FinishSpawning then sees the received values and whatever
		// the notifications did.
		RunPendingRepNotifies();
		FinishPendingSpawns();
	}
}

void UNetDriver::RunPendingRepNotifies()
{
	// The list is moved to a local before anything runs, because a notification is arbitrary game
	// code: whatever it causes to be queued lands in the emptied member instead of changing the
	// array being iterated.
	TArray<TFunction<void()>> Notifies = MoveTemp(PendingRepNotifies);
	PendingRepNotifies.Reset();
	for (const TFunction<void()>& Notify : Notifies)
	{
		Notify();
	}
}

bool UNetDriver::ReceiveOnServer(UNetConnection* Connection, ENetMessageType Type, FNetReader& Body)
{
	// Checked before any of the body is read, so spawns, property values and destruction sent by a
	// client never reach their handlers.
	if (Type != ENetMessageType::RemoteCall)
	{
		Body.SetError(FString::Printf(TEXT("a client may only send server calls, not message %d"), int32(Type)));
		return false;
	}
	return ReceiveRemoteCall(Connection, Body);
}

bool UNetDriver::ReceiveOnClient(ENetMessageType Type, FNetReader& Body)
{
	switch (Type)
	{
	case ENetMessageType::SpawnActor: return ReceiveSpawnActor(Body);
	case ENetMessageType::ActorState: return ReceiveActorState(Body);
	case ENetMessageType::CreateSubObject: return ReceiveCreateSubObject(Body);
	case ENetMessageType::DestroySubObject: return ReceiveDestroySubObject(Body);
	case ENetMessageType::Properties: return ReceiveProperties(Body);
	case ENetMessageType::DestroyActor: return ReceiveDestroyActor(Body);
	case ENetMessageType::RemoteCall: return ReceiveRemoteCall(ServerConnection, Body);
	}
	// Type was cast from a raw byte, so values that match no enumerator, such as 0 or 8, end up
	// here and drop the rest of the packet.
	Body.SetError(FString::Printf(TEXT("unknown message %d"), int32(Type)));
	return false;
}

// Records both directions, id to object and object to id; they must be kept in step. The weak
// entry does not keep the object alive, so an id can outlast its object.
void UNetDriver::RegisterClientObject(uint32 NetId, UObject* Object)
{
	ObjectsById.Add(NetId, FWeakObjectPtr(Object));
	IdsByObject.Add(Object, NetId);
}

// Returns false only for a body that cannot be read or an id that is zero or taken. A class this
// client cannot spawn is logged and returns true, so the rest of the packet still applies; later
// messages for that id find no object and are skipped.
bool UNetDriver::ReceiveSpawnActor(FNetReader& Body)
{
	uint32 NetId = 0;
	uint32 OwnerId = 0;
	FString ClassPath;
	ENetRole Role = ROLE_SimulatedProxy;
	bool bOwned = false;
	FTransform Transform;
	if (!Body.ReadUInt32(NetId) || !Body.ReadString(ClassPath, MaxPathLength) || !Body.ReadUInt32(OwnerId) || !ReadRole(Body, Role)
		|| !Body.ReadBool(bOwned) || !ReadTransform(Body, Transform))
	{
		return false;
	}
	if (NetId == 0 || GetObjectForNetId(NetId))
	{
		Body.SetError(FString::Printf(TEXT("actor id %u is already in use"), NetId));
		return false;
	}
	UClass* Class = FindClass(ClassPath);
	if (!Class || !Class->IsChildOf(AActor::StaticClass()) || !Class->GetFactory())
	{
		UE_LOG(LogNet, Warning, TEXT("Cannot spawn replicated actor %u: unknown or abstract actor class '%s'"), NetId, *ClassPath);
		return true;
	}
	FActorSpawnParameters Params;
	// Construction stays deferred until FinishPendingSpawns, so that property messages later in
	// the same packet are in place before the actor finishes spawning.
	Params.bDeferConstruction = true;
	// An owner id that is not known here gives a null owner; a later ActorState message can still
	// set it.
	Params.Owner = Cast<AActor>(GetObjectForNetId(OwnerId));
	AActor* Actor = World.Get()->SpawnActor(Class, &Transform, Params);
	if (!Actor)
	{
		UE_LOG(LogNet, Warning, TEXT("Cannot spawn replicated actor %u of class %s"), NetId, *ClassPath);
		return true;
	}
	Actor->SetRole(Role);
	Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
	Actor->bReplicates = true;
	RegisterClientObject(NetId, Actor);
	OwnedByThisClient.Add(NetId, bOwned);
	// The two pending arrays are parallel: the same index means the same actor, so entries must be
	// added and removed together.
	PendingFinishSpawn.Add(Actor);
	PendingFinishTransforms.Add(Transform);
	return true;
}

// Updates owner, role and ownership of an actor that already exists here. An unknown actor is
// skipped without failing the packet, and an unknown owner id clears the owner.
bool UNetDriver::ReceiveActorState(FNetReader& Body)
{
	uint32 NetId = 0;
	uint32 OwnerId = 0;
	ENetRole Role = ROLE_SimulatedProxy;
	bool bOwned = false;
	if (!Body.ReadUInt32(NetId) || !Body.ReadUInt32(OwnerId) || !ReadRole(Body, Role) || !Body.ReadBool(bOwned))
	{
		return false;
	}
	AActor* Actor = Cast<AActor>(GetObjectForNetId(NetId));
	if (!Actor)
	{
		return true;
	}
	Actor->SetOwner(Cast<AActor>(GetObjectForNetId(OwnerId)));
	Actor->SetRole(Role);
	OwnedByThisClient.Add(NetId, bOwned);
	return true;
}

bool UNetDriver::ReceiveCreateSubObject(FNetReader& Body)
{
	uint32 NetId = 0;
	uint32 OuterId = 0;
	FString ClassPath;
	FString Name;
	if (!Body.ReadUInt32(NetId) || !Body.ReadUInt32(OuterId) || !Body.ReadString(ClassPath, MaxPathLength)
		|| !Body.ReadString(Name, MaxPathLength))
	{
		return false;
	}
	UObject* Outer = GetObjectForNetId(OuterId);
	if (!Outer)
	{
		// The outer failed to spawn here (already logged); its subobjects go with it.
		return true;
	}
	UClass* Class = FindClass(ClassPath);
	if (!Class || !Class->GetFactory() || !Class->GetDefaultObject()->IsSupportedForNetworking() || Name.IsEmpty())
	{
		UE_LOG(LogNet, Warning, TEXT("Cannot create replicated subobject '%s' of class '%s'"), *Name, *ClassPath);
		return true;
	}
	// A subobject that already exists under this outer, for example one the actor's own
	// constructor made, is only given its net id. Creating it again would leave two objects for
	// one on the server.
	UObject* SubObject = StaticFindObject(Class, Outer, Name, true);
	if (!SubObject)
	{
		SubObject = NewObject<UObject>(Outer, Class, FName(Name));
		if (!SubObject)
		{
			return true;
		}
		if (UActorComponent* Component = Cast<UActorComponent>(SubObject))
		{
			// Applies only to components created here; one that was found above keeps its own
			// replication and registration state.
			Component->SetIsReplicated(true);
			Component->RegisterComponent();
		}
	}
	RegisterClientObject(NetId, SubObject);
	return true;
}

bool UNetDriver::ReceiveDestroySubObject(FNetReader& Body)
{
	uint32 NetId = 0;
	if (!Body.ReadUInt32(NetId))
	{
		return false;
	}
	// The object has to be looked up before its id is forgotten, since the id is the only handle
	// the message carries.
	UObject* SubObject = GetObjectForNetId(NetId);
	ForgetNetId(NetId);
	if (UActorComponent* Component = Cast<UActorComponent>(SubObject))
	{
		Component->DestroyComponent();
	}
	else if (SubObject)
	{
		SubObject->MarkAsGarbage();
	}
	return true;
}

// Each entry is an index into the replication layout of the object's class plus a block with the
// value, so both sides must build the same layout. If an entry fails, the ones before it stay
// applied and their notifications stay queued.
bool UNetDriver::ReceiveProperties(FNetReader& Body)
{
	uint32 NetId = 0;
	uint16 NumEntries = 0;
	if (!Body.ReadUInt32(NetId) || !Body.ReadUInt16(NumEntries))
	{
		return false;
	}
	UObject* Object = GetObjectForNetId(NetId);
	if (!Object)
	{
		return true;
	}
	const TArray<FRepLayoutProperty>& Properties = FRepLayout::Get(Object->GetClass()).GetProperties();

	for (int32 Entry = 0; Entry < NumEntries; ++Entry)
	{
		uint16 Index = 0;
		FNetReader ValueReader(nullptr, 0);
		if (!Body.ReadUInt16(Index) || !Body.ReadBlock(ValueReader))
		{
			return false;
		}
		// With 5 properties the last valid index is 4; index 5 is refused before it can address
		// memory past the layout.
		if (Index >= Properties.Num())
		{
			Body.SetError(FString::Printf(TEXT("property index %d of %s is out of range (%d)"), int32(Index),
				*Object->GetClass()->GetCppName(), Properties.Num()));
			return false;
		}
		const FRepLayoutProperty& Rep = Properties[Index];
		const FProperty& Property = *Rep.Property;
		void* Value = Property.ContainerPtrToValuePtr(static_cast<void*>(Object));
		// Copied before the value is overwritten, and shared because the queued notification needs
		// it long after this iteration has ended.
		auto OldValue = std::make_shared<FPropertyValueBuffer>(Property);
		Property.CopyValue(OldValue->Get(), Value);

		bool bChanged = false;
		if (Rep.bFastArray)
		{
			FNetDeltaSerializeInfo Info;
			Info.Reader = &ValueReader;
			Info.ObjectMap = this;
			// The delta is applied directly to the live array, unlike the branch below, which
			// reads into a temporary first.
			static_cast<FFastArraySerializer*>(Value)->NetDeltaSerialize(Info);
			if (!Info.bHandled || ValueReader.IsError() || !ValueReader.AtEnd())
			{
				Body.SetError(FString::Printf(TEXT("bad fast-array delta for %s: %s"), *Property.GetName(),
					ValueReader.IsError() ? *ValueReader.GetError() : TEXT("unread bytes")));
				return false;
			}
			bChanged = Info.bOutSomethingChanged;
		}
		else
		{
			FPropertyValueBuffer NewValue(Property);
			// Starting from the current value means that anything ReadValue leaves alone is
			// preserved. The object itself is written only after the whole block was read without
			// error or leftover bytes.
			Property.CopyValue(NewValue.Get(), Value);
			if (!Kestrune::Net::ReadValue(Property, NewValue.Get(), ValueReader, *this) || !ValueReader.AtEnd())
			{
				Body.SetError(FString::Printf(TEXT("bad value for %s: %s"), *Property.GetName(),
					ValueReader.IsError() ? *ValueReader.GetError() : TEXT("unread bytes")));
				return false;
			}
			bChanged = !Property.Identical(OldValue->Get(), NewValue.Get());
			Property.CopyValue(Value, NewValue.Get());
		}
		// Receiving 100 over an existing 100 queues nothing, unless the property asks for
		// REPNOTIFY_Always.
		if (Property.HasRepNotify() && (bChanged || Rep.RepNotifyCondition == REPNOTIFY_Always))
		{
			// Notifies run once the whole packet is in place: an object's notification may read its
			// subobjects (a list reading its entries' ids), whose values come in later messages.
			PendingRepNotifies.Add([WeakObject = TWeakObjectPtr<UObject>(Object), PropertyPtr = &Property, OldValue]() {
				// A later message of the same packet may destroy the object before its
				// notification runs, hence the weak pointer and the validity check.
				if (UObject* Live = WeakObject.Get(); IsValid(Live))
				{
					PropertyPtr->CallRepNotify(Live, OldValue->Get());
				}
			});
		}
	}
	return true;
}

bool UNetDriver::ReceiveDestroyActor(FNetReader& Body)
{
	uint32 NetId = 0;
	if (!Body.ReadUInt32(NetId))
	{
		return false;
	}
	AActor* Actor = Cast<AActor>(GetObjectForNetId(NetId));
	OwnedByThisClient.Remove(NetId);
	ForgetNetId(NetId);
	if (!Actor)
	{
		return true;
	}
	// Forget the actor's subobjects too.
	TArray<uint32> Inside;
	// Ids are collected first and forgotten afterwards, so the map is not modified while it is
	// being iterated. Entries whose object is already gone are swept out as well.
	for (const TPair<uint32, FWeakObjectPtr>& Pair : ObjectsById)
	{
		const UObject* Object = Pair.Value.Get(true);
		if (!Object || Object->IsIn(Actor))
		{
			Inside.Add(Pair.Key);
		}
	}
	for (uint32 Id : Inside)
	{
		ForgetNetId(Id);
	}
	// An actor spawned and destroyed within one packet must leave both pending arrays, or
	// FinishPendingSpawns would work on a destroyed actor or pair the others with the wrong
	// transforms.
	const int32 Pending = PendingFinishSpawn.IndexOfByKey(TWeakObjectPtr<AActor>(Actor));
	if (Pending != INDEX_NONE)
	{
		PendingFinishSpawn.RemoveAt(Pending);
		PendingFinishTransforms.RemoveAt(Pending);
	}
	Actor->Destroy();
	return true;
}

// Checks run from cheap to specific: readable body, known object, function of the right direction,
// ownership on the server, then the arguments. Only unreadable data returns false and drops the
// rest of the packet; a refused call returns true, so the messages after it are still handled.
bool UNetDriver::ReceiveRemoteCall(UNetConnection* Connection, FNetReader& Body)
{
	uint32 NetId = 0;
	FString FunctionName;
	FNetReader Arguments(nullptr, 0);
	if (!Body.ReadUInt32(NetId) || !Body.ReadString(FunctionName, MaxPathLength) || !Body.ReadBlock(Arguments))
	{
		return false;
	}
	UObject* Object = GetObjectForNetId(NetId);
	if (!Object)
	{
		UE_LOG(LogNet, Verbose, TEXT("Remote call %s on unknown object %u ignored"), *QuoteForLog(FunctionName), NetId);
		return true;
	}
	const FRemoteFunction* Function = FRemoteFunctionRegistry::Find(Object->GetClass(), FName(FunctionName));
	const ERemoteCallType Expected = bIsServer ? ERemoteCallType::Server : ERemoteCallType::Client;
	int32 Suppressed = 0;
	// A server accepts only Server functions; a client accepts Client and NetMulticast ones.
	if (!Function || (Function->Type != Expected && (bIsServer || Function->Type != ERemoteCallType::NetMulticast)))
	{
		if (Connection->ShouldLogPeerWarning(Suppressed))
		{
			UE_LOG(LogNet, Warning, TEXT("Refused remote call %s on %s from %s: not a %s call of %s%s"), *QuoteForLog(FunctionName),
				*Object->GetName(), *DescribeConnection(Connection), bIsServer ? TEXT("server") : TEXT("client"),
				*Object->GetClass()->GetCppName(), *SuppressedNote(Suppressed));
		}
		return true;
	}
	// Ownership is judged by the actor the object belongs to, so a call on a component needs the
	// connection to own that component's actor. Clients skip this test.
	if (bIsServer && !Connection->IsOwnerOf(GetOwningActorOf(Object)))
	{
		if (Connection->ShouldLogPeerWarning(Suppressed))
		{
			UE_LOG(LogNet, Warning, TEXT("Refused server call %s on %s from %s: the connection does not own it%s"), Function->Name,
				*Object->GetName(), *DescribeConnection(Connection), *SuppressedNote(Suppressed));
		}
		return true;
	}
	switch (Function->Receive(Object, Arguments, *this))
	{
	case ERemoteCallResult::Executed:
		return true;
	case ERemoteCallResult::MalformedArguments:
		// The error is copied from the argument reader to Body, because ReceivePacket only looks
		// at the packet's and the body's errors.
		Body.SetError(FString::Printf(TEXT("bad arguments for %s: %s"), Function->Name, *Arguments.GetError()));
		return false;
	case ERemoteCallResult::ValidationFailed:
		if (Connection->ShouldLogPeerWarning(Suppressed))
		{
			Kestrune::Net::LogValidationFailed(Object, *Function);
		}
		return true;
	}
	return true;
}

// Completes the deferred spawns in arrival order. Both lists are moved out first, since
// FinishSpawning can run game code; actors that died in the meantime are skipped through their
// weak pointers.
void UNetDriver::FinishPendingSpawns()
{
	TArray<TWeakObjectPtr<AActor>> Actors = MoveTemp(PendingFinishSpawn);
	TArray<FTransform> Transforms = MoveTemp(PendingFinishTransforms);
	PendingFinishSpawn.Reset();
	PendingFinishTransforms.Reset();
	for (int32 Index = 0; Index < Actors.Num(); ++Index)
	{
		if (AActor* Actor = Actors[Index].Get())
		{
			Actor->FinishSpawning(Transforms[Index]);
			HandleClientPlayer(Actor);
		}
	}
}

void UNetDriver::HandleClientPlayer(AActor* Actor)
{
	// The controller this client plays through arrives like any actor; it becomes the local player's.
	APlayerController* Controller = Cast<APlayerController>(Actor);
	// Ignores actors that are not controllers, controllers the server did not mark as owned by
	// this client, and controllers that already have a player.
	if (!Controller || !IsOwnedLocally(Controller) || Controller->Player)
	{
		return;
	}
	UWorld* BoundWorld = World.Get();
	UGameInstance* GameInstance = BoundWorld ? BoundWorld->GetGameInstance() : nullptr;
	ULocalPlayer* LocalPlayer = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
	if (!LocalPlayer)
	{
		return;
	}
	APlayerController* Previous = LocalPlayer->GetPlayerController(BoundWorld);
	// A local player that already has another live controller in this world keeps it; only a
	// missing or invalid one is replaced.
	if (IsValid(Previous) && Previous != Controller)
	{
		return;
	}
	Controller->SetPlayer(LocalPlayer);
}
