// FGameplayTag, FGameplayTagContainer and FGameplayTagQuery.
//
// A tag is a registered hierarchical name ("Character.Animal.Moose"). MatchesTag is hierarchical
// ("A.B.C" matches "A.B" and "A"), MatchesTagExact is not. A container holds explicit tags plus the
// parents of each, so hierarchical Has* tests need no lookups. Both are reflected structs: JSON writes a
// tag as its string and a container as an array of strings; config text reads (TagName="A.B") or the
// bare tag, and (GameplayTags=((TagName="A"),(TagName="B"))) for containers.
//
// Thread rules: tags and containers are values; reading tags registered before is thread-safe.
// Leaves out: tag redirects, net serialisation by index, the query editor's description building.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/Class.h"

#include <vector>

struct FGameplayTagContainer;

struct FGameplayTag
{
	KSTRUCT(FGameplayTag, KPROPERTY(TagName), KSTRUCT_CODECS(&FGameplayTag::ExportTextItem, &FGameplayTag::ImportTextItem,
												  &FGameplayTag::ToJson, &FGameplayTag::FromJson))

	FGameplayTag() = default;

	// The registered tag of that name; an invalid tag (and, with ErrorIfNotFound, an error in the log)
	// when no such tag is registered.
	static FGameplayTag RequestGameplayTag(FName TagName, bool ErrorIfNotFound = true);
	// Whether the string is a well-formed tag name; OutError says why not.
	static bool IsValidGameplayTagString(const FString& TagString, FString* OutError = nullptr);

	static const FGameplayTag EmptyTag;

	[[nodiscard]] bool IsValid() const { return !TagName.IsNone(); }
	[[nodiscard]] FName GetTagName() const { return TagName; }
	[[nodiscard]] FString ToString() const { return TagName.ToString(); }

	// "A.B.C".MatchesTag("A.B") is true; "A.B".MatchesTag("A.B.C") is false. Invalid tags match nothing.
	[[nodiscard]] bool MatchesTag(const FGameplayTag& TagToCheck) const;
	[[nodiscard]] bool MatchesTagExact(const FGameplayTag& TagToCheck) const { return TagToCheck.IsValid() && TagName == TagToCheck.TagName; }
	[[nodiscard]] bool MatchesAny(const FGameplayTagContainer& Container) const;
	[[nodiscard]] bool MatchesAnyExact(const FGameplayTagContainer& Container) const;

	// "A.B" for "A.B.C"; invalid for a root tag.
	[[nodiscard]] FGameplayTag RequestDirectParent() const;
	// This tag and all its parents.
	[[nodiscard]] FGameplayTagContainer GetGameplayTagParents() const;
	[[nodiscard]] FGameplayTagContainer GetSingleTagContainer() const;

	bool operator==(const FGameplayTag& Other) const { return TagName == Other.TagName; }
	bool operator!=(const FGameplayTag& Other) const { return TagName != Other.TagName; }
	// Alphabetical, ignoring case.
	bool operator<(const FGameplayTag& Other) const { return TagName.LexicalLess(Other.TagName); }
	friend uint32 GetTypeHash(const FGameplayTag& Tag) { return GetTypeHash(Tag.TagName); }

private:
	friend class UGameplayTagsManager;
	friend class FGameplayTagNode;
	friend struct FGameplayTagContainer;
	explicit FGameplayTag(FName InTagName) : TagName(InTagName) {}

	static FString ExportTextItem(const void* Value);
	static bool ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError);
	static void ToJson(const void* Value, nlohmann::json& OutJson);
	static bool FromJson(const nlohmann::json& Json, void* Value, FString* OutError);

	FName TagName;
};

struct FGameplayTagContainer
{
	KSTRUCT(FGameplayTagContainer, KPROPERTY(GameplayTags),
		KSTRUCT_CODECS(&FGameplayTagContainer::ExportTextItem, &FGameplayTagContainer::ImportTextItem, &FGameplayTagContainer::ToJson,
			&FGameplayTagContainer::FromJson))

	FGameplayTagContainer() = default;
	explicit FGameplayTagContainer(const FGameplayTag& Tag) { AddTag(Tag); }
	static FGameplayTagContainer CreateFromArray(const TArray<FGameplayTag>& Tags);

	static const FGameplayTagContainer EmptyContainer;

	// Adds a valid tag that is not there yet (with its parents).
	void AddTag(const FGameplayTag& Tag);
	void AddTagFast(const FGameplayTag& Tag) { AddTag(Tag); }
	// Adds Tag unless a more specific tag of it is already there; removes the tag's parents that were
	// explicit (keeps only leaves). True when the tag was added.
	bool AddLeafTag(const FGameplayTag& Tag);
	void AppendTags(const FGameplayTagContainer& Other);
	// True when the tag was explicitly in the container. Parent tags are rebuilt.
	bool RemoveTag(const FGameplayTag& Tag);
	void RemoveTags(const FGameplayTagContainer& Other);
	void Reset() { GameplayTags.Reset(); ParentTags.Reset(); }

	// Hierarchical: the tag or one of its children is in the container.
	[[nodiscard]] bool HasTag(const FGameplayTag& Tag) const;
	[[nodiscard]] bool HasTagExact(const FGameplayTag& Tag) const;
	// False for an empty Other.
	[[nodiscard]] bool HasAny(const FGameplayTagContainer& Other) const;
	[[nodiscard]] bool HasAnyExact(const FGameplayTagContainer& Other) const;
	// True for an empty Other.
	[[nodiscard]] bool HasAll(const FGameplayTagContainer& Other) const;
	[[nodiscard]] bool HasAllExact(const FGameplayTagContainer& Other) const;
	// The tags of this container that match (hierarchically / exactly) any tag of Other.
	[[nodiscard]] FGameplayTagContainer Filter(const FGameplayTagContainer& Other) const;
	[[nodiscard]] FGameplayTagContainer FilterExact(const FGameplayTagContainer& Other) const;
	[[nodiscard]] bool MatchesQuery(const struct FGameplayTagQuery& Query) const;

	[[nodiscard]] int32 Num() const { return GameplayTags.Num(); }
	[[nodiscard]] bool IsEmpty() const { return GameplayTags.IsEmpty(); }
	[[nodiscard]] bool IsValid() const { return !IsEmpty(); }
	[[nodiscard]] bool IsValidIndex(int32 Index) const { return GameplayTags.IsValidIndex(Index); }
	[[nodiscard]] FGameplayTag GetByIndex(int32 Index) const { return IsValidIndex(Index) ? GameplayTags[Index] : FGameplayTag(); }
	[[nodiscard]] FGameplayTag First() const { return GetByIndex(0); }
	[[nodiscard]] FGameplayTag Last() const { return GetByIndex(Num() - 1); }
	[[nodiscard]] const TArray<FGameplayTag>& GetGameplayTagArray() const { return GameplayTags; }
	void GetGameplayTagArray(TArray<FGameplayTag>& Out) const { Out = GameplayTags; }
	// The explicit tags and all their parents.
	[[nodiscard]] FGameplayTagContainer GetGameplayTagParents() const;
	// "A.B, C" (explicit tags).
	[[nodiscard]] FString ToStringSimple() const;
	[[nodiscard]] FString ToString() const { return ToStringSimple(); }

	auto begin() const { return GameplayTags.begin(); }
	auto end() const { return GameplayTags.end(); }

	// Same explicit tags, in any order.
	bool operator==(const FGameplayTagContainer& Other) const;
	bool operator!=(const FGameplayTagContainer& Other) const { return !(*this == Other); }

	// Rebuilds ParentTags from GameplayTags (after GameplayTags was written directly, as loading does).
	void FillParentTags();

private:
	friend class UGameplayTagsManager;
	// Keeps its explicit tags in add order and rebuilds the parents only when the container is read.
	friend struct FGameplayTagCountContainer;

	static FString ExportTextItem(const void* Value);
	static bool ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError);
	static void ToJson(const void* Value, nlohmann::json& OutJson);
	static bool FromJson(const nlohmann::json& Json, void* Value, FString* OutError);

	TArray<FGameplayTag> GameplayTags;
	// Parents of the explicit tags that are not explicit themselves.
	TArray<FGameplayTag> ParentTags;
};

enum class EGameplayTagQueryExprType : uint8
{
	Undefined = 0,
	AnyTagsMatch,
	AllTagsMatch,
	NoTagsMatch,
	AnyExprMatch,
	AllExprMatch,
	NoExprMatch,
	AnyTagsExactMatch,
	AllTagsExactMatch,
};

// One node of a query: a test over a tag set or over sub-expressions. Built fluently:
//   FGameplayTagQueryExpression().AllExprMatch().AddExpr(FGameplayTagQueryExpression().AnyTagsMatch().AddTag(A))
struct FGameplayTagQueryExpression
{
	FGameplayTagQueryExpression& AnyTagsMatch() { ExprType = EGameplayTagQueryExprType::AnyTagsMatch; return *this; }
	FGameplayTagQueryExpression& AllTagsMatch() { ExprType = EGameplayTagQueryExprType::AllTagsMatch; return *this; }
	FGameplayTagQueryExpression& NoTagsMatch() { ExprType = EGameplayTagQueryExprType::NoTagsMatch; return *this; }
	FGameplayTagQueryExpression& AnyTagsExactMatch() { ExprType = EGameplayTagQueryExprType::AnyTagsExactMatch; return *this; }
	FGameplayTagQueryExpression& AllTagsExactMatch() { ExprType = EGameplayTagQueryExprType::AllTagsExactMatch; return *this; }
	FGameplayTagQueryExpression& AnyExprMatch() { ExprType = EGameplayTagQueryExprType::AnyExprMatch; return *this; }
	FGameplayTagQueryExpression& AllExprMatch() { ExprType = EGameplayTagQueryExprType::AllExprMatch; return *this; }
	FGameplayTagQueryExpression& NoExprMatch() { ExprType = EGameplayTagQueryExprType::NoExprMatch; return *this; }
	FGameplayTagQueryExpression& AddTag(const FGameplayTag& Tag) { TagSet.Add(Tag); return *this; }
	FGameplayTagQueryExpression& AddTags(const FGameplayTagContainer& Tags) { TagSet.Append(Tags.GetGameplayTagArray()); return *this; }
	FGameplayTagQueryExpression& AddExpr(const FGameplayTagQueryExpression& Expr) { ExprSet.push_back(Expr); return *this; }

	[[nodiscard]] bool UsesTagSet() const;
	[[nodiscard]] bool Matches(const FGameplayTagContainer& Tags) const;

	EGameplayTagQueryExprType ExprType = EGameplayTagQueryExprType::Undefined;
	TArray<FGameplayTag> TagSet;
	// std::vector: it may hold the type being defined.
	std::vector<FGameplayTagQueryExpression> ExprSet;
};

// A tree of expressions evaluated against a container. Empty sets follow the usual logic: any-of-none
// is false, all-of-none and none-of-none are true. An empty query matches nothing.
struct FGameplayTagQuery
{
	static FGameplayTagQuery BuildQuery(const FGameplayTagQueryExpression& RootExpression, const FString& Description = FString());
	static FGameplayTagQuery MakeQuery_MatchAnyTags(const FGameplayTagContainer& Tags);
	static FGameplayTagQuery MakeQuery_MatchAllTags(const FGameplayTagContainer& Tags);
	static FGameplayTagQuery MakeQuery_MatchNoTags(const FGameplayTagContainer& Tags);
	static FGameplayTagQuery MakeQuery_ExactMatchAnyTags(const FGameplayTagContainer& Tags);
	static FGameplayTagQuery MakeQuery_ExactMatchAllTags(const FGameplayTagContainer& Tags);
	static FGameplayTagQuery MakeQuery_MatchTag(const FGameplayTag& Tag);

	static const FGameplayTagQuery EmptyQuery;

	[[nodiscard]] bool Matches(const FGameplayTagContainer& Tags) const;
	[[nodiscard]] bool IsEmpty() const { return !bHasRoot; }
	void Clear() { *this = FGameplayTagQuery(); }
	[[nodiscard]] const FString& GetDescription() const { return Description; }
	[[nodiscard]] const FGameplayTagQueryExpression& GetRootExpression() const { return Root; }

private:
	FGameplayTagQueryExpression Root;
	FString Description;
	bool bHasRoot = false;
};
