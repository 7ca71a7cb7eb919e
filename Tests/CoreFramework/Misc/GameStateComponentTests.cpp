// The game state's components: the five it creates, the world-map manager lookup with its errors, and
// the seamless-travel checkpoint reaching the lore component.
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/World/World.h"
#include "GXWorldMap/GX_GeneratedWorldMapManager.h"
#include "KestruneGame/Core/KestruneGameState.h"
#include "KestruneGame/Environment/GX_FogZoneClearer.h"
#include "KestruneGame/Lore/GX_LoreComponent.h"
#include "KestruneGame/WorldGeneration/GX_FoliageManager.h"
#include "Object/UObject/UObjectGlobals.h"
#include "TestSupport/TestWorld.h"
#include "ZAZoraDoru/Components/GX_SaveSessionComponent.h"

#include <gtest/gtest.h>

// A game-state subclass that leaves the world-map manager unset.
class AMiscTestMaplessGameState : public AKestruneGameState
{
	KCLASS(AMiscTestMaplessGameState, AKestruneGameState)

public:
	// Runs after the base constructor, so it clears the pointer that the base has set and leaves
	// the rest of the game state usable.
	AMiscTestMaplessGameState() { GlobalMapManager = nullptr; }
};

namespace
{
	// Both texts name GetWorldMapManager although the tests call GetGlobalMapManager. They are
	// matched against the logged message, so they must change together with it.
	const TCHAR* const MissingContext = TEXT("AKestruneGameState::GetWorldMapManager: WorldContextObject is not valid");
	const TCHAR* const MissingGameState = TEXT("AKestruneGameState::GetWorldMapManager: GameState is not valid");

	// Counts matching errors of one log category since the capture began or was last cleared, so
	// the numbers add up over a test.
	int32 ErrorsOf(const FScopedLogCapture& Capture, const TCHAR* Message)
	{
		return Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, Message);
	}
}

TEST(KestruneGameStateComponents, TheFiveComponentsAreCreatedInOrderUnderTheirNames)
{
	FTestWorld World;
	AKestruneGameState* GameState = World->SpawnActor<AKestruneGameState>();
	ASSERT_NE(GameState, nullptr);

	struct FExpected
	{
		const TCHAR* Name;
		UClass* Class;
		UActorComponent* Component;
	};
	// The row order is the expected creation order, because the loop compares row 0 with component
	// 0 and so on. The getters run here, before any check, so a component that was not created
	// shows up as a null in its row.
	const FExpected Expected[] = {
		{TEXT("GeneratedWorldMapManager"), UGX_GeneratedWorldMapManager::StaticClass(), GameState->GetWorldMapManager()},
		{TEXT("FogZoneClearer"), UGX_FogZoneClearer::StaticClass(), GameState->GetFogZoneClearer()},
		{TEXT("FoliageManager"), UGX_FoliageManager::StaticClass(), GameState->GetFoliageManager()},
		{TEXT("SaveSessionComponent"), UGX_SaveSessionComponent::StaticClass(), GameState->GetSaveSessionComponent()},
		{TEXT("LoreComponent"), UGX_LoreComponent::StaticClass(), GameState->GetLoreComponent()},
	};
	const TArray<UActorComponent*>& Components = GameState->GetComponents();
	// At least five, not exactly five: further components may follow, but the first five positions
	// are fixed.
	ASSERT_GE(Components.Num(), 5);
	for (int32 Index = 0; Index < 5; ++Index)
	{
		SCOPED_TRACE(Expected[Index].Name);
		// Stops the test before the lines below use a null component.
		ASSERT_NE(Expected[Index].Component, nullptr);
		EXPECT_EQ(Components[Index], Expected[Index].Component);
		EXPECT_EQ(Expected[Index].Component->GetName(), FString(Expected[Index].Name));
		EXPECT_EQ(Expected[Index].Component->GetClass(), Expected[Index].Class);
		EXPECT_EQ(Expected[Index].Component->GetOwner(), GameState);
		EXPECT_FALSE(Expected[Index].Component->HasAnyFlags(RF_Transient));
		// Together with the missing transient flag, this tells a component built as a default
		// subobject from one added later at run time.
		EXPECT_TRUE(Expected[Index].Component->HasAnyFlags(RF_DefaultSubObject));
	}
	// What other subsystems rely on: found by class on the game state; the foliage manager and the
	// map manager replicate, the fog-zone clearer does not tick.
	EXPECT_EQ(GameState->FindComponentByClass<UGX_FoliageManager>(), GameState->GetFoliageManager());
	EXPECT_TRUE(GameState->GetFoliageManager()->GetIsReplicated());
	EXPECT_TRUE(GameState->GetWorldMapManager()->GetIsReplicated());
	EXPECT_FALSE(GameState->GetFogZoneClearer()->PrimaryComponentTick.bCanEverTick);
}

TEST(KestruneGameStateComponents, GetGlobalMapManagerFindsTheWorldsManagerOrSaysWhyNot)
{
	FTestWorld World;
	AActor* Context = World->SpawnActor<AActor>();
	ASSERT_NE(Context, nullptr);
	FScopedLogCapture Capture(false);

	// No game state at all.
	EXPECT_EQ(AKestruneGameState::GetGlobalMapManager(Context), nullptr);
	EXPECT_EQ(ErrorsOf(Capture, MissingGameState), 1);

	// A game state of another class.
	AGameStateBase* Plain = World->SpawnActor<AGameStateBase>();
	// This state is valid but of the wrong class, and the lookup treats it like a missing one with
	// the same error. The count rises from 1 to 2 because the capture has not been cleared.
	World->SetGameState(Plain);
	EXPECT_EQ(AKestruneGameState::GetGlobalMapManager(Context), nullptr);
	EXPECT_EQ(ErrorsOf(Capture, MissingGameState), 2);

	// The game's game state.
	AKestruneGameState* GameState = World->SpawnActor<AKestruneGameState>();
	World->SetGameState(GameState);
	// Resets the counts, so the checks from here on start at zero: no error for the successful
	// lookup, then two for the context and one for the game state.
	Capture.Clear();
	EXPECT_EQ(AKestruneGameState::GetGlobalMapManager(Context), GameState->GetWorldMapManager());
	EXPECT_NE(GameState->GetWorldMapManager(), nullptr);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error), 0);

	// No context, or one being destroyed.
	EXPECT_EQ(AKestruneGameState::GetGlobalMapManager(nullptr), nullptr);
	AActor* Dying = World->SpawnActor<AActor>();
	// The pointer stays non-null, so the lookup passes this case only if it tests the object's
	// validity and not just the pointer.
	Dying->MarkAsGarbage();
	EXPECT_EQ(AKestruneGameState::GetGlobalMapManager(Dying), nullptr);
	// One error for the null context and one for the dying actor.
	EXPECT_EQ(ErrorsOf(Capture, MissingContext), 2);

	// A game state being destroyed.
	GameState->Destroy();
	// The context is valid again here, so the error moves on to the game state. It is the first of
	// its kind since the clear, hence a count of 1.
	EXPECT_EQ(AKestruneGameState::GetGlobalMapManager(Context), nullptr);
	EXPECT_EQ(ErrorsOf(Capture, MissingGameState), 1);
}

TEST(KestruneGameStateComponents, AGameStateWithoutAManagerAnswersNullWithoutAnError)
{
	FTestWorld World;
	AMiscTestMaplessGameState* GameState = World->SpawnActor<AMiscTestMaplessGameState>();
	ASSERT_NE(GameState, nullptr);
	World->SetGameState(GameState);
	// Opened after the spawn, so only what the lookup logs is counted.
	FScopedLogCapture Capture(false);
	// The game state serves as its own context. Both validity checks pass, and the null manager is
	// handed back as an ordinary answer.
	EXPECT_EQ(AKestruneGameState::GetGlobalMapManager(GameState), nullptr);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error), 0);
}

TEST(KestruneGameStateComponents, SeamlessTravelCheckpointsReachTheLoreComponentWithTheirFlag)
{
	FTestWorld World;
	AKestruneGameState* GameState = World->SpawnActor<AKestruneGameState>();
	ASSERT_NE(GameState, nullptr);
	TArray<bool> Checkpoints;
	GameState->GetLoreComponent()->OnTravelCheckpoint.AddLambda([&](bool bToTransitionMap) { Checkpoints.Add(bToTransitionMap); });
	GameState->SeamlessTravelTransitionCheckpoint(true);
	GameState->SeamlessTravelTransitionCheckpoint(false);
	// One entry per call, in call order, with the flag passed through unchanged.
	EXPECT_EQ(Checkpoints, TArray<bool>({true, false}));

	// Without a valid lore component the checkpoint still goes through the base.
	GameState->GetLoreComponent()->MarkAsGarbage();
	// The getter may still return the component, but it is no longer valid, so the listener is not
	// told and the array stays at two entries.
	GameState->SeamlessTravelTransitionCheckpoint(true);
	EXPECT_EQ(Checkpoints.Num(), 2);
}
