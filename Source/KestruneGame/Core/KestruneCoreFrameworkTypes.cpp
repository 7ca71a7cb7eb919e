/*
 * Touches the reflection data of the framework's types once at start-up. The results of
 * StaticClass and StaticStruct are discarded: the calls are made for their effect of registering
 * the type, so that it can be found by name before other code has used it. The online classes and
 * the save subsystem come first, and the list ends by handing the inventory component and its save
 * handler to that subsystem.
 */
#include "KestruneGame/Core/KestruneCoreFrameworkTypes.h"

#include "KestruneGame/AISystem/KestruneAISubsystem.h"
#include "KestruneGame/AISystem/KestruneAISystem.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"
#include "KestruneGame/Core/GX_GameSession.h"
#include "KestruneGame/Core/GX_MutatorSubsystem.h"
#include "KestruneGame/Core/GX_MutatorSyncActor.h"
#include "KestruneGame/Core/GameState/Components/KestruneGameFlowStateComponent.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/Core/KestruneGameMode.h"
#include "KestruneGame/Core/KestruneGameState.h"
#include "KestruneGame/Core/GX_ActorComponent.h"
#include "KestruneGame/Core/GameState/Components/KestruneGameStateActorComponent.h"
#include "KestruneGame/Core/KestruneDevelopmentStatics.h"
#include "KestruneGame/Core/KestruneLevelComponent.h"
#include "KestruneGame/Object/GX_DestructibleObject.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Player/KestruneLocalPlayer.h"
#include "KestruneGame/Player/KestruneMessageComponent.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "KestruneGame/Player/KestrunePlayerState.h"
#include "KestruneGame/Save/GX_GameLocalPlayerSaveLoadObject.h"
#include "KestruneGame/Settings/KestruneDeveloperSettings.h"
#include "KestruneGame/Settings/KestruneSettingsLocal.h"
#include "KestruneGame/Settings/KestruneSettingsShared.h"
#include "KestruneGame/UI/Dialogue/GX_DialogueScene.h"
#include "KestruneGame/UI/Dialogue/GX_PlayerDialogueComponent.h"
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"
#include "KestruneGame/Save/GX_InventoryComponentSaveLoadHandler.h"
#include "KestruneGame/Inventory/GX_InventoryComponent.h"
#include "KestruneGame/Environment/GX_FogZoneClearer.h"
#include "KestruneGame/Lore/GX_LoreComponent.h"
#include "KestruneGame/WorldGeneration/GX_FoliageManager.h"
#include "GXWorldMap/GX_GeneratedWorldMapManager.h"
#include "KestruneGame/System/KestruneAssetManager.h"
#include "GXFogOfWar/GX_FogOfWarSubsystem.h"
#include "GXPlayerStart/GX_PlayerStartSubsystem.h"
#include "Online/OnlineClasses.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

namespace KestruneCoreFrameworkTypes
{
	void RegisterTypes()
	{
		// The session layer and the save system the framework classes stand on.
		RegisterOnlineClasses();
		UGX_SaveSubsystem::StaticClass();

		// Plain structs have no class object and are registered through StaticStruct instead; the
		// mutators struct is the type of a property in both classes that follow.
		FGX_Mutators::StaticStruct();
		UGX_MutatorSubsystem::StaticClass();
		// Clients need this line as well: the mutator subsystem returns before its spawn there, so
		// that path never touches the actor's class on a client.
		AGX_MutatorSyncActor::StaticClass();
		AGX_GameSession::StaticClass();
		FCommonGameplayEffects::StaticStruct();
		FGX_StartupJob::StaticStruct();
		UKestruneAssetManager::StaticClass();
		UKestruneGameInstance::StaticClass();
		// The path of this class also names the config section that its PostInitProperties reads,
		// so renaming the class moves its settings to another section.
		UKestruneGameFlowStateComponent::StaticClass();
		AKestruneGameState::StaticClass();
		AKestrunePlayerController::StaticClass();
		AKestrunePlayerState::StaticClass();
		UKestruneMessageComponent::StaticClass();
		// The local player and its settings (the engine finds both classes by their configured names).
		UKestruneLocalPlayer::StaticClass();
		UKestruneSettingsLocal::StaticClass();
		UKestruneSettingsShared::StaticClass();
		FKestruneCheatToRun::StaticStruct();
		UKestruneDeveloperSettings::StaticClass();
		UGX_PlayerDialogueComponent::StaticClass();
		AGX_DialogueScene::StaticClass();
		UKestruneAbilitySystemComponent::StaticClass();
		AKestruneGameMode::StaticClass();
		UKestruneGameStateActorComponent::StaticClass();
		UKestruneDevelopmentStatics::StaticClass();
		// The interface has a reflected class of its own, separate from the component class below
		// that implements it, so each gets its own entry.
		UGX_ActorComponentInterface::StaticClass();
		UGX_ActorComponent::StaticClass();
		UKestruneLevelComponent::StaticClass();
		AGX_DestructibleObject::StaticClass();
		UKestrunePathFollower::StaticClass();
		UKestruneAISystem::StaticClass();
		UKestruneAISubsystem::StaticClass();
		UGX_GameSaveLoadObject::StaticClass();
		UGX_GameLocalPlayerSaveLoadObject::StaticClass();
		UGX_PlayerStartSubsystem::StaticClass();
		UGX_FogOfWarSubsystem::StaticClass();

		// The game state's components and the inventory with its save handler.
		UGX_GeneratedWorldMapManager::StaticClass();
		UGX_FogZoneClearer::StaticClass();
		UGX_FoliageManager::StaticClass();
		UGX_LoreComponent::StaticClass();
		FGX_InventoryEntry::StaticStruct();
		FGX_InventoryList::StaticStruct();
		UGX_InventoryItemInstance::StaticClass();
		UGX_InventoryComponent::StaticClass();
		UGX_InventoryComponentSaveLoadHandler::StaticClass();
		// The pairing is made between classes, not objects: the save subsystem is told which
		// handler class belongs to the inventory component class. It needs the class objects of
		// both, which the two lines above have already touched. A further component with its own
		// handler needs the same three calls: one for each class and one for the pair.
		UGX_SaveSubsystem::RegisterSaveLoadHandler(UGX_InventoryComponent::StaticClass(), UGX_InventoryComponentSaveLoadHandler::StaticClass());
	}
}
