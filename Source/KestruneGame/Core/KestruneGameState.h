// AKestruneGameState: the replicated game state of the game's maps. It publishes the server's
// average frame rate, carries the components that other subsystems and plugins reach through it (the
// world-map manager, the fog-zone clearer, the foliage manager, the save-session component of the
// level's save and the lore component), forwards seamless-travel checkpoints to the lore component,
// and runs the game's start-of-match flow through its game-flow component.
// Game thread only.
#pragma once

#include "CommonLoadingScreen/LoadingProcessInterface.h"
#include "Engine/GameFramework/ModularGameState.h"

class UGX_FogZoneClearer;
class UGX_FoliageManager;
class UGX_GeneratedWorldMapManager;
class UGX_LoreComponent;
class UGX_SaveSessionComponent;
class UKestruneGameFlowStateComponent;

class AKestruneGameState : public AModularGameState, public ILoadingProcessInterface
{
	KCLASS_DECLARE(AKestruneGameState, AModularGameState)

public:
	AKestruneGameState();

	void Tick(float DeltaSeconds) override;
	// The base's handling, then the lore component's.
	void SeamlessTravelTransitionCheckpoint(bool bToTransitionMap) override;

	// The world-map manager of the context object's world. Null, with an error in the log, when the
	// context object or the world's game state is not valid; null without one when the game state
	// has no manager.
	static UGX_GeneratedWorldMapManager* GetGlobalMapManager(const UObject* WorldContextObject);

	float GetServerFPS() const { return ServerFPS; }
	UGX_GeneratedWorldMapManager* GetWorldMapManager() const { return GlobalMapManager; }
	UGX_FogZoneClearer* GetFogZoneClearer() const { return FogZoneClearer; }
	UGX_FoliageManager* GetFoliageManager() const { return FoliageManager; }
	UGX_LoreComponent* GetLoreComponent() const { return LoreComponent; }
	UGX_SaveSessionComponent* GetSaveSessionComponent() const { return SaveSessionComponent; }
	UKestruneGameFlowStateComponent* GetGameFlowComponent() const { return GameFlowComponent; }

protected:
	float ServerFPS = 0.f;
	UGX_GeneratedWorldMapManager* GlobalMapManager = nullptr;
	UGX_FogZoneClearer* FogZoneClearer = nullptr;
	UGX_FoliageManager* FoliageManager = nullptr;
	UGX_SaveSessionComponent* SaveSessionComponent = nullptr;
	UGX_LoreComponent* LoreComponent = nullptr;
	UKestruneGameFlowStateComponent* GameFlowComponent = nullptr;
};
