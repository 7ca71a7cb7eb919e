// AVoxelCharacter: the voxel kit's character, an engine character that takes part in the game framework
// component manager (it is a modular character: receiver from PreInitializeComponents to EndPlay, the
// game-actor-ready event at BeginPlay), and gives access to its movement base (the character's base, which
// the movement sets from the floor it stands on).
// Leaves out: the kit's voxel-aware movement (the engine character movement walks on the terrain's
// collision meshes as on any geometry).
// Game thread only.
#pragma once

#include "Core/String/Name.h"
#include "Engine/GameFramework/ModularCharacter.h"

class UPrimitiveComponent;

class AVoxelCharacter : public AModularCharacter
{
	KCLASS(AVoxelCharacter, AModularCharacter)

public:
	AVoxelCharacter() = default;
	// With a movement component of another class (see ACharacter).
	explicit AVoxelCharacter(UClass* MovementComponentClass) : AModularCharacter(MovementComponentClass) {}

	// The component the character stands on (its movement base), or null.
	UPrimitiveComponent* DoGetMovementBase() const;
	// Sets the movement base. BoneName is kept for the engine's signature (no bones here); with
	// bNotifyActor the base's owner hears of it through OnMovementBaseChanged.
	virtual void SetMovementBase(UPrimitiveComponent* NewBase, FName BoneName = NAME_None, bool bNotifyActor = true);
	FName GetMovementBaseBoneName() const { return GetBasedMovementBoneName(); }

protected:
	// The base changed (from the old base to the new one) and the change asked for a notice.
	virtual void OnMovementBaseChanged(UPrimitiveComponent* OldBase, UPrimitiveComponent* NewBase) {}
	void OnBaseChanged(UPrimitiveComponent* OldBase) override { OnMovementBaseChanged(OldBase, GetMovementBase()); }
};
