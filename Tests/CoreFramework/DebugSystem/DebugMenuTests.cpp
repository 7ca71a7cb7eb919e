// The debug-page protocol: page builders, the provider registry of the game instance, and the debug
// context.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Engine/Engine/GameInstance.h"
#include "Engine/World/World.h"
#include "KestruneGame/DebugSystem/GX_DebugContext.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuFunctionLibrary.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuSubsystem.h"
#include "Object/UObject/Object.h"

#include <gtest/gtest.h>

// A provider that records the buttons pressed on its page.
class UTestDebugPageProvider : public UObject, public IKestruneDebugMenu
{
	KCLASS(UTestDebugPageProvider, UObject)

public:
	// Builds a new page on each call, with the toggle showing the present value of bSwitch.
	FDebugData GetDebugData() override
	{
		FDebugData Page;
		Page.Headline = FText::FromString(TEXT("Test"));
		UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Switch")), bSwitch);
		return Page;
	}
	void OnDebugMenuButtonPressed(FDebugButtonData& Button) override
	{
		// Finds the button by its text, since the page is a copy that may have been changed by the
		// caller. The value is taken over and not flipped, so pressing with the same value twice
		// changes nothing.
		if (Button.ButtonText.ToString() == TEXT("Switch"))
		{
			bSwitch = Button.bValue;
		}
	}
	bool bSwitch = false;
};

namespace
{
	FText Text(const TCHAR* String)
	{
		return FText::FromString(String);
	}

	TEST(DebugPageBuilders, ButtonsGetTheirIndexAndOneKindFlag)
	{
		FDebugData Page;
		using Lib = UKestruneDebugMenuFunctionLibrary;
		Lib::AddButtonAsVoid(Page, Text(TEXT("Void")));
		Lib::AddButtonAsToggle(Page, Text(TEXT("Toggle")));
		Lib::AddButtonAsFloat(Page, Text(TEXT("Float")));
		Lib::AddButtonAsInt(Page, Text(TEXT("Int")));
		const FGameplayTag Category = FGameplayTag::RequestGameplayTag(FName(TEXT("UI.HUD")));
		Lib::AddButtonAsGameplayTag(Page, Text(TEXT("Tag")), Category);
		// The reference points into the page's button array, so adding another button could move
		// the storage and leave it dangling. It is used before anything else is added.
		FDebugButtonData& Off = Lib::AddButtonAsToggle(Page, Text(TEXT("Off")), false);
		EXPECT_EQ(&Off, &Page.DebugButtons.Last());

		ASSERT_EQ(Page.DebugButtons.Num(), 6);
		struct FRow
		{
			const char* Text;
			bool bVoid, bToggle, bFloat, bInt, bTag;
			bool bValue;
		};
		// One row per button in the order added, so the row index is also the expected Id. bValue
		// is true even for kinds that don't use it; only "Off" passes false.
		const FRow Rows[] = {
			{"Void", true, false, false, false, false, true},
			{"Toggle", false, true, false, false, false, true},
			{"Float", false, false, true, false, false, true},
			{"Int", false, false, false, true, false, true},
			{"Tag", false, false, false, false, true, true},
			{"Off", false, true, false, false, false, false},
		};
		for (int32 Index = 0; Index < 6; ++Index)
		{
			const FDebugButtonData& Button = Page.DebugButtons[Index];
			SCOPED_TRACE(Rows[Index].Text);
			EXPECT_EQ(Button.Id, Index);
			EXPECT_EQ(Button.ButtonText.ToString(), FString(Rows[Index].Text));
			EXPECT_EQ(Button.bIsVoid, Rows[Index].bVoid);
			EXPECT_EQ(Button.bIsToggle, Rows[Index].bToggle);
			EXPECT_EQ(Button.bIsFloat, Rows[Index].bFloat);
			EXPECT_EQ(Button.bIsInt, Rows[Index].bInt);
			EXPECT_EQ(Button.bIsGameplayTag, Rows[Index].bTag);
			EXPECT_FALSE(Button.bIsPerformance);
			EXPECT_EQ(Button.bValue, Rows[Index].bValue);
			// The builders leave the number fields at -1 and the tag value empty, whatever the
			// kind of button.
			EXPECT_FLOAT_EQ(Button.FValue, -1.0f);
			EXPECT_EQ(Button.IValue, -1);
			EXPECT_FALSE(Button.TagValue.IsValid());
			// Only the tag button carries a category; it limits the choice, while TagValue stays
			// unset.
			EXPECT_EQ(Button.TagCategory, Rows[Index].bTag ? Category : FGameplayTag());
		}
	}

	TEST(DebugPageBuilders, ParagraphsGoToTheLastBlock)
	{
		using Lib = UKestruneDebugMenuFunctionLibrary;
		FDebugData Page;
		// The page has no block yet, so the paragraph gets a new one with an empty title.
		Lib::AddParagraph(Page, Text(TEXT("one")));
		ASSERT_EQ(Page.TitlesWithParagraphs.Num(), 1);
		EXPECT_TRUE(Page.TitlesWithParagraphs[0].Title.IsEmpty());
		Lib::AddParagraph(Page, Text(TEXT("two")));
		ASSERT_EQ(Page.TitlesWithParagraphs.Num(), 1);
		ASSERT_EQ(Page.TitlesWithParagraphs[0].Paragraphs.Num(), 2);
		EXPECT_EQ(Page.TitlesWithParagraphs[0].Paragraphs[1].ToString(), FString(TEXT("two")));

		// Only builds a block; the page is unchanged until the block is added below.
		const FTitleWithParagraph Block = Lib::GetTitleWithParagraph(Text(TEXT("Second")));
		EXPECT_TRUE(Block.Paragraphs.IsEmpty());
		EXPECT_TRUE(Block.CheatButtons.IsEmpty());
		Lib::AddTitleWithParagraph(Page, Block);
		// The added block is now the last one, so this paragraph goes there and the first block
		// stays at two.
		Lib::AddParagraph(Page, Text(TEXT("three")));
		ASSERT_EQ(Page.TitlesWithParagraphs.Num(), 2);
		EXPECT_EQ(Page.TitlesWithParagraphs[0].Paragraphs.Num(), 2);
		EXPECT_EQ(Page.TitlesWithParagraphs[1].Title.ToString(), FString(TEXT("Second")));
		ASSERT_EQ(Page.TitlesWithParagraphs[1].Paragraphs.Num(), 1);
		EXPECT_EQ(Page.TitlesWithParagraphs[1].Paragraphs[0].ToString(), FString(TEXT("three")));
		EXPECT_TRUE(Lib::GetTitleWithParagraph().Title.IsEmpty());
	}

	TEST(DebugPageBuilders, SanitizeFloatToText)
	{
		struct FRow
		{
			float Value;
			int32 MinDigits;
			const char* Expected;
		};
		// MinDigits is a lower limit on decimals and not a rounding: 2.5 with 0 stays "2.5", 12.5
		// with 2 is padded to "12.50", and 3.0 with 0 loses its point.
		const FRow Rows[] = {{2.0f, 1, "2.0"}, {2.5f, 0, "2.5"}, {12.5f, 2, "12.50"}, {3.0f, 0, "3"}, {-0.25f, 1, "-0.25"}};
		for (const FRow& Row : Rows)
		{
			EXPECT_EQ(UKestruneDebugMenuFunctionLibrary::SanitizeFloatToText(Row.Value, Row.MinDigits).ToString(), FString(Row.Expected))
				<< Row.Value << " with " << Row.MinDigits;
		}
	}

	TEST(GX_DebugContext, ValidWhileTheObjectLivesAndTheCategoryIsSet)
	{
		UObject* Object = NewObject<UTestDebugPageProvider>();
		EXPECT_FALSE(FGX_DebugContext().IsValid());
		// Each half is left out in turn: a live object without a category is as invalid as a
		// category without an object.
		EXPECT_FALSE(FGX_DebugContext(Object, NAME_None).IsValid());
		EXPECT_FALSE(FGX_DebugContext(nullptr, FName(TEXT("Nav"))).IsValid());
		const FGX_DebugContext Context(Object, FName(TEXT("Nav")));
		EXPECT_TRUE(Context.IsValid());
		const FGX_DebugContext Copy = Context;
		EXPECT_EQ(Copy, Context);
		EXPECT_EQ(Copy.GetContextObject(), Object);
		// Marking alone is enough to invalidate the context and its copy, before any memory is
		// freed.
		Object->MarkAsGarbage();
		EXPECT_FALSE(Context.IsValid());
		EXPECT_FALSE(Copy.IsValid());
		// From here the raw Object pointer may dangle, so only the contexts are asked. They did
		// not keep the object alive.
		CollectGarbage();
		EXPECT_FALSE(Context.IsValid());
	}

	// Each test gets its own running engine, and with it a new, empty registry.
	class FDebugMenuRegistryTest : public ::testing::Test
	{
	protected:
		CoreFrameworkTest::FRunningEngine Engine;

		// Looked up on every call. The result can be null; the first test below checks that case,
		// the others rely on it.
		UKestruneDebugMenuSubsystem* Registry() const
		{
			return Engine.GetGameInstance()->GetSubsystem<UKestruneDebugMenuSubsystem>();
		}
		// The world is the outer, which lets a provider also serve as the context from which the
		// registry is found.
		UTestDebugPageProvider* NewProvider() const
		{
			return NewObject<UTestDebugPageProvider>(Engine.GetWorld());
		}
	};

	TEST_F(FDebugMenuRegistryTest, TheGameInstanceHasTheRegistry)
	{
		ASSERT_NE(Registry(), nullptr);
		EXPECT_TRUE(Registry()->GetDebugDataInterfaces().IsEmpty());
	}

	TEST_F(FDebugMenuRegistryTest, RegisteringTwiceKeepsOneEntryAndRemovingRemovesIt)
	{
		UTestDebugPageProvider* First = NewProvider();
		UTestDebugPageProvider* Second = NewProvider();
		using Lib = UKestruneDebugMenuFunctionLibrary;
		Lib::AddDebugContext(First, First);
		Lib::AddDebugContext(Second, First);
		// The provider alone identifies an entry: First is already registered, so naming another
		// context adds nothing.
		Lib::AddDebugContext(First, Second);
		TArray<TScriptInterface<IKestruneDebugMenu>> Providers = Registry()->GetDebugDataInterfaces();
		ASSERT_EQ(Providers.Num(), 2);
		EXPECT_EQ(Providers[0].GetObject(), First);
		EXPECT_EQ(Providers[1].GetObject(), Second);
		// With two base classes the interface sits at a different address from the object, so the
		// entry must hold a properly converted pointer.
		EXPECT_EQ(Providers[0].GetInterface(), static_cast<IKestruneDebugMenu*>(First));

		// Removal also goes by provider; the context need not be the one used when adding.
		Lib::RemoveDebugContext(First, Second);
		Providers = Registry()->GetDebugDataInterfaces();
		ASSERT_EQ(Providers.Num(), 1);
		EXPECT_EQ(Providers[0].GetObject(), Second);

		// A page round trip through the registered interface.
		FDebugData Page = Providers[0]->GetDebugData();
		ASSERT_EQ(Page.DebugButtons.Num(), 1);
		// Changes only the local copy of the page. The provider learns of it through the press
		// below.
		Page.DebugButtons[0].bValue = true;
		Providers[0]->OnDebugMenuButtonPressed(Page.DebugButtons[0]);
		EXPECT_TRUE(Second->bSwitch);
	}

	TEST_F(FDebugMenuRegistryTest, RefusesProvidersWithoutObjectOrContext)
	{
		UTestDebugPageProvider* Provider = NewProvider();
		using Lib = UKestruneDebugMenuFunctionLibrary;
		Lib::AddDebugContext(Provider, nullptr);
		Lib::AddDebugContext(TScriptInterface<IKestruneDebugMenu>(), Provider);
		// An object without the interface.
		Registry()->AddDebugMenuInterface(TScriptInterface<IKestruneDebugMenu>(Engine.GetWorld()));
		// A context outside any world.
		UTestDebugPageProvider* Orphan = NewObject<UTestDebugPageProvider>();
		Lib::AddDebugContext(Orphan, Orphan);
		EXPECT_TRUE(Registry()->GetDebugDataInterfaces().IsEmpty());
	}

	TEST_F(FDebugMenuRegistryTest, DeadProvidersDropOutOnTheNextTickAndThePageIsTold)
	{
		UTestDebugPageProvider* Dying = NewProvider();
		UTestDebugPageProvider* Freed = NewProvider();
		UTestDebugPageProvider* Living = NewProvider();
		using Lib = UKestruneDebugMenuFunctionLibrary;
		Lib::AddDebugContext(Dying, Dying);
		Lib::AddDebugContext(Freed, Freed);
		Lib::AddDebugContext(Living, Living);

		int32 InvalidCalls = 0;
		// Captures a local by reference while the registry belongs to the fixture and outlives it,
		// hence the Unbind at the end.
		Registry()->OnDebugMenuInterfaceInvalid.BindLambda([&InvalidCalls]() { ++InvalidCalls; });

		Dying->MarkAsGarbage();
		Freed->MarkAsGarbage();
		// Freed memory as well: the registry must not touch it.
		CollectGarbage();
		// The getter already leaves out the two dead providers, but the callback has not fired:
		// reading the list tells nobody.
		EXPECT_EQ(Registry()->GetDebugDataInterfaces().Num(), 1);
		EXPECT_EQ(InvalidCalls, 0);

		Engine.Tick();
		const TArray<TScriptInterface<IKestruneDebugMenu>> Providers = Registry()->GetDebugDataInterfaces();
		ASSERT_EQ(Providers.Num(), 1);
		EXPECT_EQ(Providers[0].GetObject(), Living);
		// One call for each dead provider, so two for Dying and Freed.
		EXPECT_EQ(InvalidCalls, 2);

		Engine.Tick();
		// The dead entries were removed by the first tick, so a second one reports nothing more.
		EXPECT_EQ(InvalidCalls, 2);
		Registry()->OnDebugMenuInterfaceInvalid.Unbind();
	}
}
