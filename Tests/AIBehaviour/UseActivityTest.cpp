// Activities performed on a real smart object, tree, claim and AI controller: the activity schema's items,
// the trait base's pre-save, the activity definition context (activation refusals, a tick whose
// requirements fail, the activity context reaching the tree), the use-activity task's life (occupy,
// claim the context, Succeeded then Finished, the slot freed and the context Ready), its aborts and
// destruction, its creation refusals, the choice of the slot's activity definition, a slot without the
// user record, and the library's on-spot gameplay-interaction use.
#include "AIBehaviourTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/World/World.h"
#include "GameplayInteractions/AITask_UseGameplayInteraction.h"
#include "GameplayInteractions/GameplayInteractionContext.h"
#include "GameplayInteractions/GameplayInteractionSmartObjectBehaviorDefinition.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "KestruneGame/AISystem/KestruneAIFunctionLibrary.h"
#include "KestruneGame/AISystem/SmartObjects/ActivityDefinitionContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityStateTreeSchema.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/SmartObjects/GX_UseActivityDefinitionStateTree.h"
#include "KestruneGame/AISystem/Traits/GX_TraitBase.h"
#include "Object/UObject/Package.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "StateTree/StateTreeExecutionContext.h"

#include <gtest/gtest.h>

using namespace AIBehaviourTest;

namespace
{
	// What the probe task saw of its tree's context items.
	struct FProbeRecord
	{
		// Stays null until a tree enters the probe's state, so a test can also use it to prove
		// that a tree never started.
		UObject* ActivityContextOnEnter = nullptr;
		// Gets one entry for each exit, so comparing the whole array also catches a state that is
		// left twice.
		TArray<EGameplayInteractionAbortReason> AbortReasonsOnExit;
	};
	// The tree makes its tasks from their names and gives the tests no instance to read, so the
	// probe writes to this global. SetUp replaces it before each test, but nothing clears it
	// between two runs inside one test.
	FProbeRecord GProbe;

	// Reads "Activity Context" when its state is entered and the abort reason when it is left.
	struct FUseActivityProbeTask : FStateTreeTaskBase
	{
		KSTRUCT(FUseActivityProbeTask)

		FUseActivityProbeTask() { bShouldCallTick = false; }
		EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
		{
			GProbe.ActivityContextOnEnter = Context.GetContextDataByName(UGX_ActivityStateTreeSchema::ActivityContextName).GetObject();
			// The probe never completes by itself, so its state ends only through the wait beside
			// it or when the tree is stopped.
			return EStateTreeRunStatus::Running;
		}
		void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
		{
			// The item is found by name alone and the cast below does not check its type, so the
			// schema must keep an FGameplayInteractionAbortContext under this name. A view without
			// memory is recorded as Unset.
			const FStateTreeDataView View = Context.GetContextDataByName(FName(TEXT("AbortContext")));
			GProbe.AbortReasonsOnExit.Add(View.Memory ? static_cast<const FGameplayInteractionAbortContext*>(View.Memory)->Reason
													  : EGameplayInteractionAbortReason::Unset);
		}
	};

	// This class and UUseActivityTestOtherActivity add nothing to their base. They exist as two
	// distinct classes so that a task can be asked for one or the other by class.
	class UUseActivityTestActivity : public UGX_SmartObjectActivityDefinition
	{
		KCLASS(UUseActivityTestActivity, UGX_SmartObjectActivityDefinition)

	public:
		UUseActivityTestActivity() = default;
	};

	class UUseActivityTestOtherActivity : public UGX_SmartObjectActivityDefinition
	{
		KCLASS(UUseActivityTestOtherActivity, UGX_SmartObjectActivityDefinition)

	public:
		UUseActivityTestOtherActivity() = default;
	};

	class AUseActivityTestStation : public AActor
	{
		KCLASS(AUseActivityTestStation, AActor)

	public:
		AUseActivityTestStation()
		{
			// The component has no definition yet. SpawnStation sets one after the actor is
			// spawned and only then reads the registered handle.
			SmartObject = CreateDefaultSubobject<UGX_SmartObjectComponent>(FName(TEXT("SmartObject")));
			SetRootComponent(SmartObject);
		}
		UGX_SmartObjectComponent* SmartObject = nullptr;
	};

	class UUseActivityTestTrait : public UGX_TraitBase
	{
		KCLASS(UUseActivityTestTrait, UGX_TraitBase)

	public:
		UUseActivityTestTrait() = default;
		int32 Presaves = 0;

	protected:
		// Counts calls instead of setting a flag, so a hook raised twice by one save would show up
		// as 2.
		void OnPresave() override { ++Presaves; }
	};

	// An activity tree: Use waits Duration seconds beside the probe.
	UStateTree* MakeActivityTree(float Duration, UClass* ContextActorClass = nullptr)
	{
		// The probe is named by a string, so FUseActivityProbeTask has to be registered before a
		// tree is made; SetUp keeps that order. A null ContextActorClass leaves the choice of
		// actor class to MakeSlotUseTree.
		return MakeSlotUseTree(UGX_ActivityStateTreeSchema::StaticClass(), {TaskDesc(TEXT("Probe"), TEXT("UseActivityProbeTask")), WaitTaskDesc(Duration)},
			ContextActorClass);
	}

	class FUseActivityScene : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			KestruneAIBehaviourTypes::RegisterTypes();
			FStateTreeTaskRegistry::Register<FUseActivityProbeTask>();
			// Clears what the previous test's probe recorded, since the global outlives the
			// fixture.
			GProbe = FProbeRecord();
			Scene = std::make_unique<FScene>(false);
			Performer = Scene->SpawnCharacter(FVector(0.0, 600.0, 0.0));
			Activity = NewObject<UUseActivityTestActivity>(GetTransientPackage());
			Activity->StateTree = MakeActivityTree(0.2f);
			// Stops here with the load error, because a tree that cannot run would make the tests
			// fail later for less obvious reasons.
			ASSERT_TRUE(Activity->StateTree->IsReadyToRun()) << *Activity->StateTree->GetLoadError();
			OtherActivity = NewObject<UUseActivityTestOtherActivity>(GetTransientPackage());
			OtherActivity->StateTree = MakeActivityTree(0.2f);
			// Comes last so that the tests' ensure counts cover only what they do themselves, not
			// the setup.
			FDebug::ResetEnsures();
		}
		void TearDown() override { Scene.reset(); }

		// A smart object of one slot offering Activity then OtherActivity (with the user record unless
		// told otherwise), or only a gameplay interaction that is no activity.
		void SpawnStation(bool bWithUserRecord = true, bool bOfferActivities = true)
		{
			// May be called more than once in a test. Each call points Station and SlotHandle at
			// the new object, while the contexts are replaced only when activities are offered and
			// otherwise keep pointing at the earlier station's.
			USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>();
			FSmartObjectSlotDefinition& Slot = Definition->Slots.AddDefaulted_GetRef();
			if (bOfferActivities)
			{
				// The order matters: a task that asks for any activity takes the first one, and
				// the class-choice test expects that to be Activity.
				Slot.BehaviorDefinitions.Add(Activity);
				Slot.BehaviorDefinitions.Add(OtherActivity);
			}
			else
			{
				Slot.BehaviorDefinitions.Add(NewObject<UGameplayInteractionSmartObjectBehaviorDefinition>(GetTransientPackage()));
			}
			if (bWithUserRecord)
			{
				// Activation needs this record to note who uses the slot. Without it the tree is
				// never started, even though the claim and the activity are in order.
				Slot.Data.AddDefaulted_GetRef().InitializeAs<FGameplayInteractionSlotUserData>();
			}
			Station = Scene->World()->SpawnActor<AUseActivityTestStation>();
			Station->SmartObject->SetDefinition(Definition);
			// The definition has a single slot, hence index 0. The handle is read after
			// SetDefinition, so it names the object as registered with that definition.
			SlotHandle = FSmartObjectSlotHandle(Station->SmartObject->GetRegisteredHandle(), 0);
			if (bOfferActivities)
			{
				// Each context belongs to one pair of slot and activity, so the same slot yields
				// two separate contexts here. The ASSERT macros need a function that returns void,
				// so the results reach the tests through members.
				Context = Station->SmartObject->GetActivityContext(SlotHandle, Activity);
				OtherContext = Station->SmartObject->GetActivityContext(SlotHandle, OtherActivity);
				ASSERT_NE(Context, nullptr);
				ASSERT_NE(OtherContext, nullptr);
			}
		}
		USmartObjectSubsystem* Subsystem() const { return USmartObjectSubsystem::GetCurrent(Scene->World()); }
		// Gives null when nobody uses the slot. A claim alone does not set the user; it appears
		// when an activity is activated and goes when that activity is deactivated.
		AActor* SlotUser() const { return SlotUserActor(*Subsystem(), SlotHandle); }
		// A definition context for Claim between the performer and the station, not activated.
		FActivityDefinitionContext MakeDefinitionContext(const FSmartObjectClaimHandle& Claim) const
		{
			// The activity context is left unset, because ActivateByActivityContext receives it as
			// an argument and stores it.
			FActivityDefinitionContext Definition;
			Definition.SetContextActor(Performer);
			Definition.SetSmartObjectActor(Station);
			Definition.SetClaimedHandle(Claim);
			return Definition;
		}
		// A task for a fresh claim of the slot, its broadcasts recorded into Events, made ready (so started).
		UGX_UseActivityDefinitionStateTree* StartTask(TSubclassOf<UGX_SmartObjectActivityDefinition> Class = nullptr, AAIController* Controller = nullptr,
			const TFunction<void()>& BeforeActivation = nullptr)
		{
			// The slot must be free when this is called, so a test that starts a second task has
			// to end the first one beforehand. The claim is made for Performer even when another
			// controller is passed in.
			const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
			UGX_UseActivityDefinitionStateTree* Task =
				UGX_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(Controller ? Controller : Scene->Controller(), Claim, Class);
			if (Task && BeforeActivation)
			{
				// Runs between creation, which demands a valid claim, and activation. A test can
				// use this gap to take the claimed object away, so that creation passes and the
				// start fails.
				BeforeActivation();
			}
			if (Task)
			{
				// Recording has to begin before ReadyForActivation, because a start that fails
				// broadcasts Failed and Finished inside that call and the events would be missed.
				RecordTaskEvents(*Task, Events);
				Task->ReadyForActivation();
			}
			// The task may already be finished here, or null if creation was refused, so callers
			// check both before relying on it.
			return Task;
		}
		// After the task's end: the slot is free with no user, and both contexts are Ready and unheld.
		void ExpectAllReleased() const
		{
			// Needs a station that is still registered and was spawned with activities, since it
			// asks for the slot's state and dereferences both contexts.
			EXPECT_EQ(Subsystem()->GetSlotState(SlotHandle), ESmartObjectSlotState::Free);
			EXPECT_EQ(SlotUser(), nullptr);
			for (const UGX_ActivityContext* Each : {Context, OtherContext})
			{
				EXPECT_EQ(Each->GetActivityState(), EActivityContextState::Ready);
				EXPECT_EQ(Each->GetTaskOwner(), nullptr);
				EXPECT_EQ(Each->GetTaskPerformer(), nullptr);
			}
		}

		std::unique_ptr<FScene> Scene;
		ACharacter* Performer = nullptr;
		UUseActivityTestActivity* Activity = nullptr;
		UUseActivityTestOtherActivity* OtherActivity = nullptr;
		AUseActivityTestStation* Station = nullptr;
		FSmartObjectSlotHandle SlotHandle;
		UGX_ActivityContext* Context = nullptr;
		UGX_ActivityContext* OtherContext = nullptr;
		// Grows across all tasks started in one test. A test that compares the list for a second
		// task resets it first.
		TArray<FString> Events;
	};
}

TEST(GXActivityStateTreeSchema, ListsTheInteractionItemsThenTheActivityContext)
{
	KestruneAIBehaviourTypes::RegisterTypes();
	// The base schema's default object supplies the expected list, so the test follows the base if
	// its items change and only fixes what the activity schema adds.
	const UGameplayInteractionStateTreeSchema* Base = GetDefault<UGameplayInteractionStateTreeSchema>();
	UGX_ActivityStateTreeSchema* Schema = NewObject<UGX_ActivityStateTreeSchema>(GetTransientPackage());
	// Refreshed as at load: still one activity item.
	Schema->PostLoad();
	const TArray<FStateTreeExternalDataDesc>& Descs = Schema->GetContextDataDescs();
	// If the refresh in PostLoad appended to the list instead of rebuilding it, the activity item
	// would appear twice and the count would be the base's plus 2.
	ASSERT_EQ(Descs.Num(), Base->GetContextDataDescs().Num() + 1);
	for (int32 Index = 0; Index < Base->GetContextDataDescs().Num(); ++Index)
	{
		// Checks that the inherited items come first, in the same order and with the same IDs, so
		// the new item shifts none of them.
		EXPECT_EQ(Descs[Index].Name, Base->GetContextDataDescs()[Index].Name) << Index;
		EXPECT_EQ(Descs[Index].ID, Base->GetContextDataDescs()[Index].ID) << Index;
	}
	const FStateTreeExternalDataDesc& Item = Descs.Last();
	EXPECT_EQ(Item.Name, FName(TEXT("Activity Context")));
	EXPECT_EQ(Item.Struct, UGX_ActivityContext::StaticClass());
	EXPECT_TRUE(Item.IsRequired());
	EXPECT_EQ(Item.ID, FGuid());
	// Compares addresses: the lookup returns the entry inside the schema's own array, not a copy
	// of it.
	EXPECT_EQ(Schema->FindContextData(FName(TEXT("Activity Context"))), &Item);
	EXPECT_TRUE(Schema->IsA(UGameplayInteractionStateTreeSchema::StaticClass()));
}

TEST(GXTraitBase, PreSaveRaisesOnPresaveOnce)
{
	KestruneAIBehaviourTypes::RegisterTypes();
	UUseActivityTestTrait* Trait = NewObject<UUseActivityTestTrait>(GetTransientPackage());
	UGX_TraitBase* AsTrait = Trait;
	// Calls through the base pointer, because the override of OnPresave is protected and is meant
	// to be reached only by way of PreSave.
	AsTrait->PreSave();
	EXPECT_EQ(Trait->Presaves, 1);
	EXPECT_TRUE(Trait->IsA(UPrimaryDataAsset::StaticClass()));
}

TEST_F(FUseActivityScene, TheTaskOccupiesTheSlotClaimsTheContextRunsTheTreeAndSucceedsThenReleasesAll)
{
	SpawnStation();
	UGX_UseActivityDefinitionStateTree* Task = StartTask(UUseActivityTestActivity::StaticClass());
	ASSERT_NE(Task, nullptr);
	ASSERT_TRUE(Task->IsActive());
	// No tick has run yet, so these checks show that activation itself occupies the slot, claims
	// the context and enters the tree's first state.
	EXPECT_EQ(Subsystem()->GetSlotState(SlotHandle), ESmartObjectSlotState::Occupied);
	EXPECT_EQ(SlotUser(), Performer);
	EXPECT_EQ(Task->GetActivityContext(), Context);
	EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Continue);
	EXPECT_EQ(Context->GetTaskOwner(), Task);
	EXPECT_EQ(Context->GetTaskPerformer(), Performer);
	// Using one activity leaves the slot's other context Ready, although the slot they share is
	// occupied.
	EXPECT_EQ(OtherContext->GetActivityState(), EActivityContextState::Ready);
	EXPECT_EQ(GProbe.ActivityContextOnEnter, Context) << "the tree sees its activity context";
	const FActivityDefinitionContext& Running = Task->GetTaskDefinitionContext();
	EXPECT_EQ(Running.StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Running);
	EXPECT_EQ(Running.ContextActor.Get(), Performer);
	EXPECT_EQ(Running.SmartObjectActor.Get(), Station);
	EXPECT_EQ(Running.ActivityContext.Get(), Context);

	// The tree waits 0.2 seconds; 60 ticks is only an upper limit that keeps a task which never
	// ends from hanging the test.
	ASSERT_TRUE(Scene->TickUntil([Task]() { return Task->IsFinished(); }, 60));
	// Comparing the whole list fixes the order and also proves that each event was broadcast once.
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Succeeded"), TEXT("Finished")}));
	EXPECT_EQ(Task->GetTaskDefinitionContext().GetLastRunStatus(), EStateTreeRunStatus::Succeeded);
	EXPECT_TRUE(Task->IsInteractionCompleted());
	// At its end the task lets go of its claim and its context, so the release can only be checked
	// through the fixture's own handle and pointers.
	EXPECT_FALSE(Task->GetClaimedHandle().IsValid());
	EXPECT_EQ(Task->GetActivityContext(), nullptr);
	ExpectAllReleased();
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(FUseActivityScene, AbortsFromOutsideAndByTheSlotGoingAwayFailAndTheTreeSeesWhy)
{
	SpawnStation();
	UGX_UseActivityDefinitionStateTree* Task = StartTask();
	ASSERT_TRUE(Task && Task->IsActive());
	Task->RequestAbort();
	// Checked without a tick: RequestAbort ends the task before it returns.
	EXPECT_TRUE(Task->IsFinished());
	EXPECT_EQ(Task->GetAbortContext().Reason, EGameplayInteractionAbortReason::ExternalAbort);
	EXPECT_EQ(Task->GetTaskDefinitionContext().AbortContext.Reason, EGameplayInteractionAbortReason::ExternalAbort);
	// The probe reads the reason while its state is being left, so the task must hand the reason
	// to the tree before it stops the tree. In the reverse order this entry would be Unset.
	EXPECT_EQ(GProbe.AbortReasonsOnExit, (TArray<EGameplayInteractionAbortReason>{EGameplayInteractionAbortReason::ExternalAbort}));
	EXPECT_EQ(Task->GetTaskDefinitionContext().StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Failed) << "cut short";
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
	ExpectAllReleased();

	// The object unregistering invalidates the claim: the task aborts itself.
	Events.Reset();
	UGX_UseActivityDefinitionStateTree* Second = StartTask();
	ASSERT_TRUE(Second && Second->IsActive());
	// The second task holds the same context object as the first, which shows that a released
	// context can be claimed again.
	EXPECT_EQ(Context->GetTaskOwner(), Second);
	Station->SmartObject->UnregisterComponent();
	EXPECT_TRUE(Second->IsFinished());
	EXPECT_EQ(Second->GetAbortContext().Reason, EGameplayInteractionAbortReason::InternalAbort);
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
	// Only the context is checked here. The slot's state is not asked for, because its object is
	// no longer registered.
	EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
	EXPECT_EQ(Context->GetTaskOwner(), nullptr);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(FUseActivityScene, EndingTheTaskStopsTheTreeFreesTheSlotAndLeavesTheContextReady)
{
	SpawnStation();
	UGX_UseActivityDefinitionStateTree* Task = StartTask();
	ASSERT_TRUE(Task && Task->IsActive());
	// Two ticks must stay inside the tree's 0.2 second wait; the ASSERT below guards that premise,
	// so EndTask is sure to cut a running tree short.
	Scene->Tick(2);
	ASSERT_TRUE(Task->IsActive());
	Task->EndTask();
	EXPECT_EQ(Task->GetTaskDefinitionContext().StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Failed);
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")})) << "no abort reason, but the tree did not succeed";
	// Failed was broadcast although no reason is set, so the outcome also depends on the tree's
	// status: here it is Failed with the reason Unset, while a full run has Succeeded with Unset.
	EXPECT_EQ(Task->GetAbortContext().Reason, EGameplayInteractionAbortReason::Unset);
	ExpectAllReleased();
	const FSmartObjectClaimHandle Again = Subsystem()->Claim(SlotHandle, Performer);
	EXPECT_TRUE(Again.IsValid()) << "the slot can be claimed again";
	Subsystem()->MarkSlotAsFree(Again);
}

TEST_F(FUseActivityScene, AnAbortAfterTheTreeCompletedLeavesTheTreesAbortContextAndFails)
{
	SpawnStation();
	UGX_UseActivityDefinitionStateTree* Task = StartTask();
	ASSERT_TRUE(Task && Task->IsActive());
	// The context's release at the task's end reaches a listener that aborts the task: the tree has
	// completed, so only the task keeps the reason, and the task ends once.
	Context->OnActivityContextStateChange.AddLambda([Task](UGX_ActivityContext*, EActivityContextState State)
		{
			if (State == EActivityContextState::Ready)
			{
				Task->RequestAbort();
			}
		});
	ASSERT_TRUE(Scene->TickUntil([Task]() { return Task->IsFinished(); }, 60));
	EXPECT_TRUE(Task->IsInteractionCompleted());
	EXPECT_EQ(Task->GetTaskDefinitionContext().GetLastRunStatus(), EStateTreeRunStatus::Succeeded);
	EXPECT_EQ(Task->GetAbortContext().Reason, EGameplayInteractionAbortReason::ExternalAbort);
	EXPECT_EQ(Task->GetTaskDefinitionContext().AbortContext.Reason, EGameplayInteractionAbortReason::Unset);
	// The tree's last status is Succeeded but the task's reason is ExternalAbort, and the reason
	// wins: the task reports Failed. Two entries also show that the nested abort did not run the
	// ending a second time.
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
	ExpectAllReleased();

	// Once finished, a further abort changes nothing.
	Task->RequestAbort();
	EXPECT_EQ(Events.Num(), 2);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(FUseActivityScene, CreationNeedsAControllerAndAValidClaim)
{
	SpawnStation();
	FScopedLogCapture Log(false);
	// The claim is real, so the first refusal can only come from the missing controller.
	const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
	EXPECT_EQ(UGX_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(nullptr, Claim, UUseActivityTestActivity::StaticClass()), nullptr);
	EXPECT_TRUE(Log.Contains(TEXT("AI Controller required to use smart object.")));
	// The refusal names just the one thing that is wrong; the claim is not blamed as well.
	EXPECT_FALSE(Log.Contains(TEXT("Valid claimed handle required to use smart object.")));
	EXPECT_EQ(UGX_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(Scene->Controller(), FSmartObjectClaimHandle(),
				  UUseActivityTestActivity::StaticClass(), ESmartObjectClaimPriority::High),
		nullptr);
	EXPECT_TRUE(Log.Contains(TEXT("Valid claimed handle required to use smart object.")));

	// Uses the same claim as the refused attempt above, so a refusal must leave the claim intact.
	UGX_UseActivityDefinitionStateTree* Task =
		UGX_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(Scene->Controller(), Claim, UUseActivityTestOtherActivity::StaticClass());
	ASSERT_NE(Task, nullptr);
	EXPECT_EQ(Task->GetClaimedHandle(), Claim);
	EXPECT_EQ(Task->GetActivityDefinitionClass(), UUseActivityTestOtherActivity::StaticClass());
	EXPECT_EQ(Task->GetAIController(), Scene->Controller());
	// No priority is passed in this call, so High is what the default gives.
	EXPECT_EQ(Task->GetPriority(), EAITaskPriority::High);
	EXPECT_EQ(Task->GetState(), EGameplayTaskState::AwaitingActivation);
}

TEST_F(FUseActivityScene, AFailedStartEndsTheTaskAsFailedAndFreesTheSlot)
{
	struct FCase
	{
		// Names the failing case in the test output, through SCOPED_TRACE.
		const TCHAR* Label;
		bool bOfferActivities;
		bool bWithoutPawn;
		bool bObjectGone;
		// The start's own ensure, besides the one for the context the end finds missing.
		int32 StartEnsures;
	};
	const FCase Cases[] = {
		{TEXT("a controller without a pawn"), true, true, false, 0},
		{TEXT("the claimed object gone before activation"), true, false, true, 0},
		{TEXT("a slot that offers no activity"), false, false, false, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// The ensure count and the events both accumulate, so they are cleared for each case to
		// keep one case's results out of the next.
		FDebug::ResetEnsures();
		Events.Reset();
		SpawnStation(true, Case.bOfferActivities);
		// The spawned controller possesses nothing, while the claim still belongs to Performer.
		// The claim is thus valid, and only the missing pawn can stop the start.
		AAIController* Controller = Case.bWithoutPawn ? Scene->World()->SpawnActor<AAIController>() : nullptr;
		UGX_UseActivityDefinitionStateTree* Task = StartTask(nullptr, Controller, [this, &Case]()
			{
				if (Case.bObjectGone)
				{
					Station->SmartObject->UnregisterComponent();
				}
			});
		ASSERT_NE(Task, nullptr);
		// A failed start finishes the task within StartTask, with no tick needed.
		EXPECT_TRUE(Task->IsFinished());
		EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), Case.StartEnsures + 1);
		EXPECT_FALSE(Task->GetClaimedHandle().IsValid());
		// An unregistered object has no slot whose state could be asked for.
		if (!Case.bObjectGone)
		{
			EXPECT_EQ(Subsystem()->GetSlotState(SlotHandle), ESmartObjectSlotState::Free);
		}
		// In the case without activities, Context still points at the previous case's station, so
		// checking it would say nothing about this one.
		if (Case.bOfferActivities)
		{
			EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
			EXPECT_EQ(Context->GetTaskOwner(), nullptr);
		}
	}
}

TEST_F(FUseActivityScene, TheDefinitionClassPicksTheSlotsActivityAndANonActivityClassMeansAny)
{
	SpawnStation();
	// Naming the second activity's class claims its context.
	UGX_UseActivityDefinitionStateTree* Other = StartTask(UUseActivityTestOtherActivity::StaticClass());
	ASSERT_TRUE(Other && Other->IsActive());
	EXPECT_EQ(Other->GetActivityContext(), OtherContext);
	EXPECT_EQ(OtherContext->GetTaskOwner(), Other);
	EXPECT_EQ(Context->GetTaskOwner(), nullptr);
	// Releases the slot, so that the next StartTask can claim it again.
	Other->RequestAbort();

	// A class that is no activity definition class stands for any: the slot's first activity.
	UGX_UseActivityDefinitionStateTree* Any = StartTask(TSubclassOf<UGX_SmartObjectActivityDefinition>(UGameplayInteractionSmartObjectBehaviorDefinition::StaticClass()));
	ASSERT_TRUE(Any && Any->IsActive());
	// The getter returns the base activity class instead of the class that was passed, so the
	// replacement is made when the class is stored or read and not left to the search for a
	// definition.
	EXPECT_EQ(Any->GetActivityDefinitionClass(), UGX_SmartObjectActivityDefinition::StaticClass());
	EXPECT_EQ(Any->GetActivityContext(), Context);
	// Null is treated like an unsuitable class: the getter still returns the base activity class,
	// never null.
	Any->SetSmartObjectActivityDefinition(nullptr);
	EXPECT_EQ(Any->GetActivityDefinitionClass(), UGX_SmartObjectActivityDefinition::StaticClass());
	Any->RequestAbort();
	ExpectAllReleased();
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(FUseActivityScene, ASlotWithoutTheUserRecordFailsTheActivityAndReleasesEverything)
{
	// Activities are still offered, so the start gets past the search for a context and fails only
	// over the missing record.
	SpawnStation(false);
	FScopedLogCapture Log(false);
	UGX_UseActivityDefinitionStateTree* Task = StartTask();
	ASSERT_NE(Task, nullptr);
	EXPECT_TRUE(Task->IsFinished());
	EXPECT_TRUE(Log.Contains(TEXT("carries no GameplayInteractionSlotUserData record")));
	// Unset tells a tree that never began from one that was cut short, which would read Failed.
	EXPECT_EQ(Task->GetTaskDefinitionContext().StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Unset) << "never started";
	EXPECT_EQ(GProbe.ActivityContextOnEnter, nullptr);
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
	// The claim and the context are given back even though no tree ran, so the task's cleanup must
	// not depend on the tree having started.
	ExpectAllReleased();
	// This failure is reported through the log alone, unlike the failed starts that raise ensures.
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(FUseActivityScene, ActivationIsRefusedWithoutASmartObjectActorAndForATreeOfAnotherSchema)
{
	SpawnStation();
	// One claim serves all three refusals, so none of them may use it up or leave the slot
	// occupied.
	const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
	{
		FScopedLogCapture Log(false);
		// Built by hand instead of with MakeDefinitionContext, so that just the smart object actor
		// is absent.
		FActivityDefinitionContext Definition;
		Definition.SetContextActor(Performer);
		Definition.SetClaimedHandle(Claim);
		EXPECT_FALSE(Definition.ActivateByActivityContext(Context));
		EXPECT_TRUE(Log.Contains(TEXT("Failed to activate interaction. Context is not properly setup.")));
		EXPECT_EQ(Definition.ActivityContext.Get(), Context) << "kept even when refused";
		EXPECT_EQ(SlotUser(), nullptr);
	}
	{
		FScopedLogCapture Log(false);
		UUseActivityTestActivity* Misfit = NewObject<UUseActivityTestActivity>(GetTransientPackage());
		// A tree with a single empty state, made with a schema other than the gameplay-interaction
		// one, so activation is refused over the schema before anything runs.
		Misfit->StateTree = MakeTree({FStateTreeStateDesc{FName(TEXT("Root"))}});
		// Made directly from the definition, because Misfit is not among the slot's behaviour
		// definitions.
		UGX_ActivityContext* MisfitContext = Misfit->CreateContext(Station->SmartObject, Station, SlotHandle);
		ASSERT_NE(MisfitContext, nullptr);
		FActivityDefinitionContext Definition = MakeDefinitionContext(Claim);
		EXPECT_FALSE(Definition.ActivateByActivityContext(MisfitContext));
		EXPECT_TRUE(Log.Contains(TEXT("Expecting GameplayInteractionStateTreeSchema schema for StateTree asset")));
		EXPECT_EQ(Definition.StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Unset);
		EXPECT_EQ(SlotUser(), nullptr);
	}
	{
		FScopedLogCapture Log(false);
		// No state tree is assigned, which is the whole difference from a usable activity.
		UUseActivityTestActivity* Bare = NewObject<UUseActivityTestActivity>(GetTransientPackage());
		UGX_ActivityContext* BareContext = Bare->CreateContext(Station->SmartObject, Station, SlotHandle);
		FActivityDefinitionContext Definition = MakeDefinitionContext(Claim);
		EXPECT_FALSE(Definition.ActivateByActivityContext(BareContext));
		EXPECT_TRUE(Log.Contains(TEXT("doesn't point to a valid StateTree asset.")));
	}
	Subsystem()->MarkSlotAsFree(Claim);
}

TEST_F(FUseActivityScene, ATickWhoseRequirementsFailStoresUnsetAndAFinishedTreeReportsSucceeded)
{
	SpawnStation();
	// The tree is swapped before activation, while Context still refers to the same Activity. This
	// tree demands an ACharacter as its actor, which is what makes the later change of actor
	// matter.
	Activity->StateTree = MakeActivityTree(0.05f, ACharacter::StaticClass());
	const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
	FActivityDefinitionContext Definition = MakeDefinitionContext(Claim);
	ASSERT_TRUE(Definition.ActivateByActivityContext(Context));
	EXPECT_EQ(SlotUser(), Performer);
	// True means that the tree is still running: 0.01 of its 0.05 seconds have passed.
	EXPECT_TRUE(Definition.TickStateTree(0.01f));
	EXPECT_EQ(Definition.GetLastRunStatus(), EStateTreeRunStatus::Running);

	// The station is no character: the tree's "Actor" cannot be given, so the tree does not tick.
	{
		FScopedLogCapture Log(false);
		Definition.SetContextActor(Station);
		EXPECT_FALSE(Definition.TickStateTree(0.01f));
		EXPECT_EQ(Definition.GetLastRunStatus(), EStateTreeRunStatus::Unset);
		// The status of the last tick and that of the run are kept apart, so a tick that was
		// refused can be followed by a normal one once the actor is put right.
		EXPECT_EQ(Definition.StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Running) << "the run itself is untouched";
	}
	Definition.SetContextActor(Performer);
	// The 0.1 second step is longer than the whole 0.05 second wait, so the tree completes.
	// TickStateTree returns false for this as well as for a refused tick; only GetLastRunStatus
	// tells them apart, Succeeded here and Unset there.
	EXPECT_FALSE(Definition.TickStateTree(0.1f));
	EXPECT_EQ(Definition.GetLastRunStatus(), EStateTreeRunStatus::Succeeded);

	Definition.DeactivateActivity(EStateTreeRunStatus::Stopped);
	EXPECT_EQ(SlotUser(), nullptr);
	// Deactivation removes the user from the slot but does not give up the claim; a caller without
	// a task has to free it.
	Subsystem()->MarkSlotAsFree(Claim);
}

TEST_F(FUseActivityScene, AMissingActorAViewCountThatDiffersAndAMissingSubsystemLogAndFailOrSkip)
{
	SpawnStation();
	const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
	UStateTree* Tree = Activity->StateTree;
	{
		// Context data asked for without a context actor.
		FScopedLogCapture Log(false);
		FActivityDefinitionContext Definition = MakeDefinitionContext(Claim);
		Definition.SetContextActor(nullptr);
		// Set directly, because ActivateByActivityContext, which would normally store it, is not
		// called in this block.
		Definition.ActivityContext = Context;
		FStateTreeInstanceData Instance;
		FStateTreeExecutionContext Execution(*Performer, *Tree, Instance);
		EXPECT_FALSE(Definition.SetStateTreeExecutionContextRequirements(Execution));
		EXPECT_TRUE(Log.Contains(TEXT("the activity has no context actor")));
	}
	{
		// The tree hands over fewer views than it has descriptions.
		FScopedLogCapture Log(false);
		FStateTreeInstanceData Instance;
		FStateTreeExecutionContext Execution(*Performer, *Tree, Instance);
		// One description against an empty view array: the collector has to refuse before it
		// writes to a view that does not exist.
		const TArray<FStateTreeExternalDataDesc> Descs = {FStateTreeExternalDataDesc(FName(TEXT("Actor")), AActor::StaticClass(), FGuid())};
		TArray<FStateTreeDataView> Views;
		EXPECT_FALSE(FGameplayInteractionContext::MakeExternalDataCollector(Performer).Execute(Execution, Tree, Descs, Views));
		EXPECT_TRUE(Log.Contains(TEXT("1 descriptions for 0 views")));
	}
	{
		// A performer outside any world finds no smart-object subsystem: activation fails at the
		// subsystem, deactivation logs and leaves the slot alone.
		AActor* Visitor = NewObject<AActor>(GetTransientPackage());
		// Confirms the premise. An actor created in the transient package belongs to no world, so
		// there is no subsystem to find from it.
		ASSERT_EQ(USmartObjectSubsystem::GetCurrent(Visitor->GetWorld()), nullptr);
		FScopedLogCapture Log(false);
		FActivityDefinitionContext Definition = MakeDefinitionContext(Claim);
		Definition.SetContextActor(Visitor);
		EXPECT_FALSE(Definition.ActivateByActivityContext(Context));
		EXPECT_EQ(Log.Count(NAME_None, ELogVerbosity::NoLogging, TEXT("Failed to retrieve None. The subsystem should exist at this point.")), 1);
		Definition.DeactivateActivity(EStateTreeRunStatus::Stopped);
		// Counting is needed here, because activation already logged the same text once. Only the
		// rise from 1 to 2 shows that DeactivateActivity reports it too.
		EXPECT_EQ(Log.Count(NAME_None, ELogVerbosity::NoLogging, TEXT("Failed to retrieve None. The subsystem should exist at this point.")), 2);
	}
	Subsystem()->MarkSlotAsFree(Claim);
}

TEST_F(FUseActivityScene, ACopyKeepsTheClaimActorsAndContextButNotTheRun)
{
	SpawnStation();
	const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
	FActivityDefinitionContext Definition = MakeDefinitionContext(Claim);
	ASSERT_TRUE(Definition.ActivateByActivityContext(Context));

	const FActivityDefinitionContext Copy = Definition;
	EXPECT_EQ(Copy.ClaimedHandle, Claim);
	EXPECT_EQ(Copy.ContextActor.Get(), Performer);
	EXPECT_EQ(Copy.SmartObjectActor.Get(), Station);
	EXPECT_EQ(Copy.ActivityContext.Get(), Context);
	// The copy starts with empty instance data, so stopping or ticking it cannot touch the run,
	// which stays with the original.
	EXPECT_EQ(Copy.StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Unset);

	// Moving takes the running instance along. From here on Moved is the one that must be
	// deactivated, and Definition is not used again.
	FActivityDefinitionContext Moved = std::move(Definition);
	EXPECT_EQ(Moved.StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Running);
	Moved.DeactivateActivity(EStateTreeRunStatus::Stopped);
	EXPECT_EQ(Moved.StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Stopped);
	Subsystem()->MarkSlotAsFree(Claim);
}

TEST_F(FUseActivityScene, TheLibraryStartsAGameplayInteractionOnlyForACompleteClaimAndALiveController)
{
	SpawnStation();
	const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
	ASSERT_TRUE(Claim.IsValid());
	FScopedLogCapture Log(false);
	EXPECT_EQ(UKestruneAIFunctionLibrary::UseSmartObjectWithGameplayInteraction(Scene->Controller(), FSmartObjectClaimHandle()), nullptr);
	// Each broken claim is a copy of the valid one with a single part blanked, so every refusal
	// can be traced to that part.
	FSmartObjectClaimHandle NoUser = Claim;
	NoUser.UserHandle = FSmartObjectUserHandle();
	EXPECT_EQ(UKestruneAIFunctionLibrary::UseSmartObjectWithGameplayInteraction(Scene->Controller(), NoUser), nullptr);
	FSmartObjectClaimHandle NoSlotObject = Claim;
	NoSlotObject.SlotHandle = FSmartObjectSlotHandle();
	EXPECT_EQ(UKestruneAIFunctionLibrary::UseSmartObjectWithGameplayInteraction(Scene->Controller(), NoSlotObject), nullptr);
	EXPECT_EQ(UKestruneAIFunctionLibrary::UseSmartObjectWithGameplayInteraction(nullptr, Claim), nullptr);
	EXPECT_TRUE(Log.GetLines().IsEmpty()) << "the library answers none without logging";

	// False asks for a task that is created but not started, which is why it still awaits
	// activation and the slot is Claimed rather than Occupied.
	UAITask_UseGameplayInteraction* Task = UKestruneAIFunctionLibrary::UseSmartObjectWithGameplayInteraction(Scene->Controller(), Claim, false);
	ASSERT_NE(Task, nullptr);
	EXPECT_EQ(Task->GetClaimedHandle(), Claim);
	EXPECT_EQ(Task->GetAIController(), Scene->Controller());
	EXPECT_EQ(Task->GetState(), EGameplayTaskState::AwaitingActivation) << "not started";
	EXPECT_EQ(Subsystem()->GetSlotState(SlotHandle), ESmartObjectSlotState::Claimed);
	Subsystem()->MarkSlotAsFree(Claim);
}

TEST_F(FUseActivityScene, DestroyingTheStationMidUseEndsTheUseAndReleasesTheContextBeforeItGoes)
{
	SpawnStation();
	UGX_UseActivityDefinitionStateTree* Task = StartTask();
	ASSERT_TRUE(Task && Task->IsActive());
	ASSERT_EQ(Context->GetActivityState(), EActivityContextState::Continue);
	TArray<EActivityContextState> Changes;
	// Starts as true and is overwritten by each broadcast. If no broadcast came it would stay
	// true, and the check on Changes would catch that instead.
	bool bHeldAtRelease = true;
	// Captures the locals by reference, which holds because the release happens inside Destroy
	// below, while they are still in scope.
	Context->OnActivityContextStateChange.AddLambda([&](UGX_ActivityContext* Changed, EActivityContextState State)
		{
			Changes.Add(State);
			// The context must still name the task as its owner when it announces Ready, so the
			// broadcast has to come before the owner is cleared.
			bHeldAtRelease = IsValid(Changed) && Changed->GetTaskOwner() == Task;
		});
	Station->Destroy();
	EXPECT_TRUE(Task->IsFinished());
	EXPECT_EQ(Task->GetAbortContext().Reason, EGameplayInteractionAbortReason::InternalAbort);
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
	EXPECT_EQ(Changes, (TArray<EActivityContextState>{EActivityContextState::Ready})) << "released while the context still lived";
	EXPECT_TRUE(bHeldAtRelease);
	EXPECT_EQ(Task->GetActivityContext(), nullptr);
	// The release was announced on a valid context and the context is invalid now, which fixes the
	// order: end the use first, then destroy the context.
	EXPECT_FALSE(IsValid(Context)) << "then destroyed with the station";
	EXPECT_FALSE(Subsystem()->IsSlotValid(SlotHandle));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}
