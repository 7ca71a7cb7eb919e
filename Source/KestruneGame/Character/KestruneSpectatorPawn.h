// AKestruneSpectatorPawn: the project's spectator: a flying default pawn that is a location-generation
// source (the world generates around it) and owns the tags set on its class defaults.
// Game thread only.
#pragma once

#include "Engine/GameFramework/DefaultPawn.h"
#include "GameplayTags/Tags/GameplayTagAssetInterface.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class UGX_LocationGenSource;

class AKestruneSpectatorPawn : public ADefaultPawn, public IGameplayTagAssetInterface
{
	KCLASS_DECLARE(AKestruneSpectatorPawn, ADefaultPawn)

public:
	AKestruneSpectatorPawn();

	UGX_LocationGenSource* LocationGenSource = nullptr;
	FGameplayTagContainer OwnedTags;

	// Replaces TagContainer with OwnedTags.
	void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override { TagContainer = OwnedTags; }
};
