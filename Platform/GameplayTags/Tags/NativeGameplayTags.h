// FNativeGameplayTag: a tag defined in code, registered with the tag manager for the life of the object.
//
//     UE_DECLARE_GAMEPLAY_TAG_EXTERN(TAG_UI_Layer_Modal)             // in a header
//     UE_DEFINE_GAMEPLAY_TAG(TAG_UI_Layer_Modal, "UI.Layer.Modal")   // in the .cpp
//
// Each object adds itself to a list when it is constructed; the manager registers the whole list when it
// is made and each later object at once. A static library drops object files that nothing references,
// so a module keeps its tag definitions alive by calling into their .cpp from its start-up (for example
// a RegisterNativeTags() function there) before it needs the tags.
// Leaves out: unregistering tags when a module unloads (tags stay registered).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

#ifndef UE_MODULE_NAME
#define UE_MODULE_NAME "KestruneGame"
#endif
#ifndef UE_PLUGIN_NAME
#define UE_PLUGIN_NAME ""
#endif

class FNativeGameplayTag
{
public:
	FNativeGameplayTag(FName InPluginName, FName InModuleName, FName InTagName, const FString& InDevComment);
	~FNativeGameplayTag();
	FNativeGameplayTag(const FNativeGameplayTag&) = delete;
	FNativeGameplayTag& operator=(const FNativeGameplayTag&) = delete;

	// The registered tag (registering the manager's tags first if the manager is not made yet).
	[[nodiscard]] FGameplayTag GetTag() const;
	operator FGameplayTag() const { return GetTag(); }

	[[nodiscard]] FName GetTagName() const { return TagName; }
	[[nodiscard]] FName GetModuleName() const { return ModuleName; }
	[[nodiscard]] FName GetPluginName() const { return PluginName; }
	[[nodiscard]] const FString& GetDevComment() const { return DevComment; }

	// Every native tag object alive now, in construction order.
	static TArray<const FNativeGameplayTag*> GetRegisteredNativeTags();

private:
	FName PluginName;
	FName ModuleName;
	FName TagName;
	FString DevComment;
};

#define UE_DECLARE_GAMEPLAY_TAG_EXTERN(TagName) extern FNativeGameplayTag TagName;
#define UE_DEFINE_GAMEPLAY_TAG(TagName, Tag) \
	FNativeGameplayTag TagName(FName(TEXT(UE_PLUGIN_NAME)), FName(TEXT(UE_MODULE_NAME)), FName(TEXT(Tag)), FString());
#define UE_DEFINE_GAMEPLAY_TAG_COMMENT(TagName, Tag, Comment) \
	FNativeGameplayTag TagName(FName(TEXT(UE_PLUGIN_NAME)), FName(TEXT(UE_MODULE_NAME)), FName(TEXT(Tag)), FString(TEXT(Comment)));
#define UE_DEFINE_GAMEPLAY_TAG_STATIC(TagName, Tag) \
	static FNativeGameplayTag TagName(FName(TEXT(UE_PLUGIN_NAME)), FName(TEXT(UE_MODULE_NAME)), FName(TEXT(Tag)), FString());
