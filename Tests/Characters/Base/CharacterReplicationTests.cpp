// The character base across the loopback driver: death and the move-ignore list follow the server on
// clients, and the owning client's ready call grants the default abilities once, while the same call
// forged by another client grants nothing.
#include "Characters/CharacterTestTypes.h"

#include "CoreFramework/Players/PlayerTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/PlayerController.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySet.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "KestruneGame/Character/AbilitySystemComponentDataAsset.h"
#include "Net/NetLog.h"
#include "Net/Serialization/NetArchive.h"

#include <gtest/gtest.h>

namespace
{
	// Counts its activations; starts by itself when its character spawns.
	class UTestSpawnAbility : public UKestruneGameplayAbility
	{
		KCLASS(UTestSpawnAbility, UKestruneGameplayAbility)

	public:
		UTestSpawnAbility() { ActivationPolicy = EKestruneAbilityActivationPolicy::OnSpawn; }
		// Runs on the server; a locally predicted ability also runs on the owning client.
		static int32& Activations()
		{
			static int32 Count = 0;
			return Count;
		}
		static int32& ClientActivations()
		{
			static int32 Count = 0;
			return Count;
		}
		void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override
		{
			++(ActorInfo->IsNetAuthority() ? Activations() : ClientActivations());
		}
	};

	// A kind whose ability data grants one set with the spawn ability.
	UTestCharacterKind* MakeAbilityKind()
	{
		UKestruneAbilitySet* Set = NewObject<UKestruneAbilitySet>();
		FKestruneAbilitySet_GameplayAbility Entry;
		Entry.Ability = UTestSpawnAbility::StaticClass();
		Set->GrantedGameplayAbilities.Add(Entry);
		UAbilitySystemComponentDataAsset* Abilities = NewObject<UAbilitySystemComponentDataAsset>();
		Abilities->AbilitySets.Add(Set);
		UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
		Kind->Components = {Abilities};
		return Kind;
	}

	AGX_CharacterBase* SpawnCharacter(UWorld* World, UCharacterPrimaryDataAsset* Kind = nullptr)
	{
		AGX_CharacterBase* Character = World->SpawnActorDeferred<AGX_CharacterBase>(AGX_CharacterBase::StaticClass(), FTransform());
		Character->CharacterDataAsset = Kind;
		Character->FinishSpawning(FTransform());
		return Character;
	}

	AActor* SpawnReplicatedActor(UWorld* World)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		Actor->SetReplicates(true);
		return Actor;
	}
}

TEST(GX_CharacterBaseReplication, DeathReachesClientsOnce)
{
	PlayerTest::FPlayerSession Session;
	Session.Connect();
	AGX_CharacterBase* Character = SpawnCharacter(Session.Server);
	Session.Tick(3);
	AGX_CharacterBase* Replica = Session.ReplicaOf<AGX_CharacterBase>(Character, 0);
	ASSERT_NE(Replica, nullptr);
	UCharacterEventRecorder* Recorder = NewObject<UCharacterEventRecorder>();
	Recorder->Watch(Replica);

	Character->SetIsDead(true);
	Session.Tick(3);
	EXPECT_TRUE(Replica->GetIsDead());
	EXPECT_EQ(Recorder->DeadChanges, 1);
	EXPECT_TRUE(Recorder->LastDead);
	Character->SetIsDead(false);
	Session.Tick(3);
	EXPECT_EQ(Recorder->DeadChanges, 2);
	EXPECT_FALSE(Recorder->LastDead);
}

TEST(GX_CharacterBaseReplication, ClientsApplyTheDifferenceOfTheMoveIgnoreList)
{
	PlayerTest::FPlayerSession Session;
	Session.Connect();
	AGX_CharacterBase* Character = SpawnCharacter(Session.Server);
	AActor* A = SpawnReplicatedActor(Session.Server);
	AActor* B = SpawnReplicatedActor(Session.Server);
	AActor* C = SpawnReplicatedActor(Session.Server);
	// Never replicated: a client cannot resolve it.
	AActor* ServerOnly = Session.Server->SpawnActor<AActor>();
	Session.Tick(3);
	AGX_CharacterBase* Replica = Session.ReplicaOf<AGX_CharacterBase>(Character, 0);
	AActor* ClientA = Session.ReplicaOf<AActor>(A, 0);
	AActor* ClientB = Session.ReplicaOf<AActor>(B, 0);
	AActor* ClientC = Session.ReplicaOf<AActor>(C, 0);
	ASSERT_TRUE(Replica && ClientA && ClientB && ClientC);

	Character->IgnoreActorWhenMoving(A, true);
	Character->IgnoreActorWhenMoving(B, true);
	Session.Tick(3);
	EXPECT_EQ(Replica->GetMoveIgnoreActors(), (TArray<AActor*>{ClientA, ClientB}));

	// [A, B] to [B, C]: A leaves, C joins, B stays where it was.
	Character->IgnoreActorWhenMoving(A, false);
	Character->IgnoreActorWhenMoving(C, true);
	Session.Tick(3);
	EXPECT_EQ(Replica->MoveIgnoreActorsReplicated, (TArray<AActor*>{ClientB, ClientC}));
	EXPECT_EQ(Replica->GetMoveIgnoreActors(), (TArray<AActor*>{ClientB, ClientC}));

	// An actor the client cannot resolve arrives as null and is skipped both ways.
	Character->IgnoreActorWhenMoving(ServerOnly, true);
	Session.Tick(3);
	EXPECT_EQ(Replica->MoveIgnoreActorsReplicated.Num(), 3);
	EXPECT_EQ(Replica->GetMoveIgnoreActors(), (TArray<AActor*>{ClientB, ClientC}));
	Character->IgnoreActorWhenMoving(ServerOnly, false);
	Character->IgnoreActorWhenMoving(B, false);
	Session.Tick(3);
	EXPECT_EQ(Replica->GetMoveIgnoreActors(), (TArray<AActor*>{ClientC}));
}

TEST(GX_CharacterBaseReplication, TheOwningClientsReadyCallGrantsTheDefaultAbilitiesOnce)
{
	PlayerTest::FPlayerSession Session;
	AKestrunePlayerController* Ada = Session.Join(TEXT("Ada"));
	AKestrunePlayerController* Bea = Session.Join(TEXT("Bea"));
	ASSERT_TRUE(Ada && Bea);
	Session.Tick(3);
	UTestSpawnAbility::Activations() = 0;
	UTestSpawnAbility::ClientActivations() = 0;

	AGX_CharacterBase* Character = SpawnCharacter(Session.Server, MakeAbilityKind());
	UKestruneAbilitySystemComponent* Abilities = Character->GetKestruneAbilitySystemComponent();
	Session.Tick(3);
	EXPECT_TRUE(Abilities->GetActivatableAbilities().IsEmpty());

	// Bea forges the ready call on a character she does not own: refused by the server.
	{
		FScopedLogCapture Capture(false);
		FNetWriter Body;
		Body.WriteUInt32(Session.Network.GetServerDriver()->GetNetIdForObject(Character));
		Body.WriteString(TEXT("Server_ClientReady"));
		Body.WriteBlock(FNetWriter().GetBytes());
		FNetWriter Packet;
		Packet.WriteUInt8(uint8(ENetMessageType::RemoteCall));
		Packet.WriteBlock(Body.GetBytes());
		UNetConnection* BeasConnection = Session.Network.GetServerConnectionFor(Session.Client(1));
		Session.Network.GetServerDriver()->ReceivePacket(BeasConnection, Packet.TakeBytes());
		EXPECT_EQ(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning, TEXT("does not own")), 1);
	}
	EXPECT_TRUE(Abilities->GetActivatableAbilities().IsEmpty());
	EXPECT_FALSE(Abilities->HasGrantedDefaultAbilities());

	// Ada possesses it: her client restarts the character and says it is ready.
	Ada->Possess(Character);
	Session.Tick(5);
	ASSERT_EQ(Abilities->GetActivatableAbilities().Num(), 1);
	EXPECT_EQ(UTestSpawnAbility::Activations(), 1);
	EXPECT_EQ(UTestSpawnAbility::ClientActivations(), 1) << "Ada's client predicts it";
	EXPECT_EQ(Abilities->GetOwnerActor(), Character);
	EXPECT_EQ(Abilities->GetAvatarActor(), Character);

	// A second ready call (another restart) grants and activates nothing more.
	AGX_CharacterBase* AdasCopy = Session.ReplicaOf<AGX_CharacterBase>(Character, 0);
	ASSERT_NE(AdasCopy, nullptr);
	AdasCopy->Server_ClientReady();
	Session.Tick(3);
	EXPECT_EQ(Abilities->GetActivatableAbilities().Num(), 1);
	EXPECT_EQ(UTestSpawnAbility::Activations(), 1);
	EXPECT_EQ(UTestSpawnAbility::ClientActivations(), 1);
}
