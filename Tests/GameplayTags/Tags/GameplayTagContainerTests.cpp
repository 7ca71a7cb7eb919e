/*
 * Runs tag containers, tag queries and the JSON and text forms of tag properties against expected
 * results. Tags come from the helpers Tag and Tags, which load the test project's tags first, so a
 * name used through them must be registered there. Tables of cases drive the set, query and text
 * checks, while a longer run of edits checks how containers change step by step. The reflection
 * tests fill or import into a UTagHolder, write it out, read it back and compare values.
 */
#include "Core/String/Text.h"
#include "GameplayTags/Tags/GameplayTagTestEnvironment.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/Reflection/PropertyText.h"

#include <gtest/gtest.h>

using namespace GameplayTagTest;

namespace
{
	// Tags as reflected members, the way settings and data assets hold them.
	struct FTagGroup
	{
		KSTRUCT(FTagGroup, KPROPERTY(Moose), KPROPERTY(Gnome))
		FGameplayTag Moose;
		FGameplayTag Gnome;
	};

	// Holds tags in five shapes: bare, in a container, in a nested struct, as map keys and as
	// array elements. The member names double as JSON keys and as the strings used for property
	// lookup, so renaming one means changing the test data too.
	class UTagHolder : public UObject
	{
		KCLASS(UTagHolder, UObject, KPROPERTY(Single), KPROPERTY(Many), KPROPERTY(Group), KPROPERTY(Names), KPROPERTY(List))
		FGameplayTag Single;
		FGameplayTagContainer Many;
		FTagGroup Group;
		TMap<FGameplayTag, FText> Names;
		TArray<FGameplayTag> List;
	};

	// The flags are the answers of Container when asked about Other. A held tag matches itself and
	// its parents, but not its children; the exact variants accept only the tag itself.
	struct FContainerCase
	{
		const TCHAR* Label;
		// An initializer_list only refers to its elements. Their arrays live as long as the Cases
		// table because the table is initialised in place as an aggregate; a list assigned later
		// from braces would dangle.
		std::initializer_list<const TCHAR*> Container;
		std::initializer_list<const TCHAR*> Other;
		bool bHasAny;
		bool bHasAnyExact;
		bool bHasAll;
		bool bHasAllExact;
	};

	TEST(GameplayTagContainer, HasTable)
	{
		// Holding Character.Animal.Moose answers true for Character.Animal through the parent, yet
		// false in both exact columns. With an empty Other, the any checks are false because
		// nothing can be found, and the all checks are true because nothing is missing.
		const FContainerCase Cases[] = {
			{TEXT("parent in other"), {TEXT("Character.Animal.Moose")}, {TEXT("Character.Animal")}, true, false, true, false},
			{TEXT("same tag"), {TEXT("Character.Animal.Moose")}, {TEXT("Character.Animal.Moose")}, true, true, true, true},
			{TEXT("child in other"), {TEXT("Character.Animal")}, {TEXT("Character.Animal.Moose")}, false, false, false, false},
			{TEXT("one of two"), {TEXT("Status.Stunned")}, {TEXT("Status.Stunned"), TEXT("Character.Gnome")}, true, true, false, false},
			{TEXT("both"), {TEXT("Status.Stunned"), TEXT("Character.Gnome")}, {TEXT("Character"), TEXT("Status")}, true, false, true, false},
			{TEXT("empty other"), {TEXT("Status.Stunned")}, {}, false, false, true, true},
			{TEXT("empty container"), {}, {TEXT("Status")}, false, false, false, false},
		};
		for (const FContainerCase& Case : Cases)
		{
			// Adds the label to failures of the four expectations, which otherwise look alike for
			// every row.
			SCOPED_TRACE(Case.Label);
			const FGameplayTagContainer Container = Tags(Case.Container);
			const FGameplayTagContainer Other = Tags(Case.Other);
			EXPECT_EQ(Container.HasAny(Other), Case.bHasAny);
			EXPECT_EQ(Container.HasAnyExact(Other), Case.bHasAnyExact);
			EXPECT_EQ(Container.HasAll(Other), Case.bHasAll);
			EXPECT_EQ(Container.HasAllExact(Other), Case.bHasAllExact);
		}
	}

	TEST(GameplayTagContainer, AddRemoveFilterAndLeaves)
	{
		FGameplayTagContainer Container = Tags({TEXT("Character.Animal.Moose"), TEXT("Status.Burning.Hot")});
		EXPECT_EQ(Container.Num(), 2);
		// A duplicate and an invalid tag are both ignored, so the count stays at 2.
		Container.AddTag(Tag(TEXT("Character.Animal.Moose")));
		Container.AddTag(FGameplayTag());
		EXPECT_EQ(Container.Num(), 2);
		EXPECT_TRUE(Container.HasTag(Tag(TEXT("Status.Burning"))));
		EXPECT_FALSE(Container.HasTagExact(Tag(TEXT("Status.Burning"))));
		EXPECT_EQ(Container.First(), Tag(TEXT("Character.Animal.Moose")));
		// An index past the end yields an invalid tag instead of failing.
		EXPECT_FALSE(Container.GetByIndex(5).IsValid());

		// Removing the only tag below a parent removes the parent from the hierarchical view.
		EXPECT_TRUE(Container.RemoveTag(Tag(TEXT("Status.Burning.Hot"))));
		EXPECT_FALSE(Container.RemoveTag(Tag(TEXT("Status.Burning.Hot"))));
		EXPECT_FALSE(Container.HasTag(Tag(TEXT("Status"))));
		// Character.Animal.Moose is still held, so its parents stay visible.
		EXPECT_TRUE(Container.HasTag(Tag(TEXT("Character"))));

		const FGameplayTagContainer Mixed = Tags({TEXT("Character.Animal.Moose"), TEXT("Character.Gnome"), TEXT("Status.Stunned")});
		// Filter keeps held tags that match the argument directly or through a parent, so
		// Character selects two of the three. FilterExact needs the very same tag, so there
		// Character selects nothing and only Status.Stunned remains.
		EXPECT_EQ(Mixed.Filter(Tags({TEXT("Character")})), Tags({TEXT("Character.Animal.Moose"), TEXT("Character.Gnome")}));
		EXPECT_EQ(Mixed.FilterExact(Tags({TEXT("Character"), TEXT("Status.Stunned")})), Tags({TEXT("Status.Stunned")}));

		// Adding a leaf replaces a parent that is held explicitly: Character.Animal gives way to
		// Character.Animal.Moose. The other way round, Character is refused because the held child
		// already implies it.
		FGameplayTagContainer Leaves = Tags({TEXT("Character.Animal")});
		EXPECT_TRUE(Leaves.AddLeafTag(Tag(TEXT("Character.Animal.Moose"))));
		EXPECT_EQ(Leaves, Tags({TEXT("Character.Animal.Moose")}));
		EXPECT_FALSE(Leaves.AddLeafTag(Tag(TEXT("Character"))));

		// Equality ignores order.
		EXPECT_EQ(Tags({TEXT("Status.Stunned"), TEXT("Character.Gnome")}), Tags({TEXT("Character.Gnome"), TEXT("Status.Stunned")}));
		EXPECT_NE(Tags({TEXT("Status.Stunned")}), Tags({TEXT("Status.Stunned"), TEXT("Character.Gnome")}));

		FGameplayTagContainer Appended = Tags({TEXT("Status.Stunned")});
		// Status.Stunned is in both containers, so one tag plus three gives 3, not 4.
		Appended.AppendTags(Mixed);
		EXPECT_EQ(Appended.Num(), 3);
		Appended.RemoveTags(Tags({TEXT("Status.Stunned"), TEXT("Character.Gnome")}));
		EXPECT_EQ(Appended, Tags({TEXT("Character.Animal.Moose")}));
	}

	struct FQueryCase
	{
		const TCHAR* Label;
		FGameplayTagQuery Query;
		// Expected result against a subject holding exactly Character.Animal.Moose and
		// Status.Stunned.
		bool bMatchesMooseStunned;
	};

	TEST(GameplayTagQuery, QueryTable)
	{
		const FGameplayTag Animal = Tag(TEXT("Character.Animal"));
		const FGameplayTag Moose = Tag(TEXT("Character.Animal.Moose"));
		const FGameplayTag Gnome = Tag(TEXT("Character.Gnome"));
		const FGameplayTag Stunned = Tag(TEXT("Status.Stunned"));
		const FGameplayTagContainer Subject = Tags({TEXT("Character.Animal.Moose"), TEXT("Status.Stunned")});

		// An any query over an empty set is false and an all query over one is true; the same
		// holds for expression lists. A default query matches nothing, unlike the all query with
		// no tags. In "any of (no, all)" the first branch fails because Status.Stunned is present
		// and the second because Character.Gnome is absent, so the whole is false.
		const FQueryCase Cases[] = {
			{TEXT("any, parent"), FGameplayTagQuery::MakeQuery_MatchAnyTags(Tags({TEXT("Character.Animal"), TEXT("Character.Gnome")})), true},
			{TEXT("any, none present"), FGameplayTagQuery::MakeQuery_MatchAnyTags(Tags({TEXT("Character.Gnome")})), false},
			{TEXT("any, empty set"), FGameplayTagQuery::MakeQuery_MatchAnyTags(FGameplayTagContainer()), false},
			{TEXT("all"), FGameplayTagQuery::MakeQuery_MatchAllTags(Tags({TEXT("Character"), TEXT("Status.Stunned")})), true},
			{TEXT("all, one missing"), FGameplayTagQuery::MakeQuery_MatchAllTags(Tags({TEXT("Character"), TEXT("Character.Gnome")})), false},
			{TEXT("all, empty set"), FGameplayTagQuery::MakeQuery_MatchAllTags(FGameplayTagContainer()), true},
			{TEXT("no"), FGameplayTagQuery::MakeQuery_MatchNoTags(Tags({TEXT("Character.Gnome")})), true},
			{TEXT("no, parent present"), FGameplayTagQuery::MakeQuery_MatchNoTags(Tags({TEXT("Status")})), false},
			{TEXT("exact any, parent only"), FGameplayTagQuery::MakeQuery_ExactMatchAnyTags(Tags({TEXT("Character.Animal")})), false},
			{TEXT("exact all"), FGameplayTagQuery::MakeQuery_ExactMatchAllTags(Tags({TEXT("Character.Animal.Moose"), TEXT("Status.Stunned")})), true},
			{TEXT("single tag"), FGameplayTagQuery::MakeQuery_MatchTag(Animal), true},
			{TEXT("all of (any, no)"),
				FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().AllExprMatch()
						.AddExpr(FGameplayTagQueryExpression().AnyTagsMatch().AddTag(Moose).AddTag(Gnome))
						.AddExpr(FGameplayTagQueryExpression().NoTagsMatch().AddTag(Gnome))),
				true},
			{TEXT("any of (no, all)"),
				FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().AnyExprMatch()
						.AddExpr(FGameplayTagQueryExpression().NoTagsMatch().AddTag(Stunned))
						.AddExpr(FGameplayTagQueryExpression().AllTagsMatch().AddTag(Gnome))),
				false},
			{TEXT("no expressions match"),
				FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().NoExprMatch()
						.AddExpr(FGameplayTagQueryExpression().AnyTagsMatch().AddTag(Gnome))),
				true},
			{TEXT("any of no expressions"), FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().AnyExprMatch()), false},
			{TEXT("all of no expressions"), FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().AllExprMatch()), true},
			{TEXT("empty query"), FGameplayTagQuery(), false},
		};
		for (const FQueryCase& Case : Cases)
		{
			// The question is put from the query's side and then from the container's side, and
			// both must agree.
			EXPECT_EQ(Case.Query.Matches(Subject), Case.bMatchesMooseStunned) << Case.Label;
			EXPECT_EQ(Subject.MatchesQuery(Case.Query), Case.bMatchesMooseStunned) << Case.Label;
		}
		EXPECT_TRUE(FGameplayTagQuery::EmptyQuery.IsEmpty());
	}

	TEST(GameplayTagReflection, JsonRoundTripAndErrors)
	{
		UTagHolder* Holder = NewObject<UTagHolder>();
		Holder->Single = Tag(TEXT("Status.Stunned"));
		Holder->Many = Tags({TEXT("Character.Animal.Moose"), TEXT("Character.Gnome")});
		// Group.Gnome stays unset so that the round trip also covers an invalid tag.
		Holder->Group.Moose = Tag(TEXT("Character.Animal.Moose"));
		Holder->Names.Add(Tag(TEXT("Character.Gnome")), FText::FromString(TEXT("Gnome")));
		Holder->List = {Tag(TEXT("UI.Layer.Modal"))};

		const nlohmann::json Json = FPropertyJson::ObjectToJson(Holder);
		EXPECT_EQ(Json["Single"], nlohmann::json("Status.Stunned"));
		EXPECT_EQ(Json["Many"], nlohmann::json::parse(R"(["Character.Animal.Moose", "Character.Gnome"])"));
		// An unset tag is written as an empty string, which must read back as an invalid tag
		// rather than as an unknown name.
		EXPECT_EQ(Json["Group"]["Gnome"], nlohmann::json(""));
		EXPECT_EQ(Json["Names"], nlohmann::json::parse(R"({"Character.Gnome": "Gnome"})"));

		UTagHolder* Copy = NewObject<UTagHolder>();
		FString Error;
		// A failed read stops the test here, since the comparisons below rely on Copy being
		// filled.
		ASSERT_TRUE(FPropertyJson::JsonToObject(Json, Copy, &Error)) << *Error;
		EXPECT_EQ(Copy->Single, Holder->Single);
		EXPECT_EQ(Copy->Many, Holder->Many);
		EXPECT_TRUE(Copy->Many.HasTag(Tag(TEXT("Character.Animal")))) << "parents are rebuilt after reading";
		EXPECT_EQ(Copy->Group.Moose, Holder->Group.Moose);
		EXPECT_FALSE(Copy->Group.Gnome.IsValid());
		EXPECT_EQ(Copy->Names.FindRef(Tag(TEXT("Character.Gnome"))).ToString(), FString(TEXT("Gnome")));
		EXPECT_EQ(Copy->List, Holder->List);

		// Error texts carry the path to the bad value. For the array, "Many: [1]" points at the
		// second element, because index 0 holds a registered tag.
		EXPECT_FALSE(FPropertyJson::JsonStringToObject(TEXT(R"({"Single": "No.Such.Tag"})"), Copy, &Error));
		EXPECT_TRUE(Error.Contains(TEXT("Single: unknown gameplay tag \"No.Such.Tag\""))) << *Error;
		EXPECT_FALSE(FPropertyJson::JsonStringToObject(TEXT(R"({"Many": ["Status.Stunned", "Bad Tag"]})"), Copy, &Error));
		EXPECT_TRUE(Error.Contains(TEXT("Many: [1]"))) << *Error;
		EXPECT_FALSE(FPropertyJson::JsonStringToObject(TEXT(R"({"Single": 3})"), Copy, &Error));
		// Copy still has the value from the successful read: neither the unknown name nor the
		// number 3 overwrote it.
		EXPECT_EQ(Copy->Single, Holder->Single);
	}

	struct FTextCase
	{
		const TCHAR* Property;
		const TCHAR* Text;
		bool bOk;
	};

	TEST(GameplayTagReflection, ConfigTextForms)
	{
		// The table holds plain strings and the loop never calls Tag, so the tags must be loaded
		// here. Otherwise registered names could be rejected when this test runs alone.
		Manager();
		// A tag may be given as a struct with TagName, a bare name or a quoted name, and an empty
		// TagName is accepted as well. An unregistered name, a wrong field name or a missing
		// closing parenthesis must fail.
		const FTextCase Cases[] = {
			{TEXT("Single"), TEXT("(TagName=\"Status.Stunned\")"), true},
			{TEXT("Single"), TEXT("Status.Stunned"), true},
			{TEXT("Single"), TEXT("\"Status.Stunned\""), true},
			{TEXT("Single"), TEXT("(TagName=\"\")"), true},
			{TEXT("Single"), TEXT("(TagName=\"No.Such\")"), false},
			{TEXT("Single"), TEXT("(Name=\"Status\")"), false},
			{TEXT("Many"), TEXT("(GameplayTags=((TagName=\"Status.Stunned\"),(TagName=\"Character.Gnome\")))"), true},
			{TEXT("Many"), TEXT("(Status.Stunned, \"Character.Gnome\")"), true},
			{TEXT("Many"), TEXT("()"), true},
			{TEXT("Many"), TEXT("(GameplayTags=((TagName=\"Status.Stunned\"))"), false},
			{TEXT("Group"), TEXT("(Moose=(TagName=\"Character.Animal.Moose\"),Gnome=(TagName=\"Character.Gnome\"))"), true},
			{TEXT("Names"), TEXT("(((TagName=\"Character.Gnome\"),NSLOCTEXT(\"Revel\", \"Gnome\", \"Gnome\")))"), true},
		};
		for (const FTextCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Text);
			// A new holder for each case keeps values of earlier imports out of the comparison.
			UTagHolder* Holder = NewObject<UTagHolder>();
			const FProperty* Property = UTagHolder::StaticClass()->FindPropertyByName(FName(Case.Property));
			// The untyped pointer lets one loop handle the tag, container, struct and map
			// properties alike.
			void* Value = Property->ContainerPtrToValuePtr(static_cast<UObject*>(Holder));
			FString Error;
			EXPECT_EQ(FPropertyText::ImportText(*Property, Case.Text, Value, Holder, &Error), Case.bOk) << *Error;
			if (Case.bOk)
			{
				// The exported form reads back to the same value.
				FPropertyValueBuffer Again(*Property);
				// The exported text may differ from the input, because short forms are accepted on
				// import. The check therefore imports it into a separate buffer and compares
				// values, not strings.
				const FString Exported = FPropertyText::ExportText(*Property, Value);
				EXPECT_TRUE(FPropertyText::ImportText(*Property, Exported, Again.Get(), Holder, &Error)) << *Exported << " " << *Error;
				EXPECT_TRUE(Property->Identical(Again.Get(), Value)) << *Exported;
			}
		}

		UTagHolder* Holder = NewObject<UTagHolder>();
		const FProperty* Many = UTagHolder::StaticClass()->FindPropertyByName(TEXT("Many"));
		// The short form names only the leaf. The import must still make its parent Status.Burning
		// match, and the export must write the full nested form.
		ASSERT_TRUE(FPropertyText::ImportText(*Many, TEXT("(Status.Burning.Hot)"), &Holder->Many, Holder));
		EXPECT_TRUE(Holder->Many.HasTag(Tag(TEXT("Status.Burning"))));
		EXPECT_EQ(FPropertyText::ExportText(*Many, &Holder->Many).ToStdString(), std::string("(GameplayTags=((TagName=\"Status.Burning.Hot\")))"));
	}
}
