/*
 * Picks the class of a player's input from the input configuration, read anew on each call, and
 * falls back to UPlayerInput for a name that is missing, blank, unknown, abstract or of another
 * kind.
 */
#include "Engine/GameFramework/PlayerInput.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Object/UObject/Class.h"

#include <atomic>

APlayerController* UPlayerInput::GetOuterAPlayerController() const
{
	return Cast<APlayerController>(GetOuter());
}

UClass* UPlayerInput::GetDefaultPlayerInputClass()
{
	UClass* const EngineClass = UPlayerInput::StaticClass();
	FString ClassName;
	if (!GConfig || !GConfig->GetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultPlayerInputClass"), ClassName, GInputIni)
		|| ClassName.TrimStartAndEnd().IsEmpty())
	{
		return EngineClass;
	}
	ClassName = ClassName.TrimStartAndEnd();
	UClass* Class = FindClass(ClassName);
	if (!Class)
	{
		// Programs that do not link the configured class's layer (engine-only tools and tests) take the base.
		UE_LOG(LogEngine, Verbose, TEXT("DefaultPlayerInputClass '%s' is not known here; using PlayerInput."), *ClassName);
		return EngineClass;
	}
	if (!Class->IsChildOf(EngineClass) || Class->HasAnyClassFlags(CLASS_Abstract))
	{
		// The flag is shared by all calls in the process and exchange returns its earlier value,
		// so only the first bad name is logged, even if a different one is configured later.
		static std::atomic<bool> bReported{false};
		if (!bReported.exchange(true))
		{
			UE_LOG(LogEngine, Warning, TEXT("DefaultPlayerInputClass '%s' is not a player input class; using PlayerInput."), *ClassName);
		}
		return EngineClass;
	}
	return Class;
}
