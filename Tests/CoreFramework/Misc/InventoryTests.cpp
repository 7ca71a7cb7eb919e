// The inventory as the framework uses it: placement by definition, the gather trigger of a player's
// character, an item's stats, and a saved inventory loaded back through the save files announcing
// every cell once.
#include "Core/Logging/LogCapture.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "KestruneGame/Callback/TriggerPayloads.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "KestruneGame/Inventory/GX_InventoryComponent.h"
#include "KestruneGame/Inventory/GX_InventoryItemInstance.h"
#include "KestruneGame/Player/KestrunePlayerState.h"
#include "KestruneGame/Save/GX_InventoryComponentSaveLoadHandler.h"
#include "Object/UObject/UObjectGlobals.h"
#include "TestSupport/TestWorld.h"
#include "ZAZoraDoru/Components/GX_SaveSessionComponent.h"
#include "ZAZoraDoru/Save/GX_LevelSaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

#include <gtest/gtest.h>

#include <filesystem>

// Puts items into inventory grids and checks which cells change, who is told of it, and what
// survives a trip through a save file. The item definitions are empty subclasses, told apart by
// class alone. Watch ties a view object to an inventory's change event, and the view appends each
// broadcast to an array owned by the test, so counting entries counts announcements. That array
// has to outlive the last broadcast. The file round trip runs in FSavingWorld, which brings up a
// game instance and its save subsystem, while the other tests that need a world use the plain test
// world.
class UMiscTestStone : public UGX_InventoryItemDefinition
{
	KCLASS(UMiscTestStone, UGX_InventoryItemDefinition)
};

class UMiscTestWood : public UGX_InventoryItemDefinition
{
	KCLASS(UMiscTestWood, UGX_InventoryItemDefinition)
};

// A chest: saved with the level (it has a session component) and holding an inventory.
class AMiscTestChest : public AActor
{
	KCLASS(AMiscTestChest, AActor)

public:
	AMiscTestChest()
	{
		// Both components are made in the constructor, so a chest has them as soon as it is
		// spawned and a load can fill the inventory straight away.
		Session = CreateDefaultSubobject<UGX_SaveSessionComponent>(TEXT("SaveSessionComponent"));
		Inventory = CreateDefaultSubobject<UGX_InventoryComponent>(TEXT("Inventory"));
	}
	UGX_SaveSessionComponent* Session = nullptr;
	UGX_InventoryComponent* Inventory = nullptr;
};

// One broadcast: the inventory that sent it and a copy of the indices it named. The pointer is
// there for comparing only.
struct FMiscTestIndexChange
{
	UGX_InventoryComponent* Inventory;
	TArray<int32> Indices;
};

// A view of an inventory: records every index change it is told of.
class UMiscTestInventoryView : public UObject
{
	KCLASS(UMiscTestInventoryView, UObject)

public:
	// The parameters must match those of OnIndicesModified, to which Watch binds this method.
	// Changes must be set before the first broadcast, as it is used without a check.
	void HandleIndicesModified(UGX_InventoryComponent* InventoryComponent, const TArray<int32>& ModifiedIndices)
	{
		Changes->Add({InventoryComponent, ModifiedIndices});
	}
	TArray<FMiscTestIndexChange>* Changes = nullptr;
};

namespace
{
	using FIndexChange = FMiscTestIndexChange;

	void Watch(UGX_InventoryComponent* Inventory, TArray<FIndexChange>& Changes)
	{
		// The dynamic event binds a method of an object, not a lambda, which is why recording
		// needs a view. The array is set before binding, so no broadcast can find it null.
		UMiscTestInventoryView* View = NewObject<UMiscTestInventoryView>(Inventory);
		View->Changes = &Changes;
		Inventory->OnIndicesModified.AddDynamic(View, &UMiscTestInventoryView::HandleIndicesModified);
	}

	UGX_InventoryComponent* MakeInventory(UObject* Owner, FIntPoint Size)
	{
		UGX_InventoryComponent* Inventory = NewObject<UGX_InventoryComponent>(Owner);
		// Set ahead of registration, so the component never registers with its default size.
		Inventory->InventorySize = Size;
		Inventory->RegisterComponent();
		return Inventory;
	}

	// Gives null both for an index without an entry and for an entry without an instance, so
	// callers can test for an empty cell with one comparison.
	UClass* DefinitionAt(const UGX_InventoryComponent* Inventory, int32 Index)
	{
		const FGX_InventoryEntry* Entry = Inventory->GetEntry(Index);
		return Entry && Entry->Instance.Get() ? Entry->Instance->GetItemDefinition().Get() : nullptr;
	}

	// A game instance with its save subsystem and a playing world, as the session has them.
	class FSavingWorld
	{
	public:
		FSavingWorld()
		{
			// The results are dropped; the calls make sure that the three classes are set up
			// before anything is saved or loaded by class.
			UMiscTestStone::StaticClass();
			UMiscTestWood::StaticClass();
			AMiscTestChest::StaticClass();
			GameInstance = NewObject<UGameInstance>();
			// Init creates the game instance's subsystems, so it has to come before the save
			// subsystem is fetched below. The world is tied to the game instance in both
			// directions before play begins.
			GameInstance->Init();
			World = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, GameInstance);
			GameInstance->SetWorld(World);
			World->InitializeActorsForPlay();
			World->BeginPlay();
			Saves = UGX_SaveSubsystem::Get(GameInstance);
		}
		~FSavingWorld()
		{
			// The world goes first, while the game instance it belongs to is still running.
			World->DestroyWorld(false);
			GameInstance->Shutdown();
			GameInstance->MarkAsGarbage();
		}

		// Two objects made with the same name stand for the same save, which is how a second one
		// can load what the first one wrote.
		UGX_LevelSaveLoadObject* MakeLevelSave(const TCHAR* Name) const
		{
			UGX_LevelSaveLoadObject* Level = NewObject<UGX_LevelSaveLoadObject>(Saves);
			Level->Initialize(Name, nullptr, FString());
			return Level;
		}

		AMiscTestChest* SpawnChest(const TCHAR* Name) const
		{
			FActorSpawnParameters Params;
			Params.Name = Name;
			return World->SpawnActor<AMiscTestChest>(Params);
		}

		UGameInstance* GameInstance = nullptr;
		UWorld* World = nullptr;
		UGX_SaveSubsystem* Saves = nullptr;
	};
}

TEST(GX_InventoryComponent, ItemsGoToTheFirstFreeCellUntilTheGridIsFull)
{
	FTestWorld World;
	AActor* Owner = World->SpawnActor<AActor>();
	// A grid of 2 by 1 gives two cells, so the third item has nowhere to go.
	UGX_InventoryComponent* Inventory = MakeInventory(Owner, FIntPoint(2, 1));
	ASSERT_EQ(Inventory->GetNumCells(), 2);
	TArray<FIndexChange> Changes;
	Watch(Inventory, Changes);

	// Without inventory data an item takes one cell and a stack holds one.
	EXPECT_TRUE(Inventory->AddItemDefinition(UMiscTestStone::StaticClass(), 3));
	EXPECT_TRUE(Inventory->AddItemDefinition(UMiscTestStone::StaticClass(), 1));
	EXPECT_FALSE(Inventory->AddItemDefinition(UMiscTestWood::StaticClass(), 1));
	// Each successful add is announced once with the one cell it filled; the refused one is not
	// announced.
	ASSERT_EQ(Changes.Num(), 2);
	EXPECT_EQ(Changes[0].Indices, TArray<int32>({0}));
	EXPECT_EQ(Changes[1].Indices, TArray<int32>({1}));
	EXPECT_EQ(Changes[0].Inventory, Inventory);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		const FGX_InventoryEntry* Entry = Inventory->GetEntry(Index);
		ASSERT_NE(Entry, nullptr);
		EXPECT_TRUE(Entry->IsLive());
		// The first call asked for a stack of 3 and returned true, yet the cell holds 1, because
		// the stack limit caps it. The surplus does not spill into cell 1, which was still free
		// for the second call.
		EXPECT_EQ(Entry->StackCount, 1);
		// An item of one cell is its own top-left cell.
		EXPECT_EQ(Entry->TopLeftIndex, Index);
		EXPECT_EQ(Entry->Instance->GetItemDefinition().Get(), UMiscTestStone::StaticClass());
	}
	// Two stacks, two instances.
	EXPECT_NE(Inventory->GetEntry(0)->Instance.Get(), Inventory->GetEntry(1)->Instance.Get());

	FScopedLogCapture Capture(false);
	EXPECT_FALSE(Inventory->AddItemDefinition(nullptr, 1));
	// A count of zero is refused like a null item, so this call and the one above each log the
	// warning once.
	EXPECT_EQ(Inventory->FindStartIndex(UMiscTestWood::StaticClass(), 0), INDEX_NONE);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning, TEXT("Item or StackCount is invalid")), 2);
	EXPECT_EQ(Changes.Num(), 2);
}

TEST(GX_InventoryComponent, AddingToAPlayersCharacterRaisesTheGatherTrigger)
{
	FTestWorld World;
	UGX_CallbackSubsystem* Callbacks = UGX_CallbackSubsystem::Get(World.Get());
	ASSERT_NE(Callbacks, nullptr);
	struct FGathered
	{
		FGameplayTag Tag;
		TSoftClassPtr<UGX_InventoryItemDefinition> Item;
	};
	TArray<FGathered> Gathered;
	Callbacks->ListenForCallback(KestruneGameplayTags::TAG_Triggers_Gather,
		FGX_CallbackDelegate::CreateLambda([&](FGameplayTag Tag, const FInstancedStruct& Payload) {
			const FTriggerPayload_Gather* Gather = Payload.GetPtr<FTriggerPayload_Gather>();
			ASSERT_NE(Gather, nullptr);
			Gathered.Add({Tag, Gather->GatheredItem});
		}));

	ACharacter* Gnome = World->SpawnActor<ACharacter>();
	AKestrunePlayerState* Player = World->SpawnActor<AKestrunePlayerState>();
	ASSERT_NE(Gnome, nullptr);
	ASSERT_NE(Player, nullptr);
	// The player state is what makes this a player's character; the character further down without
	// one raises no trigger.
	Gnome->SetPlayerState(Player);
	// A single cell, so the second add to this pack must fail.
	UGX_InventoryComponent* Pack = MakeInventory(Gnome, FIntPoint(1, 1));
	EXPECT_TRUE(Pack->AddItemDefinition(UMiscTestWood::StaticClass(), 1));
	ASSERT_EQ(Gathered.Num(), 1);
	EXPECT_EQ(Gathered[0].Tag, KestruneGameplayTags::TAG_Triggers_Gather.GetTag());
	EXPECT_EQ(Gathered[0].Item, TSoftClassPtr<UGX_InventoryItemDefinition>(UMiscTestWood::StaticClass()));
	EXPECT_EQ(Gathered[0].Item.Get(), UMiscTestWood::StaticClass());

	// Nothing placed, nothing gathered.
	EXPECT_FALSE(Pack->AddItemDefinition(UMiscTestWood::StaticClass(), 1));
	// A chest, or a character that no player plays, gathers nothing.
	UGX_InventoryComponent* Chest = MakeInventory(World->SpawnActor<AActor>(), FIntPoint(1, 1));
	EXPECT_TRUE(Chest->AddItemDefinition(UMiscTestStone::StaticClass(), 1));
	UGX_InventoryComponent* Wild = MakeInventory(World->SpawnActor<ACharacter>(), FIntPoint(1, 1));
	EXPECT_TRUE(Wild->AddItemDefinition(UMiscTestStone::StaticClass(), 1));
	// Of the three later calls one placed nothing and two filled inventories that belong to no
	// player, so the first trigger is still the only one.
	EXPECT_EQ(Gathered.Num(), 1);
}

TEST(GX_InventoryItemInstance, TheStatsMapHoldsEveryStatTagWithItsSummedValue)
{
	UGX_InventoryItemInstance* Item = NewObject<UGX_InventoryItemInstance>();
	EXPECT_TRUE(Item->GetStatsMap().IsEmpty());
	// Borrowed tags: the stats need two distinct tags, and their usual meaning plays no part here.
	const FGameplayTag Sharpness = KestruneGameplayTags::TAG_Triggers_Gather;
	const FGameplayTag Weight = KestruneGameplayTags::TAG_Triggers_DialogueFinished;
	Item->AddStatTagStack(Sharpness, 2);
	Item->AddStatTagStack(Weight, 7);
	Item->AddStatTagStack(Sharpness, 3);
	const TMap<FGameplayTag, int32>& Stats = Item->GetStatsMap();
	EXPECT_EQ(Stats.Num(), 2);
	// The two stacks for this tag add up, 2 + 3 = 5, and share one map entry, so the map holds two
	// entries after three calls.
	EXPECT_EQ(Stats.FindRef(Sharpness), 5);
	EXPECT_EQ(Stats.FindRef(Weight), 7);
	Item->MarkAsGarbage();
}

TEST(GX_InventoryComponentSaveLoadHandler, ASavedInventoryLoadedFromItsFileAnnouncesEveryCellOnce)
{
	FSavingWorld Session;
	ASSERT_NE(Session.Saves, nullptr);
	// The handler is found by the component's class. It is the one that announces the cells after
	// a load, which the rest of the test depends on.
	EXPECT_EQ(UGX_SaveSubsystem::FindSaveLoadHandlerClass(UGX_InventoryComponent::StaticClass()),
		UGX_InventoryComponentSaveLoadHandler::StaticClass());

	AMiscTestChest* Chest = Session.SpawnChest(TEXT("Chest_0"));
	ASSERT_NE(Chest, nullptr);
	// The default size; the loop over 25 indices near the end relies on it.
	ASSERT_EQ(Chest->Inventory->GetNumCells(), 25);
	ASSERT_TRUE(Chest->Inventory->AddItemDefinition(UMiscTestStone::StaticClass(), 1));
	ASSERT_TRUE(Chest->Inventory->AddItemDefinition(UMiscTestWood::StaticClass(), 1));
	UGX_LevelSaveLoadObject* Level = Session.MakeLevelSave(TEXT("MiscInventoryRoundTrip"));
	const FString Folder = Level->GetSaveFolderPath();
	ASSERT_FALSE(Folder.IsEmpty());
	ASSERT_TRUE(Level->Save(true)) << *Level->GetLastError();
	ASSERT_TRUE(Level->DoesSaveFileExistOnDisk());

	// The next session's chest starts empty and takes the saved cells from the file.
	Chest->Destroy();
	// Clears the destroyed chest away, so the restored one is the only chest left when the file is
	// loaded.
	CollectGarbage();
	AMiscTestChest* Restored = Session.SpawnChest(TEXT("Chest_1"));
	ASSERT_NE(Restored, nullptr);
	// Shows that the cells start out empty, so what is found in them later must come from the
	// file.
	ASSERT_EQ(DefinitionAt(Restored->Inventory, 0), nullptr);
	TArray<FIndexChange> Changes;
	// Bound before the load and after the spawn, so only changes caused by loading are recorded.
	Watch(Restored->Inventory, Changes);
	UGX_LevelSaveLoadObject* Loader = Session.MakeLevelSave(TEXT("MiscInventoryRoundTrip"));
	ASSERT_TRUE(Loader->Load()) << *Loader->GetLastError();

	// The load makes one broadcast for the whole grid rather than one per cell or per item.
	ASSERT_EQ(Changes.Num(), 1);
	EXPECT_EQ(Changes[0].Inventory, Restored->Inventory);
	TArray<int32> Every;
	for (int32 Index = 0; Index < 25; ++Index)
	{
		Every.Add(Index);
	}
	EXPECT_EQ(Changes[0].Indices, Every);
	EXPECT_EQ(DefinitionAt(Restored->Inventory, 0), UMiscTestStone::StaticClass());
	EXPECT_EQ(DefinitionAt(Restored->Inventory, 1), UMiscTestWood::StaticClass());
	EXPECT_EQ(Restored->Inventory->GetEntry(1)->StackCount, 1);
	// Cell 2 was announced with the others although it holds nothing: the announcement covers
	// cells, not items.
	EXPECT_FALSE(Restored->Inventory->GetEntry(2)->IsLive());
	// The save folder is on disk and would outlast the session, so it is removed by hand.
	std::filesystem::remove_all(std::string(*Folder));
}

TEST(GX_InventoryComponentSaveLoadHandler, OnlyALiveInventoryIsAnnounced)
{
	FTestWorld World;
	// The class default object is enough, because OnLoaded is const and gets all it works on as
	// arguments. No save file is involved here.
	const UGX_InventoryComponentSaveLoadHandler* Handler = GetDefault<UGX_InventoryComponentSaveLoadHandler>();
	AActor* Owner = World->SpawnActor<AActor>();
	UGX_InventoryComponent* Inventory = MakeInventory(Owner, FIntPoint(3, 1));
	TArray<FIndexChange> Changes;
	Watch(Inventory, Changes);

	Handler->OnLoaded(nullptr, MakeShared<nlohmann::json>());
	// An actor is not an inventory, even one that owns an inventory, so the handler passes over
	// it.
	Handler->OnLoaded(Owner, MakeShared<nlohmann::json>());
	EXPECT_TRUE(Changes.IsEmpty());
	Handler->OnLoaded(Inventory, MakeShared<nlohmann::json>());
	ASSERT_EQ(Changes.Num(), 1);
	// The JSON handed in is empty, so the indices come from the component's own 3 by 1 grid.
	EXPECT_EQ(Changes[0].Indices, TArray<int32>({0, 1, 2}));

	// An inventory without cells has nothing to announce; a destroyed one is left alone.
	UGX_InventoryComponent* Empty = MakeInventory(Owner, FIntPoint(0, 0));
	TArray<FIndexChange> EmptyChanges;
	Watch(Empty, EmptyChanges);
	Handler->OnLoaded(Empty, MakeShared<nlohmann::json>());
	EXPECT_TRUE(EmptyChanges.IsEmpty());
	Inventory->DestroyComponent();
	Handler->OnLoaded(Inventory, MakeShared<nlohmann::json>());
	// The pointer is still the watched inventory, but destroying it has ended its announcements,
	// and the count stays at 1.
	EXPECT_EQ(Changes.Num(), 1);
}
