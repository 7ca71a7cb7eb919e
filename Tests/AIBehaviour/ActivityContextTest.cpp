// Activity definitions and contexts on a real smart object: creation per slot (Ready, initialised, the
// refusals of an invalid slot handle and of a definition that makes no context), the claim and release
// by use-activity tasks with their ensures, the state broadcasts, the script questions, the debug lines
// and the definition's data check.
#include "AIBehaviourTestSupport.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/SmartObjects/GX_UseActivityDefinitionStateTree.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/Package.h"
#include "SmartObjects/SmartObjectSubsystem.h"

#include <gtest/gtest.h>

using namespace AIBehaviourTest;

namespace
{
	// Records the script events and the state changes of a context.
	class UTestActivityContext : public UGX_ActivityContext
	{
		KCLASS(UTestActivityContext, UGX_ActivityContext)

	public:
		// Subscribing in the constructor catches the Ready broadcast made while CreateContext is
		// still running; a test that subscribed afterwards would miss it. The lambda may capture
		// this because the delegate belongs to the same object.
		UTestActivityContext()
		{
			OnActivityContextStateChange.AddLambda([this](UGX_ActivityContext* Context, EActivityContextState State)
				{
					EXPECT_EQ(Context, this);
					States.Add(State);
				});
		}
		TArray<EActivityContextState> States;
		TArray<FString> Events;

	protected:
		// Both pointers are used without a null check, so a context of this class must be
		// initialised with an owner and a definition.
		void OnInitialize(AActor* InOwnerActor, UGX_SmartObjectActivityDefinition* InActivityDefinition) override
		{
			Events.Add(FString(TEXT("Initialize ")) + InOwnerActor->GetName() + TEXT(" ") + InActivityDefinition->GetName());
		}
		void OnActivityClaimed(AActor* InTaskPerformer) override { Events.Add(FString(TEXT("Claimed ")) + InTaskPerformer->GetName()); }
		void OnActivityUnclaimed(AActor* InTaskPerformer) override
		{
			// A release may arrive without a performer; it is recorded as "None" instead of being
			// dereferenced, unlike in the claim above.
			Events.Add(FString(TEXT("Unclaimed ")) + (InTaskPerformer ? InTaskPerformer->GetName() : FString(TEXT("None"))));
		}
	};

	class UTestActivityDefinition : public UGX_SmartObjectActivityDefinition
	{
		KCLASS(UTestActivityDefinition, UGX_SmartObjectActivityDefinition)

	public:
		UTestActivityDefinition() = default;
		// Set by a test to make the definition refuse, so that CreateContext can be driven down
		// its failure path with a valid slot.
		bool bMakeNoContext = false;
		UGX_ActivityContext* OnCreateActivityContext(UObject* InOwner) override
		{
			// InOwner becomes the context's outer; the creation test expects that to be the
			// smart-object component.
			return bMakeNoContext ? nullptr : NewObject<UTestActivityContext>(InOwner);
		}
	};

	class UTestSmartObjectComponent : public UGX_SmartObjectComponent
	{
		KCLASS(UTestSmartObjectComponent, UGX_SmartObjectComponent)

	public:
		UTestSmartObjectComponent() = default;
		// Kept apart from the context's own Events, so a test can tell whether the component, the
		// script hook or both were told.
		TArray<FString> Events;
		void ActivityContextClaimed(UGX_ActivityContext* InActivityContext) override { Events.Add(TEXT("Claimed ") + InActivityContext->GetName()); }
		void ActivityContextUnclaimed(UGX_ActivityContext* InActivityContext) override
		{
			Events.Add(TEXT("Unclaimed ") + InActivityContext->GetName());
		}
	};

	class FActivityScene : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			KestruneAIBehaviourTypes::RegisterTypes();
			SmartObjects::RegisterClasses();
			Scene = std::make_unique<FScene>(false);
			Performer = Scene->SpawnCharacter(FVector(0.0, 600.0, 0.0));
			Activity = NewObject<UTestActivityDefinition>(GetTransientPackage());
			Definition = NewObject<USmartObjectDefinition>();
			Definition->Slots.AddDefaulted(2);
			for (FSmartObjectSlotDefinition& Slot : Definition->Slots)
			{
				// Both slots share one definition object, so contexts made for slots 0 and 1
				// differ by their slot handle and not by their activity.
				Slot.BehaviorDefinitions.Add(Activity);
			}
			Station = Scene->World()->SpawnActor<AActor>();
			Component = NewObject<UTestSmartObjectComponent>(Station);
			Component->SetDefinition(Definition);
			Station->SetRootComponent(Component);
			// The definition and the root component are set before registration, because
			// registering is what yields the handle that the assertions and GetAllSlots below
			// depend on.
			Component->RegisterComponent();
			Subsystem = USmartObjectSubsystem::GetCurrent(Scene->World());
			ASSERT_NE(Subsystem, nullptr);
			ASSERT_TRUE(Component->GetRegisteredHandle().IsValid());
			Subsystem->GetAllSlots(Component->GetRegisteredHandle(), Slots);
			ASSERT_EQ(Slots.Num(), 2);
			// Reset last, so that the counts in the tests cover the test body alone and not the
			// set-up or a test that ran before.
			FDebug::ResetEnsures();
		}
		void TearDown() override { Scene.reset(); }

		// SlotIndex must be 0 or 1, the two slots made in SetUp. Returns null when CreateContext
		// does, since the cast passes null through.
		UTestActivityContext* Create(int32 SlotIndex)
		{
			return Cast<UTestActivityContext>(Activity->CreateContext(Component, Station, Slots[SlotIndex]));
		}
		// A use-activity task that is never activated: the context is claimed and released by hand.
		UGX_UseActivityDefinitionStateTree* NewTask()
		{
			// Each call makes a new task, which lets a test set two holders against each other.
			return UAITask::NewAITask<UGX_UseActivityDefinitionStateTree>(*Scene->Controller(), nullptr, EAITaskPriority::High);
		}

		std::unique_ptr<FScene> Scene;
		ACharacter* Performer = nullptr;
		UTestActivityDefinition* Activity = nullptr;
		USmartObjectDefinition* Definition = nullptr;
		AActor* Station = nullptr;
		UTestSmartObjectComponent* Component = nullptr;
		USmartObjectSubsystem* Subsystem = nullptr;
		TArray<FSmartObjectSlotHandle> Slots;
	};
}

TEST_F(FActivityScene, CreatingAContextInitialisesItForItsSlotAndMakesItReady)
{
	// Slot 1 rather than 0, so that a context that merely fell back to the first slot would fail
	// the handle check below.
	UTestActivityContext* Context = Create(1);
	ASSERT_NE(Context, nullptr);
	EXPECT_EQ(Context->GetOuter(), Component);
	EXPECT_EQ(Context->GetSmartObjectComponent(), Component);
	EXPECT_EQ(Context->GetOwnerActor(), Station);
	EXPECT_EQ(Context->GetActivityDefinition(), Activity);
	EXPECT_EQ(Context->GetSlotHandle(), Slots[1]);
	EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
	// Exactly one entry: creation announces Ready once, and no other state is broadcast on the
	// way.
	EXPECT_EQ(Context->States, (TArray<EActivityContextState>{EActivityContextState::Ready}));
	EXPECT_EQ(Context->Events, (TArray<FString>{FString(TEXT("Initialize ")) + Station->GetName() + TEXT(" ") + Activity->GetName()}));
	EXPECT_EQ(Context->GetTaskOwner(), nullptr);
	EXPECT_EQ(Context->GetWorld(), Scene->World());
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	// The text carries the enum's name as well as the value's; the debug lines print the state in
	// this same form.
	EXPECT_EQ(LexToString(EActivityContextState::Continue), TEXT("EActivityContextState::Continue"));
}

TEST_F(FActivityScene, AnInvalidSlotHandleOrNoContextFromTheDefinitionGivesNoContext)
{
	// An invalid handle: an ensure, and no context is made at all.
	EXPECT_EQ(Activity->CreateContext(Component, Station, FSmartObjectSlotHandle()), nullptr);
	// The ensure count runs on through this test: 1 here, 2 after Initialize, 3 after the
	// definition makes no context.
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);

	// Initialize alone refuses it too and stores nothing.
	UTestActivityContext* Context = NewObject<UTestActivityContext>(Component);
	// The object's handle is valid and the slot index alone is not, so a check of the object
	// handle by itself would let this through.
	EXPECT_FALSE(Context->Initialize(Component, Station, FSmartObjectSlotHandle(Component->GetRegisteredHandle(), INDEX_NONE), Activity));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 2);
	EXPECT_EQ(Context->GetSmartObjectComponent(), nullptr);
	EXPECT_EQ(Context->GetActivityDefinition(), nullptr);
	// The script's initialise hook must not run for a refused context.
	EXPECT_TRUE(Context->Events.IsEmpty());

	// The slot handle below is valid, so the third ensure can come only from the null context. The
	// flag needs no resetting, as SetUp makes a new definition for each test.
	Activity->bMakeNoContext = true;
	EXPECT_EQ(Activity->CreateContext(Component, Station, Slots[0]), nullptr);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 3);
}

TEST_F(FActivityScene, AClaimAndItsReleaseMoveTheStateAndTellTheComponentAndTheScript)
{
	UTestActivityContext* Context = Create(0);
	ASSERT_NE(Context, nullptr);
	const FSmartObjectClaimHandle Claim = Subsystem->Claim(Slots[0], Performer);
	ASSERT_TRUE(Claim.IsValid());
	// The class asked for is the base class while the slot offers a UTestActivityDefinition, so
	// the non-null answer also shows that a derived definition matches.
	ASSERT_NE(Subsystem->MarkSlotAsOccupied(Claim, UGX_SmartObjectActivityDefinition::StaticClass()), nullptr);

	UGX_UseActivityDefinitionStateTree* Task = NewTask();
	ASSERT_NE(Task, nullptr);
	// The context's claim is separate from the slot's claim in the subsystem: the takeover test
	// below claims a context whose slot was never claimed, and no ensure comes of that.
	Context->ActivityClaimed(Task, Performer);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Continue);
	EXPECT_EQ(Context->GetTaskOwner(), Task);
	EXPECT_EQ(Context->GetTaskPerformer(), Performer);
	// Comparing the whole array shows that the component heard of the claim once and heard nothing
	// of the creation.
	EXPECT_EQ(Component->Events, (TArray<FString>{TEXT("Claimed ") + Context->GetName()}));
	EXPECT_EQ(Context->Events.Last(), TEXT("Claimed ") + Performer->GetName());

	// Any struct would do. The payload is filled so that the check after the release proves it was
	// cleared, not that it had been empty all along.
	Context->OptionalPayload.InitializeAs<FActivityContextDebugData>();
	Context->ActivityUnclaimed(Task);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
	EXPECT_EQ(Context->GetTaskOwner(), nullptr);
	EXPECT_EQ(Context->GetTaskPerformer(), nullptr);
	EXPECT_FALSE(Context->OptionalPayload.IsValid());
	EXPECT_EQ(Component->Events.Last(), TEXT("Unclaimed ") + Context->GetName());
	// The script still gets the performer although GetTaskPerformer is null after the call, so a
	// release has to keep the performer until the hook has been told.
	EXPECT_EQ(Context->Events.Last(), TEXT("Unclaimed ") + Performer->GetName());
	EXPECT_EQ(Context->States, (TArray<EActivityContextState>{EActivityContextState::Ready, EActivityContextState::Continue, EActivityContextState::Ready}));
	// True only if the claim still held the slot: releasing the context does not free it, and
	// whoever claimed it must do so.
	EXPECT_TRUE(Subsystem->MarkSlotAsFree(Claim));
}

TEST_F(FActivityScene, ASecondClaimTakesOverWithEnsuresAndAReleaseByAnotherTaskStillReleases)
{
	UTestActivityContext* Context = Create(0);
	UGX_UseActivityDefinitionStateTree* First = NewTask();
	UGX_UseActivityDefinitionStateTree* Second = NewTask();
	Context->ActivityClaimed(First, Performer);
	// Held and not Ready: two ensures, and the second task takes the context.
	Context->ActivityClaimed(Second, Station);
	// Both ensures come from the second claim; the first one met a Ready context without an owner.
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 2);
	EXPECT_EQ(Context->GetTaskOwner(), Second);
	// The station stands in as second performer because a different actor makes the takeover
	// visible; the performer need not be a character.
	EXPECT_EQ(Context->GetTaskPerformer(), Station);
	EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Continue);

	// First lost the context to Second, so this raises the third ensure, yet the release goes
	// through and Second is left without the context.
	Context->ActivityUnclaimed(First);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 3);
	EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
	EXPECT_EQ(Context->GetTaskOwner(), nullptr);
	// Claimed, Claimed, Unclaimed: a takeover sends the component no Unclaimed for the task that
	// was pushed out, so claims and releases need not pair up.
	EXPECT_EQ(Component->Events.Num(), 3);
}

TEST_F(FActivityScene, SettingTheStateBroadcastsEvenWithoutAChange)
{
	UTestActivityContext* Context = Create(0);
	Context->SetActivityState(EActivityContextState::Ready);
	Context->SetActivityState(EActivityContextState::End);
	// The first Ready is from creation, the second from the call that changed nothing. Listeners
	// must therefore cope with being told the same state twice in a row.
	EXPECT_EQ(Context->States,
		(TArray<EActivityContextState>{EActivityContextState::Ready, EActivityContextState::Ready, EActivityContextState::End}));
	EXPECT_EQ(Context->GetActivityState(), EActivityContextState::End);
}

TEST_F(FActivityScene, TheScriptQuestionsAnswerFromTheirBindings)
{
	UTestActivityContext* Context = Create(0);
	FActivityRequestContext Request;
	Request.Station = Station;
	Request.Performer = Performer;
	// With no binding the answer is yes, so an activity without a script is not stopped by this
	// question.
	EXPECT_TRUE(Context->CanContinueActivity(Request)) << "nothing bound";
	AActor* Asked = nullptr;
	// A single binding, because one answer is needed; the record question below takes several
	// listeners, which all add to one array. Asked is captured by reference, so the context must
	// not be asked after this test's scope ends.
	Context->OnCanContinueActivity.BindLambda([&Asked](UGX_ActivityContext*, const FActivityRequestContext& InRequest)
		{
			Asked = InRequest.Performer;
			return false;
		});
	EXPECT_FALSE(Context->CanContinueActivity(Request));
	EXPECT_EQ(Asked, Performer);

	EXPECT_TRUE(Context->GetActivityContextStateStructData().IsEmpty());
	Context->OnGetActivityContextStateStructData.AddLambda([](UGX_ActivityContext*, TArray<FInstancedStruct>& Records)
		{ Records.AddDefaulted_GetRef().InitializeAs<FActivityContextDebugData>(); });
	Context->OnGetActivityContextStateStructData.AddLambda([](UGX_ActivityContext*, TArray<FInstancedStruct>& Records)
		{ Records.AddDefaulted_GetRef().InitializeAs<FActivityRequestContext>(); });
	const TArray<FInstancedStruct> Records = Context->GetActivityContextStateStructData();
	ASSERT_EQ(Records.Num(), 2);
	// Record 1 has the second listener's type, so records stand in the order in which the
	// listeners were added.
	EXPECT_NE(Records[1].GetPtr<FActivityRequestContext>(), nullptr);
}

TEST_F(FActivityScene, TheDebugLinesNameTheDefinitionTheContextItsStateAndItsPerformer)
{
	// The tag has to be registered before RequestGameplayTag looks it up below.
	UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Activity.Sit")));
	UTestActivityContext* Context = Create(0);
	// Set after the context was made, and still printed: the context reads the tag from its
	// definition when asked and keeps no copy from creation.
	Activity->ActivityTag = FGameplayTag::RequestGameplayTag(FName(TEXT("Activity.Sit")));
	Context->OnGetActivityContextDebugData.AddLambda([](FActivityContextDebugData& Data) { Data.DebugStrings.Add(TEXT("listener")); });

	FActivityContextDebugData Idle;
	Context->GetActivityContextDebugData(Idle);
	// A lower bound that guards the indexes 0 to 5 used below. Further lines may come between the
	// performer and the listener's line, which is why that one is looked up with Last.
	ASSERT_GE(Idle.DebugStrings.Num(), 6);
	EXPECT_EQ(Idle.DebugStrings[0], TEXT("---Activity Definition ---"));
	EXPECT_EQ(Idle.DebugStrings[1], TEXT("Activity Tag: Activity.Sit"));
	EXPECT_EQ(Idle.DebugStrings[2], TEXT("--- Activity Context ---"));
	EXPECT_EQ(Idle.DebugStrings[3], TEXT("Activity Context Name: ") + Context->GetName());
	EXPECT_EQ(Idle.DebugStrings[4], TEXT("Activity Context State: EActivityContextState::Ready"));
	EXPECT_EQ(Idle.DebugStrings[5], TEXT("Task Performer: No one"));
	EXPECT_EQ(Idle.DebugStrings.Last(), TEXT("listener"));

	Context->ActivityClaimed(NewTask(), Performer);
	// A fresh struct keeps the indexes right whether or not the call clears the lines it is
	// handed.
	FActivityContextDebugData Held;
	Context->GetActivityContextDebugData(Held);
	EXPECT_EQ(Held.DebugStrings[4], TEXT("Activity Context State: EActivityContextState::Continue"));
	EXPECT_EQ(Held.DebugStrings[5], TEXT("Task Performer: ") + Performer->GetName());
}

TEST(GXSmartObjectActivityDefinition, DataValidationNamesAMissingTagAndTree)
{
	// This test has no fixture, so it registers the types itself.
	KestruneAIBehaviourTypes::RegisterTypes();
	// Named explicitly because the error texts begin with the object's name.
	UTestActivityDefinition* Definition = NewObject<UTestActivityDefinition>(GetTransientPackage(), UTestActivityDefinition::StaticClass(), FName(TEXT("Bare")));
	FDataValidationContext Context;
	Definition->IsDataValid(Context);
	// Both faults are reported in one pass, the tag before the tree; the missing tag does not end
	// the check.
	ASSERT_EQ(Context.GetNumErrors(), 2);
	EXPECT_EQ(Context.GetErrors()[0].ToString(), TEXT("Bare invalid: Invalid Task Tag"));
	EXPECT_EQ(Context.GetErrors()[1].ToString(), TEXT("Bare invalid: Invalid State Tree"));
	// Content sets the four settings by name.
	for (const TCHAR* Name : {TEXT("ActivityTag"), TEXT("StateTree"), TEXT("SmartObjectUserCapsuleParams"), TEXT("SmartObjectSlotValidationFilter")})
	{
		// A property that was renamed or left unregistered gives null here, and the streamed name
		// tells which of the four it was.
		EXPECT_NE(UGX_SmartObjectActivityDefinition::StaticClass()->FindPropertyByName(FName(Name)), nullptr) << Name;
	}
}
