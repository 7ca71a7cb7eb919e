// Whether an activity context's slot can be reached, on a real smart object near the edge of a floor with
// a navigation mesh: a slot whose first entrance lies off the floor but whose second does not, a slot with
// only the entrance off the floor, a slot without entrances; the empty answer without a definition, an
// owner, a smart-object definition or the game's subsystem; an entrance without a valid slot; and the
// reachability line and sphere of the debug data.
#include "AIBehaviour/AIBehaviourTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectSubsystem.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"
#include "Physics/Debug/DebugDrawRecorder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace AIBehaviourTest;

namespace
{
	// Users of capsule radius 20, height 100, step 20, searched within 50 x 50 x 100.
	class UGXReachTestFilter : public USmartObjectSlotValidationFilter
	{
		KCLASS(UGXReachTestFilter, USmartObjectSlotValidationFilter)

	public:
		UGXReachTestFilter()
		{
			EntryParameters.SearchExtents = FVector(50.0, 50.0, 100.0);
			EntryParameters.UserCapsule = FSmartObjectUserCapsuleParams(20.f, 100.f, 20.f);
		}
	};

	class UGXReachTestActivity : public UGX_SmartObjectActivityDefinition
	{
		KCLASS(UGXReachTestActivity, UGX_SmartObjectActivityDefinition)

	public:
		UGXReachTestActivity()
		{
			SmartObjectSlotValidationFilter = UGXReachTestFilter::StaticClass();
			SmartObjectUserCapsuleParams = FSmartObjectUserCapsuleParams(20.f, 100.f, 20.f);
		}
	};

	// A context whose slot handle a test can spoil.
	class UGXReachTestContext : public UGX_ActivityContext
	{
		KCLASS(UGXReachTestContext, UGX_ActivityContext)

	public:
		UGXReachTestContext() = default;
		void OverwriteSlotHandle(const FSmartObjectSlotHandle& InSlotHandle) { SlotHandle = InSlotHandle; }
	};

	bool IsEmptyResult(const FSmartObjectSlotEntranceLocationResult& Result)
	{
		return !Result.bIsValid && Result.Location.Equals(FVector::ZeroVector) && Result.EntranceHandle == FSmartObjectSlotEntranceHandle() &&
			Result.Tags.IsEmpty();
	}

	class ActivityReachabilityTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			KestruneAIBehaviourTypes::RegisterTypes();
			UGXReachTestFilter::StaticClass();
			UGXReachTestActivity::StaticClass();
			UGXReachTestContext::StaticClass();
		}

		void SetUp() override
		{
			UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Activity.Test.Reach")));
			Activity = NewObject<UGXReachTestActivity>(GetTransientPackage());
			Activity->ActivityTag = FGameplayTag::RequestGameplayTag(FName(TEXT("Activity.Test.Reach")));
			// Near the floor's edge (Y = 1500): slot 0's first entrance lies beyond it, its second 150 inside;
			// slot 1 has only the one beyond; slot 2, 40 above the floor, has none.
			Definition = NewObject<UGX_SmartObjectDefinition>(GetTransientPackage());
			FString Error;
			ASSERT_TRUE(Definition->ReadJson(nlohmann::json::parse(R"({"Slots": [
				{"Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": 300}},
					{"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": -150}} ]},
				{"Offset": {"X": 400}, "Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"Y": 300}} ]},
				{"Offset": {"X": -400, "Z": 40}} ]})"),
				&Error))
				<< *Error;
			for (FSmartObjectSlotDefinition& Slot : Definition->Slots)
			{
				Slot.BehaviorDefinitions.Add(Activity);
			}
			Station = Scene.World()->SpawnActor<AActor>();
			Component = NewObject<UGX_SmartObjectComponent>(Station);
			Component->SetDefinition(Definition);
			Station->SetRootComponent(Component);
			Station->SetActorLocation(FVector(-800.0, 1350.0, 0.0));
			Component->RegisterComponent();
			ASSERT_NE(Cast<UGX_SmartObjectSubsystem>(USmartObjectSubsystem::GetCurrent(Scene.World())), nullptr);
			ASSERT_TRUE(Component->GetRegisteredHandle().IsValid());
			ASSERT_EQ(Component->GetAllActivityContexts().Num(), 3);
			Scene.Tick();
			FDebug::ResetEnsures();
		}

		FSmartObjectSlotHandle Slot(int32 Index) const { return FSmartObjectSlotHandle(Component->GetRegisteredHandle(), Index); }
		UGX_ActivityContext* Context(int32 Index) const { return Component->GetActivityContext(Slot(Index), Activity); }

		FScene Scene;
		UGXReachTestActivity* Activity = nullptr;
		UGX_SmartObjectDefinition* Definition = nullptr;
		AActor* Station = nullptr;
		UGX_SmartObjectComponent* Component = nullptr;
	};
}

TEST_F(ActivityReachabilityTest, ASlotIsReachedThroughItsFirstValidEntranceEvenWhenAnEarlierOneIsRejected)
{
	FScopedLogCapture Log(false);
	ASSERT_NE(Context(0), nullptr);
	const FSmartObjectSlotEntranceLocationResult Reached = Context(0)->CanBeReached();
	EXPECT_TRUE(Reached.bIsValid);
	EXPECT_EQ(Reached.EntranceHandle.SlotHandle, Slot(0));
	EXPECT_EQ(Reached.EntranceHandle.Type, FSmartObjectSlotEntranceHandle::EType::Entrance);
	EXPECT_EQ(Reached.EntranceHandle.Index, 1);
	EXPECT_NEAR(Reached.Location.X, -800.0, 1.0);
	EXPECT_NEAR(Reached.Location.Y, 1200.0, 1.0);
	EXPECT_NEAR(Reached.Location.Z, 0.0, 1.0);

	// Only a rejected entrance: that one answers, unreachable, where it was before the checks.
	const FSmartObjectSlotEntranceLocationResult Rejected = Context(1)->CanBeReached();
	EXPECT_FALSE(Rejected.bIsValid);
	EXPECT_EQ(Rejected.EntranceHandle.SlotHandle, Slot(1));
	EXPECT_EQ(Rejected.EntranceHandle.Index, 0);
	EXPECT_NEAR(Rejected.Location.X, -400.0, 1.0);
	EXPECT_NEAR(Rejected.Location.Y, 1650.0, 1.0);

	// No entrance at all: the subsystem's own search decides (it uses no slot-location fallback either).
	EXPECT_TRUE(IsEmptyResult(Context(2)->CanBeReached()));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	EXPECT_EQ(Log.Count(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning), 0) << *Log.ToString();
}

TEST_F(ActivityReachabilityTest, WithoutADefinitionAnOwnerASmartObjectDefinitionOrTheGamesSubsystemTheAnswerIsEmpty)
{
	UGX_ActivityContext* NoActivity = NewObject<UGX_ActivityContext>(Component);
	ASSERT_TRUE(NoActivity->Initialize(Component, Station, Slot(0), nullptr));
	EXPECT_TRUE(IsEmptyResult(NoActivity->CanBeReached()));

	UGX_ActivityContext* NoOwner = NewObject<UGX_ActivityContext>(Component);
	ASSERT_TRUE(NoOwner->Initialize(Component, nullptr, Slot(0), Activity));
	EXPECT_TRUE(IsEmptyResult(NoOwner->CanBeReached()));

	// No component, so no smart-object definition (the world is the owner's).
	UGX_ActivityContext* NoComponent = NewObject<UGX_ActivityContext>(Station);
	ASSERT_TRUE(NoComponent->Initialize(nullptr, Station, Slot(0), Activity));
	ASSERT_EQ(NoComponent->GetWorld(), Scene.World());
	EXPECT_TRUE(IsEmptyResult(NoComponent->CanBeReached()));

	// A client world has no smart-object subsystem.
	UWorld* Client = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, nullptr, NM_Client);
	AActor* Remote = Client->SpawnActor<AActor>();
	UGX_ActivityContext* OnClient = NewObject<UGX_ActivityContext>(Remote);
	ASSERT_TRUE(OnClient->Initialize(nullptr, Remote, Slot(0), Activity));
	ASSERT_EQ(OnClient->GetWorld(), Client);
	EXPECT_TRUE(IsEmptyResult(OnClient->CanBeReached()));
	Client->DestroyWorld(false);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(ActivityReachabilityTest, AnEntranceWithoutAValidSlotIsAnEnsureAndIsSkipped)
{
	UGXReachTestContext* Spoiled = NewObject<UGXReachTestContext>(Component);
	ASSERT_TRUE(Spoiled->Initialize(Component, Station, Slot(0), Activity));
	// The object's handle gone from the slot: every entrance the query lists carries an invalid slot.
	Spoiled->OverwriteSlotHandle(FSmartObjectSlotHandle(FSmartObjectHandle(), 0));
	FScopedLogCapture Log(false);
	EXPECT_TRUE(IsEmptyResult(Spoiled->CanBeReached()));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	EXPECT_TRUE(Log.Contains(TEXT("UGX_ActivityContext::CanBeReached"))) << *Log.ToString();
	// Then the subsystem's own search, which knows no such slot.
	EXPECT_TRUE(Log.Contains(FName(TEXT("LogSmartObject")), ELogVerbosity::Warning, TEXT("FindEntranceLocationForSlot"))) << *Log.ToString();
}

TEST_F(ActivityReachabilityTest, TheDebugDataEndsWithTheReachabilityLineAndDrawsTheEntrance)
{
	struct FCase
	{
		int32 SlotIndex;
		const TCHAR* Line;
		FColor Color;
	};
	for (const FCase& Case : {FCase{0, TEXT("Is Slot Reachable: true"), FColor::Green}, FCase{1, TEXT("Is Slot Reachable: false"), FColor::Red}})
	{
		Scene.World()->GetDebugDrawRecorder().Clear();
		UGX_ActivityContext* Subject = Context(Case.SlotIndex);
		const FSmartObjectSlotEntranceLocationResult Entrance = Subject->CanBeReached();
		FActivityContextDebugData Data;
		Subject->GetActivityContextDebugData(Data);
		ASSERT_EQ(Data.DebugStrings.Num(), 7) << Case.SlotIndex;
		EXPECT_EQ(Data.DebugStrings[5], TEXT("Task Performer: No one"));
		EXPECT_EQ(Data.DebugStrings[6], Case.Line);
		EXPECT_TRUE(Data.DrawLocation.Equals(Entrance.Location)) << Case.SlotIndex;

		const TArray<FDebugDrawEntry> Entries = Scene.World()->GetDebugDrawRecorder().GetEntries();
		ASSERT_EQ(Entries.Num(), 1) << Case.SlotIndex;
		const FDebugDrawEntry& Sphere = Entries[0];
		EXPECT_EQ(Sphere.Shape, EDebugDrawShape::Sphere);
		EXPECT_TRUE(Sphere.Start.Equals(Entrance.Location + FVector(0.0, 0.0, 50.0)));
		EXPECT_FLOAT_EQ(Sphere.Radius, 50.f);
		EXPECT_EQ(Sphere.Segments, 8);
		EXPECT_EQ(Sphere.Color, Case.Color) << Case.SlotIndex;
		EXPECT_FLOAT_EQ(Sphere.Thickness, 2.f);
		EXPECT_FALSE(Sphere.bPersistent);
		EXPECT_FLOAT_EQ(Sphere.LifeTime, Scene.World()->GetDeltaSeconds());
		EXPECT_GT(Sphere.LifeTime, 0.f);
	}

	// A context whose definition has gone has nothing to ask with: unreachable, and nothing is drawn.
	Scene.World()->GetDebugDrawRecorder().Clear();
	UGX_ActivityContext* NoActivity = NewObject<UGX_ActivityContext>(Component);
	ASSERT_TRUE(NoActivity->Initialize(Component, Station, Slot(0), nullptr));
	NoActivity->OnGetActivityContextDebugData.AddLambda([](FActivityContextDebugData& Data) { Data.DebugStrings.Add(TEXT("listener")); });
	FActivityContextDebugData Data;
	NoActivity->GetActivityContextDebugData(Data);
	ASSERT_EQ(Data.DebugStrings.Num(), 6);
	EXPECT_EQ(Data.DebugStrings[3], TEXT("Task Performer: No one"));
	EXPECT_EQ(Data.DebugStrings[4], TEXT("Is Slot Reachable: false"));
	EXPECT_EQ(Data.DebugStrings[5], TEXT("listener"));
	EXPECT_TRUE(Data.DrawLocation.Equals(FVector::ZeroVector));
	EXPECT_EQ(Scene.World()->GetDebugDrawRecorder().Num(), 0);
}
