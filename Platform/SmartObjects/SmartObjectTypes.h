// The smart-object vocabulary: the handles of a registered object, of one of its slots, of a claim and of
// a slot entrance; slot states and claim priorities; the user capsule and the trace settings that entrance
// validation works with; the collider shapes that annotations hand to overlap tests; `LogSmartObject`.
//
// Handles are plain values: a handle stays a valid-looking value after its object is gone; the subsystem
// answers whether it still refers to something.
// Leaves out: the engine's spatial lookup of objects by query box, persistent handles across runs.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"
#include "Object/UObject/Class.h"
#include "Physics/CollisionShape.h"
#include "Physics/CollisionTypes.h"

DECLARE_LOG_CATEGORY_EXTERN(LogSmartObject, Warning, All);

struct FSmartObjectHandle
{
	KSTRUCT(FSmartObjectHandle, KPROPERTY(ID))

	FSmartObjectHandle() = default;
	explicit FSmartObjectHandle(uint64 InID) : ID(InID) {}

	bool IsValid() const { return ID != 0; }
	void Invalidate() { ID = 0; }
	FString ToString() const;
	bool operator==(const FSmartObjectHandle& Other) const = default;
	friend uint32 GetTypeHash(const FSmartObjectHandle& Handle) { return GetTypeHash(Handle.ID); }

	static const FSmartObjectHandle Invalid;

	uint64 ID = 0;
};

struct FSmartObjectSlotHandle
{
	KSTRUCT(FSmartObjectSlotHandle, KPROPERTY(SmartObjectHandle), KPROPERTY(SlotIndex))

	FSmartObjectSlotHandle() = default;
	FSmartObjectSlotHandle(FSmartObjectHandle InSmartObjectHandle, int32 InSlotIndex)
		: SmartObjectHandle(InSmartObjectHandle), SlotIndex(InSlotIndex)
	{
	}

	bool IsValid() const { return SmartObjectHandle.IsValid() && SlotIndex >= 0; }
	void Invalidate() { *this = FSmartObjectSlotHandle(); }
	FSmartObjectHandle GetSmartObjectHandle() const { return SmartObjectHandle; }
	int32 GetSlotIndex() const { return SlotIndex; }
	FString ToString() const;
	bool operator==(const FSmartObjectSlotHandle& Other) const = default;
	friend uint32 GetTypeHash(const FSmartObjectSlotHandle& Handle)
	{
		return HashCombine(GetTypeHash(Handle.SmartObjectHandle), GetTypeHash(Handle.SlotIndex));
	}

	FSmartObjectHandle SmartObjectHandle;
	int32 SlotIndex = INDEX_NONE;
};

// Who holds a claim: one number per claim made by the subsystem.
struct FSmartObjectUserHandle
{
	KSTRUCT(FSmartObjectUserHandle, KPROPERTY(ID))

	bool IsValid() const { return ID != 0; }
	bool operator==(const FSmartObjectUserHandle& Other) const = default;

	uint32 ID = 0;
};

enum class ESmartObjectClaimPriority : uint8
{
	None,
	Low,
	BelowNormal,
	Normal,
	AboveNormal,
	High,
	MAX
};
KENUM(ESmartObjectClaimPriority, ESmartObjectClaimPriority::None, ESmartObjectClaimPriority::Low,
	ESmartObjectClaimPriority::BelowNormal, ESmartObjectClaimPriority::Normal, ESmartObjectClaimPriority::AboveNormal,
	ESmartObjectClaimPriority::High)

enum class ESmartObjectSlotState : uint8
{
	Invalid,
	Free,
	Claimed,
	Occupied,
	Disabled
};
KENUM(ESmartObjectSlotState, ESmartObjectSlotState::Invalid, ESmartObjectSlotState::Free, ESmartObjectSlotState::Claimed,
	ESmartObjectSlotState::Occupied, ESmartObjectSlotState::Disabled)

struct FSmartObjectClaimHandle
{
	KSTRUCT(FSmartObjectClaimHandle, KPROPERTY(SmartObjectHandle), KPROPERTY(SlotHandle), KPROPERTY(UserHandle))

	FSmartObjectClaimHandle() = default;
	FSmartObjectClaimHandle(FSmartObjectSlotHandle InSlotHandle, FSmartObjectUserHandle InUserHandle)
		: SmartObjectHandle(InSlotHandle.SmartObjectHandle), SlotHandle(InSlotHandle), UserHandle(InUserHandle)
	{
	}

	// Complete: the object, the slot's object and the user are all set.
	bool IsValid() const { return SmartObjectHandle.IsValid() && SlotHandle.IsValid() && UserHandle.IsValid(); }
	void Invalidate() { *this = FSmartObjectClaimHandle(); }
	FString ToString() const;
	bool operator==(const FSmartObjectClaimHandle& Other) const = default;

	static const FSmartObjectClaimHandle InvalidHandle;

	FSmartObjectHandle SmartObjectHandle;
	FSmartObjectSlotHandle SlotHandle;
	FSmartObjectUserHandle UserHandle;
};

// One way into (or out of) a slot: one of its entrance annotations, or the slot's own location.
struct FSmartObjectSlotEntranceHandle
{
	KSTRUCT(FSmartObjectSlotEntranceHandle, KPROPERTY(SlotHandle), KPROPERTY(Index))

	enum class EType : uint8
	{
		Invalid,
		Entrance,
		Slot,
	};

	FSmartObjectSlotEntranceHandle() = default;
	FSmartObjectSlotEntranceHandle(FSmartObjectSlotHandle InSlotHandle, EType InType, uint8 InIndex = 0)
		: SlotHandle(InSlotHandle), Type(InType), Index(InIndex)
	{
	}

	bool IsValid() const { return Type != EType::Invalid; }
	bool operator==(const FSmartObjectSlotEntranceHandle& Other) const = default;

	FSmartObjectSlotHandle SlotHandle;
	EType Type = EType::Invalid;
	// The index of the entrance's data record in its slot (records past 255 are no entrances).
	uint8 Index = 0;
};

// The capsule of a slot's user, bottom at the location it stands on.
struct FSmartObjectUserCapsuleParams
{
	KSTRUCT(FSmartObjectUserCapsuleParams, KPROPERTY(Radius), KPROPERTY(Height), KPROPERTY(StepHeight))

	FSmartObjectUserCapsuleParams() = default;
	FSmartObjectUserCapsuleParams(float InRadius, float InHeight, float InStepHeight)
		: Radius(InRadius), Height(InHeight), StepHeight(InStepHeight)
	{
	}

	// All three dimensions above zero.
	bool IsValid() const { return Radius > 0.f && Height > 0.f && StepHeight > 0.f; }
	bool operator==(const FSmartObjectUserCapsuleParams& Other) const = default;

	// The "no capsule given" value of requests: the validation filter's capsule applies.
	static const FSmartObjectUserCapsuleParams Invalid;

	float Radius = 35.f;
	float Height = 180.f;
	float StepHeight = 50.f;
};

enum class ESmartObjectTraceType : uint8
{
	ByChannel,
	ByProfile,
	ByObjectTypes,
};
KENUM(ESmartObjectTraceType, ESmartObjectTraceType::ByChannel, ESmartObjectTraceType::ByProfile,
	ESmartObjectTraceType::ByObjectTypes)

// How one kind of trace (ground or transition) runs: by channel, by collision profile or by object types.
struct FSmartObjectTraceParams
{
	KSTRUCT(FSmartObjectTraceParams, KPROPERTY(Type), KPROPERTY(TraceChannel), KPROPERTY(CollisionProfileName),
		KPROPERTY(ObjectTypes), KPROPERTY(bTraceComplex))

	ESmartObjectTraceType Type = ESmartObjectTraceType::ByChannel;
	ECollisionChannel TraceChannel = ECC_Visibility;
	FName CollisionProfileName;
	TArray<uint8> ObjectTypes;
	bool bTraceComplex = false;
};

// A shape placed in the world, for overlap tests.
struct FSmartObjectAnnotationCollider
{
	FVector Location = FVector::ZeroVector;
	FQuat Rotation = FQuat::Identity;
	FCollisionShape CollisionShape;
};
