// Control flows: step order, steps that wait for their node, continuing from inside a step,
// cancellation, reset and the registry by owner and name.
#include "ControlFlows/ControlFlow.h"

#include "Object/UObject/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class UControlFlowTestOwner : public UObject
{
	KCLASS(UControlFlowTestOwner, UObject)

public:
	// Names of the steps in the order they ran; the tests compare it to prove both order and
	// absence.
	std::vector<std::string> Events;
	// The node of the latest Wait step, kept so that a test can continue the flow from outside the
	// step.
	FControlFlowNodePtr Waiting;

	void First(FControlFlowNodeRef Node)
	{
		Events.push_back("First");
		Node->ContinueFlow();
	}
	// Returns without continuing its node, so the flow stays on this step until someone calls
	// ContinueFlow on Waiting.
	void Wait(FControlFlowNodeRef Node)
	{
		Events.push_back("Wait");
		Waiting = Node;
	}
	// Takes no node, so the flow moves on as soon as it returns.
	void Last() { Events.push_back("Last"); }
};

namespace
{
	class ControlFlowTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Owner = NewObject<UControlFlowTestOwner>();
			// Rooted for the length of the test, since the fixture's plain pointer would not keep
			// the object from being collected.
			Owner->AddToRoot();
		}
		void TearDown() override
		{
			Owner->RemoveFromRoot();
			Owner->MarkAsGarbage();
		}
		UControlFlowTestOwner* Owner = nullptr;
	};
}

TEST_F(ControlFlowTest, StepsRunInOrderAndWaitForTheirNode)
{
	TSharedRef<FControlFlow> Flow = FControlFlowStatics::Create(Owner, TEXT("GameFlow"));
	int32 Completions = 0;
	Flow->OnFlowComplete().AddLambda([&Completions]() { ++Completions; });
	Flow->QueueStep(TEXT("First Step"), Owner, &UControlFlowTestOwner::First)
		.QueueStep(TEXT("Wait Step"), Owner, &UControlFlowTestOwner::Wait)
		.QueueStep(TEXT("Last Step"), Owner, &UControlFlowTestOwner::Last);
	EXPECT_EQ(Flow->GetCurrentStepDebugName(), TEXT("")) << "nothing runs before ExecuteFlow";

	Flow->ExecuteFlow();
	EXPECT_EQ(Owner->Events, (std::vector<std::string>{"First", "Wait"}));
	EXPECT_TRUE(Flow->IsRunning());
	EXPECT_EQ(Flow->GetCurrentStepDebugName(), TEXT("Wait Step"));
	EXPECT_EQ(Completions, 0);

	// The flow still stands at the wait step. A restart here would log First and Wait again and
	// raise the count from 2 to 4.
	Flow->ExecuteFlow();
	EXPECT_EQ(Owner->Events.size(), 2u) << "executing a running flow does nothing";

	ASSERT_TRUE(Owner->Waiting.IsValid());
	// Continuing runs the last step and completes the flow inside this call, so the results can be
	// checked at once without a tick.
	Owner->Waiting->ContinueFlow();
	EXPECT_EQ(Owner->Events, (std::vector<std::string>{"First", "Wait", "Last"}));
	EXPECT_FALSE(Flow->IsRunning());
	EXPECT_TRUE(Flow->HasCompleted());
	EXPECT_EQ(Completions, 1);
	EXPECT_EQ(Flow->GetCurrentStepDebugName(), TEXT(""));

	Owner->Waiting->ContinueFlow();
	EXPECT_EQ(Completions, 1) << "a node continues once";
}

TEST_F(ControlFlowTest, ManySynchronousStepsDoNotNest)
{
	TSharedRef<FControlFlow> Flow = FControlFlowStatics::Create(Owner, TEXT("Long"));
	int32 Ran = 0;
	// Each step continues its node from inside its own callback. If that started the next step
	// directly, 20000 steps would pile up call frames; the flow has to loop instead.
	for (int32 Index = 0; Index < 20000; ++Index)
	{
		Flow->QueueWait(TEXT("Step"), [&Ran](FControlFlowNodeRef Node)
		{
			++Ran;
			Node->ContinueFlow();
		});
	}
	Flow->ExecuteFlow();
	EXPECT_EQ(Ran, 20000);
	EXPECT_TRUE(Flow->HasCompleted());
}

TEST_F(ControlFlowTest, StepsQueuedWhileRunningRunToo)
{
	TSharedRef<FControlFlow> Flow = FControlFlowStatics::Create(Owner, TEXT("Growing"));
	std::vector<int> Order;
	// Step A queues C while B is already waiting in the queue, so C lands behind B and the order
	// is 1, 2, 3 rather than 1, 3, 2.
	Flow->QueueStep(TEXT("A"), [&]()
	{
		Order.push_back(1);
		Flow->QueueStep(TEXT("C"), [&Order]() { Order.push_back(3); });
	});
	Flow->QueueStep(TEXT("B"), [&Order]() { Order.push_back(2); });
	Flow->ExecuteFlow();
	EXPECT_EQ(Order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ControlFlowTest, CancellingStopsTheRemainingSteps)
{
	TSharedRef<FControlFlow> Flow = FControlFlowStatics::Create(Owner, TEXT("Cancel"));
	int32 Cancels = 0;
	int32 Completions = 0;
	Flow->OnFlowCancel().AddLambda([&Cancels]() { ++Cancels; });
	Flow->OnFlowComplete().AddLambda([&Completions]() { ++Completions; });
	FControlFlowNodePtr Node;
	bool bAfterRan = false;
	Flow->QueueWait(TEXT("Wait"), [&Node](FControlFlowNodeRef InNode) { Node = InNode; });
	Flow->QueueStep(TEXT("After"), [&bAfterRan]() { bAfterRan = true; });
	Flow->ExecuteFlow();
	// Cancels while the flow waits. The cancel event fires once, and the completion event must
	// stay silent because the flow did not reach its end.
	Node->CancelFlow();
	EXPECT_TRUE(Flow->WasCancelled());
	EXPECT_FALSE(Flow->IsRunning());
	EXPECT_EQ(Cancels, 1);
	EXPECT_EQ(Completions, 0);
	EXPECT_FALSE(bAfterRan);
	Node->ContinueFlow();
	EXPECT_FALSE(bAfterRan) << "a node of a cancelled flow does nothing";
}

TEST_F(ControlFlowTest, CreateResetsTheOwnersFlowOfThatName)
{
	TSharedRef<FControlFlow> Flow = FControlFlowStatics::Create(Owner, TEXT("GameFlow"));
	Flow->QueueStep(TEXT("Wait Step"), Owner, &UControlFlowTestOwner::Wait);
	Flow->ExecuteFlow();
	// A copy is needed because the second run of the wait step overwrites Waiting with its own
	// node.
	FControlFlowNodePtr Stale = Owner->Waiting;

	TSharedRef<FControlFlow> Again = FControlFlowStatics::Create(Owner, TEXT("GameFlow"));
	// The same owner and name give back the same flow object, stopped and emptied, so references
	// held from earlier stay usable.
	EXPECT_EQ(&Again.Get(), &Flow.Get());
	EXPECT_FALSE(Again->IsRunning());
	EXPECT_EQ(Again->NumSteps(), 0);
	EXPECT_EQ(FControlFlowStatics::Find(Owner, TEXT("GameFlow")).Get(), &Flow.Get());

	bool bRan = false;
	Again->QueueStep(TEXT("Wait Step"), Owner, &UControlFlowTestOwner::Wait);
	Again->QueueStep(TEXT("Next"), [&bRan]() { bRan = true; });
	Again->ExecuteFlow();
	// The flow is again waiting at a step of the same name, so the stale node must be told apart
	// by its run and not by its step.
	Stale->ContinueFlow();
	EXPECT_FALSE(bRan) << "a node from before the reset does nothing";
	Owner->Waiting->ContinueFlow();
	EXPECT_TRUE(bRan);

	UControlFlowTestOwner* Other = NewObject<UControlFlowTestOwner>();
	TSharedRef<FControlFlow> OtherFlow = FControlFlowStatics::Create(Other, TEXT("GameFlow"));
	EXPECT_NE(&OtherFlow.Get(), &Flow.Get()) << "flows are per owner";
	EXPECT_EQ(FControlFlowStatics::Find(Owner, TEXT("Unknown")), nullptr);
}

TEST_F(ControlFlowTest, StepsOfAnOwnerThatHasGoneAreSkipped)
{
	UControlFlowTestOwner* Gone = NewObject<UControlFlowTestOwner>();
	// Made directly, without the registry, so the owner's end affects the steps and not the lookup
	// of the flow.
	TSharedRef<FControlFlow> Flow = MakeShared<FControlFlow>(FString(TEXT("Skip")));
	bool bEnd = false;
	Flow->QueueStep(TEXT("Wait Step"), Gone, &UControlFlowTestOwner::Wait);
	Flow->QueueStep(TEXT("Last Step"), Gone, &UControlFlowTestOwner::Last);
	Flow->QueueStep(TEXT("End"), [&bEnd]() { bEnd = true; });
	// The owner goes after queueing but before running. Had the wait step counted as started,
	// nobody could continue its node and the end step would never run.
	Gone->MarkAsGarbage();
	Flow->ExecuteFlow();
	EXPECT_TRUE(bEnd);
	EXPECT_TRUE(Gone->Events.empty());
	EXPECT_TRUE(Flow->HasCompleted());
}
