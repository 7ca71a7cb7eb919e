// Gameplay interactions: state trees that play out what a user does at a claimed smart-object slot.
// This header holds their vocabulary: why an interaction was aborted (handed to the tree as its
// "AbortContext"), the slot state record that names the slot's current user actor, and
// `LogGameplayInteractions`.
// Game thread only.
#pragma once

#include "Core/Logging/Log.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "SmartObjects/SmartObjectDefinition.h"

DECLARE_LOG_CATEGORY_EXTERN(LogGameplayInteractions, Warning, All);

enum class EGameplayInteractionAbortReason : uint8
{
	Unset,
	// Asked from outside the interaction (RequestAbort).
	ExternalAbort,
	// The interaction's own world took the slot away (the smart object went).
	InternalAbort,
};
KENUM(EGameplayInteractionAbortReason, EGameplayInteractionAbortReason::Unset, EGameplayInteractionAbortReason::ExternalAbort,
	EGameplayInteractionAbortReason::InternalAbort)

struct FGameplayInteractionAbortContext
{
	KSTRUCT(FGameplayInteractionAbortContext, KPROPERTY(Reason))

	EGameplayInteractionAbortReason Reason = EGameplayInteractionAbortReason::Unset;
	bool operator==(const FGameplayInteractionAbortContext& Other) const = default;
};

// A slot's record of who is interacting with it: set when an interaction starts on the slot, cleared when
// it stops. Slot definitions that run interactions carry it among their data records.
struct FGameplayInteractionSlotUserData : FSmartObjectSlotStateData
{
	KSTRUCT_DERIVED(FGameplayInteractionSlotUserData, FSmartObjectSlotStateData)

	TWeakObjectPtr<AActor> UserActor;
};

namespace GameplayInteractions
{
	// Registers the gameplay-interaction classes and record types by name. Idempotent.
	void RegisterClasses();
}
