// Tags by name for the ability tests (registered natively on first use).
#pragma once

#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"

#include <initializer_list>

namespace AbilityTest
{
	inline FGameplayTag Tag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	inline FGameplayTagContainer Tags(std::initializer_list<const TCHAR*> Names)
	{
		FGameplayTagContainer Container;
		for (const TCHAR* Name : Names)
		{
			Container.AddTag(Tag(Name));
		}
		return Container;
	}
}
