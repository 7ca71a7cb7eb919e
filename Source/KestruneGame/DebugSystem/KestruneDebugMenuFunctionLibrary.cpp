/*
 * Connects debug-page providers to the registry of their game instance and assembles the pages
 * they return. Registration and removal share one lookup from a context object to the subsystem.
 * The typed button builders all go through AddButton, which stores a plain button and hands back a
 * reference, and then set their own flag on it. Pages belong to the caller; nothing is kept here
 * between calls.
 */
#include "KestruneGame/DebugSystem/KestruneDebugMenuFunctionLibrary.h"

#include "Core/String/String.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/World/World.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuSubsystem.h"

namespace
{
	// Walks from context to world to game instance and gives null at the first link that fails.
	// GetSubsystem may give null too, so callers test the result.
	UKestruneDebugMenuSubsystem* FindDebugMenuSubsystem(const UObject* WorldContextObject)
	{
		if (!IsValid(WorldContextObject) || WorldContextObject->HasBegunDestroy())
		{
			return nullptr;
		}
		const UWorld* World = WorldContextObject->GetWorld();
		if (!IsValid(World))
		{
			return nullptr;
		}
		const UGameInstance* GameInstance = World->GetGameInstance();
		if (!IsValid(GameInstance))
		{
			return nullptr;
		}
		return GameInstance->GetSubsystem<UKestruneDebugMenuSubsystem>();
	}
}

void UKestruneDebugMenuFunctionLibrary::AddDebugContext(const TScriptInterface<IKestruneDebugMenu>& DebugMenu, const UObject* WorldContextObject)
{
	if (UKestruneDebugMenuSubsystem* Subsystem = FindDebugMenuSubsystem(WorldContextObject))
	{
		Subsystem->AddDebugMenuInterface(DebugMenu);
	}
}

void UKestruneDebugMenuFunctionLibrary::RemoveDebugContext(const TScriptInterface<IKestruneDebugMenu>& DebugMenu, const UObject* WorldContextObject)
{
	// The context must lead to the same game instance as the one used to register, or the provider
	// stays in the other registry.
	if (UKestruneDebugMenuSubsystem* Subsystem = FindDebugMenuSubsystem(WorldContextObject))
	{
		Subsystem->RemoveDebugMenuInterface(DebugMenu);
	}
}

FDebugButtonData& UKestruneDebugMenuFunctionLibrary::AddButton(FDebugData& DebugData, const FText& ButtonName)
{
	FDebugButtonData Button;
	// Read before Add, so the count equals the index the button is about to get: with two buttons
	// on the page the new one has Id 2.
	Button.Id = DebugData.DebugButtons.Num();
	Button.ButtonText = ButtonName;
	const int32 Index = DebugData.DebugButtons.Add(Button);
	// Refers to the array element, not the local Button, so the flags set by the typed builders
	// land in the page.
	return DebugData.DebugButtons[Index];
}

FDebugButtonData& UKestruneDebugMenuFunctionLibrary::AddButtonAsVoid(FDebugData& DebugData, const FText& ButtonName)
{
	FDebugButtonData& Button = AddButton(DebugData, ButtonName);
	Button.bIsVoid = true;
	return Button;
}

FDebugButtonData& UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(FDebugData& DebugData, const FText& ButtonName, bool StartValue)
{
	FDebugButtonData& Button = AddButton(DebugData, ButtonName);
	Button.bIsToggle = true;
	Button.bValue = StartValue;
	return Button;
}

FDebugButtonData& UKestruneDebugMenuFunctionLibrary::AddButtonAsFloat(FDebugData& DebugData, const FText& ButtonName)
{
	FDebugButtonData& Button = AddButton(DebugData, ButtonName);
	Button.bIsFloat = true;
	return Button;
}

FDebugButtonData& UKestruneDebugMenuFunctionLibrary::AddButtonAsInt(FDebugData& DebugData, const FText& ButtonName)
{
	FDebugButtonData& Button = AddButton(DebugData, ButtonName);
	Button.bIsInt = true;
	return Button;
}

FDebugButtonData& UKestruneDebugMenuFunctionLibrary::AddButtonAsGameplayTag(FDebugData& DebugData, const FText& ButtonName,
	const FGameplayTag& InTagCategory)
{
	FDebugButtonData& Button = AddButton(DebugData, ButtonName);
	Button.bIsGameplayTag = true;
	// The tag stored here travels with the button, beside the flag that marks its kind.
	Button.TagCategory = InTagCategory;
	return Button;
}

void UKestruneDebugMenuFunctionLibrary::AddParagraph(FDebugData& DebugData, const FText& Paragraph)
{
	// Last() needs at least one element, so an empty page first gets an untitled block.
	if (DebugData.TitlesWithParagraphs.IsEmpty())
	{
		DebugData.TitlesWithParagraphs.Add(GetTitleWithParagraph());
	}
	DebugData.TitlesWithParagraphs.Last().Paragraphs.Add(Paragraph);
}

void UKestruneDebugMenuFunctionLibrary::AddTitleWithParagraph(FDebugData& DebugData, const FTitleWithParagraph& TitleWithParagraph)
{
	DebugData.TitlesWithParagraphs.Add(TitleWithParagraph);
}

FTitleWithParagraph UKestruneDebugMenuFunctionLibrary::GetTitleWithParagraph(const FText& Title)
{
	FTitleWithParagraph Block;
	Block.Title = Title;
	return Block;
}

FText UKestruneDebugMenuFunctionLibrary::SanitizeFloatToText(float Value, int32 MinFractionalDigits)
{
	return FText::FromString(FString::SanitizeFloat(Value, MinFractionalDigits));
}
