// UGX_UIVisibilityComponent: the player state's record of which UI is visible, as a replicated container
// of gameplay tags (one tag per widget). Every change, made here or received by replication, is
// broadcast with the whole container through OnVisibleUIGameplayTagsChanged.
//
// The console commands "GX.UI.VisibilitySubsystem.Add" / ".Remove" (registered with the module's
// console objects) change the container of the world's first player's state.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/GameFrameworkComponent.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class UWorld;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnVisibleUIGameplayTagsChanged, const FGameplayTagContainer&, VisibleUIGameplayTags);

class UGX_UIVisibilityComponent : public UPlayerStateComponent
{
	KCLASS_DECLARE(UGX_UIVisibilityComponent, UPlayerStateComponent)

public:
	UGX_UIVisibilityComponent();

	FOnVisibleUIGameplayTagsChanged OnVisibleUIGameplayTagsChanged;

	const FGameplayTagContainer& GetVisibleUIGameplayTags() const { return VisibleUIGameplayTags; }
	// Adds (removes) the tag and broadcasts the change; the empty tag changes nothing.
	void AddVisibleUIGameplayTag(const FGameplayTag& Tag);
	void RemoveVisibleUIGameplayTag(const FGameplayTag& Tag);
	void BroadcastVisibleUIGameplayTagsChanged();

	// Handlers of "GX.UI.VisibilitySubsystem.Add" and "GX.UI.VisibilitySubsystem.Remove": the tag named by
	// the first argument goes into (out of) the container of the world's first player controller's
	// Kestrune player state. Without an argument, a world or such a player state they do nothing; a name
	// that is not a registered tag is reported by the tag manager and changes nothing.
	static void HandleAddCommand(const TArray<FString>& Args, UWorld* World);
	static void HandleRemoveCommand(const TArray<FString>& Args, UWorld* World);

protected:
	FGameplayTagContainer VisibleUIGameplayTags;

private:
	void OnRep_VisibleUIGameplayTags();
};
