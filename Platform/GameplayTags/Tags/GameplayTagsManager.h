// UGameplayTagsManager: the registry of gameplay tags, as a tree of FGameplayTagNode.
//
// The manager is made on first Get(). It then registers every native tag object that exists
// (FNativeGameplayTag, see NativeGameplayTags.h) and the tags listed in the config file "GameplayTags"
// (Config/DefaultGameplayTags.ini), section "/Script/GameplayTags.GameplayTagsSettings", lines
//     +GameplayTagList=(Tag="A.B",DevComment="")
// Native tags made later are registered when they are made. Registering "A.B.C" also makes "A" and "A.B"
// (implicit tags); children of a node are kept in alphabetical order of their last segment.
//
// Thread rules: all functions are thread-safe; the tree is guarded by the recursive critical section
// that GetGameplayTagMapCritical returns, which callers hold while they walk nodes themselves.
// Leaves out: tag redirects, restricted tag files, per-plugin tag sources, editor tag editing, removal
// of tags (tags stay registered for the life of the program).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/SharedPointer.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Object.h"

#include <unordered_map>

class FGameplayTagNode
{
public:
	FGameplayTagNode(FName InSimpleName, FName InCompleteName, FGameplayTagNode* InParent);

	// The last segment ("Moose" for "Character.Animal.Moose").
	[[nodiscard]] FName GetSimpleTagName() const { return SimpleName; }
	[[nodiscard]] FName GetCompleteTagName() const { return CompleteTag.GetTagName(); }
	[[nodiscard]] const FGameplayTag& GetCompleteTag() const { return CompleteTag; }
	// This tag and all its parents.
	[[nodiscard]] const FGameplayTagContainer& GetSingleTagContainer() const { return TagWithParents; }
	[[nodiscard]] const TArray<TSharedPtr<FGameplayTagNode>>& GetChildTagNodes() const { return ChildTags; }
	[[nodiscard]] FGameplayTagNode* GetParentTagNode() const { return Parent; }
	[[nodiscard]] const FString& GetDevComment() const { return DevComment; }
	// Registered by name (natively or from config), not only as the parent of another tag.
	[[nodiscard]] bool IsExplicitTag() const { return bIsExplicitTag; }
	[[nodiscard]] bool IsNativeTag() const { return bIsNative; }

private:
	friend class UGameplayTagsManager;

	FName SimpleName;
	FGameplayTag CompleteTag;
	FGameplayTagNode* Parent;
	FGameplayTagContainer TagWithParents;
	TArray<TSharedPtr<FGameplayTagNode>> ChildTags;
	FString DevComment;
	bool bIsExplicitTag = false;
	bool bIsNative = false;
};

class UGameplayTagsManager : public UObject
{
	KCLASS(UGameplayTagsManager, UObject, KCLASS_PACKAGE("GameplayTags"))

	// The manager, made (and loaded) on first use.
	static UGameplayTagsManager& Get();
	static UGameplayTagsManager* GetIfAllocated();

	[[nodiscard]] FGameplayTag RequestGameplayTag(FName TagName, bool ErrorIfNotFound = true) const;
	[[nodiscard]] bool IsValidGameplayTagString(const FString& TagString, FString* OutError = nullptr) const;

	// Registers a tag (and its parents) from code; returns it, or the invalid tag for a malformed name.
	FGameplayTag AddNativeGameplayTag(FName TagName, const FString& DevComment = FString());
	// Registers the tags of a config section's "GameplayTagList" lines. Returns how many lines were read.
	int32 AddTagsFromConfig(const FString& ConfigFileName = TEXT("GameplayTags"),
		const FString& Section = TEXT("/Script/GameplayTags.GameplayTagsSettings"));

	[[nodiscard]] TSharedPtr<FGameplayTagNode> FindTagNode(const FGameplayTag& Tag) const;
	[[nodiscard]] TSharedPtr<FGameplayTagNode> FindTagNode(FName TagName) const;
	// The roots of the tree, in alphabetical order.
	[[nodiscard]] TArray<TSharedPtr<FGameplayTagNode>> GetRootTagNodes() const;

	[[nodiscard]] FGameplayTag RequestGameplayTagDirectParent(const FGameplayTag& Tag) const;
	// The tag and all its parents.
	[[nodiscard]] FGameplayTagContainer RequestGameplayTagParents(const FGameplayTag& Tag) const;
	// Every tag below Tag (not Tag itself), depth first.
	[[nodiscard]] FGameplayTagContainer RequestGameplayTagChildren(const FGameplayTag& Tag) const;
	// Every registered tag; with bOnlyIncludeExplicitTags, only tags registered by name.
	void RequestAllGameplayTags(FGameplayTagContainer& OutTags, bool bOnlyIncludeExplicitTags) const;

	// Guards the tag tree. Recursive; hold it while walking nodes.
	FCriticalSection& GetGameplayTagMapCritical() const { return GameplayTagMapCritical; }

private:
	FGameplayTagNode* AddTagInternal(FName TagName, const FString& DevComment, bool bNative);

	mutable FCriticalSection GameplayTagMapCritical;
	TArray<TSharedPtr<FGameplayTagNode>> RootNodes;
	std::unordered_map<uint32, TSharedPtr<FGameplayTagNode>> NodesByName;
};
