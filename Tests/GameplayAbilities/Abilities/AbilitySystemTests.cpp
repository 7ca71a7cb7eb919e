// The ability system component: counted owned tags, the component lookup of an actor, and granted
// abilities activated by code and by input id, with their tags, blocks and ends.
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AbilitySystemBlueprintLibrary.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilitySystemGlobals.h"
#include "GameplayAbilities/AbilitySystemInterface.h"
#include "GameplayAbilities/GameplayAbility.h"
#include "GameplayAbilities/Abilities/AbilityTestTags.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

// An ability that records what happens to it; it runs until ended unless bEndAtOnce.
class UAbilityTestRecorder : public UGameplayAbility
{
	KCLASS(UAbilityTestRecorder, UGameplayAbility)

public:
	using UGameplayAbility::EndAbility;
	// Makes ActivateAbility finish the ability itself, so the end happens while TryActivateAbility
	// is still on the stack.
	bool bEndAtOnce = false;
	// Makes the ability take away its own grant from inside ActivateAbility, the hardest moment
	// for the component to drop a spec.
	bool bClearSelfOnActivate = false;
	// Log of callbacks in call order. Tests compare the whole list, so an extra, missing or
	// reordered call fails them.
	std::vector<FString> Events;

	// Input callbacks only log. A press that starts the ability leaves no "pressed" here, which
	// lets a test tell starting from reaching a running ability.
	void InputPressed(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*) override { Events.push_back(TEXT("pressed")); }
	void InputReleased(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*) override { Events.push_back(TEXT("released")); }
	void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled) override
	{
		// Asked before the base call, since the ability is no longer active afterwards. The guard
		// also keeps an end call on an idle ability out of the log, so each entry stands for a run
		// that really stopped.
		if (IsActive())
		{
			Events.push_back(bWasCancelled ? TEXT("cancelled") : TEXT("ended"));
		}
		Super::EndAbility(Handle, ActorInfo, bWasCancelled);
	}

protected:
	// Logs first, so "activated" precedes whatever the flags trigger. With neither flag set
	// nothing ends the ability here and it stays active until a test ends or clears it.
	void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override
	{
		Events.push_back(TEXT("activated"));
		if (bClearSelfOnActivate)
		{
			// The spec being cleared is the one currently activating. The component has to cancel
			// this run and still return through this function before the spec can go.
			GetAbilitySystemComponentFromActorInfo()->ClearAbility(Handle);
		}
		if (bEndAtOnce)
		{
			// Passes false for bWasCancelled, so the log reads "ended" and not "cancelled".
			EndAbility(Handle, ActorInfo, false);
		}
	}
};

// An actor whose abilities live on another actor's component.
class AAbilityTestProxyActor : public AActor, public IAbilitySystemInterface
{
	KCLASS(AAbilityTestProxyActor, AActor)

public:
	// Returned as it is by the interface. It stays null until a test points it at another actor's
	// component.
	UAbilitySystemComponent* Answer = nullptr;
	UAbilitySystemComponent* GetAbilitySystemComponent() const override { return Answer; }
};

namespace
{
	using AbilityTest::Tag;
	using AbilityTest::Tags;

	// Gives each test a fresh world holding one plain actor with one registered ability system
	// component. Tests grant recorder abilities through Grant, drive them through Component, and
	// then compare the recorder's log with the component's specs and tags.
	class AbilitySystemTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Owner = World->SpawnActor<AActor>();
			// A fatal failure in SetUp makes googletest skip the test body, so tests may use Owner
			// and Component without checking them again.
			ASSERT_NE(Owner, nullptr);
			// Owner is the outer object, which ties the component to the actor; lookups by actor
			// and the avatar check depend on that.
			Component = NewObject<UAbilitySystemComponent>(Owner);
			ASSERT_NE(Component, nullptr);
			Component->RegisterComponent();
		}

		// Grants a recorder ability and answers its running instance.
		UAbilityTestRecorder* Grant(FGameplayAbilitySpecHandle& OutHandle, int32 InputID = INDEX_NONE)
		{
			// InputID goes into the spec. The default INDEX_NONE leaves the grant unbound, so
			// input calls do not select it.
			OutHandle = Component->GiveAbility(FGameplayAbilitySpec(UAbilityTestRecorder::StaticClass(), 1, InputID));
			const FGameplayAbilitySpec* Spec = Component->FindAbilitySpecFromHandle(OutHandle);
			// Answers null if the grant was refused or the instance has another type, so callers
			// assert on it. Flags and tags set on the result affect this grant alone, which lets
			// two grants of the same class behave differently within one test.
			return Spec ? Cast<UAbilityTestRecorder>(Spec->GetPrimaryInstance()) : nullptr;
		}

		FTestWorld World;
		AActor* Owner = nullptr;
		UAbilitySystemComponent* Component = nullptr;
	};
}

TEST_F(AbilitySystemTest, LooseTagsAreCountedWithTheirParentsAndAnnounceWhenTheyComeAndGo)
{
	const FGameplayTag Stunned = Tag(TEXT("AbilityTest.Status.Stunned"));
	const FGameplayTag Status = Tag(TEXT("AbilityTest.Status"));
	std::vector<int32> Announced;
	// The callback receives the new count. It captures a local by reference, so the counting has
	// to happen while this test body runs.
	Component->RegisterGameplayTagEvent(Stunned).AddLambda([&Announced](const FGameplayTag, int32 Count) { Announced.push_back(Count); });

	Component->AddLooseGameplayTag(Stunned);
	Component->AddLooseGameplayTag(Stunned);
	EXPECT_TRUE(Component->HasMatchingGameplayTag(Status)) << "a child counts for its parent";
	EXPECT_EQ(Component->GetTagCount(Stunned), 2);
	EXPECT_TRUE(Component->GetOwnedGameplayTags().HasTagExact(Stunned));
	EXPECT_FALSE(Component->GetOwnedGameplayTags().HasTagExact(Status)) << "only explicit tags are owned";

	Component->RemoveLooseGameplayTag(Stunned);
	EXPECT_TRUE(Component->HasMatchingGameplayTag(Stunned)) << "two adds need two removes";
	// One add is left at this point, so removing five asks for more than there is and must stop at
	// zero.
	Component->RemoveLooseGameplayTag(Stunned, 5);
	EXPECT_FALSE(Component->HasMatchingGameplayTag(Stunned));
	EXPECT_EQ(Component->GetTagCount(Stunned), 0) << "counts never go below zero";
	// Shows that the surplus was not remembered: had the count dropped to -4, this add would give
	// -3 instead of 1.
	Component->AddLooseGameplayTag(Stunned);
	EXPECT_EQ(Component->GetTagCount(Stunned), 1);
	// Only changes between none and some are announced. The counts run 1, 2, 1, 0, 1, and the
	// steps to 2 and back to 1 are silent, which leaves 1, 0, 1. The check stands before the reset
	// below, so that change is not in the list.
	EXPECT_EQ(Announced, (std::vector<int32>{1, 0, 1}));

	// Setting the count directly must also withdraw what the child contributed to its parent,
	// hence the check on Status.
	Component->SetLooseGameplayTagCount(Stunned, 0);
	EXPECT_FALSE(Component->HasMatchingGameplayTag(Status));
}

TEST_F(AbilitySystemTest, AnActorsComponentIsFoundThroughItsInterfaceFirstThenAmongItsComponents)
{
	EXPECT_EQ(UAbilitySystemBlueprintLibrary::GetAbilitySystemComponent(Owner), Component);
	// Owner is a plain actor without the interface, and false turns off the search through its
	// components, so neither route can find anything.
	EXPECT_EQ(UAbilitySystemGlobals::GetAbilitySystemComponentFromActor(Owner, false), nullptr) << "no interface and no search";
	EXPECT_EQ(UAbilitySystemBlueprintLibrary::GetAbilitySystemComponent(nullptr), nullptr);
	EXPECT_EQ(UAbilitySystemBlueprintLibrary::GetAbilitySystemComponent(World->SpawnActor<AActor>()), nullptr);

	AAbilityTestProxyActor* Proxy = World->SpawnActor<AAbilityTestProxyActor>();
	ASSERT_NE(Proxy, nullptr);
	// The proxy gets a component of its own so that the two routes give different answers. Without
	// it, the next check could not show which one takes precedence.
	UAbilitySystemComponent* OwnComponent = NewObject<UAbilitySystemComponent>(Proxy);
	OwnComponent->RegisterComponent();
	Proxy->Answer = Component;
	EXPECT_EQ(UAbilitySystemBlueprintLibrary::GetAbilitySystemComponent(Proxy), Component) << "the interface wins over its own component";
	EXPECT_EQ(UAbilitySystemGlobals::GetAbilitySystemComponentFromActor(Proxy, false), Component);

	// Kept for the end, because the proxy checks above still need Owner's component.
	Owner->Destroy();
	EXPECT_EQ(UAbilitySystemBlueprintLibrary::GetAbilitySystemComponent(Owner), nullptr) << "a destroyed actor has none";
}

TEST_F(AbilitySystemTest, AGrantedAbilityRunsWithItsOwnedTagsUntilItEnds)
{
	FGameplayAbilitySpecHandle Handle;
	UAbilityTestRecorder* Ability = Grant(Handle);
	ASSERT_TRUE(Handle.IsValid());
	ASSERT_NE(Ability, nullptr);
	// The cast brings both pointers to the same type for the comparison. The spec's Ability is the
	// object the grant was made from, while Grant answers the instance created for it.
	EXPECT_NE(static_cast<UGameplayAbility*>(Ability), Component->FindAbilitySpecFromHandle(Handle)->Ability) << "each grant runs its own instance";
	// Set on the instance after the grant and before activation, so the tag must be read when the
	// ability starts.
	Ability->ActivationOwnedTags = Tags({TEXT("AbilityTest.State.Busy")});

	ASSERT_TRUE(Component->TryActivateAbility(Handle));
	EXPECT_TRUE(Ability->IsActive());
	EXPECT_TRUE(Component->FindAbilitySpecFromHandle(Handle)->IsActive());
	EXPECT_TRUE(Component->HasMatchingGameplayTag(Tag(TEXT("AbilityTest.State.Busy"))));
	EXPECT_EQ(Ability->GetAvatarActorFromActorInfo(), Owner);
	// Refused without a trace: the log compared below holds a single "activated".
	EXPECT_FALSE(Component->TryActivateAbility(Handle)) << "a running ability does not start twice";

	// The overload without arguments, made visible by the using declaration in the recorder. It
	// arrives at the recorder's override with bWasCancelled false, hence "ended".
	Ability->EndAbility();
	EXPECT_FALSE(Ability->IsActive());
	EXPECT_FALSE(Component->FindAbilitySpecFromHandle(Handle)->IsActive());
	EXPECT_FALSE(Component->HasMatchingGameplayTag(Tag(TEXT("AbilityTest.State.Busy"))));
	EXPECT_EQ(Ability->Events, (std::vector<FString>{TEXT("activated"), TEXT("ended")}));

	EXPECT_FALSE(Component->TryActivateAbility(FGameplayAbilitySpecHandle())) << "an unknown handle activates nothing";
	// A default spec names no ability. The refusal shows as an invalid handle, so callers have to
	// test the handle they get back.
	EXPECT_FALSE(Component->GiveAbility(FGameplayAbilitySpec()).IsValid()) << "a grant without ability is not granted";
}

TEST_F(AbilitySystemTest, RequiredAndBlockedTagsDecideWhetherAnAbilityMayStart)
{
	FGameplayAbilitySpecHandle Handle;
	UAbilityTestRecorder* Ability = Grant(Handle);
	ASSERT_NE(Ability, nullptr);
	Ability->ActivationRequiredTags = Tags({TEXT("AbilityTest.State.Armed")});
	// Blocks on the parent tag, while the test later adds only its child Stunned. The required
	// tag, in contrast, is added exactly as named.
	Ability->ActivationBlockedTags = Tags({TEXT("AbilityTest.Status")});

	EXPECT_FALSE(Component->TryActivateAbility(Handle)) << "required tag missing";
	Component->AddLooseGameplayTag(Tag(TEXT("AbilityTest.State.Armed")));
	Component->AddLooseGameplayTag(Tag(TEXT("AbilityTest.Status.Stunned")));
	// Armed is present by now, so the block is the only reason left for this refusal.
	EXPECT_FALSE(Component->TryActivateAbility(Handle)) << "a child of a blocked tag blocks";
	Component->RemoveLooseGameplayTag(Tag(TEXT("AbilityTest.Status.Stunned")));
	// Also shows that the two refused attempts left nothing behind that keeps the ability from
	// starting.
	EXPECT_TRUE(Component->TryActivateAbility(Handle));
}

TEST_F(AbilitySystemTest, InputIdsActivateIdleAbilitiesAndReachRunningOnes)
{
	FGameplayAbilitySpecHandle Bound, Other;
	// Two different ids, so that a press meant for one ability would show up in the other's log if
	// it were misdirected.
	UAbilityTestRecorder* BoundAbility = Grant(Bound, 3);
	UAbilityTestRecorder* OtherAbility = Grant(Other, 4);
	ASSERT_TRUE(BoundAbility && OtherAbility);

	Component->AbilityLocalInputPressed(3);
	EXPECT_TRUE(BoundAbility->IsActive());
	// The flag sits on the spec and is set even by the press that starts the ability, although
	// that press is not passed on as an InputPressed call.
	EXPECT_TRUE(Component->FindAbilitySpecFromHandle(Bound)->InputPressed);
	Component->AbilityLocalInputReleased(3);
	EXPECT_FALSE(Component->FindAbilitySpecFromHandle(Bound)->InputPressed);
	Component->AbilityLocalInputPressed(3);
	// The first press starts the idle ability and logs only "activated". The release and the
	// second press find it running and are handed to it, so there is no second "activated".
	EXPECT_EQ(BoundAbility->Events, (std::vector<FString>{TEXT("activated"), TEXT("released"), TEXT("pressed")}));
	EXPECT_TRUE(OtherAbility->Events.empty());
	Component->AbilityLocalInputPressed(INDEX_NONE);
	EXPECT_TRUE(OtherAbility->Events.empty()) << "no input id selects nothing";
}

TEST_F(AbilitySystemTest, AbilitiesThatEndOrRemoveThemselvesWhileStartingLeaveNothingBehind)
{
	FGameplayAbilitySpecHandle Instant, Removed;
	UAbilityTestRecorder* InstantAbility = Grant(Instant);
	UAbilityTestRecorder* RemovedAbility = Grant(Removed);
	ASSERT_TRUE(InstantAbility && RemovedAbility);
	InstantAbility->bEndAtOnce = true;
	InstantAbility->ActivationOwnedTags = Tags({TEXT("AbilityTest.State.Busy")});
	RemovedAbility->bClearSelfOnActivate = true;

	// True means that the ability started, not that it is still running: it has already ended when
	// the call returns.
	EXPECT_TRUE(Component->TryActivateAbility(Instant));
	EXPECT_FALSE(InstantAbility->IsActive());
	EXPECT_FALSE(Component->FindAbilitySpecFromHandle(Instant)->IsActive());
	// The end came from inside the activation, so the owned tag must not be added, or left over,
	// after that end.
	EXPECT_FALSE(Component->HasMatchingGameplayTag(Tag(TEXT("AbilityTest.State.Busy"))));

	EXPECT_TRUE(Component->TryActivateAbility(Removed));
	EXPECT_EQ(Component->FindAbilitySpecFromHandle(Removed), nullptr) << "removed once its activation returned";
	// "cancelled" is logged only while IsActive is true, so the ability counted as running when
	// its own clear reached it.
	EXPECT_EQ(RemovedAbility->Events, (std::vector<FString>{TEXT("activated"), TEXT("cancelled")}));
	// The remaining spec is Instant: ending an ability keeps its grant, clearing it does not.
	EXPECT_EQ(Component->GetActivatableAbilities().Num(), 1);
}

TEST_F(AbilitySystemTest, ClearingARunningAbilityCancelsItAndDropsItsTags)
{
	FGameplayAbilitySpecHandle Handle;
	UAbilityTestRecorder* Ability = Grant(Handle);
	ASSERT_NE(Ability, nullptr);
	Ability->ActivationOwnedTags = Tags({TEXT("AbilityTest.State.Busy")});
	ASSERT_TRUE(Component->TryActivateAbility(Handle));
	// Called from outside any activation, so the spec is gone as soon as the call returns.
	Component->ClearAbility(Handle);
	EXPECT_EQ(Component->FindAbilitySpecFromHandle(Handle), nullptr);
	EXPECT_FALSE(Component->HasMatchingGameplayTag(Tag(TEXT("AbilityTest.State.Busy"))));
	// Read through the instance pointer taken at the grant, because the spec can no longer be
	// found by its handle.
	EXPECT_EQ(Ability->Events, (std::vector<FString>{TEXT("activated"), TEXT("cancelled")}));
}
