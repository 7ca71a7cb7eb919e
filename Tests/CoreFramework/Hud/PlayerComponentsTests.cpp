// The two base components of the player classes: the controller component ticks with its controller,
// and the join-flow component on a player state takes part in the loading-screen query without asking
// for the screen.
#include "CommonLoadingScreen/LoadingProcessInterface.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "KestruneGame/Player/Components/KestrunePlayerControllerActorComponent.h"
#include "KestruneGame/Player/Components/KestrunePlayerJoinFlowComponent.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Puts one component on a controller and another on that controller's player state, inside a
	// running test world, and checks what each does once registered. The counter calls its
	// parent's tick first and then adds one, so its total gives the number of world ticks that
	// reached the component. The join-flow component is then asked the loading-screen question
	// through the interface, not through its own type.
	class UCountingControllerComponent : public UKestrunePlayerControllerActorComponent
	{
		KCLASS(UCountingControllerComponent, UKestrunePlayerControllerActorComponent)

	public:
		int32 Ticks = 0;
		void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override
		{
			Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
			++Ticks;
		}
	};
}

TEST(PlayerComponents, TheControllerComponentTicksAndTheJoinFlowComponentNeedsNoLoadingScreen)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ASSERT_TRUE(Controller && Controller->GetPlayerState());
	UCountingControllerComponent* ControllerComponent = NewObject<UCountingControllerComponent>(Controller);
	ControllerComponent->RegisterComponent();
	// The world is already in play, so registering alone must start play on the component, before
	// any tick.
	EXPECT_TRUE(ControllerComponent->HasBegunPlay());
	World.Tick();
	World.Tick();
	EXPECT_EQ(ControllerComponent->Ticks, 2);

	UKestrunePlayerJoinFlowComponent* JoinFlow = NewObject<UKestrunePlayerJoinFlowComponent>(Controller->GetPlayerState());
	JoinFlow->RegisterComponent();
	EXPECT_EQ(JoinFlow->GetPlayerState<APlayerState>(), Controller->GetPlayerState());
	ASSERT_NE(Cast<ILoadingProcessInterface>(JoinFlow), nullptr);
	// The reason starts with a marker text, so the last check can tell that a refusal left it
	// unwritten. An empty start could not show that a call had cleared it.
	FString Reason = TEXT("untouched");
	EXPECT_FALSE(ILoadingProcessInterface::ShouldShowLoadingScreen(JoinFlow, Reason));
	EXPECT_EQ(Reason, FString(TEXT("untouched")));
}
