// FGameplayAbilitySpecHandle and FGameplayAbilityActorInfo: how a grant is named, and who an ability
// system acts for.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class AController;
class APlayerController;
class UAbilitySystemComponent;
class UMovementComponent;

struct FGameplayAbilitySpecHandle
{
	KSTRUCT(FGameplayAbilitySpecHandle, KPROPERTY(Handle))

	bool IsValid() const { return Handle != INDEX_NONE; }
	// A handle never handed out before in this process (thread-safe).
	static FGameplayAbilitySpecHandle GenerateNewHandle();
	FString ToString() const { return IsValid() ? FString::Printf(TEXT("%d"), Handle) : FString(TEXT("Invalid")); }

	bool operator==(const FGameplayAbilitySpecHandle& Other) const { return Handle == Other.Handle; }
	bool operator!=(const FGameplayAbilitySpecHandle& Other) const { return Handle != Other.Handle; }
	friend uint32 GetTypeHash(const FGameplayAbilitySpecHandle& SpecHandle) { return ::GetTypeHash(SpecHandle.Handle); }

	int32 Handle = INDEX_NONE;
};

// Who an ability system acts for: the actor that owns the component, the actor in the world that the
// abilities act through (often the same), the controller of that avatar (its player controller for a
// player) and the avatar's movement component.
struct FGameplayAbilityActorInfo
{
	TWeakObjectPtr<AActor> OwnerActor;
	TWeakObjectPtr<AActor> AvatarActor;
	TWeakObjectPtr<AController> Controller;
	TWeakObjectPtr<APlayerController> PlayerController;
	TWeakObjectPtr<UMovementComponent> MovementComponent;
	TWeakObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;

	// Fills everything from the two actors: the controller of the owner (or of a pawn avatar), its player
	// controller when it is one, and the avatar's first movement component.
	void InitFromActor(AActor* InOwnerActor, AActor* InAvatarActor, UAbilitySystemComponent* InAbilitySystemComponent);
	// The avatar changed (a pawn was possessed or respawned).
	void SetAvatarActor(AActor* InAvatarActor);
	void ClearActorInfo();

	// Whether this machine controls the owner: its player controller is local, or its pawn is locally
	// controlled, or (without a controller) this machine is the owning client (autonomous proxy) or the
	// authority of an actor no client controls.
	[[nodiscard]] bool IsLocallyControlled() const;
	// Locally controlled by a player (not an AI).
	[[nodiscard]] bool IsLocallyControlledPlayer() const;
	// Whether the owner actor is the network authority here.
	[[nodiscard]] bool IsNetAuthority() const;
};

