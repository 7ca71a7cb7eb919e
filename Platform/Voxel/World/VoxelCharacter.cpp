#include "Voxel/World/VoxelCharacter.h"

#include "Engine/Collision/PrimitiveComponent.h"

void AVoxelCharacter::SetMovementBase(UPrimitiveComponent* NewBase, FName BoneName, bool bNotifyActor)
{
	UPrimitiveComponent* const OldBase = MovementBase.Get();
	MovementBase = NewBase;
	MovementBaseBoneName = NewBase ? BoneName : NAME_None;
	if (bNotifyActor && OldBase != NewBase)
	{
		OnMovementBaseChanged(OldBase, NewBase);
	}
}

UPrimitiveComponent* AVoxelCharacter::DoGetMovementBase() const
{
	return MovementBase.Get();
}
