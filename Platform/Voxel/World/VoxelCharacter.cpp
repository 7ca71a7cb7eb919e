/*
 * Both methods forward to the inherited character's base, so this class stores none of its own.
 */
#include "Voxel/World/VoxelCharacter.h"

#include "Engine/Collision/PrimitiveComponent.h"

void AVoxelCharacter::SetMovementBase(UPrimitiveComponent* NewBase, FName BoneName, bool bNotifyActor)
{
	SetBase(NewBase, BoneName, bNotifyActor);
}

UPrimitiveComponent* AVoxelCharacter::DoGetMovementBase() const
{
	return GetMovementBase();
}
