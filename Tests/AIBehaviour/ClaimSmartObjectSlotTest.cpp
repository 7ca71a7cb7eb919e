// The smart-object tasks of a character's tree. "GX Claim Smart Object Slot" claims the nearest free slot
// whose activity matches the wanted tag on a smart object within the search radius, publishes the claim,
// its slot and the object's actor, and gives the claim up when its state ends (unless the slot was freed
// already); a second character gets the next slot, a third none. "GX Use Activity" performs the claimed
// slot's activity with its tree and ends with its result, everything released (of a slot that offers two
// activities, the one the claim was for); leaving its state aborts the activity; without a claim it fails.
#include "AIBehaviour/AIBehaviourTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "GameplayInteractions/GameplayInteractionsTypes.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityStateTreeSchema.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_ClaimSmartObjectSlot.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"
#include "SmartObjects/SmartObjectSubsystem.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

class UClaimTestActivity : public UGX_SmartObjectActivityDefinition
{
	KCLASS(UClaimTestActivity, UGX_SmartObjectActivityDefinition)

public:
	UClaimTestActivity() = default;
};

// A second kind of activity, so that a slot can offer two that a use tells apart by their class.
class UClaimTestSnackActivity : public UGX_SmartObjectActivityDefinition
{
	KCLASS(UClaimTestSnackActivity, UGX_SmartObjectActivityDefinition)

public:
	UClaimTestSnackActivity() = default;
};

namespace
{
	using namespace AIBehaviourTest;

	class ClaimSmartObjectSlotTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			KestruneAIBehaviourTypes::RegisterTypes();
			UClaimTestActivity::StaticClass();
			UClaimTestSnackActivity::StaticClass();
			for (const TCHAR* Name : {TEXT("Activity.Rest.Sit"), TEXT("Activity.Eat"), TEXT("Activity.Nap")})
			{
				UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
			}
		}

		void SetUp() override
		{
			// Near (600 from the user): slot 0 to eat, slot 1 to sit 100 further away. Second (900): one slot
			// to sit. Far (about 2500, beyond the radius of 2000): one slot to sit.
			Near = PlaceObject(R"({"Slots": [
				{"BehaviorDefinitions": [ {"$Class": "ClaimTestActivity", "ActivityTag": "Activity.Eat"} ]},
				{"Offset": {"X": -100}, "BehaviorDefinitions": [ {"$Class": "ClaimTestActivity", "ActivityTag": "Activity.Rest.Sit"} ]} ]})",
				FVector(-600.0, -800.0, 0.0));
			Second = PlaceObject(R"({"Slots": [ {"BehaviorDefinitions": [ {"$Class": "ClaimTestActivity", "ActivityTag": "Activity.Rest.Sit"} ]} ]})",
				FVector(0.0, 100.0, 0.0));
			Far = PlaceObject(R"({"Slots": [ {"BehaviorDefinitions": [ {"$Class": "ClaimTestActivity", "ActivityTag": "Activity.Rest.Sit"} ]} ]})",
				FVector(1200.0, 1400.0, 0.0));
			Subsystem = USmartObjectSubsystem::GetCurrent(Scene.World());
			ASSERT_NE(Subsystem, nullptr);
		}

		UGX_SmartObjectComponent* PlaceObject(const char* Json, const FVector& Location)
		{
			USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>();
			FString Error;
			EXPECT_TRUE(Definition->ReadJson(nlohmann::json::parse(Json), &Error)) << *Error;
			AActor* Actor = Scene.World()->SpawnActor<AActor>();
			UGX_SmartObjectComponent* Component = NewObject<UGX_SmartObjectComponent>(Actor);
			Component->SetDefinition(Definition);
			Actor->SetRootComponent(Component);
			Actor->SetActorLocation(Location);
			Component->RegisterComponent();
			EXPECT_TRUE(Component->GetRegisteredHandle().IsValid());
			return Component;
		}

		// A smart object beside the user at (0, -700) whose one slot offers a nap (then, when asked, a snack
		// of its own class, "Activity.Eat", whose context lands in SnackContext): activity trees that wait
		// Duration seconds.
		UGX_ActivityContext* PlaceNapStation(float Duration, bool bWithSnack = false)
		{
			UClaimTestActivity* Nap = NewObject<UClaimTestActivity>(GetTransientPackage());
			Nap->ActivityTag = UGameplayTagsManager::Get().RequestGameplayTag(FName(TEXT("Activity.Nap")));
			Nap->StateTree = MakeSlotUseTree(UGX_ActivityStateTreeSchema::StaticClass(), {WaitTaskDesc(Duration)});
			EXPECT_TRUE(Nap->StateTree->IsReadyToRun()) << *Nap->StateTree->GetLoadError();
			USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>();
			FSmartObjectSlotDefinition& SlotDefinition = Definition->Slots.AddDefaulted_GetRef();
			SlotDefinition.BehaviorDefinitions.Add(Nap);
			UClaimTestSnackActivity* Snack = nullptr;
			if (bWithSnack)
			{
				Snack = NewObject<UClaimTestSnackActivity>(GetTransientPackage());
				Snack->ActivityTag = UGameplayTagsManager::Get().RequestGameplayTag(FName(TEXT("Activity.Eat")));
				Snack->StateTree = MakeSlotUseTree(UGX_ActivityStateTreeSchema::StaticClass(), {WaitTaskDesc(Duration)});
				SlotDefinition.BehaviorDefinitions.Add(Snack);
			}
			SlotDefinition.Data.AddDefaulted_GetRef().InitializeAs<FGameplayInteractionSlotUserData>();
			AActor* Actor = Scene.World()->SpawnActor<AActor>();
			UGX_SmartObjectComponent* Component = NewObject<UGX_SmartObjectComponent>(Actor);
			Component->SetDefinition(Definition);
			Actor->SetRootComponent(Component);
			Actor->SetActorLocation(FVector(0.0, -700.0, 0.0));
			Component->RegisterComponent();
			NapSlot = Slot(Component, 0);
			SnackContext = Snack ? Component->GetActivityContext(NapSlot, Snack) : nullptr;
			return Component->GetActivityContext(NapSlot, Nap);
		}

		// Root > Nap (claims a slot for Tag, a nap by default) > Use (performs the claimed activity, bound
		// to the claim unless bUnclaimed); the tree ends with the use's result.
		UGX_StateTreeComponent* RunNap(ACharacter* User, bool bUnclaimed = false, const TCHAR* Tag = TEXT("Activity.Nap"))
		{
			FStateTreeStateDesc Root;
			Root.Name = FName(TEXT("Root"));
			FStateTreeStateDesc Nap;
			Nap.Name = FName(TEXT("Nap"));
			Nap.Parent = Root.Name;
			Nap.Tasks.Add(TaskDesc(TEXT("Claim"), TEXT("GX_StateTree_ClaimSmartObjectSlot"), {{FName(TEXT("ActivityTag")), Tag}},
				{{FName(TEXT("UserActor")), TEXT("Context.Actor")}}));
			FStateTreeStateDesc Use;
			Use.Name = FName(TEXT("Use"));
			Use.Parent = Nap.Name;
			TMap<FName, FString> Bindings = {{FName(TEXT("AIController")), TEXT("Context.AIController")}};
			if (!bUnclaimed)
			{
				Bindings.Add(FName(TEXT("ClaimedHandle")), TEXT("Claim.ClaimedHandle"));
				Bindings.Add(FName(TEXT("ActivityDefinitionClass")), TEXT("Claim.ActivityDefinitionClass"));
			}
			Use.Tasks.Add(TaskDesc(TEXT("Use"), TEXT("GX_StateTree_UseActivity"), {}, MoveTemp(Bindings)));
			FStateTreeTransitionDesc Succeeded;
			Succeeded.Trigger = EStateTreeTransitionTrigger::OnStateSucceeded;
			Succeeded.Type = EStateTreeTransitionType::Succeeded;
			FStateTreeTransitionDesc Failed;
			Failed.Trigger = EStateTreeTransitionTrigger::OnStateFailed;
			Failed.Type = EStateTreeTransitionType::Failed;
			Use.Transitions = {Succeeded, Failed};
			return Start(User, MakeTree({Root, Nap, Use}));
		}

		UGX_StateTreeComponent* Start(ACharacter* User, UStateTree* Tree)
		{
			EXPECT_TRUE(Tree->IsReadyToRun()) << *Tree->GetLoadError();
			UGX_StateTreeComponent* Component = NewObject<UGX_StateTreeComponent>(User);
			FStateTreeReference Reference;
			Reference.SetStateTree(Tree);
			Component->SetStateTreeReference(Reference);
			Component->RegisterComponent();
			return Component;
		}

		// Root > Claim (the user is the tree's context actor unless bNoUser).
		UGX_StateTreeComponent* Run(ACharacter* User, const TCHAR* Tag, bool bNoUser = false)
		{
			FStateTreeStateDesc Root;
			Root.Name = FName(TEXT("Root"));
			FStateTreeStateDesc Claim;
			Claim.Name = FName(TEXT("Claim"));
			Claim.Parent = Root.Name;
			TMap<FName, FString> Bindings;
			if (!bNoUser)
			{
				Bindings.Add(FName(TEXT("UserActor")), TEXT("Context.Actor"));
			}
			Claim.Tasks.Add(TaskDesc(TEXT("Claim"), TEXT("GX_StateTree_ClaimSmartObjectSlot"), {{FName(TEXT("ActivityTag")), Tag}}, MoveTemp(Bindings)));
			return Start(User, MakeTree({Root, Claim}));
		}

		static const FGX_StateTree_ClaimSmartObjectSlot_InstanceData* Data(const UGX_StateTreeComponent& Component)
		{
			return static_cast<const FGX_StateTree_ClaimSmartObjectSlot_InstanceData*>(Component.GetInstanceData().GetTaskInstanceMemory(FName(TEXT("Claim"))));
		}

		static FSmartObjectSlotHandle Slot(const UGX_SmartObjectComponent* Component, int32 Index)
		{
			return FSmartObjectSlotHandle(Component->GetRegisteredHandle(), Index);
		}

		FScene Scene;
		USmartObjectSubsystem* Subsystem = nullptr;
		UGX_SmartObjectComponent* Near = nullptr;
		UGX_SmartObjectComponent* Second = nullptr;
		UGX_SmartObjectComponent* Far = nullptr;
		FSmartObjectSlotHandle NapSlot;
		UGX_ActivityContext* SnackContext = nullptr;
	};

	TEST_F(ClaimSmartObjectSlotTest, ClaimsTheNearestFreeMatchingSlotsInTurnWithinTheRadius)
	{
		FScopedLogCapture Log(false);
		ACharacter* First = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* FirstTree = Run(First, TEXT("Activity.Rest"));
		ASSERT_EQ(FirstTree->GetStateTreeRunStatus(), EStateTreeRunStatus::Running) << *Log.ToString();
		const FGX_StateTree_ClaimSmartObjectSlot_InstanceData* Claimed = Data(*FirstTree);
		ASSERT_NE(Claimed, nullptr);
		// The sitting slot of Near (700 away) rather than its nearer eating slot or Second (900 away).
		EXPECT_EQ(Claimed->ClaimedSlot, Slot(Near, 1));
		EXPECT_TRUE(Claimed->ClaimedHandle.IsValid());
		EXPECT_EQ(Claimed->ClaimedHandle.SlotHandle, Slot(Near, 1));
		EXPECT_EQ(Claimed->SmartObjectActor, Near->GetOwner());
		EXPECT_EQ(Subsystem->GetSlotState(Slot(Near, 1)), ESmartObjectSlotState::Claimed);
		EXPECT_EQ(Subsystem->GetSlotUser(Slot(Near, 1)), First);
		EXPECT_EQ(Subsystem->GetSlotState(Slot(Near, 0)), ESmartObjectSlotState::Free);

		// The next user standing at the same place gets Second; the one after finds only Far, beyond 2000.
		ACharacter* Next = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* NextTree = Run(Next, TEXT("Activity.Rest.Sit"));
		ASSERT_EQ(NextTree->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
		EXPECT_EQ(Data(*NextTree)->ClaimedSlot, Slot(Second, 0));
		ACharacter* Last = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* LastTree = Run(Last, TEXT("Activity.Rest.Sit"));
		Scene.Tick();
		EXPECT_EQ(LastTree->GetStateTreeRunStatus(), EStateTreeRunStatus::Failed);
		EXPECT_EQ(Subsystem->GetSlotState(Slot(Far, 0)), ESmartObjectSlotState::Free);

		// Eating is still free at Near.
		ACharacter* Hungry = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* HungryTree = Run(Hungry, TEXT("Activity.Eat"));
		ASSERT_EQ(HungryTree->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
		EXPECT_EQ(Data(*HungryTree)->ClaimedSlot, Slot(Near, 0));

		// Leaving the state gives the claim up.
		FirstTree->StopStateTree();
		EXPECT_EQ(Subsystem->GetSlotState(Slot(Near, 1)), ESmartObjectSlotState::Free);
		// A slot that was freed already (by the use of it) is left alone: no complaint about the claim.
		ASSERT_TRUE(Subsystem->MarkSlotAsFree(Data(*NextTree)->ClaimedHandle));
		NextTree->StopStateTree();
		HungryTree->StopStateTree();
		EXPECT_EQ(Subsystem->GetSlotState(Slot(Near, 0)), ESmartObjectSlotState::Free);
		EXPECT_EQ(Log.Count(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning), 0) << *Log.ToString();
		EXPECT_EQ(Log.Count(FName(TEXT("LogStateTree")), ELogVerbosity::Error), 0) << *Log.ToString();
	}

	TEST_F(ClaimSmartObjectSlotTest, WithoutAUserTheTaskFailsWithItsMessage)
	{
		FScopedLogCapture Log(false);
		ACharacter* User = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* Tree = Run(User, TEXT("Activity.Rest"), true);
		Scene.Tick();
		EXPECT_EQ(Tree->GetStateTreeRunStatus(), EStateTreeRunStatus::Failed);
		EXPECT_TRUE(Log.Contains(TEXT("[StateTreeTask_ClaimSmartObjectSlot] Expected valid UserActor handle."))) << *Log.ToString();
		EXPECT_EQ(Subsystem->GetSlotState(Slot(Near, 1)), ESmartObjectSlotState::Free);
	}

	TEST_F(ClaimSmartObjectSlotTest, UseActivityPerformsTheClaimedSlotsActivityAndEndsWithItsResult)
	{
		FScopedLogCapture Log(false);
		UGX_ActivityContext* Context = PlaceNapStation(0.3f);
		ASSERT_NE(Context, nullptr);
		ACharacter* User = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* Tree = RunNap(User);
		Scene.Tick();
		// Under way: the slot occupied by the user, the context held by the use.
		ASSERT_EQ(Tree->GetStateTreeRunStatus(), EStateTreeRunStatus::Running) << *Log.ToString();
		EXPECT_EQ(Subsystem->GetSlotState(NapSlot), ESmartObjectSlotState::Occupied);
		EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Continue);
		EXPECT_EQ(Context->GetTaskPerformer(), User);
		ASSERT_TRUE(Scene.TickUntil([Tree]() { return Tree->GetStateTreeRunStatus() != EStateTreeRunStatus::Running; }, 60));
		EXPECT_EQ(Tree->GetStateTreeRunStatus(), EStateTreeRunStatus::Succeeded) << *Log.ToString();
		EXPECT_EQ(Subsystem->GetSlotState(NapSlot), ESmartObjectSlotState::Free);
		EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
		EXPECT_EQ(Context->GetTaskOwner(), nullptr);
		EXPECT_EQ(Log.Count(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning), 0) << *Log.ToString();
	}

	TEST_F(ClaimSmartObjectSlotTest, OfASlotOfferingTwoActivitiesTheUsePerformsTheOneClaimed)
	{
		FScopedLogCapture Log(false);
		UGX_ActivityContext* NapContext = PlaceNapStation(0.3f, true);
		ASSERT_NE(NapContext, nullptr);
		ASSERT_NE(SnackContext, nullptr);

		// Claimed to eat: the snack, the slot's second activity, is the one performed.
		ACharacter* Hungry = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* HungryTree = RunNap(Hungry, false, TEXT("Activity.Eat"));
		Scene.Tick();
		ASSERT_EQ(HungryTree->GetStateTreeRunStatus(), EStateTreeRunStatus::Running) << *Log.ToString();
		EXPECT_EQ(Data(*HungryTree)->ClaimedSlot, NapSlot) << "the station beside the user is nearer than Near's slot to eat";
		EXPECT_EQ(Data(*HungryTree)->ActivityDefinitionClass.Get(), UClaimTestSnackActivity::StaticClass());
		EXPECT_EQ(SnackContext->GetActivityState(), EActivityContextState::Continue);
		EXPECT_EQ(SnackContext->GetTaskPerformer(), Hungry);
		EXPECT_EQ(NapContext->GetActivityState(), EActivityContextState::Ready);
		EXPECT_EQ(NapContext->GetTaskOwner(), nullptr);
		ASSERT_TRUE(Scene.TickUntil([HungryTree]() { return HungryTree->GetStateTreeRunStatus() != EStateTreeRunStatus::Running; }, 60));
		EXPECT_EQ(HungryTree->GetStateTreeRunStatus(), EStateTreeRunStatus::Succeeded) << *Log.ToString();
		EXPECT_EQ(SnackContext->GetActivityState(), EActivityContextState::Ready);
		EXPECT_EQ(Subsystem->GetSlotState(NapSlot), ESmartObjectSlotState::Free);

		// Claimed for any activity: the slot's first that matches, the nap.
		ACharacter* Idle = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* IdleTree = RunNap(Idle, false, TEXT("Activity"));
		Scene.Tick();
		ASSERT_EQ(IdleTree->GetStateTreeRunStatus(), EStateTreeRunStatus::Running) << *Log.ToString();
		EXPECT_EQ(Data(*IdleTree)->ClaimedSlot, NapSlot);
		EXPECT_EQ(Data(*IdleTree)->ActivityDefinitionClass.Get(), UClaimTestActivity::StaticClass());
		EXPECT_EQ(NapContext->GetActivityState(), EActivityContextState::Continue);
		EXPECT_EQ(SnackContext->GetActivityState(), EActivityContextState::Ready);
		IdleTree->StopStateTree();
		EXPECT_EQ(Subsystem->GetSlotState(NapSlot), ESmartObjectSlotState::Free);
		EXPECT_EQ(Log.Count(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning), 0) << *Log.ToString();
	}

	TEST_F(ClaimSmartObjectSlotTest, LeavingTheUseStateAbortsTheActivityAndReleasesTheSlot)
	{
		UGX_ActivityContext* Context = PlaceNapStation(30.f);
		ACharacter* User = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		UGX_StateTreeComponent* Tree = RunNap(User);
		Scene.Tick(3);
		ASSERT_EQ(Context->GetActivityState(), EActivityContextState::Continue);
		FScopedLogCapture Log(false);
		Tree->StopStateTree();
		EXPECT_EQ(Subsystem->GetSlotState(NapSlot), ESmartObjectSlotState::Free);
		EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
		EXPECT_EQ(Context->GetTaskOwner(), nullptr);
		EXPECT_EQ(Log.Count(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning), 0) << *Log.ToString();
	}

	TEST_F(ClaimSmartObjectSlotTest, UseActivityWithoutAClaimFails)
	{
		PlaceNapStation(0.3f);
		ACharacter* User = Scene.SpawnCharacter(FVector(0.0, -800.0, 0.0));
		FScopedLogCapture Log(false);
		UGX_StateTreeComponent* Tree = RunNap(User, true);
		Scene.Tick(2);
		EXPECT_EQ(Tree->GetStateTreeRunStatus(), EStateTreeRunStatus::Failed);
		EXPECT_TRUE(Log.Contains(TEXT("Valid claimed handle required to use smart object."))) << *Log.ToString();
		// The claim made above the use is given up as the tree ends.
		EXPECT_EQ(Subsystem->GetSlotState(NapSlot), ESmartObjectSlotState::Free);
	}
}
