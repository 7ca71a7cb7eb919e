/*
 * Asks a fixed list of structs and classes for their type descriptors, so that these exist before
 * other code needs them. The returned pointers are dropped, because the calls are made for their
 * effect. The order runs from payloads and other structs to plugin classes, data classes and
 * finally libraries, and structs have to stay ahead of the classes that refer to them. Code that
 * finds a type by name, not by its C++ symbol, depends on such a descriptor being there already.
 */
#include "KestruneGame/FunctionLibraries/KestruneFrameworkLibraryTypes.h"

#include "DOZiridori/Dialogue/GX_Dialogue.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystemPayloadType.h"
#include "GXCompendium/Lore/GX_LoreWidget.h"
#include "KestruneGame/Callback/TriggerPayloads.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/GX_MathFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneActorFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneEngineBlueprintFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneNetworkFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestrunePawnFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestrunePlayerFunctionLibrary.h"
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawFunctionLibrary.h"
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawer.h"
#include "KestruneGame/DebugSystem/KestruneDebugFunctionLibrary.h"
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystem.h"
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystemActor.h"
#include "KestruneGame/Performance/KestrunePerformanceDisplay.h"
#include "KestruneGame/Game/Building/GX_PlaceableStructureActor.h"
#include "KestruneGame/Inventory/GX_InventoryItemDefinition.h"
#include "KestruneGame/Localization/GX_LocalizationDataAsset.h"
#include "KestruneGame/Localization/GX_LocalizationDeveloperSettings.h"
#include "KestruneGame/Localization/GX_LocalizationSubsystem.h"
#include "KestruneGame/Lore/GX_DeveloperLoreSettings.h"
#include "KestruneGame/Physics/GX_PhysTraceFunctionLibrary.h"
#include "KestruneGame/Physics/GX_PhysTracer.h"
#include "KestruneGame/Physics/KestrunePhysicalMaterial.h"
#include "KestruneGame/Quest/GX_CharacterQuestBundle.h"
#include "KestruneGame/ScriptMixinLibraries/GX_ActorComponentScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_ActorScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_GameplayTagMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_PawnScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_TransformScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_UObjectMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_VectorScriptMixinLibrary.h"
#include "TidewritEditorRuntime/Quest/GX_QuestAsset.h"
#include "TidewritEditorRuntime/Quest/GX_QuestReplicationActor.h"
#include "TidewritEditorRuntime/Quest/GX_QuestStateSubsystem.h"

namespace KestruneFrameworkLibraryTypes
{
	// Asking for a descriptor creates no object of the type in a world: the actor classes below
	// are not spawned and the subsystems are not started by it.
	void RegisterTypes()
	{
		// Structs first: class descriptors refer to them.
		KestruneTriggerPayloads::RegisterPayloadTypes();
		// Named one by one, in addition to the trigger payloads that the call above registers as a
		// group.
		FGX_CallbackSubsystemPayload_Debug::StaticStruct();
		FGX_DebugDrawer::StaticStruct();
		FColoredText::StaticStruct();
		FTextInWorldData::StaticStruct();
		FGX_PhysTracer::StaticStruct();
		// The hit and overlap structs come before the trace and result libraries further down, in
		// keeping with the struct-first order.
		FGX_HitResult::StaticStruct();
		FGX_OverlapResult::StaticStruct();
		FGX_QuestStateEntry::StaticStruct();
		// The entry struct goes here and UGX_CharacterQuestBundle in the class blocks below; a new
		// struct and class pair should be split the same way.
		FGX_CharacterQuestBundleEntry::StaticStruct();

		// The plugins' classes the module uses.
		UGX_CallbackSubsystem::StaticClass();
		UGX_QuestAsset::StaticClass();
		AGX_QuestReplicationActor::StaticClass();
		UGX_QuestStateSubsystem::StaticClass();
		UGX_Dialogue::StaticClass();
		UGX_LoreWidget::StaticClass();

		// Data bundles and the classes payloads name.
		UGX_LocalizationDataAsset::StaticClass();
		UGX_LocalizationDeveloperSettings::StaticClass();
		UGX_LocalizationSubsystem::StaticClass();
		UGX_DeveloperLoreSettings::StaticClass();
		UGX_CharacterQuestBundle::StaticClass();
		UGX_InventoryItemDefinition::StaticClass();
		AGX_PlaceableStructureActor::StaticClass();

		// Trace helper and libraries.
		UGX_PhysTraceFunctionLibrary::StaticClass();
		UGX_DebugDrawFunctionLibrary::StaticClass();
		UKestruneDebugFunctionLibrary::StaticClass();
		AKestrunePerformanceDisplay::StaticClass();
		UGX_DebugTextInWorldSubsystem::StaticClass();
		AGX_DebugTextInWorldSubsystemActor::StaticClass();
		// The prefix is UKY_ here and UYK_ on the next line; these are two different spellings of
		// declared names, so neither can be adjusted alone.
		UKY_HitResultFunctionLibrary::StaticClass();
		UYK_OverlapResultFunctionLibrary::StaticClass();
		UKestrunePhysicalMaterial::StaticClass();
		UGX_MathFunctionLibrary::StaticClass();
		UKestruneEngineBlueprintFunctionLibrary::StaticClass();
		UKestruneActorFunctionLibrary::StaticClass();
		UKestrunePlayerFunctionLibrary::StaticClass();
		UKestrunePawnFunctionLibrary::StaticClass();
		UKestruneNetworkFunctionLibrary::StaticClass();
		UGX_CharacterFunctionLibrary::StaticClass();
		// To add a library, include its header above and add its call to this block; a struct that
		// its functions use belongs in the first block.
		UGX_ActorComponentScriptMixinLibrary::StaticClass();
		UGX_ActorScriptMixinLibrary::StaticClass();
		UGX_PawnScriptMixinLibrary::StaticClass();
		UGX_GameplayTagMixinLibrary::StaticClass();
		UGX_UObjectMixinLibrary::StaticClass();
		UGX_VectorScriptMixinLibrary::StaticClass();
		UGX_TransformScriptMixinLibrary::StaticClass();
	}
}
