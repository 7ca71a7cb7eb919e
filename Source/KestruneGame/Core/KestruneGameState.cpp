/*
 * Builds the game state from default subobjects that other code reaches through its getters, and
 * publishes the server's frame rate. ServerFPS is written in Tick by the authority alone and
 * marked for replication to clients. The static lookup goes from an object to its world, then to
 * that world's game state, and returns the map manager held there.
 */
#include "KestruneGame/Core/KestruneGameState.h"

#include "Engine/Engine/EngineGlobals.h"
#include "Engine/World/World.h"
#include "GXWorldMap/GX_GeneratedWorldMapManager.h"
#include "KestruneGame/Core/GameState/Components/KestruneGameFlowStateComponent.h"
#include "KestruneGame/Environment/GX_FogZoneClearer.h"
#include "KestruneGame/Lore/GX_LoreComponent.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "KestruneGame/WorldGeneration/GX_FoliageManager.h"
#include "ZAZoraDoru/Components/GX_SaveSessionComponent.h"

// ServerFPS is the one property here marked CPF_Net. The component pointers are not, as the
// constructor creates the components on each machine.
KCLASS_DEFINE(AKestruneGameState,
	KPROPERTY(ServerFPS, CPF_Net),
	KPROPERTY(GlobalMapManager, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(FogZoneClearer, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(FoliageManager, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(SaveSessionComponent, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(LoreComponent, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(GameFlowComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

AKestruneGameState::AKestruneGameState()
{
	// ServerFPS is refreshed in Tick, so with ticking off it would stay at 0.
	PrimaryActorTick.bCanEverTick = true;
	GlobalMapManager = CreateDefaultSubobject<UGX_GeneratedWorldMapManager>(FName(TEXT("GeneratedWorldMapManager")));
	FogZoneClearer = CreateDefaultSubobject<UGX_FogZoneClearer>(FName(TEXT("FogZoneClearer")));
	FoliageManager = CreateDefaultSubobject<UGX_FoliageManager>(FName(TEXT("FoliageManager")));
	SaveSessionComponent = CreateDefaultSubobject<UGX_SaveSessionComponent>(FName(TEXT("SaveSessionComponent")));
	LoreComponent = CreateDefaultSubobject<UGX_LoreComponent>(FName(TEXT("LoreComponent")));
	// This subobject's name is "GameFlowStateComponent", unlike its field GameFlowComponent; a
	// lookup by name needs the former.
	GameFlowComponent = CreateDefaultSubobject<UKestruneGameFlowStateComponent>(FName(TEXT("GameFlowStateComponent")));
}

void AKestruneGameState::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Without this check a client would overwrite the replicated value with its own frame rate.
	if (HasAuthority())
	{
		ServerFPS = GAverageFPS;
	}
}

void AKestruneGameState::SeamlessTravelTransitionCheckpoint(bool bToTransitionMap)
{
	Super::SeamlessTravelTransitionCheckpoint(bToTransitionMap);
	if (IsValid(LoreComponent))
	{
		LoreComponent->SeamlessTravelTransitionCheckpoint(bToTransitionMap);
	}
}

UGX_GeneratedWorldMapManager* AKestruneGameState::GetGlobalMapManager(const UObject* WorldContextObject)
{
	if (!IsValid(WorldContextObject))
	{
		UE_LOG(LogKestrune, Error, TEXT("AKestruneGameState::GetWorldMapManager: WorldContextObject is not valid"));
		return nullptr;
	}
	const UWorld* World = WorldContextObject->GetWorld();
	// A missing world, a missing game state and a game state of another class all give null here
	// and share the error below.
	AKestruneGameState* GameState = World ? Cast<AKestruneGameState>(World->GetGameState()) : nullptr;
	// An actor can still pass IsValid while its destruction is under way, so that state is tested
	// separately, and no component of a dying game state is handed out.
	if (!IsValid(GameState) || GameState->IsActorBeingDestroyed())
	{
		UE_LOG(LogKestrune, Error, TEXT("AKestruneGameState::GetWorldMapManager: GameState is not valid"));
		return nullptr;
	}
	return GameState->GlobalMapManager;
}
