// The state-tree task "GX Find Slot Entrance Location": a character's tree asks once, on entering its
// state, for a validated entrance of a smart-object slot on a floor with a navigation mesh, and
// publishes the transform and tags; the three input errors; a slot with no usable entrance; the exit
// and the slot-location fallback as the task's settings ask.
#include "AIBehaviour/AIBehaviourTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_FindSlotEntranceLocation.h"
#include "Object/UObject/UObjectGlobals.h"
#include "SmartObjects/SmartObjectComponent.h"
#include "SmartObjects/SmartObjectDefinition.h"
#include "StateTree/StateTreeExecutionContext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// Users of capsule radius 20, height 100, step 20, searched within 50 x 50 x 100.
class UFindEntranceTestFilter : public USmartObjectSlotValidationFilter
{
	KCLASS(UFindEntranceTestFilter, USmartObjectSlotValidationFilter)

public:
	UFindEntranceTestFilter()
	{
		EntryParameters.SearchExtents = FVector(50.0, 50.0, 100.0);
		EntryParameters.UserCapsule = FSmartObjectUserCapsuleParams(20.f, 100.f, 20.f);
	}
};

namespace FindSlotEntranceTestState
{
	inline AActor* UserActor = nullptr;
	inline FSmartObjectSlotHandle Slot;
	inline TSubclassOf<USmartObjectSlotValidationFilter> Filter;
}

struct FTestSlotSourceData
{
	KSTRUCT(FTestSlotSourceData, KPROPERTY(UserActor, CPF_Edit), KPROPERTY(Slot, CPF_Edit), KPROPERTY(Filter, CPF_Edit))
	AActor* UserActor = nullptr;
	FSmartObjectSlotHandle Slot;
	TSubclassOf<USmartObjectSlotValidationFilter> Filter;
	bool operator==(const FTestSlotSourceData& Other) const = default;
};

// Publishes the test's user, slot and filter on entering, for the entrance task to bind to.
struct FTestSlotSourceTask : FStateTreeTaskBase
{
	KSTRUCT(FTestSlotSourceTask)
	const UScriptStruct* GetInstanceDataType() const override { return FTestSlotSourceData::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
	{
		FTestSlotSourceData& Data = Context.GetInstanceData<FTestSlotSourceData>(*this);
		Data.UserActor = FindSlotEntranceTestState::UserActor;
		Data.Slot = FindSlotEntranceTestState::Slot;
		Data.Filter = FindSlotEntranceTestState::Filter;
		return EStateTreeRunStatus::Running;
	}
};

namespace
{
	using namespace AIBehaviourTest;

	constexpr const TCHAR* SlotError = TEXT("[StateTreeTask_FindSlotNavigationLocation] Expected valid ReferenceSlot handle.");
	constexpr const TCHAR* UserError = TEXT("[StateTreeTask_FindSlotNavigationLocation] Expected valid UserActor handle.");
	constexpr const TCHAR* FilterError = TEXT("[StateTreeTask_FindSlotNavigationLocation] No Validation Filter was set.");

	class FindSlotEntranceLocationTest : public ::testing::Test
	{
	protected:
		// Before the fixture's world is made: the world creates the subsystems of the classes it knows.
		static void SetUpTestSuite()
		{
			SmartObjects::RegisterClasses();
			UFindEntranceTestFilter::StaticClass();
			FTestSlotSourceData::StaticStruct();
			FTestSlotSourceTask::StaticStruct();
			FStateTreeTaskRegistry::Register<FTestSlotSourceTask>();
		}

		void SetUp() override
		{
			FrontTag = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Test.Entrance.Front")));
			Character = Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));

			// A bench at (-800, -800): an entry 150 ahead tagged Front, an exit 150 behind turned by 90.
			Bench = PlaceObject(R"({"Slots": [ {"Data": [
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 150}, "bIsExit": false, "Tags": ["Test.Entrance.Front"]},
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": -150}, "Rotation": {"Yaw": 90}, "bIsEntry": false} ]} ]})",
				FVector(-800.0, -800.0, 0.0));
			// A slot without entrances at (800, -800), 40 above the floor.
			Bare = PlaceObject(R"({"Slots": [ {"Offset": {"Z": 40}} ]})", FVector(800.0, -800.0, 0.0));
			// A slot whose only entrance lies off the floor.
			Stranded = PlaceObject(R"({"Slots": [ {"Data": [
				{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": 400}} ]} ]})",
				FVector(800.0, 1300.0, 0.0));

			FindSlotEntranceTestState::UserActor = Character;
			FindSlotEntranceTestState::Slot = Bench;
			FindSlotEntranceTestState::Filter = UFindEntranceTestFilter::StaticClass();
		}

		void TearDown() override { FindSlotEntranceTestState::UserActor = nullptr; }

		FSmartObjectSlotHandle PlaceObject(const char* Json, const FVector& Location)
		{
			USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>();
			FString Error;
			EXPECT_TRUE(Definition->ReadJson(nlohmann::json::parse(Json), &Error)) << *Error;
			AActor* Actor = Scene.World()->SpawnActor<AActor>();
			USmartObjectComponent* Component = NewObject<USmartObjectComponent>(Actor);
			Component->SetDefinition(Definition);
			Actor->SetRootComponent(Component);
			Actor->SetActorLocation(Location);
			Component->RegisterComponent();
			return FSmartObjectSlotHandle(Component->GetRegisteredHandle(), 0);
		}

		// Root > Find: the slot source, then the entrance task bound to it (the user from the source
		// when bUserFromSource, else the tree's context actor).
		UGX_StateTreeComponent* Run(TMap<FName, FString> Values = {}, bool bUserFromSource = false)
		{
			FStateTreeStateDesc Root;
			Root.Name = FName(TEXT("Root"));
			FStateTreeStateDesc Find;
			Find.Name = FName(TEXT("Find"));
			Find.Parent = Root.Name;
			Find.Tasks.Add(TaskDesc(TEXT("Source"), TEXT("TestSlotSourceTask")));
			TMap<FName, FString> Bindings = {{FName(TEXT("UserActor")), bUserFromSource ? TEXT("Source.UserActor") : TEXT("Context.Actor")},
				{FName(TEXT("ReferenceSlot")), TEXT("Source.Slot")}, {FName(TEXT("ValidationFilter")), TEXT("Source.Filter")}};
			Find.Tasks.Add(TaskDesc(TEXT("Entrance"), TEXT("GX_StateTree_FindSlotEntranceLocation"), MoveTemp(Values), MoveTemp(Bindings)));
			UStateTree* Tree = MakeTree({Root, Find});
			EXPECT_TRUE(Tree->IsReadyToRun()) << *Tree->GetLoadError();
			UGX_StateTreeComponent* Component = NewObject<UGX_StateTreeComponent>(Character);
			FStateTreeReference Reference;
			Reference.SetStateTree(Tree);
			Component->SetStateTreeReference(Reference);
			Component->RegisterComponent();
			Components.Add(Component);
			return Component;
		}

		static const FGX_StateTree_FindSlotEntranceLocation_InstanceData* Data(const UGX_StateTreeComponent& Component)
		{
			return static_cast<const FGX_StateTree_FindSlotEntranceLocation_InstanceData*>(
				Component.GetInstanceData().GetTaskInstanceMemory(FName(TEXT("Entrance"))));
		}

		void StopAll()
		{
			for (UGX_StateTreeComponent* Component : Components)
			{
				Component->StopStateTree();
				Component->DestroyComponent();
			}
			Components.Reset();
		}

		FScene Scene;
		ACharacter* Character = nullptr;
		FGameplayTag FrontTag;
		FSmartObjectSlotHandle Bench;
		FSmartObjectSlotHandle Bare;
		FSmartObjectSlotHandle Stranded;
		TArray<UGX_StateTreeComponent*> Components;
	};

	TEST_F(FindSlotEntranceLocationTest, PublishesTheEntranceOnceAndKeepsRunning)
	{
		FScopedLogCapture Log(false);
		UGX_StateTreeComponent* Component = Run();
		Scene.Tick();
		ASSERT_EQ(Component->GetStateTreeRunStatus(), EStateTreeRunStatus::Running) << *Log.ToString();
		const FGX_StateTree_FindSlotEntranceLocation_InstanceData* Found = Data(*Component);
		ASSERT_NE(Found, nullptr);
		const FVector Location = Found->EntranceTransform.GetLocation();
		EXPECT_NEAR(Location.X, -650.0, 1.0);
		EXPECT_NEAR(Location.Y, -800.0, 1.0);
		// Traced onto the floor, whose top is at 0.
		EXPECT_NEAR(Location.Z, 0.0, 1.0);
		EXPECT_TRUE(Found->EntranceTransform.GetScale3D().Equals(FVector::OneVector));
		EXPECT_TRUE(Found->EntranceTags.HasTagExact(FrontTag));
		EXPECT_EQ(Found->EntranceTags.Num(), 1);

		// Entered once: while the state lasts nothing is computed again, even when the slot goes away.
		const FTransform First = Found->EntranceTransform;
		FindSlotEntranceTestState::Slot = Bare;
		Scene.Tick(5);
		EXPECT_EQ(Component->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
		EXPECT_TRUE(Data(*Component)->EntranceTransform.Equals(First));
		EXPECT_EQ(Log.Count(FName(TEXT("LogStateTree")), ELogVerbosity::Error), 0) << *Log.ToString();
		StopAll();
	}

	TEST_F(FindSlotEntranceLocationTest, TheThreeInputErrorsFailTheTaskWithTheirMessage)
	{
		struct FCase
		{
			const TCHAR* Label;
			FSmartObjectSlotHandle Slot;
			bool bNoUser;
			bool bNoFilter;
			const TCHAR* Message;
		};
		const FCase Cases[] = {
			{TEXT("no slot"), FSmartObjectSlotHandle(), false, false, SlotError},
			// The slot is checked before the user.
			{TEXT("no slot and no user"), FSmartObjectSlotHandle(), true, true, SlotError},
			{TEXT("no user"), Bench, true, false, UserError},
			{TEXT("no filter"), Bench, false, true, FilterError},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Label);
			FindSlotEntranceTestState::Slot = Case.Slot;
			FindSlotEntranceTestState::UserActor = Case.bNoUser ? nullptr : Character;
			FindSlotEntranceTestState::Filter = Case.bNoFilter ? nullptr : UFindEntranceTestFilter::StaticClass();
			FScopedLogCapture Log(false);
			UGX_StateTreeComponent* Component = Run({}, true);
			Scene.Tick();
			EXPECT_EQ(Log.Count(FName(TEXT("LogStateTree")), ELogVerbosity::Error, Case.Message), 1) << *Log.ToString();
			EXPECT_EQ(Log.Count(FName(TEXT("LogStateTree")), ELogVerbosity::Error, TEXT("[StateTreeTask_FindSlotNavigationLocation]")), 1);
			EXPECT_NE(Component->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
			StopAll();
		}
	}

	TEST_F(FindSlotEntranceLocationTest, NoUsableEntranceFailsSilently)
	{
		FindSlotEntranceTestState::Slot = Stranded;
		FScopedLogCapture Log(false);
		UGX_StateTreeComponent* Component = Run();
		Scene.Tick();
		EXPECT_NE(Component->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
		EXPECT_EQ(Log.Count(FName(TEXT("LogStateTree")), ELogVerbosity::Error, TEXT("[StateTreeTask_FindSlotNavigationLocation]")), 0);
		StopAll();

		// Without projection onto navigation nor the ground trace (bindable parameters), the entrance in
		// the air beyond the floor is taken as it stands.
		UGX_StateTreeComponent* Unprojected =
			Run({{FName(TEXT("ProjectNavigationLocation")), TEXT("false")}, {FName(TEXT("TraceGroundLocation")), TEXT("false")}});
		Scene.Tick();
		ASSERT_EQ(Unprojected->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
		EXPECT_NEAR(Data(*Unprojected)->EntranceTransform.GetLocation().Y, 1700.0, 1.0);
		StopAll();
	}

	TEST_F(FindSlotEntranceLocationTest, TheExitAndTheSlotLocationFallbackAsTheSettingsAsk)
	{
		// The exit, turned round: its yaw of 90 becomes 270.
		UGX_StateTreeComponent* Exit = Run({{FName(TEXT("LocationType")), TEXT("Exit")}});
		Scene.Tick();
		ASSERT_EQ(Exit->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
		const FTransform& ExitTransform = Data(*Exit)->EntranceTransform;
		EXPECT_NEAR(ExitTransform.GetLocation().X, -950.0, 1.0);
		EXPECT_NEAR(ExitTransform.GetLocation().Y, -800.0, 1.0);
		EXPECT_TRUE(ExitTransform.GetRotation().Equals(FRotator(0.0, 270.0, 0.0).Quaternion(), 1.e-6));
		EXPECT_TRUE(Data(*Exit)->EntranceTags.IsEmpty());
		StopAll();

		// A slot without entrances: nothing, unless the task node asks for the slot location itself.
		FindSlotEntranceTestState::Slot = Bare;
		UGX_StateTreeComponent* Without = Run();
		Scene.Tick();
		EXPECT_NE(Without->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
		StopAll();
		UGX_StateTreeComponent* Fallback = Run({{FName(TEXT("bUseSlotLocationAsFallbackCandidate")), TEXT("true")}});
		Scene.Tick();
		ASSERT_EQ(Fallback->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
		const FVector Location = Data(*Fallback)->EntranceTransform.GetLocation();
		EXPECT_NEAR(Location.X, 800.0, 1.0);
		EXPECT_NEAR(Location.Y, -800.0, 1.0);
		// The slot floats 40 above the floor; the ground trace brings it down.
		EXPECT_NEAR(Location.Z, 0.0, 1.0);
		StopAll();
	}
}
