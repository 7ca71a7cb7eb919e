// Smart-object definitions: the data asset that describes what an object offers, slot by slot.
//
// Each slot has an offset and rotation from the object, the behaviour definitions it offers (instanced
// objects: what a user does there) and its data records (instanced structs deriving from
// FSmartObjectDefinitionData): entrance annotations (where a user enters or leaves, with priority, trace
// flags, tags and the trajectory it walks to the slot), user-collision annotations (the space the user
// takes at the slot) and slot state data (FSmartObjectSlotStateData: records every registered object copies
// per slot and that users may change, see USmartObjectSubsystem::MutateSlotData).
//
// As JSON (Content/...):
//     { "$Class": "/Script/SmartObjects.SmartObjectDefinition",
//       "PreviewClass": "/Script/Engine.Actor",
//       "DefaultBehaviorDefinitions": [ { "$Class": "...", ... } ],
//       "Slots": [ { "Offset": {"X":0,"Y":0,"Z":0}, "Rotation": {"Pitch":0,"Yaw":90,"Roll":0},
//                    "BehaviorDefinitions": [ { "$Class": "...", ... } ],
//                    "Data": [ { "$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {...}, ... } ] } ] }
// A record's "$Type" names a registered struct deriving from FSmartObjectDefinitionData. An unknown class,
// type or field, or an offset or rotation that is not finite, refuses the whole file with an error.
//
// Definitions are read-only once loaded; the game thread uses them.
// Leaves out: activity tags and requirements per slot, slot enabling per definition, world conditions.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Engine/Assets/DataAsset.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/InstancedStruct.h"
#include "Object/UObject/ObjectPtr.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "SmartObjects/SmartObjectTypes.h"

#include <nlohmann/json_fwd.hpp>

class AActor;

// What a user does at a slot. Subclasses add their settings.
class USmartObjectBehaviorDefinition : public UObject
{
	KCLASS(USmartObjectBehaviorDefinition, UObject, KCLASS_PACKAGE("SmartObjects"))

public:
	USmartObjectBehaviorDefinition() = default;
};

// Base of every data record of a slot.
struct FSmartObjectDefinitionData
{
	KSTRUCT(FSmartObjectDefinitionData)
};

// Base of the records that describe a place around the slot.
struct FSmartObjectSlotAnnotation : FSmartObjectDefinitionData
{
	KSTRUCT_DERIVED(FSmartObjectSlotAnnotation, FSmartObjectDefinitionData)
};

// Where a user enters or leaves the slot, relative to the slot.
struct FSmartObjectSlotEntranceAnnotation : FSmartObjectSlotAnnotation
{
	KSTRUCT_DERIVED(FSmartObjectSlotEntranceAnnotation, FSmartObjectSlotAnnotation, KPROPERTY(Offset), KPROPERTY(Rotation),
		KPROPERTY(Tags), KPROPERTY(bIsEntry), KPROPERTY(bIsExit), KPROPERTY(SelectionPriority), KPROPERTY(bTraceGroundLocation),
		KPROPERTY(bCheckTransitionTrajectory), KPROPERTY(TrajectoryRadius))

	// The annotation's world transform for a slot placed at SlotTransform; false (nothing written) when it
	// has none.
	bool GetWorldTransform(const FTransform& SlotTransform, FTransform& OutTransform) const;
	bool HasTransform() const;
	// The colliders of the way from the entrance to the slot, for a user of UserCapsule: a capsule of
	// TrajectoryRadius (the user's radius when 0) from the entrance, raised by the step height, to the slot.
	void GetTrajectoryColliders(const FTransform& SlotTransform, const FSmartObjectUserCapsuleParams& UserCapsule,
		TArray<FSmartObjectAnnotationCollider>& OutColliders) const;

	FVector Offset = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	FGameplayTagContainer Tags;
	bool bIsEntry = true;
	bool bIsExit = true;
	// Higher is preferred.
	uint8 SelectionPriority = 3;
	bool bTraceGroundLocation = true;
	bool bCheckTransitionTrajectory = true;
	float TrajectoryRadius = 0.f;
};

// The space a user takes at the slot: the user's capsule (or Capsule) standing on the slot.
struct FSmartObjectSlotUserCollision : FSmartObjectSlotAnnotation
{
	KSTRUCT_DERIVED(FSmartObjectSlotUserCollision, FSmartObjectSlotAnnotation, KPROPERTY(bUseUserCapsuleSize), KPROPERTY(Capsule))

	void GetColliders(const FSmartObjectUserCapsuleParams& UserCapsule, const FTransform& SlotTransform,
		TArray<FSmartObjectAnnotationCollider>& OutColliders) const;

	bool bUseUserCapsuleSize = true;
	FSmartObjectUserCapsuleParams Capsule;
};

// Base of the per-slot records a registered object copies and its users may change.
struct FSmartObjectSlotStateData : FSmartObjectDefinitionData
{
	KSTRUCT_DERIVED(FSmartObjectSlotStateData, FSmartObjectDefinitionData)
};

struct FSmartObjectSlotDefinition
{
	KSTRUCT(FSmartObjectSlotDefinition, KPROPERTY(Name), KPROPERTY(bEnabled), KPROPERTY(Offset), KPROPERTY(Rotation),
		KPROPERTY(BehaviorDefinitions, CPF_InstancedReference))

	bool operator==(const FSmartObjectSlotDefinition& Other) const = default;

	FName Name;
	bool bEnabled = true;
	FVector Offset = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	TArray<TObjectPtr<USmartObjectBehaviorDefinition>> BehaviorDefinitions;
	// Read by the definition's own reader (the records are of many types).
	TArray<FInstancedStruct> Data;
};

class USmartObjectDefinition : public UDataAsset
{
	KCLASS(USmartObjectDefinition, UDataAsset, KCLASS_PACKAGE("SmartObjects"), KPROPERTY(PreviewClass),
		KPROPERTY(DefaultBehaviorDefinitions, CPF_InstancedReference), KPROPERTY(Slots))

public:
	USmartObjectDefinition() = default;

	const TArray<FSmartObjectSlotDefinition>& GetSlots() const { return Slots; }
	TArray<FSmartObjectSlotDefinition>& GetMutableSlots() { return Slots; }
	const FSmartObjectSlotDefinition* GetSlot(int32 SlotIndex) const { return Slots.IsValidIndex(SlotIndex) ? &Slots[SlotIndex] : nullptr; }
	// The slot's world transform for an object placed at OwnerTransform (unit scale); unset for a bad index.
	TOptional<FTransform> GetSlotWorldTransform(int32 SlotIndex, const FTransform& OwnerTransform) const;
	// The first behaviour definition of the slot (then of the defaults) that is a DefinitionClass; null
	// for none (a null class matches any).
	const USmartObjectBehaviorDefinition* GetBehaviorDefinition(int32 SlotIndex, const UClass* DefinitionClass) const;

	const TSoftClassPtr<AActor>& GetPreviewClass() const { return PreviewClass; }

	// Reads a definition from its JSON document (without "$Class"), all or nothing.
	bool ReadJson(const nlohmann::json& Json, FString* OutError);
	// Offsets and rotations of the slots and their annotations are finite. False with OutError filled.
	bool CheckFinite(FString* OutError) const;

	TSoftClassPtr<AActor> PreviewClass;
	TArray<TObjectPtr<USmartObjectBehaviorDefinition>> DefaultBehaviorDefinitions;
	TArray<FSmartObjectSlotDefinition> Slots;
};

namespace SmartObjects
{
	// Registers the smart-object classes and record types by name and the definition's asset reader.
	// Programs and tests that load smart-object content call it at start-up. Idempotent.
	void RegisterClasses();
}
