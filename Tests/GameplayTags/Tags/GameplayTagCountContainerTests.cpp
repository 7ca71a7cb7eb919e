/*
 * Checks how a count container adds up tag counts and which events it sends when they change. A
 * change to one tag also moves the totals of its parents, while explicit counts belong to the tag
 * itself. FEventLog turns broadcasts into lines of text, so a test can compare their content and
 * their order together. Other listeners read counts or register further events during a broadcast.
 */
#include "GameplayTags/Tags/GameplayTagCountContainer.h"
#include "GameplayTags/Tags/GameplayTagTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GameplayTagTest;

namespace
{
	struct FEventLog
	{
		std::vector<FString> Lines;
		// The listener keeps this log's address and the Kind pointer, so the log must stay in
		// place, and the text must stay alive, for as long as counts can change.
		void Bind(FOnGameplayEffectTagCountChanged& Event, const TCHAR* Kind)
		{
			Event.AddLambda([this, Kind](const FGameplayTag Tag, int32 Count) {
				Lines.push_back(FString::Printf(TEXT("%s %s=%d"), Kind, *Tag.ToString(), Count));
			});
		}
	};

	TEST(GameplayTagCountContainer, ExplicitAndParentCounts)
	{
		FGameplayTagCountContainer Counts;
		const FGameplayTag Moose = Tag(TEXT("Character.Animal.Moose"));
		const FGameplayTag Bear = Tag(TEXT("Character.Animal.Bear"));
		const FGameplayTag Animal = Tag(TEXT("Character.Animal"));

		// The result tells whether the set of explicit tags changed, not whether a count did:
		// going from 0 to 2 returns true, going from 2 to 3 returns false.
		EXPECT_TRUE(Counts.UpdateTagCount(Moose, 2));
		EXPECT_FALSE(Counts.UpdateTagCount(Moose, 1)) << "already explicit: the set did not change";
		EXPECT_TRUE(Counts.UpdateTagCount(Bear, 1));
		EXPECT_EQ(Counts.GetExplicitTagCount(Moose), 3);
		EXPECT_EQ(Counts.GetExplicitTagCount(Animal), 0);
		// The parent total is 3 for Moose plus 1 for Bear, although Animal itself was never added.
		EXPECT_EQ(Counts.GetTagCount(Animal), 4);
		EXPECT_EQ(Counts.GetTagCount(Tag(TEXT("Character"))), 4);
		EXPECT_TRUE(Counts.HasMatchingGameplayTag(Animal));
		EXPECT_EQ(Counts.GetExplicitGameplayTags(), Tags({TEXT("Character.Animal.Moose"), TEXT("Character.Animal.Bear")}));
		EXPECT_TRUE(Counts.HasAllMatchingGameplayTags(Tags({TEXT("Character"), TEXT("Character.Animal.Bear")})));
		EXPECT_FALSE(Counts.HasAnyMatchingGameplayTags(Tags({TEXT("Status"), TEXT("Character.Gnome")})));

		// Removing more than there is stops at zero and changes the parents only by what was there.
		EXPECT_TRUE(Counts.UpdateTagCount(Moose, -10));
		// Only the 3 that existed are taken off, so Animal drops from 4 to 1, which is Bear's
		// share.
		EXPECT_EQ(Counts.GetExplicitTagCount(Moose), 0);
		EXPECT_EQ(Counts.GetTagCount(Animal), 1);
		EXPECT_FALSE(Counts.UpdateTagCount(Moose, -1));
		EXPECT_EQ(Counts.GetTagCount(Animal), 1);
		EXPECT_FALSE(Counts.GetExplicitGameplayTags().HasTagExact(Moose));

		// SetTagCount takes the new total, not a difference: Animal becomes 1 + 5 = 6 and returns
		// to 1 once Moose is set to 0.
		EXPECT_TRUE(Counts.SetTagCount(Moose, 5));
		EXPECT_EQ(Counts.GetTagCount(Animal), 6);
		EXPECT_TRUE(Counts.SetTagCount(Moose, 0));
		EXPECT_EQ(Counts.GetTagCount(Animal), 1);
		// An invalid tag and a change of zero both count as no change.
		EXPECT_FALSE(Counts.UpdateTagCount(FGameplayTag(), 1));
		EXPECT_FALSE(Counts.UpdateTagCount(Bear, 0));

		// The container overload applies the change to each tag. Both lie below Status, which
		// therefore reaches 2.
		Counts.UpdateTagCount(Tags({TEXT("Status.Stunned"), TEXT("Status.Burning.Hot")}), 1);
		EXPECT_EQ(Counts.GetTagCount(Tag(TEXT("Status"))), 2);
		Counts.Reset();
		EXPECT_EQ(Counts.GetTagCount(Tag(TEXT("Status"))), 0);
		EXPECT_TRUE(Counts.GetExplicitGameplayTags().IsEmpty());
	}

	TEST(GameplayTagCountContainer, EventsForTagAndParentsAfterAllCountsChanged)
	{
		FGameplayTagCountContainer Counts;
		const FGameplayTag Moose = Tag(TEXT("Character.Animal.Moose"));
		const FGameplayTag Bear = Tag(TEXT("Character.Animal.Bear"));
		const FGameplayTag Animal = Tag(TEXT("Character.Animal"));
		FEventLog Log;
		Log.Bind(Counts.RegisterGameplayTagEvent(Animal, EGameplayTagEventType::NewOrRemoved), TEXT("new/removed"));
		Log.Bind(Counts.RegisterGameplayTagEvent(Animal, EGameplayTagEventType::AnyCountChange), TEXT("any"));
		Log.Bind(Counts.RegisterGenericGameplayEvent(), TEXT("generic"));
		// A listener sees every count already updated, its own tag's parents included.
		int32 CharacterCountSeen = -1;
		// The start value of -1 cannot be mistaken for a count, so it reveals a listener that was
		// not called.
		Counts.RegisterGameplayTagEvent(Moose).AddLambda([&](const FGameplayTag, int32) {
			CharacterCountSeen = Counts.GetTagCount(Tag(TEXT("Character")));
		});

		Counts.UpdateTagCount(Moose, 1);
		EXPECT_EQ(CharacterCountSeen, 1);
		// The changed tag reports first, then its parents from the nearest up. Within Animal the
		// order is new/removed, any, generic.
		const std::vector<FString> AfterFirst = {TEXT("generic Character.Animal.Moose=1"), TEXT("new/removed Character.Animal=1"),
			TEXT("any Character.Animal=1"), TEXT("generic Character.Animal=1"), TEXT("generic Character=1")};
		EXPECT_EQ(Log.Lines, AfterFirst);

		Log.Lines.clear();
		Counts.UpdateTagCount(Bear, 1);
		// Animal goes from 1 to 2 without leaving or reaching zero, so only its any-change event
		// fires. Character also goes from 1 to 2 and stays silent, because the generic event
		// follows the same zero rule for parents.
		const std::vector<FString> AfterSecond = {TEXT("generic Character.Animal.Bear=1"), TEXT("any Character.Animal=2")};
		EXPECT_EQ(Log.Lines, AfterSecond);

		Log.Lines.clear();
		Counts.UpdateTagCount(Moose, -1);
		Counts.UpdateTagCount(Bear, -1);
		// Removing Moose leaves Animal at 1 and triggers just the any-change event. Removing Bear
		// takes it to 0, which brings back the new/removed and generic lines.
		const std::vector<FString> AfterRemoval = {TEXT("generic Character.Animal.Moose=0"), TEXT("any Character.Animal=1"),
			TEXT("generic Character.Animal.Bear=0"), TEXT("new/removed Character.Animal=0"), TEXT("any Character.Animal=0"),
			TEXT("generic Character.Animal=0"), TEXT("generic Character=0")};
		EXPECT_EQ(Log.Lines, AfterRemoval);
	}

	TEST(GameplayTagCountContainer, ListenerMayRegisterMoreEventsWhileCalled)
	{
		FGameplayTagCountContainer Counts;
		const FGameplayTag Moose = Tag(TEXT("Character.Animal.Moose"));
		int32 Calls = 0;
		Counts.RegisterGameplayTagEvent(Moose).AddLambda([&](const FGameplayTag, int32) {
			++Calls;
			// Growing the event map from inside a broadcast must not disturb it.
			for (const TCHAR* Name : {TEXT("Status.Stunned"), TEXT("Status.Burning"), TEXT("Status.Burning.Hot"), TEXT("Character.Gnome"),
					 TEXT("UI.Layer.Modal"), TEXT("Triggers.Gather"), TEXT("Character.Plant.Moose"), TEXT("Character.Plant")})
			{
				Counts.RegisterGameplayTagEvent(Tag(Name), EGameplayTagEventType::AnyCountChange).AddLambda([](const FGameplayTag, int32) {});
			}
		});
		Counts.UpdateTagCount(Moose, 1);
		Counts.UpdateTagCount(Moose, -1);
		// Moose goes from 0 to 1 and back to 0, so its listener must run twice, the second time
		// after the map has grown.
		EXPECT_EQ(Calls, 2);
	}
}
