// What the navigation editor tool tests share: the small character's navigation asset, an editor world
// ticked as its viewports tick it, and a test actor placed in it.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"

class AKestruneEditorNavSystem;
class UGX_WorldGridController;
class UNavGenerationDataAsset;

namespace EditorNavTest
{
	UNavGenerationDataAsset* LoadSmallCharacterAsset();
	// One viewports-only frame of an editor world (with the game-thread tasks, as the editor loop runs them).
	void TickViewports(UWorld* World, float DeltaSeconds);
	AKestruneEditorNavSystem* SpawnTool(UWorld* World, const FVector& Location, UNavGenerationDataAsset* Asset);
	// The world grid controller of the tool's own controller for its asset; null without one.
	UGX_WorldGridController* OwnGridController(AKestruneEditorNavSystem& Tool);
	// Whether every request of the controller has been analysed and linked.
	bool IsSettled(const UGX_WorldGridController& Controller);
}
