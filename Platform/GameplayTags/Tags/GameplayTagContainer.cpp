/*
 * Implements hierarchical name tags, sets of them and boolean queries over those sets, with text
 * and JSON conversion. Lookups by name go through UGameplayTagsManager, while comparing two tags
 * works on their names alone. A container keeps two arrays in step: GameplayTags holds what was
 * added, ParentTags the ancestors derived from it, and hierarchical tests read both. Code that
 * writes GameplayTags directly must call FillParentTags before such a test. Text and JSON input
 * both resolve names through ResolveTagName and fill containers with AddTag, so loaded data
 * follows the same rules as tags added in code.
 */
#include "GameplayTags/Tags/GameplayTagContainer.h"

#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "Object/Reflection/PropertyText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <strings.h>

const FGameplayTag FGameplayTag::EmptyTag;
const FGameplayTagContainer FGameplayTagContainer::EmptyContainer;
// Has no root, so it matches no container, not even an empty one.
const FGameplayTagQuery FGameplayTagQuery::EmptyQuery;

namespace
{
	// Always returns false, so a failing path can report and return in one statement. A null
	// OutError just drops the message.
	bool SetError(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
		return false;
	}

	// "" and "None" are the empty tag; anything else must be registered.
	bool ResolveTagName(const FString& Name, FGameplayTag& Out, FString* OutError)
	{
		if (Name.IsEmpty() || Name.Equals(TEXT("None"), ESearchCase::IgnoreCase))
		{
			Out = FGameplayTag();
			return true;
		}
		FString Reason;
		if (!FGameplayTag::IsValidGameplayTagString(Name, &Reason))
		{
			return SetError(OutError, FString::Printf(TEXT("\"%s\" is not a valid gameplay tag (%s)"), *Name, *Reason));
		}
		// Passing false keeps the manager from logging an error; the failure is reported to the
		// caller through OutError instead.
		const FGameplayTag Tag = FGameplayTag::RequestGameplayTag(FName(Name), false);
		if (!Tag.IsValid())
		{
			return SetError(OutError, FString::Printf(TEXT("unknown gameplay tag \"%s\""), *Name));
		}
		// Out is written only on success, so a caller may pass its live value directly, as
		// FGameplayTag::FromJson does.
		Out = Tag;
		return true;
	}

	// One tag in text: (TagName="A.B"), "A.B" or A.B.
	bool ImportTagText(const TCHAR*& Buffer, FGameplayTag& Out, FString* OutError)
	{
		// Buffer moves forward as text is consumed and is not put back on failure.
		FPropertyText::SkipBlanks(Buffer);
		FString Name;
		if (*Buffer == '(')
		{
			++Buffer;
			FPropertyText::SkipBlanks(Buffer);
			// substr clamps to the text that is left, so a short tail such as "Tag" compares
			// unequal instead of being read past its end.
			if (std::string_view(Buffer).substr(0, 7) != "TagName")
			{
				return SetError(OutError, TEXT("expected (TagName=\"...\")"));
			}
			Buffer += 7;
			FPropertyText::SkipBlanks(Buffer);
			if (*Buffer != '=')
			{
				return SetError(OutError, TEXT("expected (TagName=\"...\")"));
			}
			++Buffer;
			if (!FPropertyText::ReadToken(Buffer, Name, true, OutError))
			{
				return false;
			}
			FPropertyText::SkipBlanks(Buffer);
			if (*Buffer != ')')
			{
				return SetError(OutError, TEXT("expected ')' after the tag name"));
			}
			++Buffer;
		}
		else if (!FPropertyText::ReadToken(Buffer, Name, true, OutError))
		{
			return false;
		}
		return ResolveTagName(Name, Out, OutError);
	}
}

// ---- FGameplayTag -------------------------------------------------------------------------------

FGameplayTag FGameplayTag::RequestGameplayTag(FName TagName, bool ErrorIfNotFound)
{
	return UGameplayTagsManager::Get().RequestGameplayTag(TagName, ErrorIfNotFound);
}

bool FGameplayTag::IsValidGameplayTagString(const FString& TagString, FString* OutError)
{
	const std::string_view Text = TagString.ToView();
	// Must come first: front() and back() below are undefined on an empty view.
	if (Text.empty())
	{
		return SetError(OutError, TEXT("the tag is empty"));
	}
	if (Text.front() == '.' || Text.back() == '.')
	{
		return SetError(OutError, TEXT("a tag does not start or end with '.'"));
	}
	if (Text.find("..") != std::string_view::npos)
	{
		return SetError(OutError, TEXT("a tag has no empty segments"));
	}
	for (char Character : Text)
	{
		// The quotes, comma, parentheses and equals sign are delimiters of the text form that
		// ImportTagText and the container import parse.
		switch (Character)
		{
		case '"':
		case '\'':
		case ',':
		case '(':
		case ')':
		case '=':
		case '\\':
		case ' ':
		case '\t':
		case '\r':
		case '\n':
			return SetError(OutError, FString::Printf(TEXT("'%c' is not allowed in a tag"), Character));
		default:
			break;
		}
	}
	return true;
}

bool FGameplayTag::MatchesTag(const FGameplayTag& TagToCheck) const
{
	if (!IsValid() || !TagToCheck.IsValid())
	{
		return false;
	}
	if (TagName == TagToCheck.TagName)
	{
		return true;
	}
	// Tags are registered with all their parents, so "A.B" is a parent of "A.B.C" exactly when it is
	// the name up to a '.': no lookup (and no lock) is needed. Names compare ignoring case.
	const std::string_view Mine = TagName.GetPlainView();
	const std::string_view Parent = TagToCheck.TagName.GetPlainView();
	// The length test comes first so that Mine[Parent.size()] stays in range. "A.B.C" against
	// "A.B": 5 > 3, the character at index 3 is '.', and the first 3 characters agree, so it
	// matches. "A.BC" against "A.B" has 'C' at index 3 and fails, which keeps a mere prefix from
	// counting as a parent.
	return Mine.size() > Parent.size() && Mine[Parent.size()] == '.' && strncasecmp(Mine.data(), Parent.data(), Parent.size()) == 0;
}

bool FGameplayTag::MatchesAny(const FGameplayTagContainer& Container) const
{
	// Iterating a container yields its explicit tags only. "A.B" therefore does not match a
	// container holding just "A.B.C", even though "A.B" is among that container's parents.
	for (const FGameplayTag& Other : Container)
	{
		if (MatchesTag(Other))
		{
			return true;
		}
	}
	return false;
}

bool FGameplayTag::MatchesAnyExact(const FGameplayTagContainer& Container) const
{
	return IsValid() && Container.HasTagExact(*this);
}

FGameplayTag FGameplayTag::RequestDirectParent() const
{
	return UGameplayTagsManager::Get().RequestGameplayTagDirectParent(*this);
}

FGameplayTagContainer FGameplayTag::GetGameplayTagParents() const
{
	return UGameplayTagsManager::Get().RequestGameplayTagParents(*this);
}

FGameplayTagContainer FGameplayTag::GetSingleTagContainer() const
{
	return IsValid() ? FGameplayTagContainer(*this) : FGameplayTagContainer();
}

FString FGameplayTag::ExportTextItem(const void* Value)
{
	const FGameplayTag& Tag = *static_cast<const FGameplayTag*>(Value);
	// An invalid tag is exported with an empty name, which ResolveTagName turns back into the
	// empty tag.
	return FString::Printf(TEXT("(TagName=%s)"), *FPropertyText::QuoteString(Tag.IsValid() ? Tag.ToString() : FString()));
}

bool FGameplayTag::ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError)
{
	// Parsed into a local so that Value keeps its old tag when the text is bad.
	FGameplayTag Tag;
	if (!ImportTagText(Buffer, Tag, OutError))
	{
		return false;
	}
	*static_cast<FGameplayTag*>(Value) = Tag;
	return true;
}

void FGameplayTag::ToJson(const void* Value, nlohmann::json& OutJson)
{
	const FGameplayTag& Tag = *static_cast<const FGameplayTag*>(Value);
	OutJson = Tag.IsValid() ? Tag.ToString().ToStdString() : std::string();
}

bool FGameplayTag::FromJson(const nlohmann::json& Json, void* Value, FString* OutError)
{
	const nlohmann::json* Name = &Json;
	// The contains() test is needed because operator[] on a const json must not be given a missing
	// key. An object without "TagName" falls through to the string check and is rejected there.
	if (Json.is_object() && Json.contains("TagName"))
	{
		Name = &Json["TagName"];
	}
	if (Name->is_null())
	{
		*static_cast<FGameplayTag*>(Value) = FGameplayTag();
		return true;
	}
	if (!Name->is_string())
	{
		return SetError(OutError, TEXT("expected a gameplay tag string"));
	}
	return ResolveTagName(FString(Name->get<std::string>()), *static_cast<FGameplayTag*>(Value), OutError);
}

// ---- FGameplayTagContainer ----------------------------------------------------------------------

FGameplayTagContainer FGameplayTagContainer::CreateFromArray(const TArray<FGameplayTag>& Tags)
{
	FGameplayTagContainer Container;
	for (const FGameplayTag& Tag : Tags)
	{
		// AddTag drops invalid and repeated entries, so the result can be shorter than the array;
		// the order of first appearance is kept.
		Container.AddTag(Tag);
	}
	return Container;
}

void FGameplayTagContainer::AddTag(const FGameplayTag& Tag)
{
	// Keeps GameplayTags free of invalid tags and duplicates, which operator== relies on when it
	// compares counts.
	if (!Tag.IsValid() || GameplayTags.Contains(Tag))
	{
		return;
	}
	GameplayTags.Add(Tag);
	// A tag without a node stays in the container as an explicit tag but contributes no parents,
	// so HasTag will not find its parents through it.
	if (const TSharedPtr<FGameplayTagNode> Node = UGameplayTagsManager::Get().FindTagNode(Tag))
	{
		for (const FGameplayTag& Parent : Node->GetSingleTagContainer().GameplayTags)
		{
			// The tag is not recorded as its own parent, but the two arrays may still overlap:
			// adding "A.B" and then "A" leaves "A" in both.
			if (Parent != Tag)
			{
				ParentTags.AddUnique(Parent);
			}
		}
	}
}

bool FGameplayTagContainer::AddLeafTag(const FGameplayTag& Tag)
{
	if (!Tag.IsValid() || HasTag(Tag))
	{
		// The tag itself or a more specific one is already there.
		return false;
	}
	const FGameplayTagContainer Parents = Tag.GetGameplayTagParents();
	// With {A, C} and the new tag "A.B", the explicit "A" goes and the result is {C, A.B}; "A" is
	// then present only as a parent.
	GameplayTags.RemoveAll([&Parents](const FGameplayTag& Existing) { return Parents.HasTagExact(Existing); });
	// Has to follow the removal, since it derives ParentTags from the explicit tags that are left.
	// AddTag then contributes the new tag's own parents.
	FillParentTags();
	AddTag(Tag);
	return true;
}

void FGameplayTagContainer::AppendTags(const FGameplayTagContainer& Other)
{
	// Appending a container to itself is harmless: AddTag returns early for each tag, so the array
	// does not change during the loop.
	for (const FGameplayTag& Tag : Other.GameplayTags)
	{
		AddTag(Tag);
	}
}

bool FGameplayTagContainer::RemoveTag(const FGameplayTag& Tag)
{
	if (GameplayTags.Remove(Tag) == 0)
	{
		return false;
	}
	// Parents can be shared, so they cannot simply be removed with the tag: taking "A.B" out of
	// {A.B, A.C} must keep "A". Rebuilding from the remaining tags settles this.
	FillParentTags();
	return true;
}

void FGameplayTagContainer::RemoveTags(const FGameplayTagContainer& Other)
{
	// Counting the removals lets the parents be rebuilt once after the loop, and not at all when
	// nothing was removed.
	int32 Removed = 0;
	for (const FGameplayTag& Tag : Other.GameplayTags)
	{
		Removed += GameplayTags.Remove(Tag);
	}
	if (Removed > 0)
	{
		FillParentTags();
	}
}

void FGameplayTagContainer::FillParentTags()
{
	// Starting from nothing is what drops the parents of removed tags. AddUnique below then keeps
	// a shared parent single: {A.B, A.C} yields "A" once. The cost is one manager lookup per
	// explicit tag.
	ParentTags.Reset();
	UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
	for (const FGameplayTag& Tag : GameplayTags)
	{
		if (const TSharedPtr<FGameplayTagNode> Node = Manager.FindTagNode(Tag))
		{
			for (const FGameplayTag& Parent : Node->GetSingleTagContainer().GameplayTags)
			{
				if (Parent != Tag)
				{
					ParentTags.AddUnique(Parent);
				}
			}
		}
	}
}

bool FGameplayTagContainer::HasTag(const FGameplayTag& Tag) const
{
	// The container must hold the more specific side: {A.B} has "A" through ParentTags, but {A}
	// does not have "A.B".
	return Tag.IsValid() && (GameplayTags.Contains(Tag) || ParentTags.Contains(Tag));
}

bool FGameplayTagContainer::HasTagExact(const FGameplayTag& Tag) const
{
	return Tag.IsValid() && GameplayTags.Contains(Tag);
}

bool FGameplayTagContainer::HasAny(const FGameplayTagContainer& Other) const
{
	// Only the explicit tags of Other are asked for. {A} has none of {A.B}, although "A" is a
	// parent in Other.
	for (const FGameplayTag& Tag : Other.GameplayTags)
	{
		if (HasTag(Tag))
		{
			return true;
		}
	}
	return false;
}

bool FGameplayTagContainer::HasAnyExact(const FGameplayTagContainer& Other) const
{
	for (const FGameplayTag& Tag : Other.GameplayTags)
	{
		if (HasTagExact(Tag))
		{
			return true;
		}
	}
	return false;
}

bool FGameplayTagContainer::HasAll(const FGameplayTagContainer& Other) const
{
	for (const FGameplayTag& Tag : Other.GameplayTags)
	{
		if (!HasTag(Tag))
		{
			return false;
		}
	}
	return true;
}

bool FGameplayTagContainer::HasAllExact(const FGameplayTagContainer& Other) const
{
	for (const FGameplayTag& Tag : Other.GameplayTags)
	{
		if (!HasTagExact(Tag))
		{
			return false;
		}
	}
	return true;
}

FGameplayTagContainer FGameplayTagContainer::Filter(const FGameplayTagContainer& Other) const
{
	FGameplayTagContainer Result;
	for (const FGameplayTag& Tag : GameplayTags)
	{
		// Here the tags of this container are the specific side: {A.B, C} filtered by {A} gives
		// {A.B}, while {A} filtered by {A.B} gives nothing.
		if (Tag.MatchesAny(Other))
		{
			Result.AddTag(Tag);
		}
	}
	return Result;
}

FGameplayTagContainer FGameplayTagContainer::FilterExact(const FGameplayTagContainer& Other) const
{
	FGameplayTagContainer Result;
	for (const FGameplayTag& Tag : GameplayTags)
	{
		if (Tag.MatchesAnyExact(Other))
		{
			Result.AddTag(Tag);
		}
	}
	return Result;
}

bool FGameplayTagContainer::MatchesQuery(const FGameplayTagQuery& Query) const
{
	return Query.Matches(*this);
}

FGameplayTagContainer FGameplayTagContainer::GetGameplayTagParents() const
{
	FGameplayTagContainer Result;
	// Written directly instead of through AddTag, so ParentTags of Result has to be filled at the
	// end. A container with "A.B.C" becomes one with "A.B.C", "A.B" and "A" all explicit;
	// AddUnique covers a parent that was explicit already.
	Result.GameplayTags = GameplayTags;
	for (const FGameplayTag& Parent : ParentTags)
	{
		Result.GameplayTags.AddUnique(Parent);
	}
	Result.FillParentTags();
	return Result;
}

FString FGameplayTagContainer::ToStringSimple() const
{
	FString Result;
	for (int32 Index = 0; Index < GameplayTags.Num(); ++Index)
	{
		if (Index > 0)
		{
			Result += TEXT(", ");
		}
		Result += GameplayTags[Index].ToString();
	}
	return Result;
}

bool FGameplayTagContainer::operator==(const FGameplayTagContainer& Other) const
{
	// Tags are unique within a container, so equal sizes plus every tag of Other being found here
	// means the same set. Without the size test {A, B} would equal {A}.
	return Num() == Other.Num() && HasAllExact(Other);
}

FString FGameplayTagContainer::ExportTextItem(const void* Value)
{
	const FGameplayTagContainer& Container = *static_cast<const FGameplayTagContainer*>(Value);
	FString Result = TEXT("(GameplayTags=(");
	for (int32 Index = 0; Index < Container.GameplayTags.Num(); ++Index)
	{
		if (Index > 0)
		{
			Result += TEXT(",");
		}
		Result += FGameplayTag::ExportTextItem(&Container.GameplayTags[Index]);
	}
	// An empty container comes out as (GameplayTags=()), which the import accepts. Parents are not
	// written, since AddTag derives them again on import.
	Result += TEXT("))");
	return Result;
}

bool FGameplayTagContainer::ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError)
{
	// (GameplayTags=((TagName="A"),(TagName="B"))), or a plain list ("A","B") / (A,B), or ().
	FPropertyText::SkipBlanks(Buffer);
	if (*Buffer != '(')
	{
		return SetError(OutError, TEXT("expected '(' to start a tag container"));
	}
	++Buffer;
	FPropertyText::SkipBlanks(Buffer);
	// Records that a second '(' was consumed, so that one more ')' is demanded at the end. In
	// "(A,B)" the first parenthesis already belongs to the list.
	bool bWrapped = false;
	if (std::string_view(Buffer).substr(0, 12) == "GameplayTags")
	{
		Buffer += 12;
		FPropertyText::SkipBlanks(Buffer);
		if (*Buffer != '=')
		{
			return SetError(OutError, TEXT("expected '=' after GameplayTags"));
		}
		++Buffer;
		FPropertyText::SkipBlanks(Buffer);
		if (*Buffer != '(')
		{
			return SetError(OutError, TEXT("expected '(' to start the tag list"));
		}
		++Buffer;
		bWrapped = true;
	}
	// Collected separately and assigned only after the last parenthesis, so an error halfway
	// leaves Value as it was.
	FGameplayTagContainer Result;
	FPropertyText::SkipBlanks(Buffer);
	if (*Buffer == ')')
	{
		++Buffer;
	}
	else
	{
		for (;;)
		{
			FGameplayTag Tag;
			if (!ImportTagText(Buffer, Tag, OutError))
			{
				return false;
			}
			// An empty or "None" entry parses but is dropped here, whereas an unregistered name
			// has already failed the whole import.
			Result.AddTag(Tag);
			FPropertyText::SkipBlanks(Buffer);
			if (*Buffer == ',')
			{
				++Buffer;
				continue;
			}
			if (*Buffer != ')')
			{
				return SetError(OutError, TEXT("expected ',' or ')' in the tag list"));
			}
			++Buffer;
			break;
		}
	}
	if (bWrapped)
	{
		FPropertyText::SkipBlanks(Buffer);
		if (*Buffer != ')')
		{
			return SetError(OutError, TEXT("expected ')' to close the tag container"));
		}
		++Buffer;
	}
	*static_cast<FGameplayTagContainer*>(Value) = Result;
	return true;
}

void FGameplayTagContainer::ToJson(const void* Value, nlohmann::json& OutJson)
{
	// Replaces whatever OutJson held and makes a container without tags come out as [] rather than
	// null.
	OutJson = nlohmann::json::array();
	for (const FGameplayTag& Tag : static_cast<const FGameplayTagContainer*>(Value)->GameplayTags)
	{
		OutJson.push_back(Tag.ToString().ToStdString());
	}
}

bool FGameplayTagContainer::FromJson(const nlohmann::json& Json, void* Value, FString* OutError)
{
	const nlohmann::json* List = &Json;
	if (Json.is_object() && Json.contains("GameplayTags"))
	{
		List = &Json["GameplayTags"];
	}
	if (!List->is_array())
	{
		return SetError(OutError, TEXT("expected an array of gameplay tag strings"));
	}
	FGameplayTagContainer Result;
	for (size_t Index = 0; Index < List->size(); ++Index)
	{
		FGameplayTag Tag;
		// A separate string lets the position be put in front of the reason: a bad third entry is
		// reported as "[2]: ...".
		FString Error;
		if (!FGameplayTag::FromJson((*List)[Index], &Tag, &Error))
		{
			return SetError(OutError, FString::Printf(TEXT("[%zu]: %s"), Index, *Error));
		}
		Result.AddTag(Tag);
	}
	*static_cast<FGameplayTagContainer*>(Value) = Result;
	return true;
}

// ---- Queries ------------------------------------------------------------------------------------

bool FGameplayTagQueryExpression::UsesTagSet() const
{
	// Tells whether Matches reads TagSet. Undefined gives false too, so false alone does not mean
	// that ExprSet is used.
	switch (ExprType)
	{
	case EGameplayTagQueryExprType::AnyTagsMatch:
	case EGameplayTagQueryExprType::AllTagsMatch:
	case EGameplayTagQueryExprType::NoTagsMatch:
	case EGameplayTagQueryExprType::AnyTagsExactMatch:
	case EGameplayTagQueryExprType::AllTagsExactMatch:
		return true;
	default:
		return false;
	}
}

bool FGameplayTagQueryExpression::Matches(const FGameplayTagContainer& Tags) const
{
	// The all-of tests are written as "no tag is missing", which makes an empty set true without a
	// special case. For a container {A.B} and the set {A, C}: any is true because "A" is a parent,
	// all is false because "C" is missing, none is false, and any-exact is false because "A" is
	// not explicit.
	switch (ExprType)
	{
	case EGameplayTagQueryExprType::AnyTagsMatch:
		return TagSet.ContainsByPredicate([&Tags](const FGameplayTag& Tag) { return Tags.HasTag(Tag); });
	case EGameplayTagQueryExprType::AllTagsMatch:
		return !TagSet.ContainsByPredicate([&Tags](const FGameplayTag& Tag) { return !Tags.HasTag(Tag); });
	case EGameplayTagQueryExprType::NoTagsMatch:
		return !TagSet.ContainsByPredicate([&Tags](const FGameplayTag& Tag) { return Tags.HasTag(Tag); });
	case EGameplayTagQueryExprType::AnyTagsExactMatch:
		return TagSet.ContainsByPredicate([&Tags](const FGameplayTag& Tag) { return Tags.HasTagExact(Tag); });
	case EGameplayTagQueryExprType::AllTagsExactMatch:
		return !TagSet.ContainsByPredicate([&Tags](const FGameplayTag& Tag) { return !Tags.HasTagExact(Tag); });
	case EGameplayTagQueryExprType::AnyExprMatch:
		return std::any_of(ExprSet.begin(), ExprSet.end(), [&Tags](const FGameplayTagQueryExpression& Expr) { return Expr.Matches(Tags); });
	case EGameplayTagQueryExprType::AllExprMatch:
		return std::all_of(ExprSet.begin(), ExprSet.end(), [&Tags](const FGameplayTagQueryExpression& Expr) { return Expr.Matches(Tags); });
	case EGameplayTagQueryExprType::NoExprMatch:
		return std::none_of(ExprSet.begin(), ExprSet.end(), [&Tags](const FGameplayTagQueryExpression& Expr) { return Expr.Matches(Tags); });
	case EGameplayTagQueryExprType::Undefined:
		// As a sub-expression this makes AllExprMatch false but counts as satisfied under
		// NoExprMatch.
		return false;
	}
	// Reached only when ExprType holds a value that is not an enumerator, since each enumerator
	// returns above.
	return false;
}

FGameplayTagQuery FGameplayTagQuery::BuildQuery(const FGameplayTagQueryExpression& RootExpression, const FString& Description)
{
	FGameplayTagQuery Query;
	Query.Root = RootExpression;
	Query.Description = Description;
	// Only the type of the root decides this, not whether its sets are filled: AllTagsMatch over
	// no tags is a non-empty query that matches every container.
	Query.bHasRoot = RootExpression.ExprType != EGameplayTagQueryExprType::Undefined;
	return Query;
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_MatchAnyTags(const FGameplayTagContainer& Tags)
{
	return BuildQuery(FGameplayTagQueryExpression().AnyTagsMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_MatchAllTags(const FGameplayTagContainer& Tags)
{
	return BuildQuery(FGameplayTagQueryExpression().AllTagsMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_MatchNoTags(const FGameplayTagContainer& Tags)
{
	return BuildQuery(FGameplayTagQueryExpression().NoTagsMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_ExactMatchAnyTags(const FGameplayTagContainer& Tags)
{
	return BuildQuery(FGameplayTagQueryExpression().AnyTagsExactMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_ExactMatchAllTags(const FGameplayTagContainer& Tags)
{
	return BuildQuery(FGameplayTagQueryExpression().AllTagsExactMatch().AddTags(Tags));
}

FGameplayTagQuery FGameplayTagQuery::MakeQuery_MatchTag(const FGameplayTag& Tag)
{
	// All-of over a single tag is the same as HasTag, so children of Tag satisfy it. The
	// expression's AddTag does not filter, so an invalid Tag ends up in the set and the query
	// matches nothing.
	return BuildQuery(FGameplayTagQueryExpression().AllTagsMatch().AddTag(Tag));
}

bool FGameplayTagQuery::Matches(const FGameplayTagContainer& Tags) const
{
	return bHasRoot && Root.Matches(Tags);
}
