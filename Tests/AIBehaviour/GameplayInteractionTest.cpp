// Gameplay interactions on a real smart object, tree and AI controller: the schema's items, the
// on-spot use task's life (slot occupied with the pawn named as its user, Succeeded then Finished, the
// slot freed), its aborts (from outside, and by the object going away) and the activation refusals
// (no smart-object actor, a tree of another schema, a slot without the user record).
#include "AIBehaviourTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "GameplayInteractions/AITask_UseGameplayInteraction.h"
#include "GameplayInteractions/GameplayInteractionContext.h"
#include "GameplayInteractions/GameplayInteractionSmartObjectBehaviorDefinition.h"
#include "GameplayInteractions/GameplayInteractionStateTreeSchema.h"
#include "Object/UObject/Package.h"
#include "SmartObjects/SmartObjectComponent.h"
#include "SmartObjects/SmartObjectSubsystem.h"

#include <gtest/gtest.h>

using namespace AIBehaviourTest;

namespace
{
	// Scene shared by the task tests. A test calls SpawnObject first, which sets SlotHandle, and
	// then StartTask, which claims that slot for Performer and drives the task with the scene's
	// controller. Subsystem and SlotUser look up the current state on each call, so they can be
	// compared before and after a step.
	class FInteractionScene : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			GameplayInteractions::RegisterClasses();
			Scene = std::make_unique<FScene>(false);
			Performer = Scene->SpawnCharacter(FVector(0.0, 600.0, 0.0));
			Behavior = NewObject<UGameplayInteractionSmartObjectBehaviorDefinition>(GetTransientPackage());
			// The tree's single wait of 0.2 keeps the interaction running after activation, which
			// gives the tests time to look at an occupied slot or to abort it.
			Behavior->StateTree = MakeSlotUseTree(UGameplayInteractionStateTreeSchema::StaticClass(), {WaitTaskDesc(0.2f)});
			// A fatal failure in SetUp makes gtest skip the test body, so no test runs on a tree
			// that did not load. The load error is dereferenced only when the assertion fails,
			// because the streamed operands are not evaluated otherwise.
			ASSERT_TRUE(Behavior->StateTree->IsReadyToRun()) << *Behavior->StateTree->GetLoadError();
		}
		void TearDown() override { Scene.reset(); }

		// A smart object of one slot offering Behavior (with the user record unless told otherwise).
		AActor* SpawnObject(bool bWithUserRecord = true)
		{
			USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>();
			FSmartObjectSlotDefinition& Slot = Definition->Slots.AddDefaulted_GetRef();
			Slot.BehaviorDefinitions.Add(Behavior);
			if (bWithUserRecord)
			{
				Slot.Data.AddDefaulted_GetRef().InitializeAs<FGameplayInteractionSlotUserData>();
			}
			AActor* Station = Scene->World()->SpawnActor<AActor>();
			USmartObjectComponent* Component = NewObject<USmartObjectComponent>(Station);
			Component->SetDefinition(Definition);
			Station->SetRootComponent(Component);
			Component->RegisterComponent();
			// Read after RegisterComponent, since it needs the registered handle. Index 0 is the
			// one slot added above. Each call overwrites SlotHandle, so the helpers follow the
			// object spawned last.
			SlotHandle = FSmartObjectSlotHandle(Component->GetRegisteredHandle(), 0);
			return Station;
		}
		USmartObjectSubsystem* Subsystem() const { return USmartObjectSubsystem::GetCurrent(Scene->World()); }
		AActor* SlotUser() const { return SlotUserActor(*Subsystem(), SlotHandle); }
		// A started task for a fresh claim of the slot, its broadcasts recorded into Events.
		UAITask_UseGameplayInteraction* StartTask()
		{
			const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
			UAITask_UseGameplayInteraction* Task = UAITask_UseGameplayInteraction::UseSmartObjectWithGameplayInteraction(Scene->Controller(), Claim);
			if (Task)
			{
				// Recording is hooked up before ReadyForActivation because a refused activation
				// finishes the task inside that call, and its Failed and Finished broadcasts would
				// otherwise be missed.
				RecordTaskEvents(*Task, Events);
				Task->ReadyForActivation();
			}
			return Task;
		}

		std::unique_ptr<FScene> Scene;
		ACharacter* Performer = nullptr;
		UGameplayInteractionSmartObjectBehaviorDefinition* Behavior = nullptr;
		FSmartObjectSlotHandle SlotHandle;
		// Accumulates over all tasks started in one test, so a test that starts a second task
		// resets it in between.
		TArray<FString> Events;
	};
}

TEST(GameplayInteractionSchema, ListsTheFiveItemsOfAnInteractionInOrder)
{
	GameplayInteractions::RegisterClasses();
	const UGameplayInteractionStateTreeSchema* Schema = GetDefault<UGameplayInteractionStateTreeSchema>();
	const TArray<FStateTreeExternalDataDesc>& Descs = Schema->GetContextDataDescs();
	// Fatal on purpose: the loop below indexes Descs from 0 to 4 and must not run on a shorter
	// list.
	ASSERT_EQ(Descs.Num(), 5);
	// Names and Types are parallel arrays, matched by index. The first two items share the type
	// AActor, so only the name tells them apart.
	const TCHAR* const Names[] = {TEXT("Actor"), TEXT("SmartObjectActor"), TEXT("SmartObjectClaimedHandle"), TEXT("SlotEntranceHandle"), TEXT("AbortContext")};
	const UStruct* const Types[] = {AActor::StaticClass(), AActor::StaticClass(), FSmartObjectClaimHandle::StaticStruct(),
		FSmartObjectSlotEntranceHandle::StaticStruct(), FGameplayInteractionAbortContext::StaticStruct()};
	for (int32 Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(Descs[Index].Name, FName(Names[Index])) << Index;
		EXPECT_EQ(Descs[Index].Struct, Types[Index]) << Index;
		EXPECT_TRUE(Descs[Index].IsRequired()) << Index;
	}
}

TEST_F(FInteractionScene, TheTaskOccupiesTheSlotRunsTheTreeAndSucceedsThenFreesTheSlot)
{
	SpawnObject();
	UAITask_UseGameplayInteraction* Task = StartTask();
	ASSERT_NE(Task, nullptr);
	ASSERT_TRUE(Task->IsActive());
	EXPECT_EQ(Subsystem()->GetSlotState(SlotHandle), ESmartObjectSlotState::Occupied);
	EXPECT_EQ(SlotUser(), Performer);
	EXPECT_EQ(Task->GetGameplayInteractionContext().StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Running);

	ASSERT_TRUE(Scene->TickUntil([Task]() { return Task->IsFinished(); }, 60));
	// Comparing the whole array checks the order and also that nothing else was broadcast.
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Succeeded"), TEXT("Finished")}));
	EXPECT_EQ(Subsystem()->GetSlotState(SlotHandle), ESmartObjectSlotState::Free);
	EXPECT_EQ(SlotUser(), nullptr);
	EXPECT_EQ(Task->GetGameplayInteractionContext().GetLastRunStatus(), EStateTreeRunStatus::Succeeded);
}

TEST_F(FInteractionScene, AbortsFromOutsideAndByTheObjectGoingAwayFail)
{
	AActor* Station = SpawnObject();
	UAITask_UseGameplayInteraction* Task = StartTask();
	ASSERT_TRUE(Task && Task->IsActive());
	// There is no tick between the request and the checks, so the abort has to finish the task,
	// fail the tree and free the slot within this call.
	Task->RequestAbort();
	EXPECT_TRUE(Task->IsFinished());
	EXPECT_EQ(Task->GetAbortContext().Reason, EGameplayInteractionAbortReason::ExternalAbort);
	// The reason is readable from the task and from the context handed to the tree, and both must
	// agree.
	EXPECT_EQ(Task->GetGameplayInteractionContext().AbortContext.Reason, EGameplayInteractionAbortReason::ExternalAbort) << "the tree sees why";
	EXPECT_EQ(Task->GetGameplayInteractionContext().StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Failed);
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
	EXPECT_EQ(Subsystem()->GetSlotState(SlotHandle), ESmartObjectSlotState::Free);

	// Without this the second comparison would see four entries: Failed, Finished, Failed,
	// Finished.
	Events.Reset();
	UAITask_UseGameplayInteraction* Second = StartTask();
	ASSERT_TRUE(Second && Second->IsActive());
	// Only the component is unregistered and the actor stays. The task must notice this by itself,
	// hence InternalAbort and not ExternalAbort.
	Station->FindComponentByClass<USmartObjectComponent>()->UnregisterComponent();
	EXPECT_TRUE(Second->IsFinished());
	EXPECT_EQ(Second->GetAbortContext().Reason, EGameplayInteractionAbortReason::InternalAbort);
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
}

TEST_F(FInteractionScene, ActivationIsRefusedWithoutASmartObjectActorForAnotherSchemaAndWithoutTheUserRecord)
{
	SpawnObject();
	// One claim serves both refusals below. No task owns it, so the test frees the slot by hand
	// afterwards.
	const FSmartObjectClaimHandle Claim = Subsystem()->Claim(SlotHandle, Performer);
	{
		// Each block has its own capture, so a message from one refusal cannot satisfy the check
		// of the other.
		FScopedLogCapture Log(false);
		FGameplayInteractionContext Context;
		Context.SetContextActor(Performer);
		Context.SetClaimedHandle(Claim);
		EXPECT_FALSE(Context.Activate(*Behavior));
		EXPECT_TRUE(Log.Contains(TEXT("Failed to activate interaction. Context is not properly setup.")));
	}
	{
		FScopedLogCapture Log(false);
		UGameplayInteractionSmartObjectBehaviorDefinition* Other = NewObject<UGameplayInteractionSmartObjectBehaviorDefinition>(GetTransientPackage());
		Other->StateTree = MakeTree({FStateTreeStateDesc{FName(TEXT("Root"))}});
		FGameplayInteractionContext Context;
		Context.SetContextActor(Performer);
		// Any actor will do here. With it set, the context is complete and the activation gets as
		// far as the schema check.
		Context.SetSmartObjectActor(Performer);
		Context.SetClaimedHandle(Claim);
		EXPECT_FALSE(Context.Activate(*Other));
		EXPECT_TRUE(Log.Contains(TEXT("Expecting GameplayInteractionStateTreeSchema schema for StateTree asset")));
		// Unset, not Failed: the refusal comes before the tree is started.
		EXPECT_EQ(Context.StateTreeInstanceData.GetRunStatus(), EStateTreeRunStatus::Unset);
	}
	Subsystem()->MarkSlotAsFree(Claim);

	// A slot without the user record: the task fails at once, and the slot is freed.
	SpawnObject(false);
	FScopedLogCapture Log(false);
	UAITask_UseGameplayInteraction* Task = StartTask();
	// The claim is valid, so the task is still created. The absent record only shows on
	// activation, which finishes it without a tick.
	ASSERT_NE(Task, nullptr);
	EXPECT_TRUE(Task->IsFinished());
	EXPECT_TRUE(Log.Contains(TEXT("carries no GameplayInteractionSlotUserData record")));
	EXPECT_EQ(Events, (TArray<FString>{TEXT("Failed"), TEXT("Finished")}));
	EXPECT_EQ(Subsystem()->GetSlotState(SlotHandle), ESmartObjectSlotState::Free);
}

TEST_F(FInteractionScene, CreatingTheTaskNeedsAControllerAndAValidClaim)
{
	SpawnObject();
	FScopedLogCapture Log(false);
	// The claim is a real one, so the absent controller is the only reason for the refusal. The
	// next call turns this round, with a real controller and a default handle.
	EXPECT_EQ(UAITask_UseGameplayInteraction::UseSmartObjectWithGameplayInteraction(nullptr, Subsystem()->Claim(SlotHandle, Performer)), nullptr);
	EXPECT_TRUE(Log.Contains(TEXT("AI Controller required to use smart object.")));
	EXPECT_EQ(UAITask_UseGameplayInteraction::UseSmartObjectWithGameplayInteraction(Scene->Controller(), FSmartObjectClaimHandle()), nullptr);
	EXPECT_TRUE(Log.Contains(TEXT("Valid claimed handle required to use smart object.")));
}
