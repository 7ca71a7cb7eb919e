/*
 * Defines the log category, the shared invalid values and the nested text forms of the handles.
 */
#include "SmartObjects/SmartObjectTypes.h"

DEFINE_LOG_CATEGORY(LogSmartObject);

const FSmartObjectHandle FSmartObjectHandle::Invalid;
const FSmartObjectClaimHandle FSmartObjectClaimHandle::InvalidHandle;
const FSmartObjectUserCapsuleParams FSmartObjectUserCapsuleParams::Invalid(0.f, 0.f, 0.f);

FString FSmartObjectHandle::ToString() const
{
	return FString::Printf(TEXT("SO:%llu"), static_cast<unsigned long long>(ID));
}

FString FSmartObjectSlotHandle::ToString() const
{
	return FString::Printf(TEXT("%s slot %d"), *SmartObjectHandle.ToString(), SlotIndex);
}

// Slot 2 of object 7, claimed by user 5, reads "SO:7 slot 2 user 5".
FString FSmartObjectClaimHandle::ToString() const
{
	return FString::Printf(TEXT("%s user %u"), *SlotHandle.ToString(), UserHandle.ID);
}

