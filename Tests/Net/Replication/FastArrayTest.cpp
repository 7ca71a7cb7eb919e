/*
 * Tests how a list whose items are marked dirty one by one travels from a server to its clients.
 * The first test works on a bare list and looks only at ids and keys. The others edit the list of
 * a server actor, tick the session, and compare the client's items and the callbacks recorded in
 * Events. An edit needs both a mark and a tick before a client shows it.
 */
#include "Net/Replication/NetTestTypes.h"

#include <gtest/gtest.h>

namespace
{
	// The item is filled before it is marked. The reference points into the array, so a later add
	// or removal can leave it dangling.
	FNetTestItem& AddItem(FNetTestList& List, const TCHAR* Name, int32 Value)
	{
		FNetTestItem& Item = List.Items.AddDefaulted_GetRef();
		Item.Name = Name;
		Item.Value = Value;
		List.MarkItemDirty(Item);
		return Item;
	}

	TArray<FString> Names(const FNetTestList& List)
	{
		TArray<FString> Out;
		for (const FNetTestItem& Item : List.Items)
		{
			Out.Add(FString::Printf(TEXT("%s=%d"), *Item.Name, Item.Value));
		}
		return Out;
	}
}

TEST(FastArray, MarkItemDirtyGivesIdsAndGrowsKeys)
{
	FNetTestList List;
	FNetTestItem Item;
	EXPECT_EQ(Item.ReplicationID, INDEX_NONE);
	EXPECT_EQ(Item.ReplicationKey, INDEX_NONE);
	EXPECT_EQ(Item.MostRecentArrayReplicationKey, INDEX_NONE);
	const int32 ArrayKey = List.GetArrayReplicationKey();
	List.MarkItemDirty(Item);
	const int32 Id = Item.ReplicationID;
	EXPECT_NE(Id, INDEX_NONE);
	EXPECT_EQ(Item.ReplicationKey, 0);
	List.MarkItemDirty(Item);
	EXPECT_EQ(Item.ReplicationID, Id) << "an id is given once";
	EXPECT_EQ(Item.ReplicationKey, 1);
	FNetTestItem Other;
	List.MarkItemDirty(Other);
	EXPECT_NE(Other.ReplicationID, Id);
	List.MarkArrayDirty();
	// Four marks since ArrayKey was read, each adding 1: two for Item, one for Other and one for
	// the array.
	EXPECT_EQ(List.GetArrayReplicationKey(), ArrayKey + 4);
}

TEST(FastArray, ClientCallbacksForAddChangeAndRemoveInOrder)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>();
	FNetTestList& List = Actor->Component->List;
	AddItem(List, TEXT("a"), 1);
	AddItem(List, TEXT("b"), 2);
	Session.Tick();
	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);
	FNetTestList& ClientList = Replica->Component->List;
	EXPECT_EQ(ClientList.Events, TArray<FString>({TEXT("add 0 (a)"), TEXT("add 1 (b)")}));
	EXPECT_EQ(Names(ClientList), TArray<FString>({TEXT("a=1"), TEXT("b=2")}));
	EXPECT_EQ(ClientList.Items[0].ReplicationID, List.Items[0].ReplicationID);
	const int32 NotifiesAfterAdd = Replica->Component->ListNotifies;
	EXPECT_GE(NotifiesAfterAdd, 1);

	// Nothing changed: nothing is sent, no callback runs.
	ClientList.Events.Reset();
	Session.Tick(2);
	EXPECT_TRUE(ClientList.Events.IsEmpty());
	EXPECT_EQ(Replica->Component->ListNotifies, NotifiesAfterAdd);

	// Remove "a", change "b", add "c" in one update.
	List.Items.RemoveAt(0);
	// A removed item is no longer there to be marked, so the array is marked instead.
	List.MarkArrayDirty();
	List.Items[0].Value = 20;
	List.MarkItemDirty(List.Items[0]);
	AddItem(List, TEXT("c"), 3);
	Session.Tick();
	// The callbacks come as remove, add, change, although the edits were made as remove, change,
	// add. The removal names the old index of "a", 0; the others name places in the new list, "b"
	// at 0 and "c" at 1.
	EXPECT_EQ(ClientList.Events, TArray<FString>({TEXT("remove 0 (a)"), TEXT("add 1 (c)"), TEXT("change 0 (b)")}));
	EXPECT_EQ(Names(ClientList), TArray<FString>({TEXT("b=20"), TEXT("c=3")}));

	// A change that is not marked dirty is not sent.
	List.Items[1].Value = 30;
	ClientList.Events.Reset();
	Session.Tick();
	EXPECT_TRUE(ClientList.Events.IsEmpty());
	EXPECT_EQ(ClientList.Items[1].Value, 3);
}

TEST(FastArray, LateJoinerReceivesTheWholeList)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>();
	FNetTestList& List = Actor->Component->List;
	AddItem(List, TEXT("a"), 1);
	AddItem(List, TEXT("b"), 2);
	Session.Tick();
	List.Items.RemoveAt(0);
	List.MarkArrayDirty();
	Session.Tick();

	const int32 Late = Session.AddClient();
	Session.Tick();
	ANetTestActor* LateCopy = Session.ReplicaOf<ANetTestActor>(Actor, Late);
	ASSERT_NE(LateCopy, nullptr);
	// The late client sees "b" as its first item and hears nothing of "a", which left before it
	// joined.
	EXPECT_EQ(LateCopy->Component->List.Events, TArray<FString>({TEXT("add 0 (b)")}));
	EXPECT_EQ(Names(LateCopy->Component->List), TArray<FString>({TEXT("b=2")}));
	EXPECT_EQ(Names(Session.ReplicaOf<ANetTestActor>(Actor, 0)->Component->List), TArray<FString>({TEXT("b=2")}));
}

TEST(FastArray, OneUpdateRemovingSeveralItemsKeepsTheOthers)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>();
	FNetTestList& List = Actor->Component->List;
	AddItem(List, TEXT("a"), 1);
	AddItem(List, TEXT("b"), 2);
	AddItem(List, TEXT("c"), 3);
	AddItem(List, TEXT("d"), 4);
	Session.Tick();
	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);
	FNetTestList& ClientList = Replica->Component->List;
	ASSERT_EQ(Names(ClientList), TArray<FString>({TEXT("a=1"), TEXT("b=2"), TEXT("c=3"), TEXT("d=4")}));

	// Items 2 and 0 ("c" and "a") leave in the same update.
	List.Items.RemoveAt(2);
	// The higher index goes first: the list is now a, b, d and index 0 is still "a". The other way
	// round, index 2 would be "d".
	List.Items.RemoveAt(0);
	List.MarkArrayDirty();
	ClientList.Events.Reset();
	Session.Tick();
	EXPECT_EQ(Names(ClientList), TArray<FString>({TEXT("b=2"), TEXT("d=4")}));
	// Both indices are places in the list before the update: "c" is at 2 although "a" leaves too.
	EXPECT_EQ(ClientList.Events, TArray<FString>({TEXT("remove 0 (a)"), TEXT("remove 2 (c)")}));
}
