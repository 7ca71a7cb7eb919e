/*
 * Defines the module's native gameplay tags and lists them for callers that need the whole set.
 * Each definition is a static object that registers its tag with the tag manager as it is
 * constructed, so no call is needed to make the tags known.
 */
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"

namespace KestruneGameplayTags
{
	// The string is the real tag name; the identifier only mirrors it, with underscores for dots.
	// Dots form the hierarchy, so Customization.Slot.Body also matches a query for its parent
	// Customization.Slot.
	UE_DEFINE_GAMEPLAY_TAG(TAG_Customization_Slot_Body, "Customization.Slot.Body")
	UE_DEFINE_GAMEPLAY_TAG(TAG_Customization_Slot_Clothing, "Customization.Slot.Clothing")
	UE_DEFINE_GAMEPLAY_TAG(TAG_Customization_Slot_Hair, "Customization.Slot.Hair")
	UE_DEFINE_GAMEPLAY_TAG(TAG_Customization_Slot_Hat, "Customization.Slot.Hat")

	UE_DEFINE_GAMEPLAY_TAG(TAG_Triggers_DialogueFinished, "Triggers.DialogueFinished")
	UE_DEFINE_GAMEPLAY_TAG(TAG_Triggers_Gather, "Triggers.Gather")
	UE_DEFINE_GAMEPLAY_TAG(TAG_Triggers_Tags_Granted, "Triggers.Tags.Granted")

	UE_DEFINE_GAMEPLAY_TAG(TAG_UI_HUD_EquipmentHotbar, "UI.HUD.EquipmentHotbar")
	UE_DEFINE_GAMEPLAY_TAG(TAG_UI_HUD_Shortcut_FieldGuide, "UI.HUD.Shortcut.FieldGuide")
	UE_DEFINE_GAMEPLAY_TAG(TAG_UI_HUD_Shortcut_Inventory, "UI.HUD.Shortcut.Inventory")
	UE_DEFINE_GAMEPLAY_TAG(TAG_UI_HUD_Shortcut_QuestJournal, "UI.HUD.Shortcut.QuestJournal")
	UE_DEFINE_GAMEPLAY_TAG(TAG_UI_HUD_WidgetSelector_FieldGuide, "UI.HUD.WidgetSelector.FieldGuide")
	UE_DEFINE_GAMEPLAY_TAG(TAG_UI_HUD_WidgetSelector_Inventory, "UI.HUD.WidgetSelector.Inventory")
	UE_DEFINE_GAMEPLAY_TAG(TAG_UI_HUD_WidgetSelector_QuestJournal, "UI.HUD.WidgetSelector.QuestJournal")

	UE_DEFINE_GAMEPLAY_TAG(TAG_Gameplay_AbilityInputBlocked, "Gameplay.AbilityInputBlocked")

	UE_DEFINE_GAMEPLAY_TAG(TAG_Platform_Trait_NeedsBrightnessAdjustment, "Platform.Trait.NeedsBrightnessAdjustment")
	UE_DEFINE_GAMEPLAY_TAG(TAG_Platform_Trait_SupportsWindowedMode, "Platform.Trait.SupportsWindowedMode")
	UE_DEFINE_GAMEPLAY_TAG(TAG_Platform_Trait_BinauralSettingControlledByOS, "Platform.Trait.BinauralSettingControlledByOS")
	UE_DEFINE_GAMEPLAY_TAG(TAG_Platform_Trait_SupportsBackgroundAudio, "Platform.Trait.SupportsBackgroundAudio")

	UE_DEFINE_GAMEPLAY_TAG(TAG_UI_Layer_Modal, "UI.Layer.Modal")

	TArray<const FNativeGameplayTag*> GetNativeTags()
	{
		// The list is kept by hand and holds all 20 definitions above. A new tag needs a
		// declaration in the header, a definition above and an entry here; one left out of this
		// list still registers and compiles, but callers of this function will not see it. The
		// pointers refer to static objects, so callers must not delete them.
		return {&TAG_Customization_Slot_Body, &TAG_Customization_Slot_Clothing, &TAG_Customization_Slot_Hair,
			&TAG_Customization_Slot_Hat, &TAG_Triggers_DialogueFinished, &TAG_Triggers_Gather, &TAG_Triggers_Tags_Granted,
			&TAG_UI_HUD_EquipmentHotbar, &TAG_UI_HUD_Shortcut_FieldGuide, &TAG_UI_HUD_Shortcut_Inventory,
			&TAG_UI_HUD_Shortcut_QuestJournal, &TAG_UI_HUD_WidgetSelector_FieldGuide, &TAG_UI_HUD_WidgetSelector_Inventory,
			&TAG_UI_HUD_WidgetSelector_QuestJournal, &TAG_Gameplay_AbilityInputBlocked,
			&TAG_Platform_Trait_NeedsBrightnessAdjustment, &TAG_Platform_Trait_SupportsWindowedMode,
			&TAG_Platform_Trait_BinauralSettingControlledByOS, &TAG_Platform_Trait_SupportsBackgroundAudio, &TAG_UI_Layer_Modal};
	}
}
