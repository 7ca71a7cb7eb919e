// Identities across the loopback driver: the server decides, a client receives each character's
// identity once (when the character first reaches it) and resolves its own runtime object, and a client
// never draws an identity of its own.
#include "Characters/Identity/IdentityTestSupport.h"

#include "CoreFramework/Players/PlayerTestSupport.h"
#include "Core/Math/MathUtility.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentitySubsystem.h"

#include <gtest/gtest.h>

using IdentityTest::FIdentityContent;

TEST_F(FIdentityContent, AClientReceivesEachIdentityOnce)
{
	PlayerTest::FPlayerSession Session;
	Session.Connect();
	FMath::RandInit(3);
	const FGX_OrvelIdentityDescription Hjortur(EGX_OrvelIdentityType::AuthoredOrvel, FName(TEXT("Hjortur")));
	ATestIdentityCharacter* Gnome = IdentityTest::SpawnIdentityCharacter(Session.Server, ATestIdentityGnome::StaticClass(), nullptr);
	ATestIdentityCharacter* Orvel = IdentityTest::SpawnIdentityCharacter(Session.Server, ATestIdentityCharacter::StaticClass(),
		IdentityTest::KindOf(IdentityTest::MooseTag()), &Hjortur);
	ASSERT_TRUE(Gnome && Orvel);
	const FGX_OrvelIdentityDescription Drawn = Gnome->Identity->GetIdentityDescription();
	ASSERT_TRUE(Drawn.HasIdentity());
	Session.Tick(3);

	UGX_OrvelIdentitySubsystem* ClientIdentities = UGX_OrvelIdentitySubsystem::Get(Session.Client(0));
	ASSERT_NE(ClientIdentities, nullptr);
	for (ATestIdentityCharacter* Character : {Gnome, Orvel})
	{
		ATestIdentityCharacter* Replica = Session.ReplicaOf<ATestIdentityCharacter>(Character, 0);
		ASSERT_NE(Replica, nullptr);
		const FGX_OrvelIdentityDescription& Received = Replica->Identity->GetIdentityDescription();
		EXPECT_EQ(Received, Character->Identity->GetIdentityDescription());
		EXPECT_EQ(Replica->Identity->Updates, 1) << *Received.IdentityName.ToString();
		ASSERT_NE(Replica->Identity->CharacterIdentityData, nullptr);
		EXPECT_EQ(Replica->Identity->CharacterIdentityData, ClientIdentities->GetOrvelIdentity(Received)) << "the client's own object";
		EXPECT_NE(Replica->Identity->CharacterIdentityData, Character->Identity->CharacterIdentityData);
		EXPECT_EQ(Replica->Identity->CharacterIdentityData->OrvelDisplayName.ToString(),
			Character->Identity->CharacterIdentityData->OrvelDisplayName.ToString());
	}

	// Sent once: a later change stays on the server for clients that have the character, and reaches
	// those that get it afterwards.
	Gnome->Identity->SetIdentity(Hjortur);
	Session.Tick(3);
	ATestIdentityCharacter* Replica = Session.ReplicaOf<ATestIdentityCharacter>(Gnome, 0);
	EXPECT_EQ(Replica->Identity->GetIdentityDescription(), Drawn);
	EXPECT_EQ(Replica->Identity->Updates, 1);
	Session.Connect();
	Session.Tick(3);
	ATestIdentityCharacter* LateReplica = Session.ReplicaOf<ATestIdentityCharacter>(Gnome, 1);
	ASSERT_NE(LateReplica, nullptr);
	EXPECT_EQ(LateReplica->Identity->GetIdentityDescription(), Hjortur);
	EXPECT_EQ(LateReplica->Identity->Updates, 1);
}

TEST_F(FIdentityContent, AClientNeverAssignsAnIdentity)
{
	PlayerTest::FPlayerSession Session;
	Session.Connect();
	// The server's gnome gets no name (the list is empty while it spawns); the client's gnome list is full.
	const FGX_OrvelIdentityList Gnomes = Collection->GnomeIdentityList;
	Collection->GnomeIdentityList.Empty();
	ATestIdentityCharacter* Gnome = IdentityTest::SpawnIdentityCharacter(Session.Server, ATestIdentityGnome::StaticClass(), nullptr);
	Collection->GnomeIdentityList = Gnomes;
	ASSERT_NE(Gnome, nullptr);
	ASSERT_FALSE(Gnome->Identity->GetIdentityDescription().HasIdentity());
	Session.Tick(3);

	ATestIdentityCharacter* Replica = Session.ReplicaOf<ATestIdentityCharacter>(Gnome, 0);
	ASSERT_NE(Replica, nullptr);
	EXPECT_FALSE(Replica->HasAuthority());
	EXPECT_EQ(Replica->GetCharacterTag(), IdentityTest::GnomeTag()) << "a gnome on the client too";
	EXPECT_EQ(Replica->Identity->GetIdentityRuntimeData(), nullptr);
	EXPECT_FALSE(Replica->Identity->GetIdentityDescription().HasIdentity());
	EXPECT_EQ(Replica->Identity->Updates, 0);
	EXPECT_FALSE(Gnome->Identity->GetIdentityDescription().HasIdentity()) << "nor is the server told of one";
}
