/*
 * Static helpers that send debug text to the engine's on-screen message list, the log, or the HUDs
 * of one world. They keep no state of their own, and each call checks what it needs before use.
 */
#include "KestruneGame/DebugSystem/KestruneDebugFunctionLibrary.h"

#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "KestruneGame/System/KestruneLogChannels.h"

void UKestruneDebugFunctionLibrary::PrintKey(const FString& Message, FName Key, float Duration, FColor Color)
{
	if (GEngine)
	{
		// Equal keys hash alike, so a second call with the same Key updates the first message
		// instead of adding one.
		GEngine->AddOnScreenDebugMessage(uint64(GetTypeHash(Key)), Duration, Color, Message);
	}
}

void UKestruneDebugFunctionLibrary::DrawTextInWorld(AActor* TextHolder, const FVector& InLocation, const FString& InTextToDisplay, FColor InColor,
	float Duration, float FontScale)
{
	if (TextHolder == nullptr || TextHolder->IsActorBeingDestroyed())
	{
		return;
	}
	UWorld* World = TextHolder->GetWorld();
	if (World == nullptr || World->bIsTearingDown || World->IsNetMode(NM_DedicatedServer))
	{
		return;
	}
	for (auto It = World->GetPlayerControllerIterator(); It; ++It)
	{
		APlayerController* Controller = It->Get();
		AHUD* HUD = Controller ? Controller->GetHUD() : nullptr;
		// Skips just this controller, so one without a player or HUD does not keep the text from
		// the others.
		if (Controller == nullptr || Controller->Player == nullptr || HUD == nullptr)
		{
			continue;
		}
		// InLocation is both start and end offset, so the text does not drift.
		HUD->AddDebugText(InTextToDisplay, TextHolder, Duration, InLocation, InLocation, InColor, true, true, true, nullptr, FontScale, true);
	}
}

void UKestruneDebugFunctionLibrary::PrintToScreen(const FString& Message, const FString& Context, float Duration, FColor Color)
{
	const FString Prefix = FString::Printf(TEXT("[%s] "), *Context);
	if (GEngine)
	{
		// The key uint64(-1) means no key; Context "AI" with Message "Ready" shows "[AI] Ready".
		GEngine->AddOnScreenDebugMessage(uint64(-1), Duration, Color, Prefix + Message);
	}
	UE_LOG(LogKestrune, Log, TEXT("%s%s"), *Prefix, *Message);
}
