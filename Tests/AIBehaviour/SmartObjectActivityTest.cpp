// The game's smart-object component: one activity context per slot and activity definition, lookups by
// slot and tag, the contexts destroyed at end of play, and the contexts and their slots reaching a client.
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "Object/UObject/UObjectGlobals.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

class ATestActivityStation : public AActor
{
	KCLASS(ATestActivityStation, AActor)

public:
	ATestActivityStation()
	{
		SetReplicates(true);
		SmartObject = CreateDefaultSubobject<UGX_SmartObjectComponent>(FName(TEXT("SmartObject")));
		SetRootComponent(SmartObject);
	}
	UGX_SmartObjectComponent* SmartObject = nullptr;
};

// The definition class is abstract: content names a concrete one.
class UTestStationActivity : public UGX_SmartObjectActivityDefinition
{
	KCLASS(UTestStationActivity, UGX_SmartObjectActivityDefinition)

public:
	UTestStationActivity() = default;
};

namespace
{
	// Slot 0 offers sitting and eating, slot 1 nothing, slot 2 sitting, slot 3 sleeping and eating (five
	// contexts over three slots).
	const char* const Bench = R"({ "Slots": [
		{ "BehaviorDefinitions": [ {"$Class": "TestStationActivity", "ActivityTag": "Activity.Rest.Sit"},
		                           {"$Class": "TestStationActivity", "ActivityTag": "Activity.Eat"} ] },
		{ },
		{ "BehaviorDefinitions": [ {"$Class": "TestStationActivity", "ActivityTag": "Activity.Rest.Sit"} ] },
		{ "BehaviorDefinitions": [ {"$Class": "TestStationActivity", "ActivityTag": "Activity.Rest.Sleep"},
		                           {"$Class": "TestStationActivity", "ActivityTag": "Activity.Eat"} ] } ] })";

	FGameplayTag Tag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	USmartObjectDefinition* MakeBench()
	{
		KestruneAIBehaviourTypes::RegisterTypes();
		ATestActivityStation::StaticClass();
		UTestStationActivity::StaticClass();
		for (const TCHAR* Name : {TEXT("Activity.Rest.Sit"), TEXT("Activity.Rest.Sleep"), TEXT("Activity.Eat")})
		{
			Tag(Name);
		}
		USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>();
		FString Error;
		EXPECT_TRUE(Definition->ReadJson(nlohmann::json::parse(Bench), &Error)) << *Error;
		return Definition;
	}

	UGX_SmartObjectActivityDefinition* Activity(const USmartObjectDefinition* Definition, int32 Slot, int32 Index)
	{
		return Cast<UGX_SmartObjectActivityDefinition>(Definition->GetSlots()[Slot].BehaviorDefinitions[Index].Get());
	}

	class SmartObjectActivityTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Definition = MakeBench();
			World = std::make_unique<FTestWorld>();
			Station = World->Get()->SpawnActor<ATestActivityStation>();
			Station->SmartObject->SetDefinition(Definition);
			Component = Station->SmartObject;
			Handle = Component->GetRegisteredHandle();
		}
		void TearDown() override { World.reset(); }

		FSmartObjectSlotHandle Slot(int32 Index) const { return FSmartObjectSlotHandle(Handle, Index); }

		USmartObjectDefinition* Definition = nullptr;
		std::unique_ptr<FTestWorld> World;
		ATestActivityStation* Station = nullptr;
		UGX_SmartObjectComponent* Component = nullptr;
		FSmartObjectHandle Handle;
	};
}

TEST_F(SmartObjectActivityTest, OneContextPerSlotAndDefinitionFoundBySlot)
{
	ASSERT_TRUE(Handle.IsValid());
	ASSERT_EQ(Component->GetAllActivityContexts().Num(), 5);
	EXPECT_EQ(Component->GetTotalSlots(), 3) << "two definitions in slot 0 count it once; slot 1 has none";
	for (const UGX_ActivityContext* Context : Component->GetAllActivityContexts())
	{
		EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready);
		EXPECT_EQ(Context->GetOwnerActor(), Station);
		EXPECT_EQ(Context->GetSmartObjectComponent(), Component);
		EXPECT_EQ(Context->GetOuter(), Component);
	}
	UGX_ActivityContext* SitAt0 = Component->GetActivityContext(Slot(0), Activity(Definition, 0, 0));
	UGX_ActivityContext* EatAt0 = Component->GetActivityContext(Slot(0), Activity(Definition, 0, 1));
	ASSERT_NE(SitAt0, nullptr);
	ASSERT_NE(EatAt0, nullptr);
	EXPECT_NE(SitAt0, EatAt0);
	EXPECT_EQ(SitAt0->GetSlotHandle(), Slot(0));
	EXPECT_EQ(Component->GetActivityContext(Slot(2), Activity(Definition, 0, 0)), nullptr) << "slot 2 has its own sitting definition";
	EXPECT_NE(Component->GetActivityContext(Slot(2), Activity(Definition, 2, 0)), nullptr);
	EXPECT_EQ(Component->GetActivityContext(Slot(1), Activity(Definition, 0, 0)), nullptr);

	TArray<FSmartObjectSlotHandle> Slots;
	EXPECT_TRUE(Component->GetSmartObjectSlotHandles(Slots));
	EXPECT_EQ(Slots.Num(), 4);
	EXPECT_EQ(Component->GetActivityDefinitions().Num(), 5);
	EXPECT_EQ(Component->GetActivityDefinitionsBySlotHandle(Slot(3)).Num(), 2);
}

TEST_F(SmartObjectActivityTest, TagLookupsMatchHierarchically)
{
	const TArray<UGX_ActivityContext*> Eating = Component->GetActivityContextsByTag(Tag(TEXT("Activity.Eat")));
	ASSERT_EQ(Eating.Num(), 2) << "two of five";
	for (const UGX_ActivityContext* Context : Eating)
	{
		EXPECT_EQ(Context->GetActivityDefinition()->GetActivityTag(), Tag(TEXT("Activity.Eat")));
	}
	EXPECT_EQ(Component->GetActivityContextsByTag(Tag(TEXT("Activity.Rest"))).Num(), 3) << "the parent tag takes its children";
	EXPECT_EQ(Component->GetActivityDefinitionsByTag(Tag(TEXT("Activity.Rest"))).Num(), 3);
	TArray<UGX_SmartObjectActivityDefinition*> Found;
	EXPECT_FALSE(Component->GetActivityDefinitionsByTagAndSlotHandle(Found, Slot(0), FGameplayTagContainer()));
	FGameplayTagContainer Sleep;
	Sleep.AddTag(Tag(TEXT("Activity.Rest.Sleep")));
	EXPECT_TRUE(Component->GetActivityDefinitionsByTagAndSlotHandle(Found, Slot(3), Sleep));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found[0], Activity(Definition, 3, 0));
}

TEST_F(SmartObjectActivityTest, EndOfPlayDestroysTheContextsThatStayListed)
{
	const TArray<UGX_ActivityContext*> Contexts = Component->GetAllActivityContexts();
	Station->Destroy();
	ASSERT_EQ(Component->GetAllActivityContexts().Num(), 5);
	for (const UGX_ActivityContext* Context : Contexts)
	{
		EXPECT_FALSE(IsValid(Context));
	}
}

TEST(SmartObjectActivityNetTest, AClientReceivesTheContextsAndFindsThemBySlot)
{
	USmartObjectDefinition* Definition = MakeBench();
	FTestWorld Server;
	FLoopbackNetwork Network(Server.Get(), NM_ListenServer);
	FTestWorld Client(EWorldType::Game, false);
	Network.AddClient(Client.Get());
	Client->BeginPlay();

	ATestActivityStation* Station = Server->SpawnActor<ATestActivityStation>();
	Station->SmartObject->SetDefinition(Definition);
	UGX_ActivityContext* ServerContext = Station->SmartObject->GetAllActivityContexts()[3];
	ServerContext->SetActivityState(EActivityContextState::End);
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Network.Tick(1.f / 30.f);
	}
	const uint32 NetId = Network.GetServerDriver()->GetNetIdForObject(Station);
	ATestActivityStation* Replica = Cast<ATestActivityStation>(Network.GetClientDriver(Client.Get())->GetObjectForNetId(NetId));
	ASSERT_NE(Replica, nullptr);
	const TArray<UGX_ActivityContext*> Received = Replica->SmartObject->GetAllActivityContexts();
	ASSERT_EQ(Received.Num(), 5);
	EXPECT_EQ(Replica->SmartObject->GetTotalSlots(), 3);
	for (int32 Index = 0; Index < Received.Num(); ++Index)
	{
		ASSERT_NE(Received[Index], nullptr) << Index;
		EXPECT_NE(Received[Index], Station->SmartObject->GetAllActivityContexts()[Index]);
		EXPECT_EQ(Received[Index]->GetSlotHandle(), Station->SmartObject->GetAllActivityContexts()[Index]->GetSlotHandle()) << Index;
		EXPECT_EQ(Received[Index]->GetSmartObjectComponent(), Replica->SmartObject) << Index;
		EXPECT_EQ(Received[Index]->GetOwnerActor(), Replica) << Index;
	}
	EXPECT_EQ(Received[3]->GetActivityState(), EActivityContextState::End);
	EXPECT_EQ(Received[3]->GetSlotHandle(), FSmartObjectSlotHandle(Station->SmartObject->GetRegisteredHandle(), 3));
}
