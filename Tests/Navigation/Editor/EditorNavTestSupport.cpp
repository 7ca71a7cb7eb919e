/*
 * Loads the navigation asset, places the tool and drives its world frame by frame, so that a test
 * can then look at the grid controller the tool built. Nothing here waits: a test that needs
 * analysed grids has to tick until the last helper reports that no work is left.
 */
#include "Navigation/Editor/EditorNavTestSupport.h"

#include "Core/Async/GameThreadQueue.h"
#include "Engine/Assets/ContentLoader.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneEditorNavSystem.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"

#include <gtest/gtest.h>

UNavGenerationDataAsset* EditorNavTest::LoadSmallCharacterAsset()
{
	KestruneNavigationDataTypes::RegisterTypes();
	ContentLoader::InstallLoaderHooks();
	FString Error;
	UNavGenerationDataAsset* Asset = LoadObject<UNavGenerationDataAsset>(nullptr,
		TEXT("/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter.DA_NavGeneration_SmallCharacter"), &Error);
	// An ASSERT cannot be used in a function that returns a value, so a failed load is recorded
	// and null goes to the caller.
	EXPECT_NE(Asset, nullptr) << *Error;
	return Asset;
}

void EditorNavTest::TickViewports(UWorld* World, float DeltaSeconds)
{
	FGameThreadTaskQueue::Get().ProcessTasks();
	World->Tick(LEVELTICK_ViewportsOnly, DeltaSeconds);
}

AKestruneEditorNavSystem* EditorNavTest::SpawnTool(UWorld* World, const FVector& Location, UNavGenerationDataAsset* Asset)
{
	AKestruneEditorNavSystem* Tool = World->SpawnActor<AKestruneEditorNavSystem>();
	Tool->SetActorLocation(Location);
	Tool->NavGenerationData = Asset;
	return Tool;
}

UGX_WorldGridController* EditorNavTest::OwnGridController(AKestruneEditorNavSystem& Tool)
{
	if (!IsValid(Tool.NavGridSystemController) || !IsValid(Tool.NavGenerationData))
	{
		return nullptr;
	}
	// Creates the grid controller when there is none yet, so even a check may add an empty one.
	return Tool.NavGridSystemController->GetOrCreateWorldGridController(*Tool.NavGenerationData);
}

bool EditorNavTest::IsSettled(const UGX_WorldGridController& Controller)
{
	// A controller without grids has empty queues too; the first condition keeps it from counting
	// as settled.
	return Controller.GetNumActiveGrids() > 0 && Controller.GetNumQueuedGridsToAnalyze() == 0 && Controller.GetNumGridsInAnalysis() == 0
		&& Controller.GetNumQueuedWorldGridTasks() == 0 && !Controller.IsWorldGridTaskWorkerWorking();
}
