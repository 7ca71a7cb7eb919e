// The character components' cached references, the character's ability actor info at controller
// changes, start equipment through loot tables, and the small components (movement tracer, attack
// receiver).
#include "Characters/CharacterTestTypes.h"

#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/GX_AIMovementTracer.h"
#include "KestruneGame/Character/GX_CharacterActorComponent.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "KestruneGame/Data/Loot/GX_LootTablePrimaryDataAsset.h"
#include "KestruneGame/Game/Weapon/KestruneAttackReceiverComponent.h"
#include "KestruneGame/Inventory/GX_InventoryComponent.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Exposes the protected cache and get functions.
	class UTestCharacterComponent : public UGX_CharacterActorComponent
	{
		KCLASS(UTestCharacterComponent, UGX_CharacterActorComponent)

	public:
		using UGX_CharacterActorComponent::CacheKestruneAbilitySystemComponent;
		using UGX_CharacterActorComponent::CacheKestruneCharacterMovementComponent;
		using UGX_CharacterActorComponent::CacheOwnerAsBaseCharacter;
		using UGX_CharacterActorComponent::CacheVezavGnomeCharacterMovementComponent;
		using UGX_CharacterActorComponent::GetAsBaseCharacter;
		using UGX_CharacterActorComponent::GetAsCharacterMovementComponent;
		using UGX_CharacterActorComponent::GetAsVezavGnomeCharacterMovementComponent;

		int32 Restarts = 0;
		// Counts the restarts that reach the component, which shows that the character forwards
		// its own Restart.
		void ReceiveRestart() override { ++Restarts; }
	};

	// A pawn that is not a character base but has a gnome movement and an ability system.
	class ATestGnomePawn : public APawn
	{
		KCLASS(ATestGnomePawn, APawn)

	public:
		// Creates both components as subobjects of the pawn, so a lookup through the owner can
		// find them although the pawn is no character base.
		ATestGnomePawn()
		{
			Movement = CreateDefaultSubobject<UGX_VezavGnomeCharacterMovementComponent>(FName(TEXT("Movement")));
			Abilities = CreateDefaultSubobject<UKestruneAbilitySystemComponent>(FName(TEXT("Abilities")));
		}
		UGX_VezavGnomeCharacterMovementComponent* Movement = nullptr;
		UKestruneAbilitySystemComponent* Abilities = nullptr;
	};

	// A character base that moves like a gnome.
	class ATestGnomeCharacter : public AGX_CharacterBase
	{
		KCLASS(ATestGnomeCharacter, AGX_CharacterBase)

	public:
		// The gnome movement is created beside the engine character's own movement component and
		// does not replace it. The owner thus has two, and the test can show which one the cache
		// picks.
		ATestGnomeCharacter()
		{
			Gnome = CreateDefaultSubobject<UGX_VezavGnomeCharacterMovementComponent>(FName(TEXT("GnomeMovement")));
			Component = CreateDefaultSubobject<UTestCharacterComponent>(FName(TEXT("Component")));
		}
		UGX_VezavGnomeCharacterMovementComponent* Gnome = nullptr;
		UTestCharacterComponent* Component = nullptr;
	};

	// Apple and rope differ only by class, which is enough to tell the generated entries apart.
	class UTestItemApple : public UGX_InventoryItemDefinition
	{
		KCLASS(UTestItemApple, UGX_InventoryItemDefinition)
	};
	class UTestItemRope : public UGX_InventoryItemDefinition
	{
		KCLASS(UTestItemRope, UGX_InventoryItemDefinition)
	};

	// Appends the items it was given.
	class UTestFixedPopulator : public UGX_ItemListPopulator
	{
		KCLASS(UTestFixedPopulator, UGX_ItemListPopulator)

	public:
		TArray<FGX_ItemInformation> Items;

	protected:
		// Appending matters: populators share one list, and assigning here would throw away what
		// the ones before it had put in.
		void OnPopulateItemList(TArray<FGX_ItemInformation>& ItemList) const override { ItemList.Append(Items); }
	};

	FGX_ItemInformation Item(UClass* Definition, int32 Count)
	{
		// Fields not set here keep their defaults, so two calls with equal arguments give entries
		// that compare equal. The expected list below relies on that.
		FGX_ItemInformation Info;
		Info.ItemDefinition = Definition;
		Info.Count = Count;
		return Info;
	}

	// Size gives the columns and rows of cells. The tests choose it to control how many entries
	// fit, and it is set before the component is registered.
	UGX_InventoryComponent* MakeInventory(AActor* Owner, FIntPoint Size)
	{
		UGX_InventoryComponent* Inventory = NewObject<UGX_InventoryComponent>(Owner);
		Inventory->SetInventorySize(Size);
		Inventory->RegisterComponent();
		return Inventory;
	}
}

TEST(GX_CharacterActorComponent, CachesTheOwnersMovementAndAbilityReferences)
{
	FTestWorld World;
	ATestGnomeCharacter* Character = World->SpawnActor<ATestGnomeCharacter>();
	ASSERT_NE(Character, nullptr);
	UTestCharacterComponent* Component = Character->Component;
	// Filled by the character's pre-initialisation.
	EXPECT_EQ(Component->GetAsBaseCharacter(), Character);
	// The general getter returns the gnome movement too, although the character also has its
	// standard movement component.
	EXPECT_EQ(Component->GetAsCharacterMovementComponent(), Character->Gnome);
	EXPECT_EQ(Component->GetAsVezavGnomeCharacterMovementComponent(), Character->Gnome);
	EXPECT_EQ(Component->GetCachedAbilitySystemComponent(), Character->AbilitySystemComponent);

	// A pawn that is not a character base: no owner character, but movement and abilities.
	ATestGnomePawn* Pawn = World->SpawnActor<ATestGnomePawn>();
	UTestCharacterComponent* OnPawn = NewObject<UTestCharacterComponent>(Pawn);
	OnPawn->RegisterComponent();
	// This component was added after the pawn had spawned, so nothing has filled its cache and the
	// test has to do it. The argument is the component whose owner is looked at, here the
	// component itself.
	OnPawn->CacheReferences(OnPawn);
	EXPECT_EQ(OnPawn->GetCachedOwnerCharacter(), nullptr);
	EXPECT_EQ(OnPawn->GetCachedGnomeMovementComponent(), Pawn->Movement);
	EXPECT_EQ(OnPawn->GetCachedBaseMovementComponent(), Pawn->Movement);
	EXPECT_EQ(OnPawn->GetCachedAbilitySystemComponent(), Pawn->Abilities);
	EXPECT_FALSE(OnPawn->CacheOwnerAsBaseCharacter());

	// A plain actor: the owner character empties, the other references stay as they were.
	AActor* Plain = World->SpawnActor<AActor>();
	UTestCharacterComponent* OnActor = NewObject<UTestCharacterComponent>(Plain);
	OnActor->RegisterComponent();
	// The argument belongs to another actor, so Component now reads its references from Plain and
	// not from its own owner.
	Component->CacheReferences(OnActor);
	EXPECT_EQ(Component->GetAsBaseCharacter(), nullptr);
	EXPECT_EQ(Component->GetAsVezavGnomeCharacterMovementComponent(), Character->Gnome);
	EXPECT_EQ(Component->GetCachedAbilitySystemComponent(), Character->AbilitySystemComponent);

	// The cache functions look up only what is missing, and then keep it.
	EXPECT_TRUE(Component->CacheOwnerAsBaseCharacter());
	// The refill goes through the component's own owner again, so the character emptied above
	// comes back.
	EXPECT_EQ(Component->GetAsBaseCharacter(), Character);
	// Plain has neither an ability system nor a gnome movement, so the lookups report false.
	EXPECT_FALSE(OnActor->CacheKestruneAbilitySystemComponent());
	EXPECT_FALSE(OnActor->CacheVezavGnomeCharacterMovementComponent());
	EXPECT_TRUE(OnPawn->CacheKestruneCharacterMovementComponent());
	// Created without an actor as its outer, the component has no owner. The cache functions have
	// to cope with that and report false.
	UTestCharacterComponent* Unowned = NewObject<UTestCharacterComponent>();
	EXPECT_FALSE(Unowned->CacheKestruneAbilitySystemComponent());
	EXPECT_FALSE(Unowned->CacheOwnerAsBaseCharacter());

	Character->Restart();
	EXPECT_EQ(Component->Restarts, 1);
}

TEST(GX_CharacterBase, ControllerChangesPointTheAbilitySystemAtTheCharacter)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	AAIController* Controller = World->SpawnActor<AAIController>();
	ASSERT_TRUE(Character && Controller);
	UKestruneAbilitySystemComponent* Abilities = Character->GetKestruneAbilitySystemComponent();
	// Cleared first, so that the checks after Possess cannot pass on values left over from
	// spawning.
	Abilities->InitAbilityActorInfo(nullptr, nullptr);
	Controller->Possess(Character);
	EXPECT_EQ(Abilities->GetOwnerActor(), Character);
	EXPECT_EQ(Abilities->GetAvatarActor(), Character);
}

TEST(GX_LootTablePrimaryDataAsset, GivesItemsInOrderToTheFirstInventoryThatTakesThem)
{
	FTestWorld World;
	AActor* Owner = World->SpawnActor<AActor>();
	UGX_LootTablePrimaryDataAsset* Table = NewObject<UGX_LootTablePrimaryDataAsset>();
	UTestFixedPopulator* First = NewObject<UTestFixedPopulator>(Table);
	First->Items = {Item(UTestItemApple::StaticClass(), 5)};
	UTestFixedPopulator* Second = NewObject<UTestFixedPopulator>(Table);
	Second->Items = {Item(UTestItemRope::StaticClass(), 3), Item(UTestItemApple::StaticClass(), 2)};
	// The null in the middle has to be skipped without losing the populator after it.
	Table->ItemListPopulators = {First, nullptr, Second};
	// Entries keep the order of the populators, and equal items are not merged: the apples stay as
	// 5 and 2 and do not become 7.
	const TArray<FGX_ItemInformation> Generated = {
		Item(UTestItemApple::StaticClass(), 5), Item(UTestItemRope::StaticClass(), 3), Item(UTestItemApple::StaticClass(), 2)};

	// Nobody to give to: everything comes back.
	EXPECT_EQ(Table->GiveTableToInventories({}), Generated);

	// A full pack first, a chest with room second: the chest takes all.
	UGX_InventoryComponent* FullPack = MakeInventory(Owner, FIntPoint(1, 1));
	// One rope fills the single cell, so this inventory has to turn down everything the table
	// offers.
	ASSERT_TRUE(FullPack->AddItemDefinition(UTestItemRope::StaticClass(), 1));
	UGX_InventoryComponent* Chest = MakeInventory(Owner, FIntPoint(5, 5));
	// An empty result means that nothing was left over, so all three entries passed the full pack
	// and went into the chest.
	EXPECT_TRUE(Table->GiveTableToInventories({FullPack, Chest}).IsEmpty());

	// Both full: the leftovers are the generated list.
	UGX_InventoryComponent* FullChest = MakeInventory(Owner, FIntPoint(1, 1));
	ASSERT_TRUE(FullChest->AddItemDefinition(UTestItemRope::StaticClass(), 1));
	// The whole list comes back, so not even the 3 ropes are added to the single rope already
	// held. It also shows that each call generates the items anew and does not use up the table.
	EXPECT_EQ(Table->GiveTableToInventories({FullPack, FullChest}), Generated);

	// The character hands its start equipment to its inventories on the authority.
	UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
	Kind->StartEquipment = Table;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	// Assigned after spawning, which is enough because the start equipment is looked up when
	// InitializeStartEquipment is called.
	Character->CharacterDataAsset = Kind;
	UGX_InventoryComponent* Pack = MakeInventory(Character, FIntPoint(1, 1));
	UGX_InventoryComponent* Pouch = MakeInventory(Character, FIntPoint(2, 1));
	// Three entries meet exactly three cells: Pack has room for one, and the other two have to
	// move on to Pouch.
	Character->InitializeStartEquipment({Pack, Pouch});
	ASSERT_NE(Pack->GetEntry(0), nullptr);
	EXPECT_TRUE(Pack->GetEntry(0)->IsLive());
	int32 PouchItems = 0;
	// All cells are counted, so the test does not depend on where in the pouch an entry is placed.
	for (int32 Index = 0; Index < Pouch->GetNumCells(); ++Index)
	{
		PouchItems += Pouch->GetEntry(Index)->IsLive() ? 1 : 0;
	}
	EXPECT_EQ(PouchItems, 2);
}

TEST(CharacterSmallComponents, TracerCachesItsCharacterAndTheReceiverNeverTicks)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	UGX_AIMovementTracer* Tracer = NewObject<UGX_AIMovementTracer>(Character);
	Tracer->RegisterComponent();
	// Registering alone has filled the reference; no other call was made on the tracer.
	EXPECT_EQ(Tracer->OwnerPawn.Get(), Character);
	EXPECT_TRUE(Tracer->PrimaryComponentTick.bCanEverTick);
	// The interval is in seconds, so the tracer runs at most about ten times a second and not
	// every frame.
	EXPECT_FLOAT_EQ(Tracer->GetComponentTickInterval(), 0.1f);

	AActor* Plain = World->SpawnActor<AActor>();
	UGX_AIMovementTracer* OnPlain = NewObject<UGX_AIMovementTracer>(Plain);
	OnPlain->RegisterComponent();
	// A plain actor is no character, so the reference stays empty, and registering the tracer
	// there still has to work.
	EXPECT_FALSE(OnPlain->OwnerPawn.IsValid());

	UKestruneAttackReceiverComponent* Receiver = NewObject<UKestruneAttackReceiverComponent>(Plain);
	Receiver->RegisterComponent();
	EXPECT_FALSE(Receiver->PrimaryComponentTick.bCanEverTick);
	// The receiver does no work per frame, but it can still be found on its actor by class.
	EXPECT_NE(Plain->FindComponentByClass<UKestruneAttackReceiverComponent>(), nullptr);
}
