// Blackboard values and observers.
#include "AI/BehaviorTree/BehaviorTreeTestNodes.h"
#include "Object/UObject/Package.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"

#include <gtest/gtest.h>

namespace
{
	class BlackboardTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			RegisterBehaviorTreeTestClasses();
			Asset = NewObject<UBlackboardData>(GetTransientPackage());
			// The base class is narrower than AActor on purpose: a plain actor must be refused for
			// this key.
			Asset->AddKey<UBlackboardKeyType_Object>(FName(TEXT("Pawn")))->BaseClass = APawn::StaticClass();
			Asset->AddKey<UBlackboardKeyType_Vector>(FName(TEXT("Goal")));
			Asset->AddKey<UBlackboardKeyType_Bool>(FName(TEXT("Alert")));
			Asset->AddKey<UBlackboardKeyType_Int>(FName(TEXT("Count")));
			Asset->AddKey<UBlackboardKeyType_Float>(FName(TEXT("Speed")));
			Asset->AddKey<UBlackboardKeyType_Name>(FName(TEXT("Mood")));
			Asset->AddKey<UBlackboardKeyType_String>(FName(TEXT("Note")));
			// A fatal failure in SetUp keeps the test body from running, so the tests can use
			// Blackboard without checking it for null.
			ASSERT_TRUE(Asset->Validate());
			AAIController* Controller = World->SpawnActor<AAIController>();
			UBlackboardComponent* Component = nullptr;
			ASSERT_TRUE(Controller->UseBlackboard(Asset, Component));
			Blackboard = Component;
			Pawn = World->SpawnActor<APawn>();
		}

		EngineTest::FTestWorld World;
		UBlackboardData* Asset = nullptr;
		UBlackboardComponent* Blackboard = nullptr;
		APawn* Pawn = nullptr;
	};
}

TEST_F(BlackboardTest, TypedValuesStartEmptyAndKeepWhatIsSet)
{
	EXPECT_EQ(Blackboard->GetValueAsObject(FName(TEXT("Pawn"))), nullptr);
	// A vector key needs a separate question for being set, because its value alone cannot say
	// whether somebody stored it.
	EXPECT_FALSE(Blackboard->IsVectorValueSet(Blackboard->GetKeyID(FName(TEXT("Goal")))));

	EXPECT_TRUE(Blackboard->SetValueAsObject(FName(TEXT("Pawn")), Pawn));
	EXPECT_TRUE(Blackboard->SetValueAsVector(FName(TEXT("Goal")), FVector(1.0, 2.0, 3.0)));
	EXPECT_TRUE(Blackboard->SetValueAsBool(FName(TEXT("Alert")), true));
	EXPECT_TRUE(Blackboard->SetValueAsInt(FName(TEXT("Count")), -4));
	EXPECT_TRUE(Blackboard->SetValueAsFloat(FName(TEXT("Speed")), 2.5f));
	EXPECT_TRUE(Blackboard->SetValueAsName(FName(TEXT("Mood")), FName(TEXT("Calm"))));
	EXPECT_TRUE(Blackboard->SetValueAsString(FName(TEXT("Note")), TEXT("hello")));

	EXPECT_EQ(Blackboard->GetValueAsObject(FName(TEXT("Pawn"))), Pawn);
	EXPECT_TRUE(Blackboard->IsVectorValueSet(Blackboard->GetKeyID(FName(TEXT("Goal")))));
	EXPECT_DOUBLE_EQ(Blackboard->GetValueAsVector(FName(TEXT("Goal"))).Y, 2.0);
	EXPECT_TRUE(Blackboard->GetValueAsBool(FName(TEXT("Alert"))));
	EXPECT_EQ(Blackboard->GetValueAsInt(FName(TEXT("Count"))), -4);
	EXPECT_FLOAT_EQ(Blackboard->GetValueAsFloat(FName(TEXT("Speed"))), 2.5f);
	EXPECT_EQ(Blackboard->GetValueAsName(FName(TEXT("Mood"))), FName(TEXT("Calm")));
	EXPECT_EQ(Blackboard->GetValueAsString(FName(TEXT("Note"))), FString(TEXT("hello")));
	// The description is the key's name, a colon and its value, so an int key holding -4 reads as
	// Count: -4.
	EXPECT_EQ(Blackboard->DescribeKeyValue(Blackboard->GetKeyID(FName(TEXT("Count")))), FString(TEXT("Count: -4")));

	// Clearing returns the key to the unset state it had at the start, which differs from storing
	// a zero vector.
	Blackboard->ClearValue(FName(TEXT("Goal")));
	EXPECT_FALSE(Blackboard->IsVectorValueSet(Blackboard->GetKeyID(FName(TEXT("Goal")))));
}

TEST_F(BlackboardTest, WrongKindsClassesAndMissingKeysAreRefused)
{
	FScopedLogCapture Capture(false);
	AActor* NotAPawn = World->SpawnActor<AActor>();
	// The kind is right, since both are objects, but the class is not: the key asks for a pawn.
	EXPECT_FALSE(Blackboard->SetValueAsObject(FName(TEXT("Pawn")), NotAPawn));
	EXPECT_FALSE(Blackboard->SetValueAsVector(FName(TEXT("Alert")), FVector(1.0)));
	// Numbers are not converted between kinds, so an int is refused by a float key even though 3
	// would fit.
	EXPECT_FALSE(Blackboard->SetValueAsInt(FName(TEXT("Speed")), 3));
	EXPECT_FALSE(Blackboard->SetValueAsBool(FName(TEXT("Missing")), true));
	EXPECT_EQ(Blackboard->GetValueAsObject(FName(TEXT("Pawn"))), nullptr);
	// A refused write leaves the old value in place, here the initial 0.
	EXPECT_FLOAT_EQ(Blackboard->GetValueAsFloat(FName(TEXT("Speed"))), 0.f);
	// Reading through the wrong kind gives the empty value.
	EXPECT_EQ(Blackboard->GetValueAsInt(FName(TEXT("Speed"))), 0);
	// The four refused writes give one warning each. The read through the wrong kind adds none, or
	// the count would be five.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogBehaviorTree")), ELogVerbosity::Warning), 4);
}

TEST_F(BlackboardTest, ObserversHearEveryChangeUntilTheyAskToStopOrAreRemoved)
{
	const FBlackboard::FKey Goal = Blackboard->GetKeyID(FName(TEXT("Goal")));
	const FBlackboard::FKey Count = Blackboard->GetKeyID(FName(TEXT("Count")));
	int32 Kept = 0;
	int32 OneShot = 0;
	int32 Removed = 0;
	int32 OnCount = 0;
	// Three observers watch Goal and differ in how they leave: this one goes with its owner Pawn,
	// the next by its return value and the third by its handle. The one on Count shows that
	// changes stay with their key.
	Blackboard->RegisterObserver(Goal, Pawn, FOnBlackboardChangeNotification::CreateLambda([&](const UBlackboardComponent&, FBlackboard::FKey Key) {
		EXPECT_EQ(Key, Goal);
		++Kept;
		return EBlackboardNotificationResult::ContinueObserving;
	}));
	Blackboard->RegisterObserver(Goal, Pawn, FOnBlackboardChangeNotification::CreateLambda([&](const UBlackboardComponent&, FBlackboard::FKey) {
		++OneShot;
		return EBlackboardNotificationResult::RemoveObserver;
	}));
	const FDelegateHandle Handle = Blackboard->RegisterObserver(Goal, nullptr,
		FOnBlackboardChangeNotification::CreateLambda([&](const UBlackboardComponent&, FBlackboard::FKey) {
			++Removed;
			return EBlackboardNotificationResult::ContinueObserving;
		}));
	Blackboard->RegisterObserver(Count, nullptr, FOnBlackboardChangeNotification::CreateLambda([&](const UBlackboardComponent&, FBlackboard::FKey) {
		++OnCount;
		return EBlackboardNotificationResult::ContinueObserving;
	}));
	EXPECT_TRUE(Handle.IsValid());
	EXPECT_EQ(Blackboard->GetNumObservers(Goal), 3);

	// All three observers of Goal hear this change. The one-shot observer asks to be removed,
	// which leaves two.
	Blackboard->SetValueAsVector(Goal, FVector(1.0));
	EXPECT_EQ(Blackboard->GetNumObservers(Goal), 2);
	// The handle takes out one observer only. Pawn's remaining one must still hear the next
	// change.
	Blackboard->UnregisterObserver(Goal, Handle);
	Blackboard->SetValueAsVector(Goal, FVector(2.0));
	// The same value again is no change.
	Blackboard->SetValueAsVector(Goal, FVector(2.0));
	// Clearing a set value counts as a change. Kept therefore reaches 3: the vectors 1 and 2 and
	// this clear, with the repeated 2 left out.
	Blackboard->ClearValue(Goal);
	EXPECT_EQ(Kept, 3);
	EXPECT_EQ(OneShot, 1);
	EXPECT_EQ(Removed, 1);
	EXPECT_EQ(OnCount, 0);

	// This removes observers by owner across the blackboard. The observer on Count was registered
	// with no owner, so it stays and hears the change at the end.
	Blackboard->UnregisterObserversFrom(Pawn);
	Blackboard->SetValueAsVector(Goal, FVector(3.0));
	EXPECT_EQ(Kept, 3);
	EXPECT_EQ(Blackboard->GetNumObservers(Goal), 0);
	Blackboard->SetValueAsInt(FName(TEXT("Count")), 1);
	EXPECT_EQ(OnCount, 1);
}

TEST_F(BlackboardTest, ObserverRemovingItselfAndAddingAnotherDuringANotification)
{
	const FBlackboard::FKey Goal = Blackboard->GetKeyID(FName(TEXT("Goal")));
	int32 Late = 0;
	// Declared before the registration because the lambda captures it by reference. The handle is
	// read only when the callback runs, by which time the assignment has been made.
	FDelegateHandle Own;
	Own = Blackboard->RegisterObserver(Goal, nullptr, FOnBlackboardChangeNotification::CreateLambda([&](const UBlackboardComponent& Board, FBlackboard::FKey Key) {
		// The callback receives a const blackboard, so the cast is needed to change the observer
		// list from inside a notification.
		UBlackboardComponent& Mutable = const_cast<UBlackboardComponent&>(Board);
		// The body goes on using its captures after this call, so the component has to keep the
		// callback alive until it returns.
		Mutable.UnregisterObserver(Key, Own);
		Mutable.RegisterObserver(Key, nullptr, FOnBlackboardChangeNotification::CreateLambda([&](const UBlackboardComponent&, FBlackboard::FKey) {
			++Late;
			return EBlackboardNotificationResult::ContinueObserving;
		}));
		// Asking to continue must not bring back an observer that has already unregistered itself.
		return EBlackboardNotificationResult::ContinueObserving;
	}));
	Blackboard->SetValueAsVector(Goal, FVector(1.0));
	// An observer added during a notification does not hear the change that is being announced.
	// The one observer left is the new one.
	EXPECT_EQ(Late, 0);
	EXPECT_EQ(Blackboard->GetNumObservers(Goal), 1);
	Blackboard->SetValueAsVector(Goal, FVector(2.0));
	// The second change reaches the new observer once. Had the first one still been listening, it
	// would have registered yet another.
	EXPECT_EQ(Late, 1);
}
