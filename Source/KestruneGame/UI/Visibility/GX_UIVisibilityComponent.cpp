/*
 * Holds the visible-UI tags and announces them by two paths: a local add or remove broadcasts
 * directly, and a replicated update broadcasts through the rep-notify. The console handlers look
 * up the first player's component and then use the same add and remove methods.
 */
#include "KestruneGame/UI/Visibility/GX_UIVisibilityComponent.h"

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "KestruneGame/Player/KestrunePlayerState.h"

// Names OnRep_VisibleUIGameplayTags as the handler for received updates; without it listeners on a
// client would not learn of changes made on the server.
KCLASS_DEFINE(UGX_UIVisibilityComponent,
	KPROPERTY_REPNOTIFY(VisibleUIGameplayTags, OnRep_VisibleUIGameplayTags))

UGX_UIVisibilityComponent::UGX_UIVisibilityComponent()
{
	SetIsReplicated(true);
}

void UGX_UIVisibilityComponent::AddVisibleUIGameplayTag(const FGameplayTag& Tag)
{
	if (!Tag.IsValid())
	{
		return;
	}
	VisibleUIGameplayTags.AddTag(Tag);
	// The broadcast does not depend on the container having changed, so adding a tag that is
	// already present still notifies listeners.
	BroadcastVisibleUIGameplayTagsChanged();
}

void UGX_UIVisibilityComponent::RemoveVisibleUIGameplayTag(const FGameplayTag& Tag)
{
	if (!Tag.IsValid())
	{
		return;
	}
	VisibleUIGameplayTags.RemoveTag(Tag);
	BroadcastVisibleUIGameplayTagsChanged();
}

void UGX_UIVisibilityComponent::BroadcastVisibleUIGameplayTagsChanged()
{
	OnVisibleUIGameplayTagsChanged.Broadcast(VisibleUIGameplayTags);
}

void UGX_UIVisibilityComponent::OnRep_VisibleUIGameplayTags()
{
	BroadcastVisibleUIGameplayTagsChanged();
}

namespace
{
	// The visibility component of the world's first player's Kestrune player state, when the command has
	// a tag name to work with.
	UGX_UIVisibilityComponent* FindCommandTarget(const TArray<FString>& Args, UWorld* World)
	{
		// The order matters: Args[0] may be read only once the array is known not to be empty.
		if (Args.IsEmpty() || Args[0].IsEmpty() || !World)
		{
			return nullptr;
		}
		const APlayerController* Controller = World->GetFirstPlayerController();
		AKestrunePlayerState* State = Controller ? Cast<AKestrunePlayerState>(Controller->GetPlayerState()) : nullptr;
		return IsValid(State) ? State->GetUIVisibilityComponent() : nullptr;
	}
}

void UGX_UIVisibilityComponent::HandleAddCommand(const TArray<FString>& Args, UWorld* World)
{
	if (UGX_UIVisibilityComponent* Visibility = FindCommandTarget(Args, World))
	{
		// An unregistered name yields an invalid tag, which the method's own check drops without a
		// broadcast.
		Visibility->AddVisibleUIGameplayTag(FGameplayTag::RequestGameplayTag(FName(*Args[0])));
	}
}

void UGX_UIVisibilityComponent::HandleRemoveCommand(const TArray<FString>& Args, UWorld* World)
{
	if (UGX_UIVisibilityComponent* Visibility = FindCommandTarget(Args, World))
	{
		Visibility->RemoveVisibleUIGameplayTag(FGameplayTag::RequestGameplayTag(FName(*Args[0])));
	}
}
