// UKestruneDebugMenuFunctionLibrary: registration of debug-page providers and the builders that fill
// a page (FDebugData). Game thread only.
#pragma once

#include "Core/String/Text.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "KestruneGame/DebugSystem/DebugData.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenu.h"
#include "Object/UObject/ScriptInterface.h"

class UKestruneDebugMenuFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneDebugMenuFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// Registers the provider with the debug-menu subsystem of the context's game instance. Does
	// nothing for a null or dying context, a world without a valid game instance, or a game instance
	// without the subsystem.
	static void AddDebugContext(const TScriptInterface<IKestruneDebugMenu>& DebugMenu, const UObject* WorldContextObject);
	static void RemoveDebugContext(const TScriptInterface<IKestruneDebugMenu>& DebugMenu, const UObject* WorldContextObject);

	// Each appends a button with Id = its index in DebugButtons and answers the stored button (valid
	// until the button list grows again).
	static FDebugButtonData& AddButtonAsVoid(FDebugData& DebugData, const FText& ButtonName);
	static FDebugButtonData& AddButtonAsToggle(FDebugData& DebugData, const FText& ButtonName, bool StartValue = true);
	static FDebugButtonData& AddButtonAsFloat(FDebugData& DebugData, const FText& ButtonName);
	static FDebugButtonData& AddButtonAsInt(FDebugData& DebugData, const FText& ButtonName);
	static FDebugButtonData& AddButtonAsGameplayTag(FDebugData& DebugData, const FText& ButtonName, const FGameplayTag& InTagCategory);

	// Appends the paragraph to the last titled block; a page without blocks first gets one with an
	// empty title.
	static void AddParagraph(FDebugData& DebugData, const FText& Paragraph);
	static void AddTitleWithParagraph(FDebugData& DebugData, const FTitleWithParagraph& TitleWithParagraph);
	static FTitleWithParagraph GetTitleWithParagraph(const FText& Title = FText::GetEmpty());

	// The value as the engine's float sanitiser writes it (trailing zeros removed, at least
	// MinFractionalDigits digits after the point).
	static FText SanitizeFloatToText(float Value, int32 MinFractionalDigits);

private:
	static FDebugButtonData& AddButton(FDebugData& DebugData, const FText& ButtonName);
};
