// The page record of the debug-page protocol: what a provider (IKestruneDebugMenu) hands to the
// debug menu each time the menu draws its page, and the button records the menu hands back.
//
// The menu shows the text as rich text: "<Headline>" for the headline, "<Title>" for block titles,
// "<Paragraph>" for paragraphs, "<SmallButton>"/"<BigButton>" for button labels and
// "<PerformanceButton>"/"<PerformanceText>" for the timer buttons; each run is closed by "</>".
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/Text.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Object.h"

// One button of a page. Exactly one of the kind flags is set (by the builder that made it); the
// user's input comes back in bValue, FValue, IValue or TagValue.
struct FDebugButtonData
{
	KSTRUCT(FDebugButtonData,
		KPROPERTY(TagValue, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(FValue, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(Id, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(IValue, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(bValue, CPF_Edit | CPF_BlueprintVisible))

	FText ButtonText;
	// The tag the user picked on a gameplay-tag button.
	FGameplayTag TagValue;
	// The parent tag whose children a gameplay-tag button offers.
	FGameplayTag TagCategory;
	float FValue = -1.0f;
	// The index of the button in the list it was added to.
	int32 Id = -1;
	int32 IValue = -1;
	// State of a toggle; for a performance button, whether the timer is tracked.
	bool bValue = true;

	bool bIsVoid = false;
	bool bIsGameplayTag = false;
	bool bIsFloat = false;
	bool bIsInt = false;
	bool bIsToggle = false;
	bool bIsPerformance = false;
};

// A timer button of the performance page with the value it shows; PerformanceText is unset when
// there is nothing new to show.
struct FButtonWithTextData
{
	KSTRUCT(FButtonWithTextData,
		KPROPERTY(ButtonData, CPF_Edit | CPF_BlueprintVisible))

	FDebugButtonData ButtonData;
	TOptional<FText> PerformanceText;
};

// A titled block of the page body.
struct FTitleWithParagraph
{
	// Paragraphs is not described: arrays of texts cannot be compared by the property layer yet.
	KSTRUCT(FTitleWithParagraph,
		KPROPERTY(Title, CPF_Edit | CPF_BlueprintVisible))

	FText Title;
	TArray<FText> Paragraphs;
	TArray<FDebugButtonData> CheatButtons;
};

// One debug page.
struct FDebugData
{
	// The arrays are not described: arrays of structs without operator== cannot be compared by the
	// property layer yet.
	KSTRUCT(FDebugData,
		KPROPERTY(Headline, CPF_Edit | CPF_BlueprintVisible))

	FText Headline;
	TArray<FTitleWithParagraph> TitlesWithParagraphs;
	TArray<FDebugButtonData> DebugButtons;
	// Timer buttons grouped by timer category; only the performance page fills it.
	TMap<FName, TArray<FButtonWithTextData>> PerformanceButtons;
};
