// The module's native gameplay tags, registered with the tag manager when the module loads (also when
// no tag configuration file lists them).
#pragma once

#include "Core/Containers/Array.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"

namespace KestruneGameplayTags
{
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Customization_Slot_Body)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Customization_Slot_Clothing)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Customization_Slot_Hair)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Customization_Slot_Hat)

	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Triggers_DialogueFinished)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Triggers_Gather)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Triggers_Tags_Granted)

	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_HUD_EquipmentHotbar)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_HUD_Shortcut_FieldGuide)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_HUD_Shortcut_Inventory)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_HUD_Shortcut_QuestJournal)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_HUD_WidgetSelector_FieldGuide)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_HUD_WidgetSelector_Inventory)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_HUD_WidgetSelector_QuestJournal)

	// Ability input is ignored while the owner has it.
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Gameplay_AbilityInputBlocked)

	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Platform_Trait_NeedsBrightnessAdjustment)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Platform_Trait_SupportsWindowedMode)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Platform_Trait_BinauralSettingControlledByOS)
	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Platform_Trait_SupportsBackgroundAudio)

	UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_Layer_Modal)

	// The tag objects above, in declaration order (keeps this file linked into every program that loads
	// the module).
	TArray<const FNativeGameplayTag*> GetNativeTags();
}
