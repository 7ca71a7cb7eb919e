/*
 * Keeps one owner's instances in step with the spatial hash of its grid tag. InstanceBoxes records
 * the exact box each instance was filed under, and every change goes to the hash first and then to
 * that record. The hash finds entries by recomputing cells from a box, so the two must agree.
 */
#include "ZIDereVidad/GX_GridQueryManager.h"

#include "ZIDereVidad/GX_GridQuerySpatialHash.h"
#include "ZIDereVidad/GX_GridQuerySubsystem.h"

UGX_GridQuerySubsystem* UGX_GridQueryManager::GetSubsystem() const
{
	UGX_GridQuerySubsystem* Subsystem = Cast<UGX_GridQuerySubsystem>(GetOuter());
	// The subsystem counts only while its slot for this id still holds this manager; once removed,
	// a manager can file nothing more.
	return IsValid(Subsystem) && Subsystem->GetManager(ManagerId) == this ? Subsystem : nullptr;
}

FGX_GridQueryItem UGX_GridQueryManager::MakeItem(int32 InstanceIndex) const
{
	FGX_GridQueryItem Item;
	Item.ObjectClass = OwnerClass;
	Item.ManagerId = ManagerId;
	Item.InstanceIndex = InstanceIndex;
	return Item;
}

FGX_GridQueryItem UGX_GridQueryManager::AddInstance(const FBox& WorldBox, const FTransform& WorldTransform, int32 InstanceIndex)
{
	FGX_GridQueryItem Refused = MakeItem(INDEX_NONE);
	UGX_GridQuerySubsystem* Subsystem = GetSubsystem();
	if (Subsystem == nullptr || !Owner.IsValid() || InstanceIndex < 0 || InstanceBoxes.Contains(InstanceIndex))
	{
		return Refused;
	}
	// The transform is only checked, not stored. A NaN in the box would give meaningless cell
	// coordinates.
	if (!WorldBox.IsValid || WorldBox.Min.ContainsNaN() || WorldBox.Max.ContainsNaN() || WorldTransform.ContainsNaN())
	{
		return Refused;
	}
	const FGX_GridQueryItem Item = MakeItem(InstanceIndex);
	Subsystem->FindOrAddGrid(GridTag).Add(WorldBox, Item);
	InstanceBoxes.Add(InstanceIndex, WorldBox);
	return Item;
}

bool UGX_GridQueryManager::UpdateInstance(const FBox& NewWorldBox, int32 InstanceIndex)
{
	UGX_GridQuerySubsystem* Subsystem = GetSubsystem();
	FBox* Filed = InstanceBoxes.Find(InstanceIndex);
	if (Subsystem == nullptr || Filed == nullptr || !NewWorldBox.IsValid || NewWorldBox.Min.ContainsNaN() || NewWorldBox.Max.ContainsNaN())
	{
		return false;
	}
	if (*Filed == NewWorldBox)
	{
		return true;
	}
	// When the move fails, the recorded box stays as it was.
	if (!Subsystem->FindOrAddGrid(GridTag).Move(*Filed, NewWorldBox, ManagerId, InstanceIndex))
	{
		return false;
	}
	*Filed = NewWorldBox;
	return true;
}

bool UGX_GridQueryManager::RemoveInstance(const FBox& WorldBox, int32 InstanceIndex)
{
	const FBox* Filed = InstanceBoxes.Find(InstanceIndex);
	if (Filed == nullptr)
	{
		return false;
	}
	if (UGX_GridQuerySubsystem* Subsystem = GetSubsystem())
	{
		if (FGX_GridQuerySpatialHash* Grid = Subsystem->FindGrid(GridTag))
		{
			// The recorded box is used instead of WorldBox, since a differing box could point at
			// other cells and leave the entry behind.
			Grid->Remove(*Filed, ManagerId, InstanceIndex);
		}
	}
	InstanceBoxes.Remove(InstanceIndex);
	return true;
}

void UGX_GridQueryManager::RemoveAllInstances()
{
	if (UGX_GridQuerySubsystem* Subsystem = GetSubsystem())
	{
		// FindGrid, unlike FindOrAddGrid, does not create a grid merely to remove from it.
		if (FGX_GridQuerySpatialHash* Grid = Subsystem->FindGrid(GridTag))
		{
			for (const auto& Pair : InstanceBoxes)
			{
				Grid->Remove(Pair.Value, ManagerId, Pair.Key);
			}
		}
	}
	InstanceBoxes.Empty();
}
