// UKestruneDebugFunctionLibrary: small debug print aids for scripts and other subsystems: keyed
// on-screen messages, tagged on-screen messages that are also logged, and debug text at a world
// location on every player's HUD. Everything fails silently (no engine, no holder, no world, a
// dedicated server). Game thread only.
#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AActor;

class UKestruneDebugFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneDebugFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// An on-screen message keyed by the hash of Key: a later message with the same key replaces it
	// (every call with the default key shares one line).
	static void PrintKey(const FString& Message, FName Key = FName(TEXT("-1")), float Duration = 10.f, FColor Color = FColor(0, 255, 255, 255));
	// The text on every HUD of the holder's world that has a player, attached to the holder.
	static void DrawTextInWorld(AActor* TextHolder, const FVector& InLocation, const FString& InTextToDisplay,
		FColor InColor = FColor(0, 255, 255, 255), float Duration = -1.f, float FontScale = 1.f);
	// "[Context] Message" as a new on-screen line (never replaced) and to LogKestrune.
	static void PrintToScreen(const FString& Message, const FString& Context, float Duration, FColor Color);
};
