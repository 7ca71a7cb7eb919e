/*
 * Tracks live native tag objects in a process-wide list and passes their names to the tag manager.
 * Objects built before the manager exists wait in the list until RegisterPendingNativeTags; later
 * ones register from their own constructor. List.Manager, guarded by the list's mutex, decides
 * between the two.
 */
#include "GameplayTags/Tags/NativeGameplayTags.h"

#include "GameplayTags/Tags/GameplayTagsManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
	// Native tag objects alive now. Constructed on first use, so tags defined at static initialisation
	// in any order find it; never destroyed, so tags destroyed at exit still find it.
	struct FNativeTagList
	{
		std::mutex Mutex;
		std::vector<const FNativeGameplayTag*> Tags;
		UGameplayTagsManager* Manager = nullptr;
	};

	FNativeTagList& GetNativeTagList()
	{
		static FNativeTagList* List = new FNativeTagList();
		return *List;
	}
}

namespace Kestrune::GameplayTagsPrivate
{
	void RegisterPendingNativeTags(UGameplayTagsManager& Manager)
	{
		FNativeTagList& List = GetNativeTagList();
		// Held across both the loop and the Manager assignment, so a tag built on another thread
		// is either in the list already or sees Manager set; none falls between. The mutex is not
		// recursive, so registering a tag must not construct another native tag.
		std::lock_guard<std::mutex> Lock(List.Mutex);
		for (const FNativeGameplayTag* Tag : List.Tags)
		{
			Manager.AddNativeGameplayTag(Tag->GetTagName(), Tag->GetDevComment());
		}
		List.Manager = &Manager;
	}
}

FNativeGameplayTag::FNativeGameplayTag(FName InPluginName, FName InModuleName, FName InTagName, const FString& InDevComment)
	: PluginName(InPluginName)
	, ModuleName(InModuleName)
	, TagName(InTagName)
	, DevComment(InDevComment)
{
	FNativeTagList& List = GetNativeTagList();
	std::lock_guard<std::mutex> Lock(List.Mutex);
	List.Tags.push_back(this);
	if (List.Manager)
	{
		List.Manager->AddNativeGameplayTag(TagName, DevComment);
	}
}

FNativeGameplayTag::~FNativeGameplayTag()
{
	FNativeTagList& List = GetNativeTagList();
	std::lock_guard<std::mutex> Lock(List.Mutex);
	// Removes only the object's entry; the manager keeps the tag.
	List.Tags.erase(std::remove(List.Tags.begin(), List.Tags.end(), this), List.Tags.end());
}

FGameplayTag FNativeGameplayTag::GetTag() const
{
	// Looks the tag up by name on each call, and the first call may create the manager.
	return UGameplayTagsManager::Get().RequestGameplayTag(TagName, true);
}

TArray<const FNativeGameplayTag*> FNativeGameplayTag::GetRegisteredNativeTags()
{
	FNativeTagList& List = GetNativeTagList();
	std::lock_guard<std::mutex> Lock(List.Mutex);
	TArray<const FNativeGameplayTag*> Result;
	for (const FNativeGameplayTag* Tag : List.Tags)
	{
		Result.Add(Tag);
	}
	return Result;
}
