// The actor-component base and its initialisation hooks, the level component's debug page, and the
// destructible object's replicated flag over the loopback net driver.
#include "CoreFramework/Session/FrameworkEngine.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/World/World.h"
#include "KestruneGame/Core/GX_ActorComponent.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/Core/KestruneLevelComponent.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuSubsystem.h"
#include "KestruneGame/Object/GX_DestructibleObject.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Overrides the two script events and notes their names in the order they arrive, which makes
	// both the forwarding and its order visible.
	class UHookRecorder : public UGX_ActorComponent
	{
		KCLASS(UHookRecorder, UGX_ActorComponent)

	public:
		UHookRecorder() = default;
		TArray<FString> Calls;

	protected:
		void ReceivePreInitialize() override { Calls.Add(TEXT("Pre")); }
		void ReceivePostInitialize() override { Calls.Add(TEXT("Post")); }
	};

	// A UObject because AddDynamic binds to an object and its member function. Values keeps each
	// broadcast, so a repeated report shows up as a longer array.
	class UDestroyedListener : public UObject
	{
		KCLASS(UDestroyedListener, UObject)

	public:
		UDestroyedListener() = default;
		TArray<bool> Values;
		void OnDestroyedChanged(bool bValue) { Values.Add(bValue); }
	};

	// Plays the part of a script subclass. With bFillPage false it leaves DebugData untouched, so
	// what comes back is the base component's own default page.
	class UPageLevelComponent : public UKestruneLevelComponent
	{
		KCLASS(UPageLevelComponent, UKestruneLevelComponent)

	public:
		UPageLevelComponent() = default;
		bool bFillPage = false;
		int32 Presses = 0;

	protected:
		void ReceiveGetDebugData(FDebugData& DebugData) override
		{
			if (bFillPage)
			{
				DebugData.Headline = FText::FromString(TEXT("Level"));
			}
		}
		void ReceiveOnDebugMenuButtonPressed(FDebugButtonData&) override { ++Presses; }
	};
}

TEST(GX_ActorComponent, HooksReachTheScriptEventsAndTheTickStartsDisabled)
{
	UHookRecorder* Component = NewObject<UHookRecorder>();
	EXPECT_TRUE(Component->PrimaryComponentTick.bCanEverTick);
	EXPECT_FALSE(Component->PrimaryComponentTick.bStartWithTickEnabled);
	// The hooks are called through the interface pointer, so the test covers the whole way from
	// the interface functions to the protected Receive events.
	IGX_ActorComponentInterface* Hooks = Component;
	Hooks->PreInitialize();
	Hooks->PostInitialize();
	EXPECT_EQ(Component->Calls, TArray<FString>({TEXT("Pre"), TEXT("Post")}));
	EXPECT_TRUE(UHookRecorder::StaticClass()->ImplementsInterface(UGX_ActorComponentInterface::StaticClass()));
	Component->MarkAsGarbage();
}

TEST(KestruneLevelComponent, ProvidesADebugPageWhilePlaying)
{
	CoreFrameworkTest::FFrameworkEngine Engine;
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	UKestruneDebugMenuSubsystem* Menu = Engine.GetGameInstance()->GetSubsystem<UKestruneDebugMenuSubsystem>();
	ASSERT_NE(Menu, nullptr);
	// Later counts are compared with this one, since the hosted game may already have pages of its
	// own in the menu.
	const int32 Before = Menu->GetDebugDataInterfaces().Num();
	AActor* Owner = World->SpawnActor<AActor>();
	UPageLevelComponent* Component = NewObject<UPageLevelComponent>(Owner);
	// No frame is ticked between registering and counting, so the component has to enter the
	// menu's list during this call.
	Component->RegisterComponent();
	ASSERT_EQ(Menu->GetDebugDataInterfaces().Num(), Before + 1);

	// A script that leaves the page alone gives an empty page.
	const FDebugData Empty = Component->GetDebugData();
	EXPECT_TRUE(Empty.Headline.IsEmpty());
	EXPECT_TRUE(Empty.TitlesWithParagraphs.IsEmpty());
	EXPECT_TRUE(Empty.DebugButtons.IsEmpty());
	Component->bFillPage = true;
	EXPECT_EQ(Component->GetDebugData().Headline.ToString(), FString(TEXT("Level")));
	FDebugButtonData Button;
	Component->OnDebugMenuButtonPressed(Button);
	EXPECT_EQ(Component->Presses, 1);

	// Destroying the owner takes the component with it. The menu must drop its entry at once, or
	// it would go on listing a destroyed component.
	ASSERT_TRUE(Owner->Destroy());
	EXPECT_EQ(Menu->GetDebugDataInterfaces().Num(), Before);
}

TEST(GX_DestructibleObject, AChangeIsReportedOnceHereAndOnceOnEveryClient)
{
	FTestWorld Server;
	FLoopbackNetwork Network(Server.Get(), NM_ListenServer);
	FTestWorld ClientA;
	FTestWorld ClientB;
	Network.AddClient(ClientA.Get());
	Network.AddClient(ClientB.Get());
	AGX_DestructibleObject* Object = Server->SpawnActor<AGX_DestructibleObject>();
	ASSERT_NE(Object, nullptr);
	EXPECT_FALSE(Object->GetIsDestroyed());
	// These frames let the spawned object reach both clients. The net id lookup below needs the
	// replicas to exist.
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Network.Tick(1.f / 30.f);
	}
	const uint32 NetId = Network.GetServerDriver()->GetNetIdForObject(Object);
	TArray<AGX_DestructibleObject*> Replicas;
	// Replicas follows the order of this list: index 0 is ClientA's copy and index 1 is ClientB's.
	for (UWorld* Client : {ClientA.Get(), ClientB.Get()})
	{
		Replicas.Add(Cast<AGX_DestructibleObject>(Network.GetClientDriver(Client)->GetObjectForNetId(NetId)));
		ASSERT_NE(Replicas.Last(), nullptr);
	}
	// One listener per copy keeps the reports of the three worlds apart. They are bound after the
	// first replication, so only changes made from here on are recorded.
	UDestroyedListener* Listeners[] = {NewObject<UDestroyedListener>(), NewObject<UDestroyedListener>(), NewObject<UDestroyedListener>()};
	Object->OnObjectDestroyed.AddDynamic(Listeners[0], &UDestroyedListener::OnDestroyedChanged);
	Replicas[0]->OnObjectDestroyed.AddDynamic(Listeners[1], &UDestroyedListener::OnDestroyedChanged);
	Replicas[1]->OnObjectDestroyed.AddDynamic(Listeners[2], &UDestroyedListener::OnDestroyedChanged);

	// Three calls but one change: false equals the starting value, the first true changes it, and
	// the second true repeats it. Each listener should therefore hold just {true}.
	Object->SetIsDestroyed(false);
	Object->SetIsDestroyed(true);
	Object->SetIsDestroyed(true);
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Network.Tick(1.f / 30.f);
	}
	for (UDestroyedListener* Listener : Listeners)
	{
		// Comparing whole arrays checks the number of reports and their value in one step.
		EXPECT_EQ(Listener->Values, TArray<bool>({true}));
		Listener->MarkAsGarbage();
	}
	EXPECT_TRUE(Replicas[0]->GetIsDestroyed());
}
