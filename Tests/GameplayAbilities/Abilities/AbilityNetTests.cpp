// Abilities across the loopback driver: a server and two clients; client 0 owns a pawn with an ability
// system component, client 1 only sees it. Grants and tags reaching the owner, the three ways an
// activation crosses (server-only, server-initiated, locally predicted confirmed and rejected), input
// events and target data reaching the server, hostile calls refused, and a simulated task on a proxy.
#include "Core/Logging/LogCapture.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilitySystemInterface.h"
#include "GameplayAbilities/AbilitySystemLog.h"
#include "GameplayAbilities/AbilityTask.h"
#include "GameplayAbilities/GameplayAbility.h"
#include "GameplayAbilities/Abilities/AbilityTestTags.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "Net/NetLog.h"
#include "Net/RemoteCall.h"
#include "Net/UnrealNetwork.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Each test runs ability system components in a server world and two client worlds, ticks the
// session to move packets, and compares the server's objects with their replicas. The usual path
// is a grant on the server and a tick, a lookup of the matching instances on both sides, an
// activation, and another tick. The ability classes differ mainly in constructor settings and
// count what happens to their own instance, so the two sides can be checked separately. Calls made
// through a component cross when the session ticks, so a check placed before the tick sees local
// effects. Packets built by hand go straight into the server driver and take effect without one.
class AAbilityNetTestPawn : public AActor, public IAbilitySystemInterface
{
	KCLASS(AAbilityNetTestPawn, AActor)

public:
	AAbilityNetTestPawn()
	{
		SetReplicates(true);
		SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("Root"))));
		AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(FName(TEXT("AbilitySystem")));
		// The component needs its own flag as well as the actor's: it is a subobject with
		// properties and remote calls of its own, and the tests depend on both crossing.
		AbilitySystem->SetIsReplicated(true);
	}
	UAbilitySystemComponent* GetAbilitySystemComponent() const override { return AbilitySystem; }
	UAbilitySystemComponent* AbilitySystem = nullptr;
};

// Records its runs; settings come from its class default object.
class UNetTestAbility : public UGameplayAbility
{
	KCLASS(UNetTestAbility, UGameplayAbility)

public:
	using UGameplayAbility::EndAbility;
	// The counters are not listed as properties in KCLASS and live on the instance, so the
	// server's copy and a client's copy count independently.
	int32 Activations = 0;
	int32 Ends = 0;
	int32 InputPresses = 0;
	std::vector<EGameplayAbilityActivationMode> ModesAtActivation;

	// Counts an end before passing it on, because the validity check has to see the state before
	// Super ends the ability. An end that arrives when the ability can no longer end is not
	// counted, which lets the tests expect exactly one per side. Declaring this overload hides the
	// no-argument EndAbility the tests call, so the using-declaration above is needed to bring it
	// back.
	void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled) override
	{
		if (IsEndAbilityValid(Handle, ActorInfo))
		{
			++Ends;
		}
		Super::EndAbility(Handle, ActorInfo, bWasCancelled);
	}
	void InputPressed(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*) override { ++InputPresses; }

protected:
	// Does not end the ability, so an activated instance stays active until a test, the other side
	// or a rejection ends it. The IsActive checks after a tick rely on that.
	void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override
	{
		++Activations;
		// The mode is stored at this moment because it changes later: a predicted run starts as
		// Predicting and becomes Confirmed or Rejected once the server answers.
		ModesAtActivation.push_back(GetCurrentActivationInfo().ActivationMode);
	}
};

class UNetServerOnlyAbility : public UNetTestAbility
{
	KCLASS(UNetServerOnlyAbility, UNetTestAbility)
public:
	// With this policy a client's activation becomes a request to the server, and the client's own
	// instance stays at zero activations.
	UNetServerOnlyAbility() { NetExecutionPolicy = EGameplayAbilityNetExecutionPolicy::ServerOnly; }
};

class UNetServerInitiatedAbility : public UNetTestAbility
{
	KCLASS(UNetServerInitiatedAbility, UNetTestAbility)
public:
	// Activation starts on the server and is then repeated on the owner, whose instance records
	// Confirmed and never passes through Predicting.
	UNetServerInitiatedAbility() { NetExecutionPolicy = EGameplayAbilityNetExecutionPolicy::ServerInitiated; }
};

class UNetReplicatedAbility : public UNetTestAbility
{
	KCLASS(UNetReplicatedAbility, UNetTestAbility)
public:
	// ReplicateYes makes the server's instance travel as a subobject, so the owner's spec lists it
	// under ReplicatedInstances and makes none itself. Direct input replication brings later
	// presses to the server's spec and to its InputPressed. The execution policy stays the
	// inherited one.
	UNetReplicatedAbility()
	{
		ReplicationPolicy = EGameplayAbilityReplicationPolicy::ReplicateYes;
		bReplicateInputDirectly = true;
	}
};

// Triggered by a gameplay event from a source that must carry a tag; remembers the event.
class UNetEventAbility : public UNetTestAbility
{
	KCLASS(UNetEventAbility, UNetTestAbility)
public:
	// Both tags are parents that their children satisfy: an event tagged Jump.High fires the Jump
	// trigger, and an instigator tagged Allowed.Friend meets the Allowed requirement. An event
	// whose source has no tags fails the requirement and triggers nothing.
	UNetEventAbility()
	{
		AbilityTriggers.Add(FAbilityTriggerData{AbilityTest::Tag(TEXT("AbilityNetTest.Event.Jump")), EGameplayAbilityTriggerSource::GameplayEvent});
		SourceRequiredTags.AddTag(AbilityTest::Tag(TEXT("AbilityNetTest.Source.Allowed")));
	}
	FGameplayTag LastEventTag;
	FGameplayAbilityTargetDataHandle LastTargetData;

protected:
	// Copies the event so that a test can read it after the activation. The pointer is null when
	// no event started the ability, and the two fields then keep their earlier values. The stored
	// tag is the one the event carried, such as Jump.High, and not the trigger's Jump.
	void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override
	{
		Super::ActivateAbility(Handle, ActorInfo);
		if (const FGameplayEventData* Event = GetCurrentEventData())
		{
			LastEventTag = Event->EventTag;
			LastTargetData = Event->TargetData;
		}
	}
};

// A simulated, ticking task with a replicated value, as instruments and moves use.
class UNetSimulatedTestTask : public UAbilityTask
{
	// Volume is marked for replication while Ticks is not, so a count that rises on a proxy shows
	// the task ticking there and cannot have come from the server.
	KCLASS(UNetSimulatedTestTask, UAbilityTask, KPROPERTY(Volume, CPF_Net))
public:
	UNetSimulatedTestTask()
	{
		bSimulatedTask = true;
		bTickingTask = true;
	}
	float Volume = 0.f;
	int32 Ticks = 0;
	void TickTask(float DeltaTime) override { ++Ticks; }
};

class UNetTaskAbility : public UNetTestAbility
{
	KCLASS(UNetTaskAbility, UNetTestAbility)
public:
	UNetTaskAbility() { NetExecutionPolicy = EGameplayAbilityNetExecutionPolicy::ServerOnly; }
	// Null until the first activation of this instance. The task ends with the ability, so read it
	// while the ability is still active.
	UNetSimulatedTestTask* Task = nullptr;

protected:
	void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override
	{
		Super::ActivateAbility(Handle, ActorInfo);
		// The task is created first and started by ReadyForActivation, which leaves room to set
		// Volume in between. A proxy therefore first sees 0.5 and not the default 0.
		Task = UAbilityTask::NewAbilityTask<UNetSimulatedTestTask>(this, FName(TEXT("Instrument")));
		Task->Volume = 0.5f;
		Task->ReadyForActivation();
	}
};

namespace
{
	using AbilityTest::Tag;

	// Builds a remote call as the driver reads it: a message type byte, then a block holding the
	// target's net id, the function name and the arguments as an inner block. Going around the
	// client's own call path lets a test name a component its connection does not own, cut the
	// arguments short, or send the same bytes twice. NetId must be the server's id for the target.
	TArray<uint8> ServerCallPacket(uint32 NetId, const TCHAR* Function, const TArray<uint8>& Arguments)
	{
		FNetWriter Body;
		Body.WriteUInt32(NetId);
		Body.WriteString(Function);
		Body.WriteBlock(Arguments);
		FNetWriter Packet;
		Packet.WriteUInt8(uint8(ENetMessageType::RemoteCall));
		Packet.WriteBlock(Body.GetBytes());
		return Packet.TakeBytes();
	}

	// No object references in the hand-made arguments.
	struct FNoObjects : FNetObjectMap
	{
		// Zero is the id for no object, the same value ReplicaOf treats as not replicated. An
		// actor or component passed through this map would lose its identity, so use it for
		// arguments without references.
		uint32 GetNetIdForObject(const UObject*) const override { return 0; }
		UObject* GetObjectForNetId(uint32) const override { return nullptr; }
	};

	// The server, two clients, and a pawn per client (client i owns pawn i).
	struct FAbilityNetSession
	{
		// Members are destroyed in reverse order, so the network goes before the worlds it joins.
		// Keep it declared after them. Pawns holds plain pointers to actors spawned in the server
		// world and is valid only while that world lives.
		std::unique_ptr<FTestWorld> ServerWorld = std::make_unique<FTestWorld>();
		std::vector<std::unique_ptr<FTestWorld>> ClientWorlds;
		std::unique_ptr<FLoopbackNetwork> Network;
		TArray<AAbilityNetTestPawn*> Pawns;

		FAbilityNetSession()
		{
			Network = std::make_unique<FLoopbackNetwork>(ServerWorld->Get());
			for (int32 Index = 0; Index < 2; ++Index)
			{
				ClientWorlds.push_back(std::make_unique<FTestWorld>());
				UNetConnection* Connection = Network->AddClient(ClientWorlds.back()->Get());
				AAbilityNetTestPawn* Pawn = ServerWorld->Get()->SpawnActor<AAbilityNetTestPawn>();
				// The autonomous role marks the owner's replica as locally controlled, which
				// predicted activation depends on. It is set before the first tick so that the
				// replica arrives with it.
				Pawn->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
				// The owning actor ties the pawn and its component to one connection. Grants go to
				// that connection, and server calls on the component are accepted from it, so
				// without this line client 0 would be just another watcher.
				Connection->SetOwningActor(Pawn);
				Pawns.Add(Pawn);
			}
			// Lets both pawns reach both clients before a test body looks up a replica, which
			// would otherwise come back null.
			Tick(2);
		}

		// Runs fixed steps of a thirtieth of a second. How many a test needs depends on the trip:
		// a client's request is on the server after one tick, while the server's answer to a
		// prediction is checked after a second one.
		void Tick(int32 Frames = 1)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Network->Tick(1.f / 30.f);
			}
		}
		UWorld* Client(int32 Index) const { return ClientWorlds[size_t(Index)]->Get(); }
		// The server's end of the connection, which is what ownership and incoming packets are
		// tied to; it is not the client driver's own connection object.
		UNetConnection* Connection(int32 Index) const { return Network->GetServerConnectionFor(Client(Index)); }
		uint32 NetIdOf(const UObject* Object) const { return Network->GetServerDriver()->GetNetIdForObject(Object); }

		// Goes from a server object to its net id and from there to the object that client holds
		// under the same id. The result is null if the object has no id, the client has no driver,
		// nothing with that id has arrived, or the type does not match. Tests use the null as
		// evidence too: client 1 must find nothing for an ability instance replicated to the
		// owner.
		template <typename T>
		T* ReplicaOf(const UObject* ServerObject, int32 ClientIndex) const
		{
			const uint32 NetId = NetIdOf(ServerObject);
			UNetDriver* ClientDriver = Network->GetClientDriver(Client(ClientIndex));
			return NetId != 0 && ClientDriver ? Cast<T>(ClientDriver->GetObjectForNetId(NetId)) : nullptr;
		}
		UAbilitySystemComponent* ServerComponent(int32 PawnIndex) const { return Pawns[PawnIndex]->AbilitySystem; }
		// The first index picks whose pawn and the second picks who is looking: (0, 0) is the
		// owner's view of pawn 0, and (0, 1) is the same pawn seen by client 1.
		UAbilitySystemComponent* ClientComponent(int32 PawnIndex, int32 ClientIndex) const
		{
			AAbilityNetTestPawn* Replica = ReplicaOf<AAbilityNetTestPawn>(Pawns[PawnIndex], ClientIndex);
			return Replica ? Replica->AbilitySystem : nullptr;
		}
		// Hands the bytes to the server driver as if they had come in on that client's connection.
		// They are processed inside the call, so the next line can check the result without a
		// tick.
		void SendFromClient(int32 ClientIndex, const TArray<uint8>& Packet)
		{
			Network->GetServerDriver()->ReceivePacket(Connection(ClientIndex), Packet);
		}
	};

	// Finds the instance through the handle, which names the same grant on the server and on the
	// owner. Null if the component is missing, the grant is unknown there, the spec has no
	// instance, or the instance is of another type.
	template <typename T>
	T* Primary(UAbilitySystemComponent* Component, FGameplayAbilitySpecHandle Handle)
	{
		const FGameplayAbilitySpec* Spec = Component ? Component->FindAbilitySpecFromHandle(Handle) : nullptr;
		return Spec ? Cast<T>(Spec->GetPrimaryInstance()) : nullptr;
	}

	class AbilityNetTest : public ::testing::Test
	{
	protected:
		// The class default object outlives a test, and the rejection test puts a blocking tag on
		// it. Without this reset, later activations of the plain ability could be blocked by a tag
		// left from that test.
		void SetUp() override
		{
			UNetTestAbility* Defaults = UNetTestAbility::StaticClass()->GetDefaultObject<UNetTestAbility>();
			Defaults->ActivationBlockedTags.Reset();
		}

		// Grants on the server at level 1 and ticks once, so the owner already knows the returned
		// handle. INDEX_NONE leaves the ability without an input; a test that presses input passes
		// a number and uses the same one on the client.
		template <typename T = UNetTestAbility>
		FGameplayAbilitySpecHandle GrantToPawn0(int32 InputID = INDEX_NONE)
		{
			const FGameplayAbilitySpecHandle Handle = Session.ServerComponent(0)->GiveAbility(FGameplayAbilitySpec(T::StaticClass(), 1, InputID));
			Session.Tick();
			return Handle;
		}

		// GoogleTest builds a new fixture for every test, so worlds, grants and counters start
		// fresh. Class default objects do not, which is why SetUp resets one.
		FAbilityNetSession Session;
	};
}

TEST_F(AbilityNetTest, GrantsAndReplicatedLooseTagsReachOnlyTheOwner)
{
	const FGameplayAbilitySpecHandle Plain = GrantToPawn0<UNetTestAbility>();
	const FGameplayAbilitySpecHandle Replicated = GrantToPawn0<UNetReplicatedAbility>();
	UAbilitySystemComponent* Owning = Session.ClientComponent(0, 0);
	UAbilitySystemComponent* Watching = Session.ClientComponent(0, 1);
	ASSERT_NE(Owning, nullptr);
	ASSERT_NE(Watching, nullptr);

	ASSERT_EQ(Owning->GetActivatableAbilities().Num(), 2);
	const FGameplayAbilitySpec* PlainSpec = Owning->FindAbilitySpecFromHandle(Plain);
	ASSERT_NE(PlainSpec, nullptr);
	EXPECT_EQ(PlainSpec->Ability, UNetTestAbility::StaticClass()->GetDefaultObject()) << "the client finds the class default object";
	ASSERT_NE(PlainSpec->GetPrimaryInstance(), nullptr) << "a non-replicated instance is made by the client";
	// Being different objects, the two instances share no state; what they agree on has to arrive
	// through calls and activation info.
	EXPECT_NE(PlainSpec->GetPrimaryInstance(), Primary<UGameplayAbility>(Session.ServerComponent(0), Plain));
	EXPECT_TRUE(PlainSpec->ReplicatedInstances.IsEmpty());

	const FGameplayAbilitySpec* ReplicatedSpec = Owning->FindAbilitySpecFromHandle(Replicated);
	ASSERT_NE(ReplicatedSpec, nullptr);
	ASSERT_EQ(ReplicatedSpec->ReplicatedInstances.Num(), 1);
	ASSERT_NE(ReplicatedSpec->ReplicatedInstances[0], nullptr);
	// Matching by net id shows that the owner holds the counterpart of the server's instance and
	// not one it made for itself.
	EXPECT_EQ(ReplicatedSpec->ReplicatedInstances[0], Session.ReplicaOf<UGameplayAbility>(Primary<UGameplayAbility>(Session.ServerComponent(0), Replicated), 0))
		<< "the replicated instance is the server's, as a subobject";
	EXPECT_TRUE(ReplicatedSpec->NonReplicatedInstances.IsEmpty());
	EXPECT_TRUE(Watching->GetActivatableAbilities().IsEmpty()) << "grants reach the owner only";
	EXPECT_EQ(Session.ReplicaOf<UGameplayAbility>(Primary<UGameplayAbility>(Session.ServerComponent(0), Replicated), 1), nullptr)
		<< "and so do the instances";

	const FGameplayTag Rooted = Tag(TEXT("AbilityNetTest.State.Rooted"));
	// The count is followed through three changes: it starts at 2, one removal leaves 1, and
	// setting it to 0 takes the tag away. The plain loose tag added next is the contrast, since it
	// must not cross.
	Session.ServerComponent(0)->AddReplicatedLooseGameplayTag(Rooted, 2);
	Session.ServerComponent(0)->AddLooseGameplayTag(Tag(TEXT("AbilityNetTest.State.ServerOnly")));
	Session.Tick();
	EXPECT_EQ(Owning->GetTagCount(Rooted), 2);
	EXPECT_TRUE(Owning->HasMatchingGameplayTag(Tag(TEXT("AbilityNetTest.State"))));
	EXPECT_FALSE(Owning->HasMatchingGameplayTag(Tag(TEXT("AbilityNetTest.State.ServerOnly")))) << "plain loose tags stay on the server";
	EXPECT_EQ(Watching->GetTagCount(Rooted), 0);
	Session.ServerComponent(0)->RemoveReplicatedLooseGameplayTag(Rooted);
	Session.Tick();
	EXPECT_EQ(Owning->GetTagCount(Rooted), 1);
	Session.ServerComponent(0)->SetReplicatedLooseGameplayTagCount(Rooted, 0);
	Session.Tick();
	EXPECT_FALSE(Owning->HasMatchingGameplayTag(Rooted));

	Session.ServerComponent(0)->ClearAbility(Plain);
	Session.Tick();
	EXPECT_EQ(Owning->FindAbilitySpecFromHandle(Plain), nullptr) << "a removed grant goes from the owner";
	EXPECT_EQ(Owning->GetActivatableAbilities().Num(), 1);
}

TEST_F(AbilityNetTest, AServerOnlyAbilityAskedForOnTheClientRunsOnTheServer)
{
	const FGameplayAbilitySpecHandle Handle = GrantToPawn0<UNetServerOnlyAbility>();
	UAbilitySystemComponent* Client = Session.ClientComponent(0, 0);
	ASSERT_NE(Client->FindAbilitySpecFromHandle(Handle), nullptr);
	EXPECT_TRUE(Client->TryActivateAbility(Handle)) << "the request was sent";
	// The second argument forbids asking the server. A server-only ability cannot run on the
	// client either, so the call fails. The single entry in ModesAtActivation later confirms that
	// one request arrived and not two.
	EXPECT_FALSE(Client->TryActivateAbility(Handle, false)) << "without remote activation nothing happens on the client";
	EXPECT_EQ(Primary<UNetTestAbility>(Client, Handle)->Activations, 0);
	Session.Tick();
	UNetTestAbility* OnServer = Primary<UNetTestAbility>(Session.ServerComponent(0), Handle);
	EXPECT_TRUE(OnServer->IsActive());
	EXPECT_EQ(OnServer->ModesAtActivation, std::vector<EGameplayAbilityActivationMode>({EGameplayAbilityActivationMode::Authority}));
	EXPECT_EQ(Primary<UNetTestAbility>(Client, Handle)->Activations, 0);
}

TEST_F(AbilityNetTest, AServerInitiatedAbilityRunsOnTheServerThenOnTheOwner)
{
	const FGameplayAbilitySpecHandle Handle = GrantToPawn0<UNetServerInitiatedAbility>();
	ASSERT_TRUE(Session.ServerComponent(0)->TryActivateAbility(Handle));
	UNetTestAbility* OnClient = Primary<UNetTestAbility>(Session.ClientComponent(0, 0), Handle);
	ASSERT_NE(OnClient, nullptr);
	// Checked before the tick to show that the client's run is caused by the server's call
	// crossing, and not by the grant.
	EXPECT_FALSE(OnClient->IsActive());
	Session.Tick();
	EXPECT_TRUE(OnClient->IsActive());
	EXPECT_EQ(OnClient->ModesAtActivation, std::vector<EGameplayAbilityActivationMode>({EGameplayAbilityActivationMode::Confirmed}));

	Primary<UNetTestAbility>(Session.ServerComponent(0), Handle)->EndAbility();
	Session.Tick();
	EXPECT_FALSE(OnClient->IsActive()) << "the server's end reaches the client";
	EXPECT_EQ(OnClient->Ends, 1);
}

TEST_F(AbilityNetTest, APredictedActivationRunsAtOnceAndTheServerConfirmsIt)
{
	const FGameplayAbilitySpecHandle Handle = GrantToPawn0<UNetTestAbility>();
	UAbilitySystemComponent* Client = Session.ClientComponent(0, 0);
	UNetTestAbility* OnClient = Primary<UNetTestAbility>(Client, Handle);
	UNetTestAbility* OnServer = Primary<UNetTestAbility>(Session.ServerComponent(0), Handle);
	ASSERT_TRUE(OnClient && OnServer);
	ASSERT_TRUE(Client->TryActivateAbility(Handle));
	EXPECT_TRUE(OnClient->IsActive()) << "predicted: running before the server heard of it";
	// Kept as a copy, because the server's instance and the caught-up delegate are both checked
	// against this activation's key after later ticks.
	const FPredictionKey Key = OnClient->GetCurrentActivationInfo().GetActivationPredictionKey();
	EXPECT_TRUE(Key.IsValidKey());
	EXPECT_EQ(OnClient->GetCurrentActivationInfo().ActivationMode, EGameplayAbilityActivationMode::Predicting);
	bool bCaughtUp = false;
	// The listener has to be in place before the server's answer arrives; added after the ticks it
	// could miss the one notification it waits for.
	Key.NewCaughtUpDelegate().AddLambda([&bCaughtUp] { bCaughtUp = true; });

	Session.Tick();
	EXPECT_TRUE(OnServer->IsActive());
	EXPECT_EQ(OnServer->GetCurrentActivationInfo().GetActivationPredictionKey(), Key) << "the server runs under the client's key";
	// The first tick carried the request to the server. This one brings back the confirmation and
	// lets the key catch up.
	Session.Tick();
	EXPECT_EQ(OnClient->GetCurrentActivationInfo().ActivationMode, EGameplayAbilityActivationMode::Confirmed);
	EXPECT_TRUE(bCaughtUp);

	// The end is started on the client this time. One counted end per side shows that word of it
	// does not come back and end the client's instance a second time.
	OnClient->EndAbility();
	Session.Tick();
	EXPECT_FALSE(OnServer->IsActive()) << "the client's end reaches the server";
	EXPECT_EQ(OnClient->Ends, 1);
	EXPECT_EQ(OnServer->Ends, 1);
}

TEST_F(AbilityNetTest, APredictedActivationTheServerRejectsEndsOnTheClient)
{
	const FGameplayTag Stunned = Tag(TEXT("AbilityNetTest.State.Stunned"));
	// Set before the grant so that instances made from the defaults carry the tag. Both sides then
	// apply the same rule and differ only in whether their component has the tag, which is what
	// makes the client predict and the server refuse.
	UNetTestAbility::StaticClass()->GetDefaultObject<UNetTestAbility>()->ActivationBlockedTags = FGameplayTagContainer(Stunned);
	const FGameplayAbilitySpecHandle Handle = GrantToPawn0<UNetTestAbility>();
	// Only the server knows the pawn is stunned.
	Session.ServerComponent(0)->AddLooseGameplayTag(Stunned);
	UAbilitySystemComponent* Client = Session.ClientComponent(0, 0);
	UNetTestAbility* OnClient = Primary<UNetTestAbility>(Client, Handle);
	UNetTestAbility* OnServer = Primary<UNetTestAbility>(Session.ServerComponent(0), Handle);
	ASSERT_TRUE(Client->TryActivateAbility(Handle));
	ASSERT_TRUE(OnClient->IsActive());
	bool bRejected = false;
	OnClient->GetCurrentActivationInfo().GetActivationPredictionKey().NewRejectedDelegate().AddLambda([&bRejected] { bRejected = true; });

	// One tick takes the request over and the second covers the rejection's way back. The server's
	// activation count stays at 0 because the tag check comes before ActivateAbility.
	Session.Tick(2);
	EXPECT_EQ(OnServer->Activations, 0);
	EXPECT_TRUE(bRejected);
	EXPECT_FALSE(OnClient->IsActive()) << "a rejected activation ends";
	EXPECT_EQ(OnClient->GetCurrentActivationInfo().ActivationMode, EGameplayAbilityActivationMode::Rejected);
	EXPECT_FALSE(Client->FindAbilitySpecFromHandle(Handle)->IsActive());

	// Once the server lets it, the next prediction is confirmed.
	Session.ServerComponent(0)->RemoveLooseGameplayTag(Stunned);
	// Uses the same grant and instance again, so it also shows that a rejection leaves nothing
	// behind that blocks the next prediction or keeps the mode at Rejected.
	ASSERT_TRUE(Client->TryActivateAbility(Handle));
	Session.Tick(2);
	EXPECT_TRUE(OnServer->IsActive());
	EXPECT_EQ(OnClient->GetCurrentActivationInfo().ActivationMode, EGameplayAbilityActivationMode::Confirmed);
}

TEST_F(AbilityNetTest, AnEventThePredictingClientHandlesActivatesOnTheServerWithTheSameEvent)
{
	const FGameplayAbilitySpecHandle Handle = GrantToPawn0<UNetEventAbility>();
	UAbilitySystemComponent* Client = Session.ClientComponent(0, 0);
	FGameplayEventData Event;
	Event.InstigatorTags.AddTag(Tag(TEXT("AbilityNetTest.Source.Allowed.Friend")));
	auto* Where = new FGameplayAbilityTargetData_LocationInfo();
	// 12.5 and -4.0 have exact binary forms, so the position can be compared for equality after
	// the trip.
	Where->TargetLocation.LiteralTransform = FTransform(FVector(12.5, 0.0, -4.0));
	Event.TargetData.Add(Where);
	// The result is the number of abilities the event triggered: one here, although the event's
	// tag and the instigator's tag are both children of the ones the ability names.
	EXPECT_EQ(Client->HandleGameplayEvent(Tag(TEXT("AbilityNetTest.Event.Jump.High")), &Event), 1);
	UNetEventAbility* OnClient = Primary<UNetEventAbility>(Client, Handle);
	ASSERT_TRUE(OnClient->IsActive());
	EXPECT_EQ(OnClient->GetCurrentActivationInfo().ActivationMode, EGameplayAbilityActivationMode::Predicting);

	Session.Tick();
	UNetEventAbility* OnServer = Primary<UNetEventAbility>(Session.ServerComponent(0), Handle);
	ASSERT_TRUE(OnServer->IsActive()) << "the server checks the same source tags and agrees";
	EXPECT_EQ(OnServer->LastEventTag, Tag(TEXT("AbilityNetTest.Event.Jump.High")));
	ASSERT_EQ(OnServer->LastTargetData.Num(), 1);
	EXPECT_EQ(OnServer->LastTargetData.Get(0)->GetEndPoint(), FVector(12.5, 0.0, -4.0)) << "the event's target data travels with it";

	// Ended first so that the 0 below comes from the missing source tag and not from the ability
	// still being active.
	OnClient->EndAbility();
	FGameplayEventData Stranger;
	EXPECT_EQ(Client->HandleGameplayEvent(Tag(TEXT("AbilityNetTest.Event.Jump")), &Stranger), 0) << "a source without the tag triggers nothing";
}

TEST_F(AbilityNetTest, InputEventsOfARunningAbilityReachTheServer)
{
	const FGameplayAbilitySpecHandle Handle = GrantToPawn0<UNetReplicatedAbility>(7);
	UAbilitySystemComponent* Client = Session.ClientComponent(0, 0);
	UAbilitySystemComponent* Server = Session.ServerComponent(0);
	// The ability is not running yet, so this press activates it and is not passed to
	// InputPressed. The press after the tick finds it active and travels as an input event, which
	// is why the server counts one InputPresses for two presses.
	Client->AbilityLocalInputPressed(7);
	Client->AbilityLocalInputReleased(7);
	Session.Tick();
	UNetTestAbility* OnServer = Primary<UNetTestAbility>(Server, Handle);
	ASSERT_TRUE(OnServer->IsActive());
	const FPredictionKey Key = OnServer->GetCurrentActivationInfo().GetActivationPredictionKey();
	int32 HeardOnServer = 0;
	// Replicated events are filed under the spec and the activation's key, so the listener needs
	// the key the server is running under. It is added after the first press and hears only the
	// second.
	Server->AbilityReplicatedEventDelegate(EAbilityGenericReplicatedEvent::InputPressed, Handle, Key).AddLambda([&HeardOnServer] { ++HeardOnServer; });

	Client->AbilityLocalInputPressed(7);
	EXPECT_FALSE(Server->WasReplicatedEventTriggered(EAbilityGenericReplicatedEvent::InputPressed, Handle, Key));
	Session.Tick();
	EXPECT_EQ(HeardOnServer, 1);
	EXPECT_TRUE(Server->WasReplicatedEventTriggered(EAbilityGenericReplicatedEvent::InputPressed, Handle, Key));
	EXPECT_TRUE(Server->FindAbilitySpecFromHandle(Handle)->InputPressed) << "the ability asks for direct input replication";
	EXPECT_EQ(OnServer->InputPresses, 1);
	Server->ConsumeGenericReplicatedEvent(EAbilityGenericReplicatedEvent::InputPressed, Handle, Key);
	// Consuming clears the stored event, so there is nothing left to replay and the listener's
	// count stays at 1.
	EXPECT_FALSE(Server->CallReplicatedEventDelegateIfSet(EAbilityGenericReplicatedEvent::InputPressed, Handle, Key)) << "consumed";
	EXPECT_EQ(HeardOnServer, 1);
}

TEST_F(AbilityNetTest, TargetDataReachesTheServerForItsActivationAndIsConsumedOnce)
{
	const FGameplayAbilitySpecHandle Handle = GrantToPawn0<UNetTestAbility>();
	UAbilitySystemComponent* Client = Session.ClientComponent(0, 0);
	UAbilitySystemComponent* Server = Session.ServerComponent(0);
	ASSERT_TRUE(Client->TryActivateAbility(Handle));
	UNetTestAbility* OnClient = Primary<UNetTestAbility>(Client, Handle);
	const FPredictionKey ActivationKey = OnClient->GetCurrentActivationInfo().GetActivationPredictionKey();

	TArray<FGameplayAbilityTargetDataHandle> Received;
	TArray<FGameplayTag> ReceivedTags;
	// Added before any tick, when the server has not yet heard of the activation. The activation
	// and its data cross in the same tick, and the listener is already waiting under the same
	// handle and key.
	Server->AbilityTargetDataSetDelegate(Handle, ActivationKey).AddLambda([&](const FGameplayAbilityTargetDataHandle& Data, FGameplayTag ApplicationTag) {
		Received.Add(Data);
		ReceivedTags.Add(ApplicationTag);
	});

	FGameplayAbilityTargetDataHandle Data;
	auto* Location = new FGameplayAbilityTargetData_LocationInfo();
	// The value tells doubles from floats: near 1e9 neighbouring floats are 64 apart, so a float
	// would come back as 1e9 and lose the 0.25, while a double holds it exactly.
	Location->TargetLocation.LiteralTransform = FTransform(FVector(1e9 + 0.25, -3.5, 7.0));
	Location->SourceLocation.LocationType = EGameplayAbilityTargetingLocationType::ActorTransform;
	// The client names its own replica. The reference crosses as a net id, so the server is
	// expected to receive its own pawn 0.
	Location->SourceLocation.SourceActor = Session.ReplicaOf<AActor>(Session.Pawns[0], 0);
	Data.Add(Location);
	auto* Actors = new FGameplayAbilityTargetData_ActorArray();
	Actors->TargetActorArray.Add(Session.ReplicaOf<AActor>(Session.Pawns[1], 0));
	Data.Add(Actors);
	{
		// The window gives the client a current prediction key for the call's last argument. That
		// key is separate from ActivationKey, under which the server files the data.
		FScopedPredictionWindow Window(Client);
		Client->ServerSetReplicatedTargetData(Handle, ActivationKey, Data, Tag(TEXT("AbilityNetTest.Target.Aim")), Client->GetPredictionKeyForNewAction());
	}
	Session.Tick();

	ASSERT_EQ(Received.Num(), 1);
	EXPECT_EQ(ReceivedTags[0], Tag(TEXT("AbilityNetTest.Target.Aim")));
	ASSERT_EQ(Received[0].Num(), 2);
	// The cast checks nothing, so the struct type is asserted before any field is read.
	const auto* GotLocation = static_cast<const FGameplayAbilityTargetData_LocationInfo*>(Received[0].Get(0));
	ASSERT_EQ(GotLocation->GetScriptStruct(), FGameplayAbilityTargetData_LocationInfo::StaticStruct());
	EXPECT_EQ(GotLocation->TargetLocation.LiteralTransform.GetLocation().X, 1e9 + 0.25) << "doubles travel whole";
	EXPECT_EQ(GotLocation->SourceLocation.SourceActor, Session.Pawns[0]) << "an actor arrives as the server's actor";
	const FGameplayAbilityTargetData* GotActors = Received[0].Get(1);
	ASSERT_EQ(GotActors->GetScriptStruct(), FGameplayAbilityTargetData_ActorArray::StaticStruct());
	ASSERT_EQ(GotActors->GetActors().Num(), 1);
	EXPECT_EQ(GotActors->GetActors()[0].Get(), Session.Pawns[1]);

	EXPECT_TRUE(Server->CallReplicatedTargetDataDelegatesIfSet(Handle, ActivationKey)) << "kept until consumed";
	Server->ConsumeClientReplicatedTargetData(Handle, ActivationKey);
	EXPECT_FALSE(Server->CallReplicatedTargetDataDelegatesIfSet(Handle, ActivationKey));
	// One delivery on arrival plus one replay before the data was consumed; the call after
	// consuming added none.
	EXPECT_EQ(Received.Num(), 2);
	EXPECT_EQ(Server->FindReplicatedDataCache(Handle, FPredictionKey()), nullptr) << "data belongs to its (spec, key)";
}

TEST_F(AbilityNetTest, HostileServerCallsAreDroppedWithALogLine)
{
	const FGameplayAbilitySpecHandle Mine = GrantToPawn0<UNetServerOnlyAbility>();
	const FGameplayAbilitySpecHandle Theirs = Session.ServerComponent(1)->GiveAbility(FGameplayAbilitySpec(UNetServerOnlyAbility::StaticClass()));
	Session.Tick();
	UAbilitySystemComponent* Server0 = Session.ServerComponent(0);
	UAbilitySystemComponent* Server1 = Session.ServerComponent(1);
	FScopedLogCapture Capture(false);

	// Another component's ability spec, named on my own component.
	Session.ClientComponent(0, 0)->ServerTryActivateAbility(Theirs, false, FPredictionKey());
	Session.Tick();
	EXPECT_FALSE(Server0->FindAbilitySpecFromHandle(Theirs));
	EXPECT_FALSE(Server1->FindAbilitySpecFromHandle(Theirs)->IsActive());
	EXPECT_EQ(Capture.Count(FName(LogAbilitySystemComponent.GetCategoryName()), ELogVerbosity::Warning, TEXT("not granted on this component")), 1);

	// A call on a component the connection does not own: client 1 aims at pawn 0.
	const FNoObjects NoObjects;
	FNetWriter Arguments;
	Kestrune::Net::WriteArgument(Arguments, NoObjects, Mine);
	Kestrune::Net::WriteArgument(Arguments, NoObjects, false);
	Kestrune::Net::WriteArgument(Arguments, NoObjects, FPredictionKey());
	// The arguments are valid and the net id is right; what is wrong is the sender, since client
	// 1's connection does not own pawn 0.
	Session.SendFromClient(1, ServerCallPacket(Session.NetIdOf(Server0), TEXT("ServerTryActivateAbility"), Arguments.GetBytes()));
	EXPECT_FALSE(Server0->FindAbilitySpecFromHandle(Mine)->IsActive());
	EXPECT_GE(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning), 1);

	// A truncated target-data payload from the owner.
	FGameplayAbilityTargetDataHandle Data(new FGameplayAbilityTargetData_ActorArray());
	FNetWriter Full;
	Kestrune::Net::WriteArgument(Full, NoObjects, Mine);
	Kestrune::Net::WriteArgument(Full, NoObjects, FPredictionKey());
	Kestrune::Net::WriteArgument(Full, NoObjects, Data);
	Kestrune::Net::WriteArgument(Full, NoObjects, FGameplayTag());
	Kestrune::Net::WriteArgument(Full, NoObjects, FPredictionKey());
	TArray<uint8> Truncated = Full.GetBytes();
	// Cutting 7 bytes off the end leaves the call's name and target intact, so the failure happens
	// while the arguments are read.
	Truncated.SetNum(Truncated.Num() - 7);
	int32 DataArrived = 0;
	Server0->AbilityTargetDataSetDelegate(Mine, FPredictionKey()).AddLambda([&DataArrived](const FGameplayAbilityTargetDataHandle&, FGameplayTag) { ++DataArrived; });
	// The call from client 1 has already logged a network warning, so the check needs a rise from
	// here and not merely a nonzero count.
	const int32 NetWarningsBefore = Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning);
	Session.SendFromClient(0, ServerCallPacket(Session.NetIdOf(Server0), TEXT("ServerSetReplicatedTargetData"), Truncated));
	EXPECT_EQ(DataArrived, 0);
	EXPECT_GT(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning), NetWarningsBefore);
	// The whole payload is accepted.
	Session.SendFromClient(0, ServerCallPacket(Session.NetIdOf(Server0), TEXT("ServerSetReplicatedTargetData"), Full.GetBytes()));
	// The same call with all its bytes gets through, which shows that the missing bytes caused the
	// drop above and not the target, the sender or the key.
	EXPECT_EQ(DataArrived, 1);

	// A prediction key used before.
	FPredictionKey Used;
	Used.Current = 9000;
	FNetWriter Again;
	Kestrune::Net::WriteArgument(Again, NoObjects, Mine);
	Kestrune::Net::WriteArgument(Again, NoObjects, false);
	Kestrune::Net::WriteArgument(Again, NoObjects, Used);
	Session.SendFromClient(0, ServerCallPacket(Session.NetIdOf(Server0), TEXT("ServerTryActivateAbility"), Again.GetBytes()));
	EXPECT_TRUE(Server0->FindAbilitySpecFromHandle(Mine)->IsActive());
	// Ended so that the second send cannot fail merely because the ability is still active. The
	// bytes are identical, so the key already seen is what stops it. The earlier calls carried
	// empty keys and do not add to the reuse warning, hence exactly one.
	Primary<UNetTestAbility>(Server0, Mine)->EndAbility();
	Session.SendFromClient(0, ServerCallPacket(Session.NetIdOf(Server0), TEXT("ServerTryActivateAbility"), Again.GetBytes()));
	EXPECT_FALSE(Server0->FindAbilitySpecFromHandle(Mine)->IsActive()) << "a replayed key does not activate again";
	EXPECT_EQ(Capture.Count(FName(LogAbilitySystemComponent.GetCategoryName()), ELogVerbosity::Warning, TEXT("reuses prediction key")), 1);
}

TEST_F(AbilityNetTest, ASimulatedTaskAndItsValuesReachTheProxies)
{
	const FGameplayAbilitySpecHandle Handle = GrantToPawn0<UNetTaskAbility>();
	ASSERT_TRUE(Session.ServerComponent(0)->TryActivateAbility(Handle));
	UNetTaskAbility* OnServer = Primary<UNetTaskAbility>(Session.ServerComponent(0), Handle);
	ASSERT_NE(OnServer->Task, nullptr);
	EXPECT_EQ(Session.ServerComponent(0)->GetSimulatedTasks().Num(), 1);
	Session.Tick(2);

	UAbilitySystemComponent* Proxy = Session.ClientComponent(0, 1);
	// Client 1 does not run the ability, so its copy of pawn 0's component simulates the task
	// instead.
	ASSERT_EQ(Proxy->GetSimulatedTasks().Num(), 1);
	auto* Simulated = Cast<UNetSimulatedTestTask>(Proxy->GetSimulatedTasks()[0]);
	ASSERT_NE(Simulated, nullptr);
	EXPECT_EQ(Simulated->Volume, 0.5f);
	EXPECT_TRUE(Simulated->IsSimulating());
	const int32 TicksBefore = Simulated->Ticks;
	Session.Tick();
	EXPECT_GT(Simulated->Ticks, TicksBefore) << "a ticking simulated task ticks on the proxy";
	EXPECT_TRUE(Session.ClientComponent(0, 0)->GetSimulatedTasks().IsEmpty()) << "the owner runs the ability itself";

	// Changed on the server while the task runs, to show that the value keeps following after the
	// first replication.
	OnServer->Task->Volume = 0.25f;
	Session.Tick();
	EXPECT_EQ(Simulated->Volume, 0.25f);

	OnServer->EndAbility();
	Session.Tick();
	EXPECT_TRUE(Session.ServerComponent(0)->GetSimulatedTasks().IsEmpty()) << "tasks end with their ability";
	EXPECT_TRUE(Proxy->GetSimulatedTasks().IsEmpty());
}
