/*
 * Checks which dialogue a character's quest bundle gives for the current quest flags, and the
 * rules of the replication actor that holds those flags. The fixture registers two quests with the
 * world's quest state and gives the bundle one entry for each. Tests then set flags on the
 * replication actor and compare the name of the dialogue the bundle picks. Entries are tried in
 * array order, so the tests reorder, blank out or insert entries to show what gets passed over.
 * The last test drives the replication actor on its own, without a bundle.
 */
#include "KestruneGame/Quest/GX_CharacterQuestBundle.h"

#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "TestSupport/TestWorld.h"
#include "TidewritEditorRuntime/Quest/GX_QuestReplicationActor.h"
#include "TidewritEditorRuntime/Quest/GX_QuestStateSubsystem.h"

#include <gtest/gtest.h>

namespace
{
	// Registers the tag from code, so the tests need no tag config. SetUp asks for the same names
	// again in every fixture test.
	FGameplayTag QuestTag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	// A world with its quest state, two quests ("Quest.Test.Bridge" requires "Quest.Test.Ferry"), and a
	// bundle whose entries each have their own three dialogues.
	class CharacterQuestBundleTest : public ::testing::Test
	{
	protected:
		// A failed ASSERT here makes gtest skip the test body, which is why the tests use these
		// pointers without checking them.
		void SetUp() override
		{
			QuestState = UGX_QuestStateSubsystem::Get(World.Get());
			ASSERT_NE(QuestState, nullptr);
			Replication = UGX_QuestStateSubsystem::GetQuestReplicationActor(World.Get());
			ASSERT_NE(Replication, nullptr);
			Ferry = MakeQuest(TEXT("Quest.Test.Ferry"));
			Bridge = MakeQuest(TEXT("Quest.Test.Bridge"));
			// The requirement is stored as a tag and not as a pointer, so the ferry must have its
			// tag by now.
			Bridge->RequiredQuests.AddTag(Ferry->GetQuestTag());
			QuestState->RegisterQuest(Ferry);
			QuestState->RegisterQuest(Bridge);
			Bundle = NewObject<UGX_CharacterQuestBundle>(World.Get(), UGX_CharacterQuestBundle::StaticClass());
			// The order matters: the ferry is entry 0 and the bridge entry 1, and the tests index
			// the array that way.
			Bundle->Entries = {MakeEntry(Ferry, TEXT("Ferry")), MakeEntry(Bridge, TEXT("Bridge"))};
		}

		UGX_QuestAsset* MakeQuest(const TCHAR* Tag)
		{
			UGX_QuestAsset* Quest = NewObject<UGX_QuestAsset>(World.Get(), UGX_QuestAsset::StaticClass());
			Quest->QuestTag = QuestTag(Tag);
			return Quest;
		}

		// The prefix ends up in the object names that Current() returns: "Ferry" gives
		// Ferry_Start, Ferry_Active and Ferry_Finish. All dialogues share the world as outer, so
		// use each prefix once per world. The quest may be null.
		FGX_CharacterQuestBundleEntry MakeEntry(UGX_QuestAsset* Quest, const FString& Prefix)
		{
			FGX_CharacterQuestBundleEntry Entry;
			Entry.QuestAsset = Quest;
			Entry.QuestStartDialogue = NewObject<UGX_Dialogue>(World.Get(), UGX_Dialogue::StaticClass(), FName(*(Prefix + TEXT("_Start"))));
			Entry.QuestActiveDialogue = NewObject<UGX_Dialogue>(World.Get(), UGX_Dialogue::StaticClass(), FName(*(Prefix + TEXT("_Active"))));
			Entry.QuestFinishDialogue = NewObject<UGX_Dialogue>(World.Get(), UGX_Dialogue::StaticClass(), FName(*(Prefix + TEXT("_Finish"))));
			return Entry;
		}

		// Flags add up: setting one leaves the others as they were, and a test has to pass false
		// to clear one. A failed ASSERT leaves only this helper, so the calling test still runs
		// on.
		void Set(const UGX_QuestAsset* Quest, EGX_QuestStateFlag Flag, bool bSet = true)
		{
			ASSERT_TRUE(Replication->SetQuestFlag(Quest->GetQuestTag(), Flag, bSet));
		}

		// Gives the dialogue's name, or "none" for null, so a mismatch prints something readable
		// instead of a pointer.
		FString Current() const
		{
			const UGX_Dialogue* Dialogue = Bundle->GetCurrentDialogue(World.Get());
			return Dialogue != nullptr ? Dialogue->GetName() : FString(TEXT("none"));
		}

		FTestWorld World;
		UGX_QuestStateSubsystem* QuestState = nullptr;
		AGX_QuestReplicationActor* Replication = nullptr;
		UGX_QuestAsset* Ferry = nullptr;
		UGX_QuestAsset* Bridge = nullptr;
		UGX_CharacterQuestBundle* Bundle = nullptr;
	};

	TEST_F(CharacterQuestBundleTest, TheFirstEntryWithADialogueForItsQuestStateWins)
	{
		// With no flag set neither entry speaks, not even the ferry's start dialogue: having no
		// requirements is not enough without PendingActivation.
		EXPECT_EQ(Current(), TEXT("none"));

		// The first quest completed, the second active: the second entry's active dialogue.
		Set(Ferry, EGX_QuestStateFlag::Completed);
		Set(Bridge, EGX_QuestStateFlag::Active);
		// A completed quest matches none of its three dialogues, so the search moves past the
		// ferry although they are all set.
		EXPECT_EQ(Current(), TEXT("Bridge_Active"));

		// Ready for turn-in wins over active.
		Set(Bridge, EGX_QuestStateFlag::ReadyForTurnIn);
		// The bridge now carries Active and ReadyForTurnIn together.
		EXPECT_EQ(Current(), TEXT("Bridge_Finish"));

		// A pending quest that may be activated gives its start dialogue, even when ready for turn-in.
		Set(Bridge, EGX_QuestStateFlag::PendingActivation);
		// The completed ferry meets the bridge's requirement; the next test covers the opposite
		// case.
		EXPECT_TRUE(QuestState->CanActivateQuest(Bridge->GetQuestTag()));
		EXPECT_EQ(Current(), TEXT("Bridge_Start"));
	}

	TEST_F(CharacterQuestBundleTest, APendingQuestThatCannotStartFallsThroughToItsOtherStates)
	{
		// The bridge requires the ferry, which is only active.
		Set(Ferry, EGX_QuestStateFlag::Active);
		// Puts the bridge first. In the original order Ferry_Active would win at once and the
		// bridge's entry would never be reached.
		Bundle->Entries = {Bundle->Entries[1], Bundle->Entries[0]};
		Set(Bridge, EGX_QuestStateFlag::PendingActivation);
		EXPECT_FALSE(QuestState->CanActivateQuest(Bridge->GetQuestTag()));
		// The bridge has no flag besides the refused pending one, so its entry yields nothing and
		// the ferry's is used.
		EXPECT_EQ(Current(), TEXT("Ferry_Active"));
		Set(Bridge, EGX_QuestStateFlag::Active);
		// Still pending and still refused, but the same entry now also matches as active.
		EXPECT_EQ(Current(), TEXT("Bridge_Active"));

		// Once the ferry is done the bridge may start.
		Set(Ferry, EGX_QuestStateFlag::Completed);
		// Only the ferry changed: the bridge's pending flag is still set from above and now beats
		// its active flag.
		EXPECT_EQ(Current(), TEXT("Bridge_Start"));
	}

	TEST_F(CharacterQuestBundleTest, EntriesWithoutADialogueOrQuestAreSkipped)
	{
		// Both quests are active, so a bridge dialogue can only appear if the ferry's entry was
		// passed over.
		Set(Ferry, EGX_QuestStateFlag::Active);
		Set(Bridge, EGX_QuestStateFlag::Active);
		Bundle->Entries[0].QuestActiveDialogue = nullptr;
		EXPECT_EQ(Current(), TEXT("Bridge_Active"));

		FGX_CharacterQuestBundleEntry NoQuest = MakeEntry(nullptr, TEXT("NoQuest"));
		// Inserted at the front so that it is tried before the entries that could answer.
		Bundle->Entries.Insert(NoQuest, 0);
		EXPECT_EQ(Current(), TEXT("Bridge_Active"));

		// An asset whose tag is empty says nothing either.
		FGX_CharacterQuestBundleEntry Untagged = MakeEntry(NewObject<UGX_QuestAsset>(World.Get(), UGX_QuestAsset::StaticClass()), TEXT("Untagged"));
		Bundle->Entries.Insert(Untagged, 0);
		EXPECT_EQ(Current(), TEXT("Bridge_Active"));
	}

	TEST_F(CharacterQuestBundleTest, NoDialogueWithoutAContextOrAReplicationActor)
	{
		// Gives the bundle an answer, so the null results below come from the missing context or
		// actor and not from missing flags.
		Set(Ferry, EGX_QuestStateFlag::Active);
		EXPECT_EQ(Bundle->GetCurrentDialogue(nullptr), nullptr);
		UGX_CharacterQuestBundle* Empty = NewObject<UGX_CharacterQuestBundle>(World.Get(), UGX_CharacterQuestBundle::StaticClass());
		EXPECT_EQ(Empty->GetCurrentDialogue(World.Get()), nullptr);

		ASSERT_TRUE(Replication->Destroy());
		// The lookup reports the loss and does not spawn a replacement.
		EXPECT_EQ(UGX_QuestStateSubsystem::GetQuestReplicationActor(World.Get()), nullptr);
		EXPECT_EQ(Bundle->GetCurrentDialogue(World.Get()), nullptr);
	}

	TEST(QuestReplicationActor, FlagsAreIndependentAndOnlyTheAuthorityChangesThem)
	{
		FTestWorld World;
		AGX_QuestReplicationActor* Actor = UGX_QuestStateSubsystem::GetQuestReplicationActor(World.Get());
		ASSERT_NE(Actor, nullptr);
		EXPECT_TRUE(Actor->bReplicates);
		const FGameplayTag Tag = QuestTag(TEXT("Quest.Test.Flags"));
		EXPECT_TRUE(Actor->SetQuestFlag(Tag, EGX_QuestStateFlag::Active, true));
		EXPECT_TRUE(Actor->SetQuestFlag(Tag, EGX_QuestStateFlag::ReadyForTurnIn, true));
		EXPECT_TRUE(Actor->IsQuestActive(Tag));
		EXPECT_TRUE(Actor->IsQuestReadyForTurnIn(Tag));
		EXPECT_FALSE(Actor->IsQuestCompleted(Tag));
		EXPECT_TRUE(Actor->SetQuestFlag(Tag, EGX_QuestStateFlag::Active, false));
		EXPECT_FALSE(Actor->IsQuestActive(Tag));
		EXPECT_TRUE(Actor->SetQuestFlag(Tag, EGX_QuestStateFlag::ReadyForTurnIn, false));
		// Clearing the last flag of a quest removes its record, so no empty states are left
		// behind.
		EXPECT_TRUE(Actor->GetQuestStates().IsEmpty());
		EXPECT_FALSE(Actor->SetQuestFlag(FGameplayTag(), EGX_QuestStateFlag::Active, true));

		// Takes authority away from the actor: the write must then return false and leave the
		// state as it was.
		Actor->SetRole(ROLE_SimulatedProxy);
		EXPECT_FALSE(Actor->SetQuestFlag(Tag, EGX_QuestStateFlag::Completed, true));
		EXPECT_FALSE(Actor->IsQuestCompleted(Tag));
	}
}
