/*
 * Keeps the tag tree in two linked forms: RootNodes with each node's ChildTags for walking, and
 * NodesByName for lookup by a name's comparison index. Get() builds the manager once, feeding
 * native tags and then config lines through AddTagInternal, the one place that creates nodes. The
 * Request and Find functions read the same tree under GameplayTagMapCritical, which they may take
 * twice on one thread. Nodes are not removed here, so a node's raw Parent pointer stays good as
 * long as the manager lives.
 */
#include "GameplayTags/Tags/GameplayTagsManager.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"
#include "Object/Reflection/PropertyText.h"
#include "Object/UObject/Package.h"

#include <atomic>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogGameplayTags, Log, All);

namespace
{
	// One "+GameplayTagList=(Tag="A.B",DevComment="...")" line of the tags config.
	struct FGameplayTagTableRow
	{
		KSTRUCT(FGameplayTagTableRow, KPROPERTY(Tag), KPROPERTY(DevComment))
		FName Tag;
		FString DevComment;
	};

	// Null until the first Get() has loaded native and config tags. The release store pairs with
	// the acquire loads, so a thread that sees the pointer also sees the filled tree.
	std::atomic<UGameplayTagsManager*> GManager{nullptr};
}

namespace Kestrune::GameplayTagsPrivate
{
	// The native tag list (NativeGameplayTags.cpp) registers its tags with a manager under this lock.
	void RegisterPendingNativeTags(UGameplayTagsManager& Manager);
}

FGameplayTagNode::FGameplayTagNode(FName InSimpleName, FName InCompleteName, FGameplayTagNode* InParent)
	: SimpleName(InSimpleName)
	, CompleteTag(InCompleteName)
	, Parent(InParent)
{
}

UGameplayTagsManager& UGameplayTagsManager::Get()
{
	// Fast path: once the manager is published, callers skip the once_flag.
	if (UGameplayTagsManager* Existing = GManager.load(std::memory_order_acquire))
	{
		return *Existing;
	}
	static std::once_flag Once;
	// Threads that arrive during loading wait here until it ends. Nothing called inside the lambda
	// may call Get(), because re-entering call_once on the same flag deadlocks; that is why the
	// manager is passed along as an argument.
	std::call_once(Once, []() {
		UGameplayTagsManager* Manager = NewObject<UGameplayTagsManager>(GetTransientPackage(), TEXT("GameplayTagsManager"));
		// GManager is a plain atomic pointer that garbage collection does not follow, so the root
		// set is what keeps the manager alive.
		Manager->AddToRoot();
		// Native tags first, then the config file; the manager is published only when both are in.
		Kestrune::GameplayTagsPrivate::RegisterPendingNativeTags(*Manager);
		Manager->AddTagsFromConfig();
		GManager.store(Manager, std::memory_order_release);
	});
	return *GManager.load(std::memory_order_acquire);
}

// Never creates the manager. It also returns null while another thread is still loading tags
// inside Get().
UGameplayTagsManager* UGameplayTagsManager::GetIfAllocated()
{
	return GManager.load(std::memory_order_acquire);
}

bool UGameplayTagsManager::IsValidGameplayTagString(const FString& TagString, FString* OutError) const
{
	return FGameplayTag::IsValidGameplayTagString(TagString, OutError);
}

// Looks up the exact complete name. An empty name returns the invalid tag without logging, even
// with ErrorIfNotFound, and the lock is released before an error is logged.
FGameplayTag UGameplayTagsManager::RequestGameplayTag(FName TagName, bool ErrorIfNotFound) const
{
	if (TagName.IsNone())
	{
		return FGameplayTag();
	}
	{
		FScopeLock Lock(&GameplayTagMapCritical);
		const auto It = NodesByName.find(TagName.GetComparisonIndex());
		if (It != NodesByName.end())
		{
			return It->second->GetCompleteTag();
		}
	}
	if (ErrorIfNotFound)
	{
		UE_LOG(LogGameplayTags, Error,
			TEXT("Requested Gameplay Tag %s was not found; tags must be registered natively or listed in the GameplayTags config"),
			*TagName.ToString());
	}
	return FGameplayTag();
}

FGameplayTag UGameplayTagsManager::AddNativeGameplayTag(FName TagName, const FString& DevComment)
{
	FGameplayTagNode* Node = AddTagInternal(TagName, DevComment, true);
	return Node ? Node->GetCompleteTag() : FGameplayTag();
}

// Walks the name segment by segment, reusing nodes that exist and creating the rest. "A.B.C" on an
// empty tree creates A, then A.B under it, then A.B.C, and only the last is marked explicit.
// Adding a known tag again returns its node, so repeated registration is harmless. Returns null
// only when the name fails validation.
FGameplayTagNode* UGameplayTagsManager::AddTagInternal(FName TagName, const FString& DevComment, bool bNative)
{
	const FString TagString = TagName.ToString();
	FString Reason;
	if (!FGameplayTag::IsValidGameplayTagString(TagString, &Reason))
	{
		UE_LOG(LogGameplayTags, Warning, TEXT("Gameplay tag \"%s\" is not valid (%s) and was not added"), *TagString, *Reason);
		return nullptr;
	}
	FScopeLock Lock(&GameplayTagMapCritical);
	TArray<FString> Segments;
	TagString.ParseIntoArray(Segments, TEXT("."), true);
	FGameplayTagNode* Parent = nullptr;
	FString CompleteName;
	FGameplayTagNode* Node = nullptr;
	for (int32 Index = 0; Index < Segments.Num(); ++Index)
	{
		if (Index > 0)
		{
			CompleteName += TEXT(".");
		}
		CompleteName += Segments[Index];
		const FName CompleteFName(CompleteName);
		const auto It = NodesByName.find(CompleteFName.GetComparisonIndex());
		if (It != NodesByName.end())
		{
			Node = It->second.Get();
		}
		else
		{
			// Only the last segment becomes the simple name; the map key is the complete name, so
			// "A.C" and "B.C" are separate nodes.
			TSharedPtr<FGameplayTagNode> NewNode = MakeShared<FGameplayTagNode>(FName(Segments[Index]), CompleteFName, Parent);
			// This tag first, then its parents: the node's own single-tag container.
			NewNode->TagWithParents.GameplayTags.Add(NewNode->GetCompleteTag());
			if (Parent)
			{
				// The parent's container already lists its whole chain, so one append is enough:
				// A.B holds [A.B, A], and A.B.C becomes [A.B.C, A.B, A]. This relies on parents
				// being created before their children.
				NewNode->TagWithParents.GameplayTags.Append(Parent->TagWithParents.GameplayTags);
			}
			TArray<TSharedPtr<FGameplayTagNode>>& Siblings = Parent ? Parent->ChildTags : RootNodes;
			int32 Insert = 0;
			// Stops at the first sibling that does not sort before the new name. With Fire and
			// Water present, Ice passes Fire and is inserted at index 1.
			while (Insert < Siblings.Num() && Siblings[Insert]->GetSimpleTagName().Compare(NewNode->GetSimpleTagName()) < 0)
			{
				++Insert;
			}
			Siblings.Insert(NewNode, Insert);
			NodesByName.emplace(CompleteFName.GetComparisonIndex(), NewNode);
			Node = NewNode.Get();
		}
		Parent = Node;
	}
	if (Node)
	{
		Node->bIsExplicitTag = true;
		// Once native, a tag stays native, even if a config line names it later.
		Node->bIsNative = Node->bIsNative || bNative;
		// The first non-empty comment wins. Native tags known at start-up load first, so theirs
		// take precedence over the config's.
		if (Node->DevComment.IsEmpty())
		{
			Node->DevComment = DevComment;
		}
	}
	return Node;
}

// A malformed line is logged and skipped without stopping the rest. The result counts accepted
// lines, not new tags, so a line repeating a known tag still counts.
int32 UGameplayTagsManager::AddTagsFromConfig(const FString& ConfigFileName, const FString& Section)
{
	if (GConfig == nullptr)
	{
		UE_LOG(LogGameplayTags, Warning, TEXT("No config system: gameplay tags from %s were not read"), *ConfigFileName);
		return 0;
	}
	TArray<FString> Lines;
	GConfig->GetArray(*Section, TEXT("GameplayTagList"), Lines, ConfigFileName);
	int32 Read = 0;
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		FGameplayTagTableRow Row;
		FString Error;
		if (!FPropertyText::ImportStructText(FGameplayTagTableRow::StaticStruct(), Lines[Index], &Row, &Error) || Row.Tag.IsNone())
		{
			// Entries are numbered from 1 in the log. An empty Error means the text parsed but
			// gave no Tag.
			UE_LOG(LogGameplayTags, Warning, TEXT("%s [%s] GameplayTagList entry %d (%s) was skipped: %s"), *ConfigFileName, *Section,
				Index + 1, *Lines[Index], Error.IsEmpty() ? TEXT("no Tag") : *Error);
			continue;
		}
		if (AddTagInternal(Row.Tag, Row.DevComment, false))
		{
			++Read;
		}
	}
	return Read;
}

TSharedPtr<FGameplayTagNode> UGameplayTagsManager::FindTagNode(const FGameplayTag& Tag) const
{
	return FindTagNode(Tag.GetTagName());
}

// The returned shared pointer keeps the node alive, but its child list can still grow, so hold the
// critical section while walking it.
TSharedPtr<FGameplayTagNode> UGameplayTagsManager::FindTagNode(FName TagName) const
{
	if (TagName.IsNone())
	{
		return nullptr;
	}
	FScopeLock Lock(&GameplayTagMapCritical);
	const auto It = NodesByName.find(TagName.GetComparisonIndex());
	return It != NodesByName.end() ? It->second : nullptr;
}

TArray<TSharedPtr<FGameplayTagNode>> UGameplayTagsManager::GetRootTagNodes() const
{
	FScopeLock Lock(&GameplayTagMapCritical);
	return RootNodes;
}

FGameplayTag UGameplayTagsManager::RequestGameplayTagDirectParent(const FGameplayTag& Tag) const
{
	FScopeLock Lock(&GameplayTagMapCritical);
	// FindTagNode takes the same lock again, which works only because the critical section is
	// recursive.
	const TSharedPtr<FGameplayTagNode> Node = FindTagNode(Tag);
	if (Node && Node->GetParentTagNode())
	{
		return Node->GetParentTagNode()->GetCompleteTag();
	}
	return FGameplayTag();
}

FGameplayTagContainer UGameplayTagsManager::RequestGameplayTagParents(const FGameplayTag& Tag) const
{
	const TSharedPtr<FGameplayTagNode> Node = FindTagNode(Tag);
	// The container is filled before the node enters the map and is not changed afterwards, so it
	// can be copied without the lock.
	return Node ? Node->GetSingleTagContainer() : FGameplayTagContainer();
}

FGameplayTagContainer UGameplayTagsManager::RequestGameplayTagChildren(const FGameplayTag& Tag) const
{
	FGameplayTagContainer Children;
	FScopeLock Lock(&GameplayTagMapCritical);
	const TSharedPtr<FGameplayTagNode> Node = FindTagNode(Tag);
	if (!Node)
	{
		return Children;
	}
	// A lambda cannot name itself, so it receives itself as Self in order to recurse.
	auto Visit = [&Children](auto& Self, const FGameplayTagNode& Current) -> void {
		for (const TSharedPtr<FGameplayTagNode>& Child : Current.GetChildTagNodes())
		{
			Children.GameplayTags.Add(Child->GetCompleteTag());
			Self(Self, *Child);
		}
	};
	Visit(Visit, *Node);
	// Every child's parents are the node, its parents and other children: all explicit or above.
	for (const FGameplayTag& Parent : Node->GetSingleTagContainer().GameplayTags)
	{
		// For A.B with a child A.B.C, GameplayTags gets A.B.C and ParentTags gets A.B and A.
		Children.ParentTags.Add(Parent);
	}
	return Children;
}

void UGameplayTagsManager::RequestAllGameplayTags(FGameplayTagContainer& OutTags, bool bOnlyIncludeExplicitTags) const
{
	FScopeLock Lock(&GameplayTagMapCritical);
	auto Visit = [&](auto& Self, const FGameplayTagNode& Node) -> void {
		// An implicit node is left out but its children are still visited, so an explicit A.B is
		// found below an implicit A.
		if (!bOnlyIncludeExplicitTags || Node.IsExplicitTag())
		{
			// Adds to whatever OutTags already holds, hence the check for duplicates.
			OutTags.GameplayTags.AddUnique(Node.GetCompleteTag());
		}
		for (const TSharedPtr<FGameplayTagNode>& Child : Node.GetChildTagNodes())
		{
			Self(Self, *Child);
		}
	};
	for (const TSharedPtr<FGameplayTagNode>& Root : RootNodes)
	{
		Visit(Visit, *Root);
	}
	// The walk wrote GameplayTags directly, so the parent list has to be rebuilt from it.
	OutTags.FillParentTags();
}
