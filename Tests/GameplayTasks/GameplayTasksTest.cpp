// Gameplay tasks on a real actor with a tasks component in a playing world: the whole life of a task,
// resources taken and given back by priority, ticking, cancellation and the owner going away.
#include "Engine/EngineTestHelpers.h"
#include "Engine/GameFramework/Actor.h"
#include "GameplayTasks/GameplayTask.h"
#include "GameplayTasks/GameplayTaskResource.h"
#include "GameplayTasks/GameplayTasksClasses.h"
#include "GameplayTasks/GameplayTasksComponent.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// The resource classes are empty because only their identity matters: tasks claim them by
	// class, and each has its own resource ID.
	class UTestResource_Legs : public UGameplayTaskResource
	{
		KCLASS(UTestResource_Legs, UGameplayTaskResource)
	};
	class UTestResource_Voice : public UGameplayTaskResource
	{
		KCLASS(UTestResource_Voice, UGameplayTaskResource)
	};

	// Records its life in the engine test log as "<name>:<event>".
	class UTestTask : public UGameplayTask
	{
		KCLASS(UTestTask, UGameplayTask)

	public:
		std::string Label;
		int32 Ticks = 0;
		// Ends itself after this many ticks (0: never).
		int32 EndAfterTicks = 0;
		bool bEndOnActivate = false;
		// Keeps the argument of the last OnDestroy, so a test can tell a task that ended by itself
		// from one whose owner went away.
		bool bLastOwnerFinished = false;

		// Sets the flags the base class reads for ticking and pausing. MakeTask calls it before
		// InitTask, so they are in place before the task can be activated.
		void Setup(const char* InLabel, bool bTicking, bool bPausable = true)
		{
			Label = InLabel;
			bTickingTask = bTicking;
			bIsPausable = bPausable;
			SetInstanceName(FName(InLabel));
		}
		void TickTask(float DeltaTime) override
		{
			++Ticks;
			EngineTest::Record(Label + ":tick");
			// The tick is counted and recorded before the task ends itself, so the last tick still
			// shows in the log ahead of the destroy entry. With EndAfterTicks 3 the third call
			// ends the task.
			if (EndAfterTicks > 0 && Ticks >= EndAfterTicks)
			{
				EndTask();
			}
		}

	protected:
		void Activate() override
		{
			EngineTest::Record(Label + ":activate");
			// Ends the task while its activation is still under way, which makes the component
			// handle a resource given back in the middle of handing it out.
			if (bEndOnActivate)
			{
				EndTask();
			}
		}
		void Pause() override { EngineTest::Record(Label + ":pause"); }
		void Resume() override { EngineTest::Record(Label + ":resume"); }
		void OnDestroy(bool bInOwnerFinished) override
		{
			bLastOwnerFinished = bInOwnerFinished;
			// The two ways of ending get different event names, so log comparisons tell them
			// apart.
			EngineTest::Record(Label + (bInOwnerFinished ? ":destroy-owner" : ":destroy"));
			Super::OnDestroy(bInOwnerFinished);
		}
	};

	// An actor with a tasks component; the component is the owner of the tasks.
	class ATaskActor : public AActor
	{
		KCLASS(ATaskActor, AActor)

	public:
		// The component is a default subobject, so it exists as soon as the actor is constructed
		// and MakeTask can use it right after the spawn.
		ATaskActor() { Tasks = CreateDefaultSubobject<UGameplayTasksComponent>(TEXT("Tasks")); }
		UGameplayTasksComponent* Tasks = nullptr;
	};

	// Gives every test its own world and actor. Tasks made through MakeTask belong to that actor's
	// component.
	class GameplayTasksTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			RegisterGameplayTasksClasses();
			// The log is shared by the whole program, and entries left by an earlier test would
			// break the exact comparisons.
			EngineTest::ClearLog();
			Actor = World->SpawnActor<ATaskActor>();
			ASSERT_NE(Actor, nullptr);
		}

		// Returns a task that is initialised but not started; the caller still has to call
		// ReadyForActivation. With bMovement it both requires and claims the Legs resource, so two
		// such tasks compete; without it the task needs no resource.
		UTestTask* MakeTask(const char* Label, uint8 Priority, bool bTicking = false, bool bMovement = false, bool bPausable = true)
		{
			UTestTask* Task = NewObject<UTestTask>(GetTransientPackage());
			Task->Setup(Label, bTicking, bPausable);
			if (bMovement)
			{
				Task->AddRequiredResource(UTestResource_Legs::StaticClass());
				Task->AddClaimedResource(UTestResource_Legs::StaticClass());
			}
			// Comes last so that the flags and resources are already set when the component learns
			// of the task.
			Task->InitTask(*Actor->Tasks, Priority);
			return Task;
		}

		EngineTest::FTestWorld World;
		ATaskActor* Actor = nullptr;
	};
}

TEST_F(GameplayTasksTest, WholeLifeReadyActivateTickEnd)
{
	UTestTask* Task = MakeTask("walk", FGameplayTasks::DefaultPriority, true);
	EXPECT_EQ(Task->GetState(), EGameplayTaskState::AwaitingActivation);
	EXPECT_EQ(Task->GetGameplayTasksComponent(), Actor->Tasks);
	EXPECT_EQ(Task->GetOwnerActor(), Actor);
	EXPECT_EQ(Task->GetInstanceName(), FName(TEXT("walk")));

	Task->EndAfterTicks = 3;
	Task->ReadyForActivation();
	EXPECT_TRUE(Task->IsActive());
	EXPECT_EQ(Actor->Tasks->GetNumTickingTasks(), 1);

	// Five world ticks against a limit of three: the task ends in the third, and the remaining two
	// must not reach it.
	World.Tick(5);
	EXPECT_EQ(Task->Ticks, 3);
	EXPECT_TRUE(Task->IsFinished());
	EXPECT_FALSE(Task->bLastOwnerFinished);
	// Ending marks the object as garbage but does not free it at once, which is why its fields can
	// still be read here.
	EXPECT_TRUE(Task->IsGarbage());
	EXPECT_EQ(Actor->Tasks->GetNumTickingTasks(), 0);
	EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"walk:activate", "walk:tick", "walk:tick", "walk:tick", "walk:destroy"}));
}

TEST_F(GameplayTasksTest, ExternalCancelEndsOnceAndEndTaskAfterwardsDoesNothing)
{
	UTestTask* Task = MakeTask("wait", FGameplayTasks::DefaultPriority, true);
	Task->ReadyForActivation();
	Task->ExternalCancel();
	EXPECT_TRUE(Task->IsFinished());
	// Finished is a final state: a second end and a late activation are both ignored, so the
	// destroy event stays at one.
	Task->EndTask();
	Task->ReadyForActivation();
	World.Tick(2);
	EXPECT_EQ(Task->Ticks, 0);
	EXPECT_EQ(EngineTest::CountOf("wait:destroy"), 1);
}

TEST_F(GameplayTasksTest, OwnerDestroyedEndsTasksWithTheOwnerFinishedFlag)
{
	UTestTask* Running = MakeTask("run", FGameplayTasks::DefaultPriority, false, true);
	// The lower priority keeps this task in the queue behind the running one, so the test covers
	// an owner that goes away with both an active and a waiting task.
	UTestTask* Waiting = MakeTask("wait", 10, false, true);
	Running->ReadyForActivation();
	Waiting->ReadyForActivation();
	EXPECT_TRUE(Running->IsActive());
	EXPECT_EQ(Waiting->GetState(), EGameplayTaskState::AwaitingActivation);

	Actor->Destroy();
	EXPECT_TRUE(Running->IsFinished());
	EXPECT_TRUE(Waiting->IsFinished());
	EXPECT_TRUE(Running->bLastOwnerFinished);
	EXPECT_TRUE(Waiting->bLastOwnerFinished);
	// Ending the running task frees the resource, but during owner teardown that must not start
	// the waiting one.
	EXPECT_EQ(EngineTest::CountOf("wait:activate"), 0);
}

TEST_F(GameplayTasksTest, EqualPriorityMovementTaskTakesOverAndTheOldOneResumes)
{
	UTestTask* First = MakeTask("first", FGameplayTasks::ScriptedPriority, true, true);
	UTestTask* Second = MakeTask("second", FGameplayTasks::ScriptedPriority, true, true);
	First->ReadyForActivation();
	// On equal priority the newcomer goes to the front of the queue and takes the resource; the
	// old task is paused, not ended.
	Second->ReadyForActivation();
	EXPECT_TRUE(First->IsPaused());
	EXPECT_TRUE(Second->IsActive());
	EXPECT_EQ(Actor->Tasks->GetPriorityQueue()[0], Second);

	World.Tick(2);
	EXPECT_EQ(First->Ticks, 0);
	EXPECT_EQ(Second->Ticks, 2);

	Second->EndTask();
	// The resource passes back inside EndTask, without waiting for the next world tick.
	EXPECT_TRUE(First->IsActive());
	World.Tick();
	EXPECT_EQ(First->Ticks, 1);
	// The order matters: the old holder is paused before the new one activates, and the new one is
	// destroyed before the old one resumes, so the two never run on the same resource together.
	EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"first:activate", "first:pause", "second:activate", "second:tick",
		"second:tick", "second:destroy", "first:resume", "first:tick"}));
}

TEST_F(GameplayTasksTest, PriorityDecidesWhoHoldsMovement)
{
	struct FRow
	{
		const char* Name;
		uint8 RunningPriority;
		uint8 NewPriority;
		bool bNewTakesOver;
	};
	const FRow Rows[] = {
		{"lower new waits", 192, 127, false},
		{"equal new takes over", 127, 127, true},
		{"higher new takes over", 127, 192, true},
	};
	// The rows share one component, so each must leave it empty; the checks at the end of the loop
	// body confirm that before the next row starts.
	for (const FRow& Row : Rows)
	{
		UTestTask* Running = MakeTask("running", Row.RunningPriority, false, true);
		UTestTask* New = MakeTask("new", Row.NewPriority, false, true);
		Running->ReadyForActivation();
		New->ReadyForActivation();
		EXPECT_EQ(New->IsActive(), Row.bNewTakesOver) << Row.Name;
		EXPECT_EQ(Running->IsActive(), !Row.bNewTakesOver) << Row.Name;
		// The loser's state depends on whether it ever ran: a displaced holder is Paused, while a
		// newcomer that never got the resource is still AwaitingActivation.
		EXPECT_EQ(Row.bNewTakesOver ? Running->GetState() : New->GetState(),
			Row.bNewTakesOver ? EGameplayTaskState::Paused : EGameplayTaskState::AwaitingActivation) << Row.Name;
		// Whoever holds movement ending lets the other run.
		UTestTask* Holder = Row.bNewTakesOver ? New : Running;
		UTestTask* Other = Row.bNewTakesOver ? Running : New;
		Holder->EndTask();
		EXPECT_TRUE(Other->IsActive()) << Row.Name;
		Other->EndTask();
		EXPECT_TRUE(Actor->Tasks->GetPriorityQueue().IsEmpty()) << Row.Name;
		EXPECT_TRUE(Actor->Tasks->GetCurrentlyUsedResources().IsEmpty()) << Row.Name;
	}
}

TEST_F(GameplayTasksTest, UnpausableTaskLosingItsResourceEnds)
{
	// The last argument makes the task unpausable. When the equal-priority newcomer takes the
	// resource it cannot be paused and resumed later, so it is ended.
	UTestTask* Old = MakeTask("old", 127, false, true, false);
	UTestTask* New = MakeTask("new", 127, false, true);
	Old->ReadyForActivation();
	New->ReadyForActivation();
	EXPECT_TRUE(Old->IsFinished());
	EXPECT_TRUE(New->IsActive());
}

TEST_F(GameplayTasksTest, DifferentResourcesRunSideBySideAndResourceFreeTasksSkipTheQueue)
{
	UTestTask* Walk = MakeTask("walk", 127, false, true);
	// Built by hand because MakeTask can only claim Legs. Its priority of 200 beats the 127 of the
	// walking task, yet nothing is paused since they claim different resources.
	UTestTask* Talk = NewObject<UTestTask>(GetTransientPackage());
	Talk->Setup("talk", false);
	Talk->AddClaimedResource(UTestResource_Voice::StaticClass());
	Talk->InitTask(*Actor->Tasks, 200);
	UTestTask* Free = MakeTask("free", 0);
	Walk->ReadyForActivation();
	Talk->ReadyForActivation();
	Free->ReadyForActivation();
	EXPECT_TRUE(Walk->IsActive());
	EXPECT_TRUE(Talk->IsActive());
	EXPECT_TRUE(Free->IsActive());
	// Only the two tasks with resources are queued; the free one activates directly, even at
	// priority 0.
	EXPECT_EQ(Actor->Tasks->GetPriorityQueue().Num(), 2);
	EXPECT_TRUE(Actor->Tasks->GetCurrentlyUsedResources().HasID(UGameplayTaskResource::GetResourceID<UTestResource_Voice>()));
	EXPECT_NE(UGameplayTaskResource::GetResourceID<UTestResource_Voice>(), UGameplayTaskResource::GetResourceID<UTestResource_Legs>());
}

TEST_F(GameplayTasksTest, TaskEndingDuringActivationLetsTheNextOneRun)
{
	UTestTask* Waiting = MakeTask("waiting", 100, false, true);
	UTestTask* Quick = MakeTask("quick", 150, false, true);
	Quick->bEndOnActivate = true;
	Waiting->ReadyForActivation();
	// Quick outranks the waiting task (150 against 100), takes the resource and gives it back
	// inside its own Activate. The waiting task must be active again when this call returns, with
	// no second activate event.
	Quick->ReadyForActivation();
	EXPECT_TRUE(Quick->IsFinished());
	EXPECT_TRUE(Waiting->IsActive());
	EXPECT_EQ(EngineTest::CountOf("waiting:activate"), 1);
}

TEST_F(GameplayTasksTest, TaskWithoutTasksComponentEndsWhenMadeReady)
{
	// InitTask is not called, so the task has no component; making it ready must end it without
	// running Activate.
	UTestTask* Orphan = NewObject<UTestTask>(GetTransientPackage());
	Orphan->Setup("orphan", false);
	Orphan->ReadyForActivation();
	EXPECT_TRUE(Orphan->IsFinished());
	EXPECT_EQ(EngineTest::CountOf("orphan:activate"), 0);
}
