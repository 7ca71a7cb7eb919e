// The payloads of game triggers. A sender gets the world's UGX_CallbackSubsystem and emits a
// "Triggers." tag with one of these in an instanced struct; quests, tutorials and other script content
// listen for the tag and read the payload. Every field starts empty, null, false or 0.
//
// Senders in native code: the dialogue scene's finish ("Triggers.DialogueFinished"), an inventory adding
// an item definition ("Triggers.Gather") and the granted-tags effect component ("Triggers.Tags.Granted");
// scripts build and send the others.
//
// FPrimaryAssetId has no descriptor in this program, so the id fields below are plain members: they are
// carried and copied with the payload but not listed among its reflected properties.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "DOZiridori/Dialogue/GX_Dialogue.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/GameFramework/Character.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystemPayloadType.h"
#include "KestruneGame/Game/Building/GX_PlaceableStructureActor.h"
#include "KestruneGame/Inventory/GX_InventoryItemDefinition.h"
#include "KestruneGame/Inventory/GX_ItemInformation.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Object/UObject/WeakObjectPtr.h"

#define KESTRUNE_PAYLOAD_FIELD(Member) KPROPERTY(Member, CPF_Edit | CPF_BlueprintVisible)

struct FTriggerPayload_AddFuel : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_AddFuel, FGX_CallbackSubsystemPayloadType)
};

struct FTriggerPayload_Construct : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Construct, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(PlaceableStructureActor))

	// The construction definition that was placed.
	FPrimaryAssetId ConstructionDefinition;
	TWeakObjectPtr<AGX_PlaceableStructureActor> PlaceableStructureActor;
};

struct FTriggerPayload_ConsumeItem : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_ConsumeItem, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(ConsumedItem))

	TSoftClassPtr<UGX_InventoryItemDefinition> ConsumedItem;
};

struct FTriggerPayload_Craft : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Craft, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(ItemInformation))

	FPrimaryAssetId Recipe;
	FGX_ItemInformation ItemInformation;
};

struct FTriggerPayload_DialogueFinished : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_DialogueFinished, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(Dialogue))

	const UGX_Dialogue* Dialogue = nullptr;
};

struct FTriggerPayload_Discover : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Discover, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(GatheredItem))

	FGameplayTag GatheredItem;
};

struct FTriggerPayload_GameStart : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_GameStart, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(GameStart))

	bool GameStart = false;
};

struct FTriggerPayload_Gather : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Gather, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(GatheredItem))

	TSoftClassPtr<UGX_InventoryItemDefinition> GatheredItem;
};

struct FTriggerPayload_Learn : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Learn, FGX_CallbackSubsystemPayloadType)

	FPrimaryAssetId Recipe;
};

struct FTriggerPayload_PlayerHopeUpdated : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_PlayerHopeUpdated, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(Gnome),
		KESTRUNE_PAYLOAD_FIELD(HopePercentage))

	TSoftObjectPtr<ACharacter> Gnome;
	float HopePercentage = 0.f;
};

struct FTriggerPayload_RemoveConstruction : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_RemoveConstruction, FGX_CallbackSubsystemPayloadType)

	FPrimaryAssetId ConstructionDefinition;
};

struct FTriggerPayload_RescueGnome : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_RescueGnome, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(Gnome))

	TSoftObjectPtr<ACharacter> Gnome;
};

struct FTriggerPayload_RevelHopeUpdated : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_RevelHopeUpdated, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(HopeAbsolute))

	float HopeAbsolute = 0.f;
};

struct FTriggerPayload_Rumor : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Rumor, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(Rumor))

	FGameplayTag Rumor;
};

struct FTriggerPayload_Rune : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Rune, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(RuneDefinition))

	TSoftClassPtr<UObject> RuneDefinition;
};

struct FTriggerPayload_Spy : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Spy, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(CharacterType))

	FString CharacterType;
};

struct FTriggerPayload_Tags_Granted : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FTriggerPayload_Tags_Granted, FGX_CallbackSubsystemPayloadType, KESTRUNE_PAYLOAD_FIELD(GrantedTags))

	FGameplayTagContainer GrantedTags;
};

#undef KESTRUNE_PAYLOAD_FIELD

namespace KestruneTriggerPayloads
{
	// Builds the descriptors of every payload struct (module start-up).
	void RegisterPayloadTypes();
}
