/*
 * Makes the module's reflected types and static registrations known by calling an accessor on each
 * type, or a group function that covers a whole area. RegisterModuleTypes runs in the
 * FKestruneGameModule constructor, so it is finished before StartupModule looks up console
 * variables. It goes from structs to classes and ends with the console variables, native gameplay
 * tags and log categories. The three Get functions serve that last step and return lists that are
 * kept in other namespaces. Nothing is stored here.
 */
#include "KestruneGame/KestruneGameTypes.h"

#include "GXCheatManagerExtensions/GX_CheatManagerExtension.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavigationMachineryTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/GX_NavigationFunctionLibrary.h"
#include "Engine/Animation/AnimationAsset.h"
#include "Engine/Animation/SkeletalMesh.h"
#include "Engine/Curves/CurveFloat.h"
#include "Engine/Materials/Material.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"
#include "Engine/Materials/Texture.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"
#include "Engine/AI/AIModuleClasses.h"
#include "StateTree/StateTreeClasses.h"
#include "Engine/GameFramework/AIController.h"
#include "KestruneGame/Cheats/KestruneCheatManager.h"
#include "KestruneGame/Character/Population/KestrunePopulationTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"
#include "KestruneGame/Core/KestruneCoreFrameworkTypes.h"
#include "KestruneGame/DebugSystem/DebugData.h"
#include "KestruneGame/DebugSystem/GX_DebugContext.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenu.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuFunctionLibrary.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuSubsystem.h"
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "KestruneGame/FunctionLibraries/KestruneFrameworkLibraryTypes.h"
#include "KestruneGame/FunctionLibraries/Online/OnlineFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"
#include "KestruneGame/Stats/GX_StatPrimaryDataAsset.h"
#include "KestruneGame/Stats/GX_StatsSubsystem.h"
#include "KestruneGame/System/GX_ConfigPrimaryDataAsset.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"
#include "KestruneGame/System/KestruneSharedConstants.h"
#include "Online/CommonSession/CommonSessionSearchResult.h"
#include "EnhancedInput/EnhancedInputModule.h"
#include "GameplayAbilities/GameplayAbilitiesModule.h"
#include "KestruneGame/Input/GX_AbilityInputAction.h"
#include "KestruneGame/Input/GX_EnhancedInputLocalPlayerSubsystem.h"
#include "KestruneGame/Input/GX_EnhancedInputUserSettings.h"
#include "KestruneGame/Input/GX_InputModifiers.h"
#include "KestruneGame/Input/KestruneInputComponent.h"
#include "KestruneGame/Input/KestruneInputConfig.h"
#include "KestruneGame/Settings/GX_GameSettingSettings.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterActorComponentInterface.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "DEZaror/Voxel/GX_VoxelCollisionListener.h"
#include "DOZiridori/Dialogue/GX_DialogueParticipantInterface.h"
#include "Engine/AI/Navigation/NavigationInvokerComponent.h"
#include "GameplayTags/Tags/GameplayTagAssetInterface.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySet.h"
#include "KestruneGame/Character/AbilitySystemComponentDataAsset.h"
#include "KestruneGame/Character/BehaviourComponentDataAsset.h"
#include "KestruneGame/Character/GX_AIMovementTracer.h"
#include "KestruneGame/Character/GX_BaseCharacterMovementComponent.h"
#include "KestruneGame/Character/GX_CharacterActorComponent.h"
#include "KestruneGame/Character/GX_CharacterDeveloperSettings.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Character/GX_CharacterSubsystem.h"
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningSubsystem.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "KestruneGame/Character/GX_DroneMovementComponent.h"
#include "KestruneGame/Character/GnomeMovementComponentDataAsset.h"
#include "KestruneGame/Character/GX_DronePawn.h"
#include "KestruneGame/Character/KestrunePawn.h"
#include "KestruneGame/Character/KestruneWalkComponent.h"
#include "KestruneGame/Character/WalkComponentDataAsset.h"
#include "KestruneGame/Camera/CameraComponentDataAsset.h"
#include "KestruneGame/Camera/GX_FollowCamera.h"
#include "KestruneGame/Camera/GX_PlayerCameraManager.h"
#include "KestruneGame/Camera/KestruneCameraComponent.h"
#include "KestruneGame/Camera/KestruneSpringArmComponent.h"
#include "KestruneGame/Character/KestruneSpectatorPawn.h"
#include "KestruneGame/Components/KestruneSignificanceComponent.h"
#include "KestruneGame/Data/Loot/GX_LootTablePrimaryDataAsset.h"
#include "KestruneGame/Game/Weapon/KestruneAttackReceiverComponent.h"
#include "Voxel/Query/VoxelFloatMetadata.h"
#include "Voxel/Query/VoxelLayer.h"
#include "Voxel/Query/VoxelLayerStack.h"
#include "Voxel/World/VoxelCharacter.h"
#include "Voxel/World/VoxelWorld.h"
#include "Voxel/World/VoxelCollisionInvokerComponent.h"
#include "KestruneGame/Character/Customization/KestruneCustomizationTypes.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"
#include "KestruneGame/Game/Revel/GX_RevelTypes.h"
#include "KestruneGame/Player/Components/KestrunePlayerControllerActorComponent.h"
#include "KestruneGame/Player/Components/KestrunePlayerJoinFlowComponent.h"
#include "KestruneGame/UI/HUD/KestruneHUD.h"
#include "KestruneGame/UI/Visibility/GX_UIVisibilityComponent.h"
#include "Engine/Collision/BodySetup.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "KestruneGame/FunctionLibraries/GX_FoliageStaticMeshActorSettings.h"
#include "KestruneGame/FunctionLibraries/GX_StaticMeshActorSettings.h"
#include "KestruneGame/FunctionLibraries/KestruneTagAssetUserData.h"
#include "KestruneGame/AISystem/AIController/KestruneAIController.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "KestruneGame/AISystem/NavAreas/KestruneNavArea.h"
#include "KestruneGame/AISystem/NavigationSystem/NavLink/GX_GnomeNavLinksProxy.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavigationComponentDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_RequestPathTask.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/KestruneAITask_MoveTo.h"
#include "ZIDereVidad/ZIDereVidadTypes.h"

namespace KestruneGameTypes
{
	// Each StaticStruct or StaticClass call is made for its effect and the returned descriptor is
	// dropped, so a line that looks idle is doing the work. Nothing here finds types by itself: a
	// new reflected type that must be known from module load on needs a line here or in one of the
	// group functions called below. Put a struct in the first block, and a class after the types
	// it builds on. The function takes no input and reports no failure.
	void RegisterModuleTypes()
	{
		// Structs first: class descriptors refer to them.
		FDebugButtonData::StaticStruct();
		FButtonWithTextData::StaticStruct();
		FTitleWithParagraph::StaticStruct();
		FDebugData::StaticStruct();
		FGX_DebugContext::StaticStruct();
		// The tag structs are touched well before UKestruneTags, which is reached only in the
		// settings block further down. A new tag struct belongs here and not beside that class, or
		// the rule of structs before classes is lost.
		FGameplayTags_Character::StaticStruct();
		FGameplayTags_Assets::StaticStruct();
		FGameplayTags_Abilities::StaticStruct();
		FGameplayTags_CombatStatus::StaticStruct();
		FGameplayTags_Attack::StaticStruct();
		FGameplayTags_GridQuery::StaticStruct();
		FRegisteredCharacters::StaticStruct();
		// Stands apart from UKestruneAbilitySet, which is registered among the character classes,
		// because the order of structs before classes comes ahead of grouping by subject.
		FKestruneAbilitySet_GameplayAbility::StaticStruct();

		// Debug page protocol and performance timers.
		UKestruneDebugMenu::StaticClass();
		UKestruneDebugMenuSubsystem::StaticClass();
		UKestruneDebugMenuFunctionLibrary::StaticClass();
		UKestrunePerformanceDebugMenu::StaticClass();
		UKestrunePerformanceFunctionLibrary::StaticClass();

		// Data assets and stats.
		UKestrunePrimaryDataAsset::StaticClass();
		UGX_ConfigPrimaryDataAsset::StaticClass();
		UGX_StatPrimaryDataAsset::StaticClass();
		UGX_StatsSubsystem::StaticClass();
		UKestrunePrimaryAssetFunctionLibrary::StaticClass();

		// Navigation grid data: tiles, records, generation assets and trace profiles, navigation settings.
		KestruneNavigationDataTypes::RegisterTypes();
		// Navigation machinery: world subsystem, grid controllers and partitions, the game-mode component,
		// and the world settings the navigation reads.
		KestruneNavigationMachineryTypes::RegisterTypes();
		// The engine's navigation (the system, its mesh, filters, areas, invokers, link proxies), AI
		// controllers and the script queries on it.
		RegisterNavigationClasses();
		// Called directly, next to the group functions for navigation and the AI module, and ahead
		// of the game's own AKestruneAIController in the character block.
		AAIController::StaticClass();
		// The engine AI module: its settings, brains, trees, blackboards and AI tasks.
		RegisterAIModuleClasses();
		// State trees have a group function of their own. It runs before
		// KestruneAIBehaviourTypes::RegisterTypes, whose types include the state-tree component.
		RegisterStateTreeClasses();
		UGX_NavigationFunctionLibrary::StaticClass();

		// The grid query that characters, foliage and placed meshes are filed in.
		ZIDereVidad::RegisterTypes();

		// Shared developer settings.
		UKestruneTags::StaticClass();
		UKestruneGameplayEffectsSettings::StaticClass();
		UGX_RevelDeveloperSettings::StaticClass();

		// Data bundles, trigger payloads, the trace helper and the script libraries.
		KestruneFrameworkLibraryTypes::RegisterTypes();

		// Session, game framework classes, asset manager and save objects.
		KestruneCoreFrameworkTypes::RegisterTypes();

		// Cheats (the game's cheat manager and the extension base) and the online library.
		UGX_CheatManagerExtension::StaticClass();
		UKestruneCheatManager::StaticClass();
		UCommonSession_SearchResult::StaticClass();
		UOnlineFunctionLibrary::StaticClass();

		// Characters, the HUD, the player components and the input component the game's pawns get.
		UGX_CharacterActorComponentInterface::StaticClass();
		// Interfaces are registered through their U-prefixed class, as is usual in Unreal
		// reflection; the I-prefixed half only carries the methods that classes inherit. They lead
		// this block so that they are known before AGX_CharacterBase and the components after it.
		UGameplayTagAssetInterface::StaticClass();
		UGX_DialogueParticipantInterface::StaticClass();
		// The voxel types and the navigation invoker come from outside the game's folder and go
		// ahead of the game's character classes. The input types keep the same order, with the
		// engine side first.
		AVoxelCharacter::StaticClass();
		AVoxelWorld::StaticClass();
		UVoxelLayerStack::StaticClass();
		UVoxelLayer::StaticClass();
		UVoxelFloatMetadata::StaticClass();
		UVoxelCollisionInvokerComponent::StaticClass();
		UGX_VoxelCollisionListener::StaticClass();
		UNavigationInvokerComponent::StaticClass();
		UKestruneSignificanceComponent::StaticClass();
		AGX_CharacterBase::StaticClass();
		UGX_CharacterActorComponent::StaticClass();
		UGX_BaseCharacterMovementComponent::StaticClass();
		UGX_VezavGnomeCharacterMovementComponent::StaticClass();
		UCharacterPrimaryDataAsset::StaticClass();
		UCharacterComponentDataAsset::StaticClass();
		UAbilitySystemComponentDataAsset::StaticClass();
		UBehaviourComponentDataAsset::StaticClass();
		UNavigationComponentDataAsset::StaticClass();
		UKestruneNavigationComponent::StaticClass();
		UKestruneAITask_MoveTo::StaticClass();
		UGX_RequestPathTask::StaticClass();
		AKestruneAIController::StaticClass();
		// No include above bears the name of this class, so its declaration arrives through
		// another header; the same holds for UGX_ItemListPopulator further down. Removing an
		// include that seems unused can therefore break these lines.
		AKestruneCharacterSpawner::StaticClass();
		// AI behaviour: engine-path following, tree move tasks and the state-tree component.
		KestruneAIBehaviourTypes::RegisterTypes();
		UGX_CharacterSubsystem::StaticClass();
		UGX_CharacterSpawningSubsystem::StaticClass();
		UGX_CharacterDeveloperSettings::StaticClass();
		UGX_CharacterFunctionLibrary::StaticClass();
		AKestrunePawn::StaticClass();
		AKestruneSpectatorPawn::StaticClass();
		UGX_AIMovementTracer::StaticClass();
		UKestruneWalkComponent::StaticClass();
		// Components and their data assets follow no fixed order: here the component comes first,
		// while UNavigationComponentDataAsset stands before UKestruneNavigationComponent. Do not
		// read a dependency into the order of such a pair.
		UWalkComponentDataAsset::StaticClass();
		UGnomeMovementComponentDataAsset::StaticClass();
		AGX_DronePawn::StaticClass();
		UGX_DroneMovementComponent::StaticClass();
		UKestruneCameraComponent::StaticClass();
		UCameraComponentDataAsset::StaticClass();
		UKestruneSpringArmComponent::StaticClass();
		AGX_FollowCamera::StaticClass();
		AGX_PlayerCameraManager::StaticClass();
		UKestruneAttackReceiverComponent::StaticClass();
		UKestruneAbilitySet::StaticClass();
		UGX_ItemListPopulator::StaticClass();
		UGX_LootTablePrimaryDataAsset::StaticClass();
		KestruneCustomizationTypes::RegisterTypes();
		// The namespaces KestruneIdentityTypes and KestruneRevelTypes have no include of the same
		// name, so search for the namespace and not for a file when adding a type to either group.
		KestruneIdentityTypes::RegisterTypes();
		KestruneRevelTypes::RegisterTypes();
		// The character population: spawn configs, managers, the subsystem, its volumes, cheats and save handlers.
		KestrunePopulationTypes::RegisterTypes();
		AKestruneHUD::StaticClass();
		UGX_UIVisibilityComponent::StaticClass();
		UKestrunePlayerControllerActorComponent::StaticClass();
		UKestrunePlayerJoinFlowComponent::StaticClass();
		// Must stay above the game's input classes, since several derive from Enhanced Input
		// types: UKestruneInputComponent from UEnhancedInputComponent, and the two look modifiers
		// from UInputModifier.
		EnhancedInput::RegisterClasses();
		GameplayAbilities::RegisterClasses();
		// The game's input configuration, ability input, look modifiers and input settings.
		UKestruneInputConfig::StaticClass();
		UGX_AbilityInputAction::StaticClass();
		UKestruneInputComponent::StaticClass();
		// Only the class is needed at this point. The modifiers read the player's settings while
		// input is evaluated, so no local player has to exist yet.
		UGX_InputModifierSensitivity::StaticClass();
		UGX_InputModifierAimInversion::StaticClass();
		UGX_EnhancedInputUserSettings::StaticClass();
		UGX_EnhancedInputLocalPlayerSubsystem::StaticClass();
		UGX_GameSettingSettings::StaticClass();
		// Mesh assets and the user data their content files name.
		UStaticMesh::StaticClass();
		// Goes with UStaticMesh because a static mesh keeps its collision shapes in a body setup.
		UBodySetup::StaticClass();
		UKestruneTagAssetUserData::StaticClass();
		UGX_StaticMeshActorSettings::StaticClass();
		UGX_FoliageStaticMeshActorSettings::StaticClass();
		// Materials, textures, skeletal meshes, animations and curves that content files name.
		UMaterial::StaticClass();
		// Concrete kinds are listed one by one because a content file names the exact class it
		// needs: a flat texture and a cube texture take two lines, a sequence and a montage two
		// more. A further asset kind needs its own line, placed so that it runs before the first
		// file of that kind is loaded.
		UMaterialInstanceConstant::StaticClass();
		UMaterialInstanceDynamic::StaticClass();
		UTexture2D::StaticClass();
		UTextureCube::StaticClass();
		USkeletalMesh::StaticClass();
		UAnimSequence::StaticClass();
		UAnimMontage::StaticClass();
		UCurveFloat::StaticClass();

		// The static registrations and constants live in files nothing else may reference yet.
		GetConsoleVariables();
		// The returned arrays are not used. What counts is that these calls refer to the files
		// holding the variables, tags and categories. A linker that takes object files from a
		// static library leaves out those that nothing refers to, and the static initialisers in
		// them would then never run. Deleting the calls as dead code could make the registrations
		// vanish without a compile error.
		GetNativeGameplayTags();
		GetLogCategories();
		(void)KestruneSharedConstants::NAME_PreloadGameplayEffects;
	}

	// Forwards to the namespace that holds the variables, and so gives this file its reference to
	// that code. The array is returned by value, so a caller may sort or shorten its own; the
	// pointers in it still lead to the shared variables, and setting one changes it for everybody.
	TArray<IConsoleVariable*> GetConsoleVariables()
	{
		return KestruneConsoleVariables::GetConsoleVariables();
	}

	// Turns the native tag objects into plain tag values, one for one and in the same order: two
	// native tags give two values, and an empty list gives an empty array. Nothing is filtered out
	// or checked for duplicates.
	TArray<FGameplayTag> GetNativeGameplayTags()
	{
		TArray<FGameplayTag> Tags;
		for (const FNativeGameplayTag* NativeTag : KestruneGameplayTags::GetNativeTags())
		{
			// The pointer is used without a test, so GetNativeTags must not contain null. The tag
			// is read at the time of the call and copied into the result.
			Tags.Add(NativeTag->GetTag());
		}
		return Tags;
	}

	// Also a plain forward that ties this file to the code holding the categories. The pointers
	// are to const, so callers can inspect a category but not change it through this list.
	TArray<const FLogCategoryBase*> GetLogCategories()
	{
		return KestruneLogChannels::GetCategories();
	}
}
