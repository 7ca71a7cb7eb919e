// Ability rules on one machine: blocked ability tags, the eight activation tag containers, instancing
// policies, triggers and gameplay events, failure reports, cancelling with an exemption, the ended
// notification, grants that go when their activation ends, tag events removed by handle, the
// tag-count wait and ability tasks.
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AbilityAsync.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilityTask.h"
#include "GameplayAbilities/AngelscriptAbilitySystemComponent.h"
#include "GameplayAbilities/Effects/EffectTestTypes.h"
#include "GameplayAbilities/GameplayAbility.h"
#include "GameplayAbilities/Abilities/AbilityTestTags.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Counts its activations and ends. Instances start with the reflected values of the class default
// object; the test's own switches (end at once, what to do on activation) are read from it too.
class URulesTestAbility : public UGameplayAbility
{
	KCLASS(URulesTestAbility, UGameplayAbility)

public:
	using UGameplayAbility::EndAbility;
	bool bEndAtOnce = false;
	int32 Activations = 0;
	int32 Ends = 0;
	int32 Cancels = 0;
	FGameplayTag LastEventTag;
	std::function<void(URulesTestAbility&)> OnActivate;

	// Counts the end or the cancel before handing over to the base class. A test can call it on an
	// instance without arguments, or on a class default object with a handle and actor info.
	void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled) override
	{
		// Asked before the base call, because that call ends the run and so changes the state this
		// check looks at. An end that is not valid leaves both counters alone but is still passed
		// on.
		if (IsEndAbilityValid(Handle, ActorInfo))
		{
			// The conditional picks one of the two counters itself, so a cancelled run adds to
			// Cancels and leaves Ends as it was.
			++(bWasCancelled ? Cancels : Ends);
		}
		Super::EndAbility(Handle, ActorInfo, bWasCancelled);
	}

protected:
	void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) override
	{
		++Activations;
		// Without event data the tag of an earlier run stays in place, since the field is written
		// here only when there is an event.
		if (const FGameplayEventData* Event = GetCurrentEventData())
		{
			LastEventTag = Event->EventTag;
		}
		// GetClass() gives the concrete class, so the derived test abilities read the switches of
		// their own default object, not those of this class. When the default object itself runs,
		// Config and this are the same object.
		const URulesTestAbility* Config = GetClass()->GetDefaultObject<URulesTestAbility>();
		if (Config->OnActivate)
		{
			// The callback is stored on the default object but receives the object that is
			// running, so what it does reaches the right instance. It comes before the switch
			// below: with both set, the callback sees a running ability.
			Config->OnActivate(*this);
		}
		if (Config->bEndAtOnce)
		{
			EndAbility(Handle, ActorInfo, false);
		}
	}
};

// Separate classes so that each test sets up its own class default object.
class URulesPerExecutionAbility : public URulesTestAbility
{
	KCLASS(URulesPerExecutionAbility, URulesTestAbility)
public:
	// The fixture writes the same policy again before each test, so this value and the one passed
	// in SetUp must agree.
	URulesPerExecutionAbility() { InstancingPolicy = EGameplayAbilityInstancingPolicy::InstancedPerExecution; }
};

class URulesNonInstancedAbility : public URulesTestAbility
{
	KCLASS(URulesNonInstancedAbility, URulesTestAbility)
public:
	URulesNonInstancedAbility() { InstancingPolicy = EGameplayAbilityInstancingPolicy::NonInstanced; }
};

// A task that counts its ticks and remembers whether it was destroyed.
class URulesTestTask : public UAbilityTask
{
	KCLASS(URulesTestTask, UAbilityTask)
public:
	// Asks for ticks; TickTask is what the test counts.
	URulesTestTask() { bTickingTask = true; }
	int32 Ticks = 0;
	// Static, so that the count does not depend on a task object that has already been destroyed.
	// It adds up over all tasks in the program, and a test sets it to zero before the step it
	// measures.
	static int32 Destroyed;
	void TickTask(float DeltaTime) override { ++Ticks; }

protected:
	void OnDestroy(bool bInOwnerFinished) override
	{
		++Destroyed;
		Super::OnDestroy(bInOwnerFinished);
	}
};
int32 URulesTestTask::Destroyed = 0;

// What a script bound to a wait's event would be.
class URulesTestListener : public UObject
{
	KCLASS(URulesTestListener, UObject)
public:
	std::vector<int32> Counts;
	// Each pair holds the new value first and the old value second.
	std::vector<std::pair<float, float>> Values;
	void OnCount(int32 Count) { Counts.push_back(Count); }
	// The attribute is dropped, so a test tells a report of the wrong attribute by its values or
	// by the number of entries.
	void OnValue(FGameplayAttribute Attribute, float NewValue, float OldValue) { Values.push_back({NewValue, OldValue}); }
};

namespace
{
	using AbilityTest::Tag;
	using AbilityTest::Tags;

	// Gives the changeable default object of T. Tags and triggers have to be set on it before the
	// grant, because a per-actor instance is made at the grant from the values of that moment.
	// OnActivate and bEndAtOnce are read at each activation and can also be set later.
	template <typename T>
	T& Defaults()
	{
		return *T::StaticClass()->template GetDefaultObject<T>();
	}

	// The class default objects are shared by the whole test program: each test sets them up afresh.
	void ResetDefaults(URulesTestAbility& Ability, EGameplayAbilityInstancingPolicy Policy)
	{
		Ability.AbilityTags.Reset();
		Ability.CancelAbilitiesWithTag.Reset();
		Ability.BlockAbilitiesWithTag.Reset();
		Ability.ActivationOwnedTags.Reset();
		Ability.ActivationRequiredTags.Reset();
		Ability.ActivationBlockedTags.Reset();
		Ability.SourceRequiredTags.Reset();
		Ability.SourceBlockedTags.Reset();
		Ability.TargetRequiredTags.Reset();
		Ability.TargetBlockedTags.Reset();
		Ability.AbilityTriggers.Reset();
		Ability.bEndAtOnce = false;
		// Also drops a lambda left by the previous test. Such lambdas capture that test's local
		// variables by reference, and calling one after the test has returned would write to dead
		// variables.
		Ability.OnActivate = nullptr;
		Ability.Activations = 0;
		Ability.Ends = 0;
		Ability.Cancels = 0;
		// The policy is a parameter because this one function serves three classes with different
		// policies, through a reference to their common base.
		Ability.InstancingPolicy = Policy;
	}

	// Gives each test its own world, actor and registered component. The test framework builds a
	// new fixture object for each test, while the class default objects live on between them,
	// which is why SetUp resets them.
	class AbilityRulesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The defaults are reset before anything is granted, so no instance can pick up tags
			// from an earlier test.
			ResetDefaults(Defaults<URulesTestAbility>(), EGameplayAbilityInstancingPolicy::InstancedPerActor);
			ResetDefaults(Defaults<URulesPerExecutionAbility>(), EGameplayAbilityInstancingPolicy::InstancedPerExecution);
			ResetDefaults(Defaults<URulesNonInstancedAbility>(), EGameplayAbilityInstancingPolicy::NonInstanced);
			Owner = World->SpawnActor<AActor>();
			// A failed assertion in SetUp keeps the test body from running, so the tests can use
			// Owner and Component without checking them.
			ASSERT_NE(Owner, nullptr);
			Component = NewObject<UAngelscriptAbilitySystemComponent>(Owner);
			ASSERT_NE(Component, nullptr);
			Component->RegisterComponent();
		}

		// Grants T with the values its default object has now and returns the handle. Without a
		// template argument it grants the per-actor class.
		template <typename T = URulesTestAbility>
		FGameplayAbilitySpecHandle Grant()
		{
			return Component->GiveAbility(FGameplayAbilitySpec(T::StaticClass()));
		}

		// Looks the grant up afresh at each call. The result is null for a handle that is no
		// longer granted, and also for a per-execution grant with no run, which has no primary
		// instance.
		URulesTestAbility* InstanceOf(FGameplayAbilitySpecHandle Handle)
		{
			const FGameplayAbilitySpec* Spec = Component->FindAbilitySpecFromHandle(Handle);
			return Spec ? Cast<URulesTestAbility>(Spec->GetPrimaryInstance()) : nullptr;
		}

		FTestWorld World;
		AActor* Owner = nullptr;
		UAngelscriptAbilitySystemComponent* Component = nullptr;
	};
}

// Two blocks on A.B raise the counts of A.B, A and Block to 2 each. The count alone does not
// decide whether an ability is blocked: one tagged A is free although A counts 2, while one tagged
// A.B.C is blocked although A.B.C counts 0, because its parent A.B is blocked.
TEST_F(AbilityRulesTest, BlockedAbilityTagsAreCountedWithTheirParents)
{
	Component->BlockAbilitiesWithTags(Tags({TEXT("RulesTest.Block.A.B")}));
	Component->BlockAbilitiesWithTags(Tags({TEXT("RulesTest.Block.A.B")}));
	struct FRow
	{
		const TCHAR* Tag;
		// The number of blocks on the tag itself or on tags below it.
		int32 Count;
		// Whether an ability that carries just this tag would be refused.
		bool bAbilityWithTagBlocked;
	};
	const FRow Rows[] = {
		{TEXT("RulesTest.Block.A.B"), 2, true},
		{TEXT("RulesTest.Block.A"), 2, false},
		{TEXT("RulesTest.Block"), 2, false},
		{TEXT("RulesTest.Block.A.C"), 0, false},
		{TEXT("RulesTest.Block.A.B.C"), 0, true},
	};
	for (const FRow& Row : Rows)
	{
		EXPECT_EQ(Component->GetBlockedAbilityTags().GetTagCount(Tag(Row.Tag)), Row.Count) << Row.Tag;
		EXPECT_EQ(Component->AreAbilityTagsBlocked(Tags({Row.Tag})), Row.bAbilityWithTagBlocked) << Row.Tag;
	}

	// Set before the grant, so that the instance carries it. The tag lies one level below the
	// blocked one, which makes the activations below depend on the parent match.
	Defaults<URulesTestAbility>().AbilityTags = Tags({TEXT("RulesTest.Block.A.B.C")});
	const FGameplayAbilitySpecHandle Handle = Grant();
	EXPECT_FALSE(Component->TryActivateAbility(Handle));
	Component->UnBlockAbilitiesWithTags(Tags({TEXT("RulesTest.Block.A.B")}));
	EXPECT_EQ(Component->GetBlockedAbilityTags().GetTagCount(Tag(TEXT("RulesTest.Block.A"))), 1) << "two blocks need two unblocks";
	EXPECT_FALSE(Component->TryActivateAbility(Handle));
	// The second unblock brings the count from 1 to 0, and the same handle that was refused twice
	// can now start.
	Component->UnBlockAbilitiesWithTags(Tags({TEXT("RulesTest.Block.A.B")}));
	EXPECT_EQ(Component->GetBlockedAbilityTags().GetTagCount(Tag(TEXT("RulesTest.Block"))), 0);
	EXPECT_TRUE(Component->TryActivateAbility(Handle));
}

// Runs each row on a new actor and component, with freshly reset defaults, so that one container
// alone decides the result. The order inside the loop matters: reset, configure, prepare the owned
// tags, grant, listen for failures, then activate.
TEST_F(AbilityRulesTest, EachOfTheEightTagContainersRulesActivation)
{
	// Each row sets one container on the tested ability and says what stops or allows it.
	struct FRow
	{
		const TCHAR* Name;
		std::function<void(URulesTestAbility&)> Configure;
		// Gives the component the tags it should own before the attempt; null when the row needs
		// none.
		std::function<void(UAbilitySystemComponent&)> Prepare;
		// Source (instigator) and target tags of the activating event; no event without either.
		FGameplayTagContainer Source;
		FGameplayTagContainer Target;
		bool bActivates;
	};
	const FGameplayTag Wet = Tag(TEXT("RulesTest.State.Wet"));
	const FGameplayTag Armed = Tag(TEXT("RulesTest.State.Armed"));
	// The lambdas capture Wet and Armed by reference, which holds because both live as long as the
	// table. In the child row the ability is blocked by RulesTest.State while the component owns
	// RulesTest.State.Wet, so the owned tag matches through its parent. A required source tag with
	// no event at all is refused, just like a source that lacks the tag.
	const FRow Rows[] = {
		{TEXT("required tag missing"), [&](URulesTestAbility& A) { A.ActivationRequiredTags.AddTag(Armed); }, nullptr, {}, {}, false},
		{TEXT("required tag owned"), [&](URulesTestAbility& A) { A.ActivationRequiredTags.AddTag(Armed); },
			[&](UAbilitySystemComponent& C) { C.AddLooseGameplayTag(Armed); }, {}, {}, true},
		{TEXT("blocked tag owned (as a child)"), [&](URulesTestAbility& A) { A.ActivationBlockedTags = Tags({TEXT("RulesTest.State")}); },
			[&](UAbilitySystemComponent& C) { C.AddLooseGameplayTag(Wet); }, {}, {}, false},
		{TEXT("blocked tag not owned"), [&](URulesTestAbility& A) { A.ActivationBlockedTags.AddTag(Wet); }, nullptr, {}, {}, true},
		{TEXT("source required, source has it"), [&](URulesTestAbility& A) { A.SourceRequiredTags.AddTag(Armed); }, nullptr,
			FGameplayTagContainer(Armed), {}, true},
		{TEXT("source required, source lacks it"), [&](URulesTestAbility& A) { A.SourceRequiredTags.AddTag(Armed); }, nullptr,
			FGameplayTagContainer(Wet), {}, false},
		{TEXT("source required, no source"), [&](URulesTestAbility& A) { A.SourceRequiredTags.AddTag(Armed); }, nullptr, {}, {}, false},
		{TEXT("source blocked"), [&](URulesTestAbility& A) { A.SourceBlockedTags.AddTag(Wet); }, nullptr, FGameplayTagContainer(Wet), {}, false},
		{TEXT("target required, target has it"), [&](URulesTestAbility& A) { A.TargetRequiredTags.AddTag(Wet); }, nullptr, {},
			FGameplayTagContainer(Wet), true},
		{TEXT("target required, target lacks it"), [&](URulesTestAbility& A) { A.TargetRequiredTags.AddTag(Wet); }, nullptr, {},
			FGameplayTagContainer(Armed), false},
		{TEXT("target blocked"), [&](URulesTestAbility& A) { A.TargetBlockedTags.AddTag(Armed); }, nullptr, {}, FGameplayTagContainer(Armed), false},
		{TEXT("target blocked, other target tag"), [&](URulesTestAbility& A) { A.TargetBlockedTags.AddTag(Armed); }, nullptr, {},
			FGameplayTagContainer(Wet), true},
	};
	for (const FRow& Row : Rows)
	{
		SCOPED_TRACE(Row.Name);
		// A new owner for each row keeps loose tags and grants of earlier rows out of this one.
		AActor* RowOwner = World->SpawnActor<AActor>();
		UAbilitySystemComponent* RowComponent = NewObject<UAbilitySystemComponent>(RowOwner);
		RowComponent->RegisterComponent();
		URulesTestAbility& Ability = Defaults<URulesTestAbility>();
		// The rows share one default object. Without this reset the containers of earlier rows
		// would add up, and a later row could be refused for the wrong reason.
		ResetDefaults(Ability, EGameplayAbilityInstancingPolicy::InstancedPerActor);
		Row.Configure(Ability);
		if (Row.Prepare)
		{
			Row.Prepare(*RowComponent);
		}
		const FGameplayAbilitySpecHandle Handle = RowComponent->GiveAbility(FGameplayAbilitySpec(URulesTestAbility::StaticClass()));
		FGameplayTagContainer FailureTags;
		// The tags are copied out, because they arrive as a reference. The container stays empty
		// when no failure is reported, and the check below relies on that.
		RowComponent->AbilityFailedCallbacks.AddLambda([&FailureTags](const UGameplayAbility*, const FGameplayTagContainer& Reason) { FailureTags = Reason; });
		bool bActivated = false;
		// An event is built as soon as one side has tags; the other side then stays empty. With
		// both empty the plain call is used, which covers activation without any event.
		if (!Row.Source.IsEmpty() || !Row.Target.IsEmpty())
		{
			FGameplayEventData Event;
			Event.InstigatorTags = Row.Source;
			Event.TargetTags = Row.Target;
			// This call is used because it accepts event data, which the plain TryActivateAbility
			// call below is not given.
			bActivated = RowComponent->InternalTryActivateAbility(Handle, FPredictionKey(), nullptr, &Event);
		}
		else
		{
			bActivated = RowComponent->TryActivateAbility(Handle);
		}
		EXPECT_EQ(bActivated, Row.bActivates);
		// Both sides are true for a started ability, with no failure tags, and both are false for
		// a refused one, which must have reported at least one.
		EXPECT_EQ(FailureTags.IsEmpty(), Row.bActivates) << "a refusal names the tags that caused it";
		RowOwner->Destroy();
	}
}

// The other ability is started first, so that the runner has something to cancel and the Jump
// block is not yet in force. The two use different classes, because their tags are set on separate
// default objects.
TEST_F(AbilityRulesTest, OwnedCancelAndBlockContainersActWhileTheAbilityRuns)
{
	// The running one: owns a tag, cancels abilities tagged "Move", blocks abilities tagged "Jump".
	URulesTestAbility& Runner = Defaults<URulesTestAbility>();
	Runner.ActivationOwnedTags = Tags({TEXT("RulesTest.State.Busy")});
	Runner.CancelAbilitiesWithTag = Tags({TEXT("RulesTest.Ability.Move")});
	Runner.BlockAbilitiesWithTag = Tags({TEXT("RulesTest.Ability.Jump")});
	URulesPerExecutionAbility& Other = Defaults<URulesPerExecutionAbility>();
	// One tag for each effect: Move.Walk is caught by the cancel on its parent Move, and Jump is
	// caught by the block.
	Other.AbilityTags = Tags({TEXT("RulesTest.Ability.Move.Walk"), TEXT("RulesTest.Ability.Jump")});

	const FGameplayAbilitySpecHandle OtherHandle = Grant<URulesPerExecutionAbility>();
	const FGameplayAbilitySpecHandle RunnerHandle = Grant();
	ASSERT_TRUE(Component->TryActivateAbility(OtherHandle));
	ASSERT_TRUE(Component->TryActivateAbility(RunnerHandle));
	EXPECT_FALSE(Component->FindAbilitySpecFromHandle(OtherHandle)->IsActive()) << "the walk (a child of Move) was cancelled";
	EXPECT_TRUE(Component->HasMatchingGameplayTag(Tag(TEXT("RulesTest.State.Busy"))));
	EXPECT_FALSE(Component->TryActivateAbility(OtherHandle)) << "Jump is blocked while the runner runs";

	InstanceOf(RunnerHandle)->EndAbility();
	EXPECT_FALSE(Component->HasMatchingGameplayTag(Tag(TEXT("RulesTest.State.Busy"))));
	EXPECT_TRUE(Component->TryActivateAbility(OtherHandle)) << "the block went with the runner";
}

// Compares the three policies by which object runs, how many instances the grant holds and how
// many runs it counts.
TEST_F(AbilityRulesTest, InstancingPolicyDecidesWhatRunsEachActivation)
{
	const FGameplayAbilitySpecHandle PerActor = Grant<URulesTestAbility>();
	const FGameplayAbilitySpecHandle PerExecution = Grant<URulesPerExecutionAbility>();
	const FGameplayAbilitySpecHandle NonInstanced = Grant<URulesNonInstancedAbility>();

	// Per actor: one instance from the grant on, reused.
	URulesTestAbility* Instance = InstanceOf(PerActor);
	// The instance is there before the first activation, so a pointer taken after the grant can be
	// kept and compared later.
	ASSERT_NE(Instance, nullptr);
	EXPECT_NE(Instance, &Defaults<URulesTestAbility>());
	ASSERT_TRUE(Component->TryActivateAbility(PerActor));
	EXPECT_FALSE(Component->TryActivateAbility(PerActor)) << "a running per-actor instance does not start twice";
	Instance->EndAbility();
	ASSERT_TRUE(Component->TryActivateAbility(PerActor));
	EXPECT_EQ(InstanceOf(PerActor), Instance);
	// Two successful starts; the refused one in between did not reach ActivateAbility.
	EXPECT_EQ(Instance->Activations, 2);

	// Per execution: a new instance for each run, gone when it ends.
	FGameplayAbilitySpec* Spec = Component->FindAbilitySpecFromHandle(PerExecution);
	EXPECT_TRUE(Spec->GetAbilityInstances().IsEmpty());
	EXPECT_EQ(Spec->GetPrimaryInstance(), nullptr);
	ASSERT_TRUE(Component->TryActivateAbility(PerExecution));
	ASSERT_TRUE(Component->TryActivateAbility(PerExecution));
	Spec = Component->FindAbilitySpecFromHandle(PerExecution);
	// A copy of the list, not a reference: ending a run takes its instance out of the grant's own
	// list, and the test still needs the pointer afterwards.
	const TArray<UGameplayAbility*> Running = Spec->GetAbilityInstances();
	ASSERT_EQ(Running.Num(), 2);
	EXPECT_NE(Running[0], Running[1]);
	EXPECT_EQ(Spec->ActiveCount, 2);
	Cast<URulesTestAbility>(Running[0])->EndAbility();
	EXPECT_EQ(Component->FindAbilitySpecFromHandle(PerExecution)->GetAbilityInstances().Num(), 1);
	// The ended instance is marked as garbage but can still be asked about it here through the
	// copied pointer.
	EXPECT_TRUE(Running[0]->IsGarbage());

	// Non-instanced: the class default object runs, and the ability spec counts the runs.
	URulesNonInstancedAbility& Default = Defaults<URulesNonInstancedAbility>();
	ASSERT_TRUE(Component->TryActivateAbility(NonInstanced));
	ASSERT_TRUE(Component->TryActivateAbility(NonInstanced));
	// Both runs count on the one default object, since no instance exists that could hold the
	// number.
	EXPECT_EQ(Default.Activations, 2);
	EXPECT_TRUE(Component->FindAbilitySpecFromHandle(NonInstanced)->GetAbilityInstances().IsEmpty());
	EXPECT_EQ(Component->FindAbilitySpecFromHandle(NonInstanced)->ActiveCount, 2);
	// The full form names the grant and the actor, since the default object is shared by whatever
	// grants its class has. It ends one of the two runs, so ActiveCount goes from 2 to 1.
	Default.EndAbility(NonInstanced, &Component->GetAbilityActorInfo(), false);
	EXPECT_EQ(Component->FindAbilitySpecFromHandle(NonInstanced)->ActiveCount, 1);
	// Cancels the run that is left. It goes through the EndAbility override with the cancelled
	// flag, so Cancels becomes 1.
	Component->CancelAbilityHandle(NonInstanced);
	EXPECT_FALSE(Component->FindAbilitySpecFromHandle(NonInstanced)->IsActive());
	EXPECT_EQ(Default.Cancels, 1);
}

TEST_F(AbilityRulesTest, GameplayEventsTriggerByTagOrParentAndReachTheirListeners)
{
	URulesTestAbility& Ability = Defaults<URulesTestAbility>();
	// Ending at once leaves the per-actor instance free, so a later result of 0 comes from the
	// tags and not from an instance that is still running.
	Ability.bEndAtOnce = true;
	Ability.AbilityTriggers.Add(FAbilityTriggerData{Tag(TEXT("RulesTest.Event.Hit")), EGameplayAbilityTriggerSource::GameplayEvent});
	const FGameplayAbilitySpecHandle Handle = Grant();
	URulesTestAbility* Instance = InstanceOf(Handle);
	ASSERT_NE(Instance, nullptr);
	int32 Heard = 0;
	Component->GenericGameplayEventCallbacks.FindOrAdd(Tag(TEXT("RulesTest.Event.Hit.Head"))).AddLambda([&Heard](const FGameplayEventData* Payload) {
		// A call with the right payload adds 1 and a wrong or null one adds 100. A total of 1
		// therefore proves one call with the magnitude 3.
		Heard += Payload && Payload->EventMagnitude == 3.f ? 1 : 100;
	});

	FGameplayEventData Payload;
	Payload.EventMagnitude = 3.f;
	// The return value is the number of abilities triggered. The payload's own EventTag was left
	// unset, so the tag the ability sees next comes from this call's first argument.
	EXPECT_EQ(Component->HandleGameplayEvent(Tag(TEXT("RulesTest.Event.Hit.Head")), &Payload), 1) << "a child event triggers the parent's ability";
	EXPECT_EQ(Instance->LastEventTag, Tag(TEXT("RulesTest.Event.Hit.Head"))) << "the ability sees the event's own tag";
	EXPECT_EQ(Heard, 1);
	EXPECT_EQ(Component->HandleGameplayEvent(Tag(TEXT("RulesTest.Event")), &Payload), 0) << "a parent event does not trigger a child's ability";
	EXPECT_EQ(Instance->Activations, 1);

	Component->ClearAbility(Handle);
	// The event now has exactly the trigger's tag, so the 0 can only be due to the missing grant.
	EXPECT_EQ(Component->HandleGameplayEvent(Tag(TEXT("RulesTest.Event.Hit")), &Payload), 0) << "a removed grant is no longer triggered";
}

// Both abilities start when the tag appears, but only the OwnedTagPresent one is tied to it
// afterwards. The tag count goes 0, 1, 2 and then 0.
TEST_F(AbilityRulesTest, OwnedTagTriggersStartAndStopAbilities)
{
	const FGameplayTag Burning = Tag(TEXT("RulesTest.State.Burning"));
	URulesTestAbility& WhilePresent = Defaults<URulesTestAbility>();
	WhilePresent.AbilityTriggers.Add(FAbilityTriggerData{Burning, EGameplayAbilityTriggerSource::OwnedTagPresent});
	// Per-execution, so a second run would be possible. An ActiveCount of 1 after the second add
	// then shows that the trigger did not fire, rather than that a running instance refused.
	URulesPerExecutionAbility& OnAdded = Defaults<URulesPerExecutionAbility>();
	OnAdded.AbilityTriggers.Add(FAbilityTriggerData{Burning, EGameplayAbilityTriggerSource::OwnedTagAdded});
	const FGameplayAbilitySpecHandle PresentHandle = Grant();
	const FGameplayAbilitySpecHandle AddedHandle = Grant<URulesPerExecutionAbility>();

	Component->AddLooseGameplayTag(Burning);
	EXPECT_TRUE(Component->FindAbilitySpecFromHandle(PresentHandle)->IsActive());
	EXPECT_TRUE(Component->FindAbilitySpecFromHandle(AddedHandle)->IsActive());
	Component->AddLooseGameplayTag(Burning);
	EXPECT_EQ(Component->FindAbilitySpecFromHandle(AddedHandle)->ActiveCount, 1) << "a second add of an owned tag is no new tag";

	// Takes away both adds at once. Removing one would leave the count at 1 and the tag still
	// owned.
	Component->RemoveLooseGameplayTag(Burning, 2);
	EXPECT_FALSE(Component->FindAbilitySpecFromHandle(PresentHandle)->IsActive()) << "tag-present abilities end with the tag";
	// The tag's removal cancels the run instead of ending it normally, so it shows in Cancels.
	EXPECT_EQ(InstanceOf(PresentHandle)->Cancels, 1);
	EXPECT_TRUE(Component->FindAbilitySpecFromHandle(AddedHandle)->IsActive()) << "tag-added abilities run on";
}

TEST_F(AbilityRulesTest, FailuresAndGrantsAreReported)
{
	URulesTestAbility& Ability = Defaults<URulesTestAbility>();
	// Both conditions fail together: Armed is required and not owned, Wet is blocked and owned.
	// The reason must then hold both tags, so the check may not stop at the first failure.
	Ability.ActivationRequiredTags = Tags({TEXT("RulesTest.State.Armed")});
	Ability.ActivationBlockedTags = Tags({TEXT("RulesTest.State.Wet")});
	Component->AddLooseGameplayTag(Tag(TEXT("RulesTest.State.Wet")));
	TArray<FGameplayAbilitySpecHandle> Given;
	// Bound before the grant, because the notice is sent while granting.
	Component->AbilityGivenCallbacks.AddLambda([&Given](const FGameplayAbilitySpec& Spec) { Given.Add(Spec.Handle); });
	const FGameplayAbilitySpecHandle Handle = Grant();
	EXPECT_EQ(Given, TArray<FGameplayAbilitySpecHandle>({Handle}));

	const UGameplayAbility* FailedAbility = nullptr;
	FGameplayTagContainer Reason;
	Component->AbilityFailedCallbacks.AddLambda([&](const UGameplayAbility* Failed, const FGameplayTagContainer& Tags) {
		FailedAbility = Failed;
		Reason = Tags;
	});
	EXPECT_FALSE(Component->TryActivateAbility(Handle));
	// The failure names the grant's own instance, not the class default object.
	EXPECT_EQ(FailedAbility, InstanceOf(Handle));
	EXPECT_TRUE(Reason.HasTagExact(Tag(TEXT("RulesTest.State.Wet"))));
	EXPECT_TRUE(Reason.HasTagExact(Tag(TEXT("RulesTest.State.Armed"))));
}

// Two grants of the same class each have their own instance, so one can be cancelled while the
// other is exempted although their tags are equal.
TEST_F(AbilityRulesTest, CancellingByTagSparesTheExemptedAbilityAndTheEndIsAnnounced)
{
	URulesTestAbility& Ability = Defaults<URulesTestAbility>();
	Ability.AbilityTags = Tags({TEXT("RulesTest.Ability.Attack")});
	const FGameplayAbilitySpecHandle First = Grant();
	const FGameplayAbilitySpecHandle Second = Grant();
	ASSERT_TRUE(Component->TryActivateAbility(First));
	ASSERT_TRUE(Component->TryActivateAbility(Second));
	std::vector<UGameplayAbility*> Ended;
	InstanceOf(First)->OnGameplayAbilityEnded.AddLambda([&Ended](UGameplayAbility* Which) { Ended.push_back(Which); });
	int32 CancelledNotices = 0;
	InstanceOf(First)->OnGameplayAbilityCancelled.AddLambda([&CancelledNotices] { ++CancelledNotices; });

	// Despite its name this holds the parent tag RulesTest.Ability, so both abilities match
	// through their Attack tag and the exemption alone saves the second.
	const FGameplayTagContainer Attack = Tags({TEXT("RulesTest.Ability")});
	Component->CancelAbilities(&Attack, nullptr, InstanceOf(Second));
	EXPECT_FALSE(InstanceOf(First)->IsActive());
	EXPECT_TRUE(InstanceOf(Second)->IsActive()) << "the exempted ability keeps running";
	EXPECT_EQ(Ended, std::vector<UGameplayAbility*>({InstanceOf(First)}));
	EXPECT_EQ(CancelledNotices, 1);

	const FGameplayTagContainer Without = Tags({TEXT("RulesTest.Ability.Attack")});
	// A null first argument sets no tag an ability must have. Every running ability would be
	// cancelled but for the second container, which spares those tagged Attack.
	Component->CancelAbilities(nullptr, &Without);
	EXPECT_TRUE(InstanceOf(Second)->IsActive()) << "abilities with a without-tag are spared";
	Component->CancelAllAbilities();
	EXPECT_FALSE(InstanceOf(Second)->IsActive());
}

TEST_F(AbilityRulesTest, AGrantGivenToActivateOnceGoesWhenItEnds)
{
	FGameplayAbilitySpec Spec(URulesTestAbility::StaticClass());
	FGameplayEventData Event;
	Event.EventTag = Tag(TEXT("RulesTest.Event.Once"));
	// The handle is valid because the activation worked and the ability is still running:
	// bEndAtOnce is off, so the test can look at the instance before ending it.
	const FGameplayAbilitySpecHandle Handle = Component->GiveAbilityAndActivateOnce(Spec, &Event);
	ASSERT_TRUE(Handle.IsValid());
	URulesTestAbility* Instance = InstanceOf(Handle);
	ASSERT_NE(Instance, nullptr);
	EXPECT_TRUE(Instance->IsActive());
	EXPECT_EQ(Instance->LastEventTag, Tag(TEXT("RulesTest.Event.Once")));
	Instance->EndAbility();
	// Ending the run also removed the grant, so the handle finds nothing any more and InstanceOf
	// would return null.
	EXPECT_EQ(Component->FindAbilitySpecFromHandle(Handle), nullptr);

	Defaults<URulesTestAbility>().ActivationRequiredTags = Tags({TEXT("RulesTest.State.Armed")});
	FGameplayAbilitySpec Refused(URulesTestAbility::StaticClass());
	EXPECT_FALSE(Component->GiveAbilityAndActivateOnce(Refused).IsValid()) << "a grant that cannot activate is not kept";
	// An empty list shows that neither the finished grant nor the refused one was left behind.
	EXPECT_TRUE(Component->GetActivatableAbilities().IsEmpty());
}

// The runner clears another grant from inside its own activation. The entry must stay findable and
// marked until the activation call returns, so that the list does not change while it is in use.
TEST_F(AbilityRulesTest, AGrantClearedWhileAbilitiesRunIsPendingUntilTheWalkEnds)
{
	const FGameplayAbilitySpecHandle Victim = Grant<URulesPerExecutionAbility>();
	bool bFoundWhilePending = false;
	bool bMarkedPending = false;
	// Runs inside the TryActivateAbility call below, while the captured local variables are alive.
	// The victim has another class, so this callback is not set for it.
	Defaults<URulesTestAbility>().OnActivate = [&](URulesTestAbility& Self) {
		UAbilitySystemComponent* Owner = Self.GetAbilitySystemComponentFromActorInfo();
		Owner->ClearAbility(Victim);
		const FGameplayAbilitySpec* Pending = Owner->FindAbilitySpecFromHandle(Victim);
		bFoundWhilePending = Pending != nullptr;
		bMarkedPending = Pending && Pending->PendingRemove;
		EXPECT_FALSE(Owner->TryActivateAbility(Victim)) << "a pending grant does not activate";
	};
	const FGameplayAbilitySpecHandle Runner = Grant();
	ASSERT_TRUE(Component->TryActivateAbility(Runner));
	EXPECT_TRUE(bFoundWhilePending);
	EXPECT_TRUE(bMarkedPending);
	// The runner is still active here, since nothing ended it. The removal waited for the
	// activation call to return, not for the ability to end.
	EXPECT_EQ(Component->FindAbilitySpecFromHandle(Victim), nullptr);
	EXPECT_NE(Component->FindAbilitySpecFromHandle(Runner), nullptr);
}

// The stun count goes 1, 2 and then 0. Listeners of the default event type hear the tag appear and
// disappear, here 1 and 0, while AnyCountChange listeners also hear the 2.
TEST_F(AbilityRulesTest, OneTagEventListenerIsRemovedByItsHandle)
{
	const FGameplayTag Stunned = Tag(TEXT("RulesTest.State.Stunned"));
	std::vector<int32> First;
	std::vector<int32> Second;
	std::vector<int32> AnyChange;
	const FDelegateHandle FirstHandle =
		Component->RegisterGameplayTagEvent(Stunned).AddLambda([&First](const FGameplayTag, int32 Count) { First.push_back(Count); });
	Component->RegisterGameplayTagEvent(Stunned).AddLambda([&Second](const FGameplayTag, int32 Count) { Second.push_back(Count); });
	Component->RegisterGameplayTagEvent(Stunned, EGameplayTagEventType::AnyCountChange).AddLambda([&AnyChange](const FGameplayTag, int32 Count) {
		AnyChange.push_back(Count);
	});

	Component->AddLooseGameplayTag(Stunned);
	// Removes the first listener after it has heard the 1. The second one is bound to the same tag
	// and event type and must stay.
	EXPECT_TRUE(Component->UnregisterGameplayTagEvent(FirstHandle, Stunned));
	EXPECT_FALSE(Component->UnregisterGameplayTagEvent(FirstHandle, Stunned)) << "gone already";
	Component->AddLooseGameplayTag(Stunned);
	// Removing two is one change, so the any-change list gets a single 0 and no 1 in between.
	Component->RemoveLooseGameplayTag(Stunned, 2);
	EXPECT_EQ(First, std::vector<int32>({1}));
	EXPECT_EQ(Second, std::vector<int32>({1, 0}));
	EXPECT_EQ(AnyChange, std::vector<int32>({1, 2, 0})) << "any-change listeners hear every count";

	std::vector<int32> Called;
	Component->AddLooseGameplayTag(Stunned);
	// The tag was added before this listener was bound, so the 1 it receives can only come from
	// the registration itself.
	Component->RegisterAndCallGameplayTagEvent(Stunned,
		FOnGameplayEffectTagCountChanged::FDelegate::CreateLambda([&Called](const FGameplayTag, int32 Count) { Called.push_back(Count); }));
	EXPECT_EQ(Called, std::vector<int32>({1})) << "called at once with the current count";
}

TEST_F(AbilityRulesTest, TheTagCountWaitReportsEveryChangeUntilEnded)
{
	const FGameplayTag Wet = Tag(TEXT("RulesTest.State.Wet"));
	UAbilityAsync_WaitGameplayTagCountChanged* Wait = UAbilityAsync_WaitGameplayTagCountChanged::WaitGameplayTagCountChangedOnActor(Owner, Wet);
	ASSERT_NE(Wait, nullptr);
	EXPECT_EQ(Wait->GetAbilitySystemComponent(), Component) << "found through the actor";
	URulesTestListener* Listener = NewObject<URulesTestListener>();
	// Bound before Activate, so that no report can come before the listener is there.
	Wait->TagCountChanged.AddDynamic(Listener, &URulesTestListener::OnCount);
	Wait->Activate();
	// Adding the child makes the count for Wet 1, adding Wet itself makes it 2 and removing Wet
	// brings it back to 1, which gives the expected 1, 2, 1.
	Component->AddLooseGameplayTag(Tag(TEXT("RulesTest.State.Wet.Soaked")));
	Component->AddLooseGameplayTag(Wet);
	Component->RemoveLooseGameplayTag(Wet);
	Wait->EndAction();
	// This would bring the count for Wet to 0. The missing 0 in the list shows that the ended wait
	// no longer listens.
	Component->RemoveLooseGameplayTag(Tag(TEXT("RulesTest.State.Wet.Soaked")));
	EXPECT_EQ(Listener->Counts, std::vector<int32>({1, 2, 1})) << "a child counts for the tag; nothing after the end";
	EXPECT_TRUE(Wait->IsGarbage());

	UAbilityAsync_WaitGameplayTagCountChanged* NoComponent =
		UAbilityAsync_WaitGameplayTagCountChanged::WaitGameplayTagCountChangedOnActor(World->SpawnActor<AActor>(), Wet);
	NoComponent->Activate();
	EXPECT_TRUE(NoComponent->HasEnded()) << "an actor without a component ends the wait at once";
}

// Runs two waits on the same attribute side by side, one that reports until it is ended and one
// that ends after its first report.
TEST_F(AbilityRulesTest, TheAttributeWaitReportsNewAndOldValues)
{
	UEffectTestAttributes* Set = NewObject<UEffectTestAttributes>(Owner);
	Component->AddSpawnedAttribute(Set);
	URulesTestListener* Listener = NewObject<URulesTestListener>();
	UAbilityAsync_WaitAttributeChanged* Every =
		UAbilityAsync_WaitAttributeChanged::WaitForAttributeChanged(Owner, UEffectTestAttributes::GetHealthAttribute());
	Every->Changed.AddDynamic(Listener, &URulesTestListener::OnValue);
	Every->Activate();
	URulesTestListener* OnceListener = NewObject<URulesTestListener>();
	UAbilityAsync_WaitAttributeChanged* Once =
		UAbilityAsync_WaitAttributeChanged::WaitForAttributeChanged(Owner, UEffectTestAttributes::GetHealthAttribute(), true);
	Once->Changed.AddDynamic(OnceListener, &URulesTestListener::OnValue);
	Once->Activate();

	// Health goes from 100 to 50 and later to 20, giving the pairs 50, 100 and 20, 50. The armor
	// change in between must add nothing to either list.
	Component->SetNumericAttributeBase(UEffectTestAttributes::GetHealthAttribute(), 50.f);
	Component->SetNumericAttributeBase(UEffectTestAttributes::GetArmorAttribute(), 3.f);
	Component->SetNumericAttributeBase(UEffectTestAttributes::GetHealthAttribute(), 20.f);
	EXPECT_EQ(Listener->Values, (std::vector<std::pair<float, float>>{{50.f, 100.f}, {20.f, 50.f}})) << "only the watched attribute";
	EXPECT_EQ(OnceListener->Values, (std::vector<std::pair<float, float>>{{50.f, 100.f}}));
	EXPECT_TRUE(Once->HasEnded());
	Every->EndAction();
	Component->SetNumericAttributeBase(UEffectTestAttributes::GetHealthAttribute(), 10.f);
	// The change to 10 came after EndAction, so the list still has its two entries.
	EXPECT_EQ(Listener->Values.size(), 2u);
}

// The task is created from inside the activation, which gives it a running ability as its owner.
// The test then follows it through two world ticks to the end of that ability.
TEST_F(AbilityRulesTest, AbilityTasksTickWithTheComponentAndEndWithTheirAbility)
{
	URulesTestTask* Task = nullptr;
	URulesTestTask* Unowned = URulesTestTask::NewAbilityTask<URulesTestTask>(&Defaults<URulesTestAbility>(), FName(TEXT("Never")));
	EXPECT_EQ(Unowned, nullptr) << "a class default object runs no tasks";
	Defaults<URulesTestAbility>().OnActivate = [&Task](URulesTestAbility& Self) {
		Task = UAbilityTask::NewAbilityTask<URulesTestTask>(&Self, FName(TEXT("Counter")));
		// The task is created first and set going by this separate call.
		Task->ReadyForActivation();
	};
	const FGameplayAbilitySpecHandle Handle = Grant();
	ASSERT_TRUE(Component->TryActivateAbility(Handle));
	ASSERT_NE(Task, nullptr);
	EXPECT_EQ(Task->GetInstanceName(), FName(TEXT("Counter")));
	EXPECT_TRUE(Task->ShouldBroadcastAbilityTaskDelegates());
	EXPECT_EQ(InstanceOf(Handle)->GetActiveTasks().Num(), 1);
	World.Tick();
	World.Tick();
	// One tick of the task for each world tick.
	EXPECT_EQ(Task->Ticks, 2);

	// Reset here, so that the 1 below counts just the task destroyed by this ability's end.
	URulesTestTask::Destroyed = 0;
	InstanceOf(Handle)->EndAbility();
	EXPECT_EQ(URulesTestTask::Destroyed, 1);
	EXPECT_TRUE(Task->IsFinished());
	EXPECT_TRUE(InstanceOf(Handle)->GetActiveTasks().IsEmpty());
	// Nothing ended the task directly: ending its ability finished it, took it off the active list
	// and marked it as garbage.
	EXPECT_TRUE(Task->IsGarbage());
}
