// The revel across the loopback driver: clients adopt the server's revel actor, receive the member
// array and the data objects, and rebuild their id lookup from it (adds before removes); a late joiner
// keys every member by the id it got; a client cannot register.
#include "Characters/Revel/RevelTestSupport.h"

#include "CoreFramework/Players/PlayerTestSupport.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystem.h"

#include <gtest/gtest.h>

using RevelTest::FRevelContent;

namespace
{
	// Each call takes the next free revel id, so the order of calls fixes the numbers the tests
	// expect: the first member gets 0, the second 1. Registration is done by hand because the
	// fixture keeps it off at begin play.
	ATestRevelMember* RegisteredMember(UWorld* World)
	{
		ATestRevelMember* Member = World->SpawnActor<ATestRevelMember>();
		Member->Member->RegisterToRevel();
		return Member;
	}
}

TEST_F(FRevelContent, ClientsRebuildTheirLookupAddsBeforeRemoves)
{
	PlayerTest::FPlayerSession Session;
	Session.Connect();
	UTestRevelList* ServerList = RevelTest::ListOf(Session.Server);
	ASSERT_NE(ServerList, nullptr);
	ATestRevelMember* A = RegisteredMember(Session.Server);
	ATestRevelMember* B = RegisteredMember(Session.Server);
	// Nothing reaches the client until the session ticks, so the client's list and replicas are
	// looked up only after this.
	Session.Tick(3);

	UTestRevelList* ClientList = RevelTest::ListOf(Session.Client(0));
	ASSERT_NE(ClientList, nullptr);
	EXPECT_EQ(ClientList, Session.ReplicaOf<UTestRevelList>(ServerList, 0)) << "the client took the server's revel actor";
	EXPECT_EQ(RevelTest::IdsOf(ClientList), (TArray<int32>{0, 1}));
	EXPECT_EQ(ClientList->Events, (TArray<FString>{TEXT("registered 0"), TEXT("registered 1")}));
	EXPECT_EQ(ClientList->GetCount(), 2);
	EXPECT_TRUE(ClientList->RevelMemberObjectMap.IsEmpty()) << "the component map is the server's";
	// Objects are compared through their replicas, since server and client hold separate instances
	// of the same member.
	ATestRevelMember* ClientB = Session.ReplicaOf<ATestRevelMember>(B, 0);
	ASSERT_NE(ClientB, nullptr);
	EXPECT_EQ(ClientB->Member->GetRevelId().Id, 1);
	EXPECT_EQ(ClientB->Member->GetRevelMemberListComponent(), ClientList);
	EXPECT_EQ(ClientList->GetRevelMemberDataObjectByComponent(ClientB->Member), Session.ReplicaOf<UGX_RevelMemberDataObject>(
		B->Member->GetRevelMemberDataObject(), 0));
	EXPECT_EQ(ClientB->Member->GetRevelMemberDataObject(), ClientList->GetRevelMemberDataObjectByRevelId(FRevelId(1)));

	// One update that removes a member and adds another: the add is told first.
	A->Member->UnregisterFromRevel();
	// No tick falls between A's removal and C's registration, so both changes travel in one
	// update. C gets id 2, not A's old 0.
	ATestRevelMember* C = RegisteredMember(Session.Server);
	Session.Tick(3);
	EXPECT_EQ(RevelTest::IdsOf(ClientList), (TArray<int32>{1, 2}));
	// Events is never cleared, so the first two entries come from the first update and the last
	// three from the second, where 2 arrives before 0 leaves.
	EXPECT_EQ(ClientList->Events,
		(TArray<FString>{TEXT("registered 0"), TEXT("registered 1"), TEXT("registered 2"), TEXT("unregistering 0"), TEXT("unregistered 0")}));
	EXPECT_EQ(ClientList->GetRevelMemberDataObjectByRevelId(FRevelId(0)), nullptr);
	EXPECT_NE(ClientList->GetRevelMemberDataObjectByRevelId(FRevelId(2)), nullptr);
	EXPECT_EQ(Session.ReplicaOf<ATestRevelMember>(C, 0)->Member->GetRevelId().Id, 2);

	// A client cannot register, not even its copy of a member.
	ATestRevelMember* ClientA = Session.ReplicaOf<ATestRevelMember>(A, 0);
	ASSERT_NE(ClientA, nullptr);
	// A is already unregistered at this point, so the refusal cannot be taken for the one a second
	// register gets. Both counts stay at 2, for B and C.
	ClientA->Member->RegisterToRevel();
	EXPECT_FALSE(ClientA->Member->IsRegisteredToRevel());
	EXPECT_EQ(ClientList->GetCount(), 2);
	EXPECT_EQ(ServerList->GetCount(), 2);
}

TEST_F(FRevelContent, ALateJoinerKeysEveryMemberByItsId)
{
	PlayerTest::FPlayerSession Session;
	ATestRevelMember* A = RegisteredMember(Session.Server);
	ATestRevelMember* B = RegisteredMember(Session.Server);
	RegisteredMember(Session.Server);
	// B leaves with id 1 before the client connects. The joiner's array then holds ids 0 and 2 at
	// indexes 0 and 1, so a lookup keyed by index instead of id would fail below.
	B->Member->UnregisterFromRevel();
	Session.Tick(2);
	Session.Connect();
	Session.Tick(3);

	UTestRevelList* ClientList = RevelTest::ListOf(Session.Client(0));
	ASSERT_NE(ClientList, nullptr);
	EXPECT_EQ(RevelTest::IdsOf(ClientList), (TArray<int32>{0, 2}));
	// The joiner is told nothing of id 1: B was gone before its first update, so there is no add
	// and no remove to report.
	EXPECT_EQ(ClientList->Events, (TArray<FString>{TEXT("registered 0"), TEXT("registered 2")}));
	EXPECT_EQ(ClientList->GetCount(), 2);
	for (const int32 Id : {0, 2})
	{
		const UGX_RevelMemberDataObject* Data = ClientList->GetRevelMemberDataObjectByRevelId(FRevelId(Id));
		ASSERT_NE(Data, nullptr) << Id;
		EXPECT_EQ(Data->GetRevelId().Id, Id);
	}
	// An id is -1 until one is given, so a data object keyed too early would turn up under -1.
	EXPECT_EQ(ClientList->GetRevelMemberDataObjectByRevelId(FRevelId(-1)), nullptr) << "nothing was keyed before its id landed";
	EXPECT_EQ(Session.ReplicaOf<ATestRevelMember>(A, 0)->Member->GetRevelMemberDataObject(),
		ClientList->GetRevelMemberDataObjectByRevelId(FRevelId(0)));
}
