// The tag set every gameplay-tag test runs against: native tags defined in the test program plus a
// tags config file in a temporary project folder, loaded once by the first test that asks.
#pragma once

#include "Core/Logging/LogCapture.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"

UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Test_UI_Layer_Modal)
UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_Test_Triggers_Gather)

namespace GameplayTagTest
{
	// Loads the manager (once) and returns it.
	UGameplayTagsManager& Manager();
	// The log lines recorded while the manager loaded.
	const FString& LoadLog();
	// The registered tag of that name (fails the test when it is not registered).
	FGameplayTag Tag(const TCHAR* Name);
	FGameplayTagContainer Tags(std::initializer_list<const TCHAR*> Names);
}
