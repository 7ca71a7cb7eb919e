/*
 * Exercises tag registration, lookup, matching, hierarchy queries and tag string checks against
 * one shared tag manager. The tests reach that manager through Manager(), Tag() and Tags(); it
 * loads once, so its load messages are read from LoadLog() and not from a capture opened in a
 * test. Lookups that are meant to fail go through RequestGameplayTag with false, while Tag() fails
 * the test if the name is missing. Tags added by a test go into the shared manager, so new names
 * must not collide with those other tests expect to be absent. The last test adds tags on the main
 * thread while four reader threads look tags up and match them.
 */
#include "GameplayTags/Tags/GameplayTagTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace GameplayTagTest;

namespace
{
	TEST(GameplayTagsManager, NativeAndConfigTagsAreRegisteredOnLoad)
	{
		Manager();
		// The list mixes leaves with their parents: registering UI.Layer.Modal must also make
		// UI.Layer and UI valid tags.
		const TCHAR* Registered[] = {TEXT("UI.Layer.Modal"), TEXT("UI.Layer"), TEXT("UI"), TEXT("Triggers.Gather"), TEXT("Character.Gnome"),
			TEXT("Character.Animal.Moose"), TEXT("Character.Animal"), TEXT("Status.Burning.Hot")};
		for (const TCHAR* Name : Registered)
		{
			EXPECT_TRUE(FGameplayTag::RequestGameplayTag(FName(Name), false).IsValid()) << Name;
		}
		EXPECT_EQ(FGameplayTag(TAG_Test_UI_Layer_Modal).ToString(), FString(TEXT("UI.Layer.Modal")));
		EXPECT_EQ(TAG_Test_Triggers_Gather.GetModuleName(), FName(TEXT("KestruneGame")));

		const TSharedPtr<FGameplayTagNode> Gather = Manager().FindTagNode(Tag(TEXT("Triggers.Gather")));
		ASSERT_TRUE(Gather.IsValid());
		EXPECT_TRUE(Gather->IsNativeTag());
		EXPECT_EQ(Gather->GetDevComment(), FString(TEXT("sent when an item is gathered")));
		EXPECT_EQ(Manager().FindTagNode(Tag(TEXT("Character.Animal.Moose")))->GetDevComment(), FString(TEXT("big")));
		EXPECT_TRUE(Manager().FindTagNode(Tag(TEXT("Character.Animal.Moose")))->IsExplicitTag());
		// A parent node that exists to hold its children is registered and can be requested like a
		// leaf, but it does not count as explicit.
		EXPECT_FALSE(Manager().FindTagNode(Tag(TEXT("Character.Animal")))->IsExplicitTag());
	}

	TEST(GameplayTagsManager, MalformedConfigLinesAreSkippedWithAWarning)
	{
		Manager();
		EXPECT_FALSE(FGameplayTag::RequestGameplayTag(TEXT("Bad Tag"), false).IsValid());
		EXPECT_FALSE(FGameplayTag::RequestGameplayTag(TEXT("Trailing."), false).IsValid());
		EXPECT_FALSE(FGameplayTag::RequestGameplayTag(TEXT("Ability.Unclosed"), false).IsValid());
		// Loading happens once per process, perhaps in an earlier test, so the warnings can be
		// found in the stored load log only.
		const FString& Log = LoadLog();
		EXPECT_TRUE(Log.Contains(TEXT("\"Bad Tag\" is not valid"))) << *Log;
		EXPECT_TRUE(Log.Contains(TEXT("no member Nope"))) << *Log;
		EXPECT_TRUE(Log.Contains(TEXT("\"Trailing.\" is not valid"))) << *Log;
		// The good lines around them were all read.
		EXPECT_TRUE(FGameplayTag::RequestGameplayTag(TEXT("Status.Stunned"), false).IsValid());
	}

	TEST(GameplayTagsManager, UnknownTagLogsAndGivesTheInvalidTag)
	{
		Manager();
		FScopedLogCapture Capture(false);
		EXPECT_FALSE(FGameplayTag::RequestGameplayTag(TEXT("No.Such.Tag")).IsValid());
		EXPECT_TRUE(Capture.Contains(TEXT("No.Such.Tag was not found")));
		// Cleared so that the counts below start at zero and cover the quiet lookups alone.
		Capture.Clear();
		EXPECT_FALSE(FGameplayTag::RequestGameplayTag(TEXT("No.Such.Tag"), false).IsValid());
		EXPECT_EQ(Capture.Num(), 0);
		// An empty name gives the invalid tag without a log line even though the error report is
		// left on here, unlike No.Such.Tag above.
		EXPECT_FALSE(FGameplayTag::RequestGameplayTag(FName()).IsValid());
		EXPECT_EQ(Capture.Num(), 0);
	}

	TEST(GameplayTagsManager, NativeTagMadeAfterLoadIsRegisteredAtOnce)
	{
		Manager();
		// The name has to be unknown first, or the check after construction would prove nothing.
		EXPECT_FALSE(FGameplayTag::RequestGameplayTag(TEXT("Late.Native"), false).IsValid());
		// Constructing the object is enough to register the tag; no reload or explicit add
		// follows. The list of native tags is then searched by the address of this object.
		FNativeGameplayTag Late(FName(), FName(TEXT("KestruneGame")), FName(TEXT("Late.Native")), FString());
		EXPECT_TRUE(FGameplayTag::RequestGameplayTag(TEXT("Late.Native"), false).IsValid());
		EXPECT_EQ(Late.GetTag().ToString(), FString(TEXT("Late.Native")));
		EXPECT_TRUE(FNativeGameplayTag::GetRegisteredNativeTags().Contains(&Late));
	}

	// One row of the matching table. bMatches holds for the same tag or a parent of it, bExact for
	// the same tag alone, so bExact implies bMatches.
	struct FMatchCase
	{
		const TCHAR* Tag;
		const TCHAR* Other;
		bool bMatches;
		bool bExact;
	};

	TEST(GameplayTag, MatchingTable)
	{
		const FMatchCase Cases[] = {
			{TEXT("Character.Animal.Moose"), TEXT("Character.Animal.Moose"), true, true},
			{TEXT("Character.Animal.Moose"), TEXT("Character.Animal"), true, false},
			{TEXT("Character.Animal.Moose"), TEXT("Character"), true, false},
			{TEXT("Character.Animal"), TEXT("Character.Animal.Moose"), false, false},
			{TEXT("Character.Animal.Moose"), TEXT("Character.Animal.Bear"), false, false},
			{TEXT("Character.Plant.Moose"), TEXT("Character.Animal"), false, false},
			{TEXT("Status.Stunned"), TEXT("Character"), false, false},
			// Prefix of a name is not a parent.
			{TEXT("Character.Gnome"), TEXT("Character.Gn"), false, false},
		};
		for (const FMatchCase& Case : Cases)
		{
			SCOPED_TRACE(*FString::Printf(TEXT("%s vs %s"), Case.Tag, Case.Other));
			const FGameplayTag A = Tag(Case.Tag);
			// Requested without the registration check because Character.Gn is not a tag: B is
			// then the invalid tag, which matches nothing.
			const FGameplayTag B = FGameplayTag::RequestGameplayTag(FName(Case.Other), false);
			EXPECT_EQ(A.MatchesTag(B), Case.bMatches);
			EXPECT_EQ(A.MatchesTagExact(B), Case.bExact);
		}
		// Two invalid tags are equal in value and still do not match, so an unset tag cannot
		// satisfy a query.
		EXPECT_FALSE(FGameplayTag().MatchesTag(FGameplayTag()));
		EXPECT_FALSE(Tag(TEXT("Character")).MatchesTag(FGameplayTag()));
		// Matching any goes through parents, so Moose is accepted by way of Character.Animal; the
		// exact form below refuses that same parent.
		EXPECT_TRUE(Tag(TEXT("Character.Animal.Moose")).MatchesAny(Tags({TEXT("Status.Stunned"), TEXT("Character.Animal")})));
		EXPECT_FALSE(Tag(TEXT("Character.Animal.Moose")).MatchesAnyExact(Tags({TEXT("Character.Animal")})));
	}

	TEST(GameplayTag, ParentsChildrenAndNodeOrder)
	{
		const FGameplayTag Moose = Tag(TEXT("Character.Animal.Moose"));
		EXPECT_EQ(Moose.RequestDirectParent(), Tag(TEXT("Character.Animal")));
		// A root tag and the invalid tag both answer with the invalid tag, so walking up the
		// parents can stop on IsValid().
		EXPECT_FALSE(Tag(TEXT("Character")).RequestDirectParent().IsValid());
		EXPECT_FALSE(FGameplayTag().RequestDirectParent().IsValid());

		// The result starts with the tag itself and runs from the nearest parent to the root.
		const FGameplayTagContainer Parents = Moose.GetGameplayTagParents();
		EXPECT_EQ(Parents.ToStringSimple(), FString(TEXT("Character.Animal.Moose, Character.Animal, Character")));

		// Children depth first, siblings in alphabetical order of their last segment.
		const FGameplayTagContainer Children = Manager().RequestGameplayTagChildren(Tag(TEXT("Character")));
		// The queried tag is not in its own list of children.
		EXPECT_EQ(Children.ToStringSimple(),
			FString(TEXT("Character.Animal, Character.Animal.Bear, Character.Animal.Moose, Character.Gnome, Character.Plant, Character.Plant.Moose")));
		// HasTag still accepts Character, because the children held in the container have it as a
		// parent.
		EXPECT_TRUE(Children.HasTag(Tag(TEXT("Character"))));
		EXPECT_TRUE(Manager().RequestGameplayTagChildren(Moose).IsEmpty());

		const TSharedPtr<FGameplayTagNode> Node = Manager().FindTagNode(Tag(TEXT("Character.Animal")));
		ASSERT_TRUE(Node.IsValid());
		EXPECT_EQ(Node->GetSimpleTagName(), FName(TEXT("Animal")));
		EXPECT_EQ(Node->GetCompleteTagName(), FName(TEXT("Character.Animal")));
		ASSERT_EQ(Node->GetChildTagNodes().Num(), 2);
		EXPECT_EQ(Node->GetChildTagNodes()[0]->GetSimpleTagName(), FName(TEXT("Bear")));
		EXPECT_EQ(Node->GetParentTagNode()->GetCompleteTagName(), FName(TEXT("Character")));

		FGameplayTagContainer All;
		// With true the result is limited to explicit tags: Moose is in it, while the implied
		// parent Character.Animal is not.
		Manager().RequestAllGameplayTags(All, true);
		EXPECT_TRUE(All.HasTagExact(Moose));
		EXPECT_FALSE(All.HasTagExact(Tag(TEXT("Character.Animal"))));
	}

	struct FValidityCase
	{
		const TCHAR* Text;
		bool bValid;
	};

	TEST(GameplayTag, TagStringValidity)
	{
		const FValidityCase Cases[] = {{TEXT("A"), true}, {TEXT("A.B_c.D1"), true}, {TEXT(""), false}, {TEXT(".A"), false},
			{TEXT("A."), false}, {TEXT("A..B"), false}, {TEXT("A B"), false}, {TEXT("A,B"), false}, {TEXT("A\"B"), false},
			{TEXT("A(B)"), false}};
		for (const FValidityCase& Case : Cases)
		{
			FString Error;
			EXPECT_EQ(FGameplayTag::IsValidGameplayTagString(Case.Text, &Error), Case.bValid) << Case.Text;
			// The error text must be filled exactly when the string is refused, so callers can
			// rely on either signal.
			EXPECT_EQ(Error.IsEmpty(), Case.bValid) << Case.Text;
		}
		// Adding applies the same rule: a bad name comes back as the invalid tag.
		EXPECT_FALSE(Manager().AddNativeGameplayTag(TEXT("Not Valid")).IsValid());
	}

	TEST(GameplayTagsManager, ConcurrentLookupsWhileTagsAreAdded)
	{
		// Both tags are fetched before the threads start, so the readers share fixed values and
		// the loop tests matching and lookup only.
		const FGameplayTag Moose = Tag(TEXT("Character.Animal.Moose"));
		const FGameplayTag Animal = Tag(TEXT("Character.Animal"));
		std::atomic<bool> bStop{false};
		std::atomic<int32> Mismatches{0};
		std::vector<std::thread> Readers;
		for (int32 Thread = 0; Thread < 4; ++Thread)
		{
			Readers.emplace_back([&]() {
				while (!bStop.load())
				{
					// These three answers do not depend on the tags being added, so a single wrong
					// one means a reader saw the manager in a half-changed state.
					if (!Moose.MatchesTag(Animal) || Animal.MatchesTag(Moose) ||
						!FGameplayTag::RequestGameplayTag(TEXT("Status.Stunned"), false).IsValid())
					{
						Mismatches.fetch_add(1);
					}
				}
			});
		}
		for (int32 Index = 0; Index < 200; ++Index)
		{
			// Index % 7 spreads the tags over Group0 to Group6; index 8, for example, becomes
			// Concurrent.Group1.Tag8.
			Manager().AddNativeGameplayTag(FName(*FString::Printf(TEXT("Concurrent.Group%d.Tag%d"), Index % 7, Index)));
		}
		// The flag must be set before joining, as the readers loop until they see it. Joining must
		// come before the locals they capture by reference go away.
		bStop.store(true);
		for (std::thread& Reader : Readers)
		{
			Reader.join();
		}
		EXPECT_EQ(Mismatches.load(), 0);
		// 200 leaf tags plus the 7 group nodes made as their parents; Concurrent itself is not
		// counted.
		EXPECT_EQ(Manager().RequestGameplayTagChildren(Tag(TEXT("Concurrent"))).Num(), 207);
	}
}
