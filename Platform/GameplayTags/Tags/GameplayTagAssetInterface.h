// IGameplayTagAssetInterface: an object that owns gameplay tags answers which, and tag queries against
// those owned tags. Implementers supply GetOwnedGameplayTags; the three tests are built on it (parent
// tags match, as FGameplayTagContainer::HasTag does).
// Leaves out: the script-callable wrappers of the engine (the tests here are the native forms).
#pragma once

#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Interface.h"

class UGameplayTagAssetInterface : public UInterface
{
	KINTERFACE(UGameplayTagAssetInterface, IGameplayTagAssetInterface)
};

class IGameplayTagAssetInterface
{
	KINTERFACE_BODY(IGameplayTagAssetInterface, UGameplayTagAssetInterface)

public:
	// Fills TagContainer with the tags the object owns (what the container held before is the
	// implementer's to keep or replace).
	virtual void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const = 0;

	virtual bool HasMatchingGameplayTag(FGameplayTag TagToCheck) const
	{
		FGameplayTagContainer Owned;
		GetOwnedGameplayTags(Owned);
		return Owned.HasTag(TagToCheck);
	}
	virtual bool HasAllMatchingGameplayTags(const FGameplayTagContainer& TagContainer) const
	{
		FGameplayTagContainer Owned;
		GetOwnedGameplayTags(Owned);
		return Owned.HasAll(TagContainer);
	}
	virtual bool HasAnyMatchingGameplayTags(const FGameplayTagContainer& TagContainer) const
	{
		FGameplayTagContainer Owned;
		GetOwnedGameplayTags(Owned);
		return Owned.HasAny(TagContainer);
	}
};
