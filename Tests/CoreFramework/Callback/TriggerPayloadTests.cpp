/*
 * Checks the payload structs that travel with gameplay triggers: their common base and empty
 * defaults, their survival inside an instanced struct, and their delivery by the callback
 * subsystem. An instanced struct hides the concrete type, so a receiver must ask for the type it
 * expects. The tests follow that path, first by creating payloads from their struct type alone,
 * then by packing, copying and reading them back, and finally by sending them to a listener in a
 * test world.
 */
#include "KestruneGame/Callback/TriggerPayloads.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"

#include "Engine/World/World.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Every payload type once, as its instanced default.
	TArray<const UScriptStruct*> AllPayloadStructs()
	{
		// The list is kept by hand, so a new payload type must be added here or the base type
		// check below will not cover it.
		return {FTriggerPayload_AddFuel::StaticStruct(), FTriggerPayload_Construct::StaticStruct(), FTriggerPayload_ConsumeItem::StaticStruct(),
			FTriggerPayload_Craft::StaticStruct(), FTriggerPayload_DialogueFinished::StaticStruct(), FTriggerPayload_Discover::StaticStruct(),
			FTriggerPayload_GameStart::StaticStruct(), FTriggerPayload_Gather::StaticStruct(), FTriggerPayload_Learn::StaticStruct(),
			FTriggerPayload_PlayerHopeUpdated::StaticStruct(), FTriggerPayload_RemoveConstruction::StaticStruct(),
			FTriggerPayload_RescueGnome::StaticStruct(), FTriggerPayload_RevelHopeUpdated::StaticStruct(), FTriggerPayload_Rumor::StaticStruct(),
			FTriggerPayload_Rune::StaticStruct(), FTriggerPayload_Spy::StaticStruct(), FTriggerPayload_Tags_Granted::StaticStruct()};
	}

	TEST(TriggerPayloads, EveryPayloadIsABaseTypeAndStartsEmpty)
	{
		for (const UScriptStruct* Struct : AllPayloadStructs())
		{
			SCOPED_TRACE(*Struct->GetName());
			EXPECT_TRUE(Struct->IsChildOf(FGX_CallbackSubsystemPayloadType::StaticStruct()));
			// The payload is created from the reflected type alone, without naming the C++ type.
			// Asking for the base type then succeeds only if the held struct derives from it.
			const FInstancedStruct Payload(Struct);
			EXPECT_NE(Payload.GetPtr<FGX_CallbackSubsystemPayloadType>(), nullptr);
		}

		// A fresh payload must not look like a real event: asset ids are invalid, references are
		// null, numbers are zero and texts and tag lists are empty. The payloads written as
		// temporaries live until the end of their own statement, long enough to read one field.
		const FTriggerPayload_Construct Construct;
		EXPECT_FALSE(Construct.ConstructionDefinition.IsValid());
		EXPECT_EQ(Construct.PlaceableStructureActor.Get(), nullptr);
		EXPECT_TRUE(FTriggerPayload_ConsumeItem().ConsumedItem.IsNull());
		const FTriggerPayload_Craft Craft;
		EXPECT_FALSE(Craft.Recipe.IsValid());
		EXPECT_EQ(Craft.ItemInformation.ItemDefinition.Get(), nullptr);
		EXPECT_EQ(Craft.ItemInformation.Count, 0);
		EXPECT_EQ(FTriggerPayload_DialogueFinished().Dialogue, nullptr);
		EXPECT_FALSE(FTriggerPayload_Discover().GatheredItem.IsValid());
		EXPECT_FALSE(FTriggerPayload_GameStart().GameStart);
		EXPECT_TRUE(FTriggerPayload_Gather().GatheredItem.IsNull());
		EXPECT_FALSE(FTriggerPayload_Learn().Recipe.IsValid());
		EXPECT_TRUE(FTriggerPayload_PlayerHopeUpdated().Gnome.IsNull());
		EXPECT_FLOAT_EQ(FTriggerPayload_PlayerHopeUpdated().HopePercentage, 0.f);
		EXPECT_FALSE(FTriggerPayload_RemoveConstruction().ConstructionDefinition.IsValid());
		EXPECT_TRUE(FTriggerPayload_RescueGnome().Gnome.IsNull());
		EXPECT_FLOAT_EQ(FTriggerPayload_RevelHopeUpdated().HopeAbsolute, 0.f);
		EXPECT_FALSE(FTriggerPayload_Rumor().Rumor.IsValid());
		EXPECT_TRUE(FTriggerPayload_Rune().RuneDefinition.IsNull());
		EXPECT_TRUE(FTriggerPayload_Spy().CharacterType.IsEmpty());
		EXPECT_TRUE(FTriggerPayload_Tags_Granted().GrantedTags.IsEmpty());
	}

	TEST(TriggerPayloads, CopiesThroughAnInstancedStructKeepEveryField)
	{
		// The world is declared first because the spawned actor lives in it and must stay valid
		// until the last comparison.
		FTestWorld World;
		AGX_PlaceableStructureActor* Structure = World->SpawnActor<AGX_PlaceableStructureActor>();
		ASSERT_NE(Structure, nullptr);

		FTriggerPayload_Construct Construct;
		Construct.ConstructionDefinition = FPrimaryAssetId(FPrimaryAssetType(TEXT("Construction")), FName(TEXT("Hut")));
		Construct.PlaceableStructureActor = Structure;
		// Make copies the payload into the holder, so the values below are read from that copy and
		// not from Construct.
		const FInstancedStruct HeldConstruct = FInstancedStruct::Make(Construct);
		// This reference points into HeldConstruct and is valid only while that object exists and
		// keeps this type.
		const FTriggerPayload_Construct& ConstructBack = HeldConstruct.Get<FTriggerPayload_Construct>();
		EXPECT_EQ(ConstructBack.ConstructionDefinition, Construct.ConstructionDefinition);
		EXPECT_EQ(ConstructBack.PlaceableStructureActor.Get(), Structure);

		FTriggerPayload_PlayerHopeUpdated Hope;
		// The path names an actor in a map that this test does not load. Soft references compare
		// by path, so the check needs no actor.
		Hope.Gnome = TSoftObjectPtr<ACharacter>(FSoftObjectPath(TEXT("/Game/Maps/Valley.Valley:PersistentLevel.Gnome_3")));
		Hope.HopePercentage = 0.75f;
		FInstancedStruct HeldHope;
		// This fills an existing holder from a value, as an alternative to Make. Copying the
		// holder on the next line must carry over both the reference and the number.
		HeldHope.InitializeAs<FTriggerPayload_PlayerHopeUpdated>(Hope);
		const FInstancedStruct CopiedHope = HeldHope;
		EXPECT_EQ(CopiedHope.Get<FTriggerPayload_PlayerHopeUpdated>().Gnome, Hope.Gnome);
		EXPECT_FLOAT_EQ(CopiedHope.Get<FTriggerPayload_PlayerHopeUpdated>().HopePercentage, 0.75f);

		FTriggerPayload_Craft Craft;
		Craft.Recipe = FPrimaryAssetId(FPrimaryAssetType(TEXT("Recipe")), FName(TEXT("Rope")));
		Craft.ItemInformation.ItemDefinition = UGX_InventoryItemDefinition::StaticClass();
		Craft.ItemInformation.Count = 4;
		// The result is stored by value because the holder returned by Make is destroyed at the
		// end of this statement, and a reference into it would dangle.
		const FTriggerPayload_Craft CraftBack = FInstancedStruct::Make(Craft).Get<FTriggerPayload_Craft>();
		EXPECT_EQ(CraftBack.Recipe, Craft.Recipe);
		// The nested item information is compared as a whole, so both the item class and the count
		// of 4 must have survived.
		EXPECT_EQ(CraftBack.ItemInformation, Craft.ItemInformation);

		FTriggerPayload_Gather Gather;
		Gather.GatheredItem = TSoftClassPtr<UGX_InventoryItemDefinition>(UGX_InventoryItemDefinition::StaticClass());
		// Here the field is read inside the same expression, while the temporary holder is still
		// alive.
		EXPECT_EQ(FInstancedStruct::Make(Gather).Get<FTriggerPayload_Gather>().GatheredItem.Get(), UGX_InventoryItemDefinition::StaticClass());

		FTriggerPayload_Spy Spy;
		Spy.CharacterType = TEXT("Orvel");
		EXPECT_EQ(FInstancedStruct::Make(Spy).Get<FTriggerPayload_Spy>().CharacterType, TEXT("Orvel"));
	}

	TEST(TriggerPayloads, AGatherTriggerReachesAListenerOfAllTriggers)
	{
		FTestWorld World;
		UGX_CallbackSubsystem* Callbacks = UGX_CallbackSubsystem::Get(World.Get());
		// A test world may come without this subsystem, in which case one is added so that the
		// listener and the emits below use the same instance.
		if (Callbacks == nullptr)
		{
			Callbacks = World->AddSubsystem<UGX_CallbackSubsystem>();
		}
		ASSERT_NE(Callbacks, nullptr);

		TArray<TSoftClassPtr<UGX_InventoryItemDefinition>> Gathered;
		// The listener registers for the parent tag, and triggers sent under the more specific
		// tags below must still reach it.
		Callbacks->ListenForCallback(FGameplayTag::RequestGameplayTag(FName(TEXT("Triggers"))),
			FGX_CallbackDelegate::CreateLambda([&Gathered](FGameplayTag Tag, const FInstancedStruct& Payload) {
				// GetPtr returns null when the holder contains another type, so a listener of all
				// triggers can pick out the payloads it understands and skip the rest.
				if (const FTriggerPayload_Gather* Gather = Payload.GetPtr<FTriggerPayload_Gather>())
				{
					Gathered.Add(Gather->GatheredItem);
				}
			}));

		FInstancedStruct Payload;
		// The holder must contain the type before GetMutable can hand out a reference to it.
		// InitializeAs creates a default payload, which the next line edits in place.
		Payload.InitializeAs<FTriggerPayload_Gather>();
		Payload.GetMutable<FTriggerPayload_Gather>().GatheredItem = UGX_InventoryItemDefinition::StaticClass();
		Callbacks->EmitCallback(KestruneGameplayTags::TAG_Triggers_Gather, Payload);
		Callbacks->EmitCallback(KestruneGameplayTags::TAG_Triggers_DialogueFinished, FInstancedStruct::Make(FTriggerPayload_DialogueFinished()));
		// Two triggers are sent but only the first holds a gather payload, so exactly one entry is
		// expected. The check is an ASSERT because the next line reads element 0.
		ASSERT_EQ(Gathered.Num(), 1);
		EXPECT_EQ(Gathered[0].Get(), UGX_InventoryItemDefinition::StaticClass());
	}
}
