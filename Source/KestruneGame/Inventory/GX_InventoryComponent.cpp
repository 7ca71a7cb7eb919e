/*
 * Keeps a grid of item stacks and tells listeners about changes. AddItemDefinition asks
 * FindStartIndex for a cell, then tops up the stack there or writes a new one. Both ways end in
 * WriteItemArea, which fills the cells and broadcasts their indices; the gather trigger follows.
 * The list reads the grid width and item sizes through its pointer back to the component. There
 * are no cells until SetInventorySize has run.
 */
#include "KestruneGame/Inventory/GX_InventoryComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/Character.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "Object/UObject/InstancedStruct.h"
#include "KestruneGame/Callback/TriggerPayloads.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "KestruneGame/Player/KestrunePlayerState.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/UObjectGlobals.h"

void FGX_InventoryList::ResizeEntries(FIntPoint Size)
{
	// Each side is clamped before multiplying; otherwise (-2, -3) would give 6 cells instead of
	// none.
	Entries.SetNum(FMath::Max(Size.X, 0) * FMath::Max(Size.Y, 0));
}

const FGX_InventoryEntry& FGX_InventoryList::ChangeStackCount(int32 Index, int32 Delta)
{
	check(Entries.IsValidIndex(Index));
	const FGX_InventoryEntry& Entry = Entries[Index];
	// The whole stack is rewritten from its top-left cell, so all its cells keep the same count.
	// An empty cell has no top-left index and stands for itself.
	const int32 TopLeft = Entries.IsValidIndex(Entry.TopLeftIndex) ? Entry.TopLeftIndex : Index;
	UGX_InventoryItemInstance* Instance = Entry.Instance.Get();
	const FIntPoint Size = OwnerComponent && Instance ? OwnerComponent->GetSlotSize(Instance->GetItemDefinition()) : FIntPoint(1, 1);
	// A count of 3 with a Delta of -3 passes 0, which makes WriteItemArea clear the area.
	WriteItemArea(Size, TopLeft, Instance, Entry.StackCount + Delta);
	return Entries[Index];
}

void FGX_InventoryList::WriteItemArea(FIntPoint Size, int32 StartIndex, UGX_InventoryItemInstance* Instance, int32 StackCount)
{
	const int32 Width = OwnerComponent ? OwnerComponent->InventorySize.X : 0;
	if (Width <= 0 || !Entries.IsValidIndex(StartIndex))
	{
		return;
	}
	const bool bClear = Instance == nullptr || StackCount < 1;
	const int32 StartX = StartIndex % Width;
	const int32 StartY = StartIndex / Width;
	TArray<int32> Written;
	for (int32 Row = 0; Row < FMath::Max(Size.Y, 1); ++Row)
	{
		for (int32 Column = 0; Column < FMath::Max(Size.X, 1); ++Column)
		{
			const int32 X = StartX + Column;
			const int32 Index = (StartY + Row) * Width + X;
			// The X test stops a stack from wrapping into the next row. With width 5, a two-wide
			// item at cell 9 (x 4, y 1) would reach index 10, which is valid but is the first cell
			// of row 2.
			if (X >= Width || !Entries.IsValidIndex(Index))
			{
				continue;
			}
			FGX_InventoryEntry& Entry = Entries[Index];
			Entry.Instance = bClear ? nullptr : Instance;
			Entry.StackCount = bClear ? -1 : StackCount;
			Entry.TopLeftIndex = bClear ? INDEX_NONE : StartIndex;
			MarkItemDirty(Entry);
			Written.Add(Index);
		}
	}
	// Sent once after the loop, so listeners see the finished stack and not a half-written one.
	BroadcastIndicesModified(Written);
}

UGX_InventoryItemInstance* FGX_InventoryList::CreateItemInstance(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition) const
{
	UGX_InventoryItemInstance* Instance = NewObject<UGX_InventoryItemInstance>(OwnerComponent);
	Instance->SetItemDefinition(ItemDefinition);
	return Instance;
}

void FGX_InventoryList::BroadcastIndicesModified(const TArray<int32>& Indices) const
{
	if (IsValid(OwnerComponent) && !Indices.IsEmpty())
	{
		OwnerComponent->OnIndicesModified.Broadcast(OwnerComponent, Indices);
	}
}

// The list only stores the pointer here; the grid stays empty until BeginPlay sizes it.
UGX_InventoryComponent::UGX_InventoryComponent() : InventoryList(this)
{
	PrimaryComponentTick.bCanEverTick = false;
	SetIsReplicated(true);
}

void UGX_InventoryComponent::BeginPlay()
{
	Super::BeginPlay();
	const AActor* Owner = GetOwner();
	// A component without authority does not size its grid here. One without an owner counts as
	// having authority.
	if (Owner == nullptr || Owner->HasAuthority())
	{
		SetInventorySize(InventorySize);
	}
}

void UGX_InventoryComponent::SetInventorySize(FIntPoint NewSize)
{
	InventorySize = NewSize;
	InventoryList.ResizeEntries(NewSize);
}

FIntPoint UGX_InventoryComponent::GetSlotSize(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition) const
{
	// Definitions carry no inventory data yet: every item takes one cell.
	return ItemDefinition ? FIntPoint(1, 1) : FIntPoint(0, 0);
}

int32 UGX_InventoryComponent::GetMaxStackSize(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition) const
{
	// With a limit of 1, adding one item never tops up a live stack, since 1 + 1 exceeds 1; it
	// needs a cell of its own.
	return ItemDefinition ? 1 : 0;
}

int32 UGX_InventoryComponent::FindStartIndex(TSubclassOf<UGX_InventoryItemDefinition> Item, int32 ItemStackToAdd) const
{
	if (!Item || ItemStackToAdd == 0)
	{
		UE_LOG(LogKestrune, Warning, TEXT("Item or StackCount is invalid"));
		return INDEX_NONE;
	}
	const int32 Max = GetMaxStackSize(Item);
	const FIntPoint Size = GetSlotSize(Item);
	const int32 NumCells = InventoryList.Num();

	// Top up the first stack of the kind with room for all of it.
	for (int32 Index = 0; Index < NumCells; ++Index)
	{
		const FGX_InventoryEntry& Entry = *InventoryList.GetEntry(Index);
		if (Entry.IsLive() && Entry.Instance->GetItemDefinition() == Item && Entry.StackCount + ItemStackToAdd <= Max)
		{
			return Index;
		}
	}

	// Else the first area of the item's size with nothing of another kind and room for the count.
	const int32 Width = InventorySize.X;
	if (Width <= 0)
	{
		return INDEX_NONE;
	}
	for (int32 Index = 0; Index < NumCells; ++Index)
	{
		if (Size.X <= 0)
		{
			return Index;
		}
		const int32 X0 = Index % Width;
		const int32 Y0 = Index / Width;
		bool bFits = true;
		for (int32 X = X0; bFits && X < X0 + Size.X; ++X)
		{
			for (int32 Y = Y0; bFits && Y < Y0 + Size.Y; ++Y)
			{
				// Past the right edge the entry is taken as null, and GetEntry gives null below
				// the last row, so an area that sticks out of the grid does not fit.
				const FGX_InventoryEntry* Entry = X < Width ? InventoryList.GetEntry(Y * Width + X) : nullptr;
				if (Entry == nullptr)
				{
					bFits = false;
					break;
				}
				const UGX_InventoryItemInstance* Instance = Entry->Instance.Get();
				if ((IsValid(Instance) && Instance->GetItemDefinition() != Item) || Entry->StackCount + ItemStackToAdd > Max)
				{
					bFits = false;
				}
			}
		}
		if (bFits)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

bool UGX_InventoryComponent::AddItemDefinition(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition, int32 StackCount)
{
	// Items beyond one stack are dropped: a request for 3 with a limit of 1 places 1 and still
	// returns true. A null definition has a limit of 0, which FindStartIndex rejects.
	const int32 Count = FMath::Min(StackCount, GetMaxStackSize(ItemDefinition));
	const int32 Index = FindStartIndex(ItemDefinition, Count);
	if (Index == INDEX_NONE)
	{
		return false;
	}
	const FGX_InventoryEntry& Entry = *InventoryList.GetEntry(Index);
	// The same test as the first pass of FindStartIndex, so a cell found there gets a changed
	// count and no second instance.
	if (Entry.IsLive() && Entry.Instance->GetItemDefinition() == ItemDefinition)
	{
		InventoryList.ChangeStackCount(Index, Count);
	}
	else
	{
		InventoryList.WriteItemArea(GetSlotSize(ItemDefinition), Index, InventoryList.CreateItemInstance(ItemDefinition), Count);
	}
	NotifyItemAdded(ItemDefinition);
	return true;
}

void UGX_InventoryComponent::NotifyItemAdded(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition) const
{
	const ACharacter* Character = nullptr;
	// Walks up the outers to the nearest character. A chest has none, and a character without the
	// game's player state is not a player's, so neither raises the trigger.
	for (UObject* Outer = GetOuter(); Outer != nullptr && Character == nullptr; Outer = Outer->GetOuter())
	{
		Character = Cast<ACharacter>(Outer);
	}
	if (Character == nullptr || Character->GetPlayerState<AKestrunePlayerState>() == nullptr)
	{
		return;
	}
	if (UGX_CallbackSubsystem* Callbacks = UGX_CallbackSubsystem::Get(this))
	{
		FInstancedStruct Payload;
		Payload.InitializeAs<FTriggerPayload_Gather>();
		Payload.GetMutable<FTriggerPayload_Gather>().GatheredItem = TSoftClassPtr<UGX_InventoryItemDefinition>(ItemDefinition.Get());
		Callbacks->EmitCallback(KestruneGameplayTags::TAG_Triggers_Gather, Payload);
	}
}

void UGX_InventoryComponent::OnPostLoad() const
{
	TArray<int32> Indices;
	Indices.Reserve(InventoryList.Num());
	for (int32 Index = 0; Index < InventoryList.Num(); ++Index)
	{
		Indices.Add(Index);
	}
	// A 5 by 5 grid announces 0 to 24; a grid without cells announces nothing.
	InventoryList.BroadcastIndicesModified(Indices);
}
