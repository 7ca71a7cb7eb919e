/*
 * Polls every object that may need the loading screen and reduces the answers to one shown or
 * hidden state. UpdateLoadingScreen drives it: ShouldShowLoadingScreen asks
 * CheckForAnyNeedToShowLoadingScreen, then applies the hold time, and only a changed result is
 * logged and broadcast. The debug reason is shared along that path: the check writes it, the hold
 * may overwrite it, and the log line reads it last.
 */
#include "CommonLoadingScreen/LoadingScreenManager.h"

#include "CommonLoadingScreen/LoadingProcessInterface.h"
#include "Core/Config/ConfigCache.h"
#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/Log.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogLoadingScreen, Log, All);

// OutReason is written only on a true answer, so a false one leaves the caller's text as it was.
// The object's name goes in front, which tells apart several objects that give the same reason.
bool ILoadingProcessInterface::ShouldShowLoadingScreen(UObject* TestObject, FString& OutReason)
{
	if (!IsValid(TestObject))
	{
		return false;
	}
	const ILoadingProcessInterface* Processor = Cast<ILoadingProcessInterface>(TestObject);
	if (!Processor)
	{
		return false;
	}
	FString ObserverReason;
	if (Processor->ShouldShowLoadingScreen(ObserverReason))
	{
		OutReason = FString::Printf(TEXT("%s: %s"), *TestObject->GetName(), *ObserverReason);
		return true;
	}
	return false;
}

void ULoadingScreenManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
}

void ULoadingScreenManager::Deinitialize()
{
	ExternalLoadingProcessors.Reset();
	Super::Deinitialize();
}

ETickableTickType ULoadingScreenManager::GetTickableTickType() const
{
	// Templates are kept out of ticking, so that only real instances evaluate and broadcast.
	return IsTemplate() ? ETickableTickType::Never : ETickableTickType::Conditional;
}

void ULoadingScreenManager::RegisterLoadingProcessor(UObject* Processor)
{
	// The duplicate test keeps a processor registered twice from being asked twice per pass, and
	// lets a single unregister remove it.
	if (Processor && !ExternalLoadingProcessors.Contains(FWeakObjectPtr(Processor)))
	{
		ExternalLoadingProcessors.Add(FWeakObjectPtr(Processor));
	}
}

void ULoadingScreenManager::UnregisterLoadingProcessor(UObject* Processor)
{
	ExternalLoadingProcessors.Remove(FWeakObjectPtr(Processor));
}

FString ULoadingScreenManager::GetDisplayedReason() const
{
	if (!bCurrentlyShowingLoadingScreen)
	{
		return FString();
	}
	IConsoleVariable* ShowReason = IConsoleManager::Get().FindConsoleVariable(TEXT("GX.ShowLoadingScreenReason"));
	return (ShowReason && ShowReason->GetBool()) ? DebugReasonForShowingOrHidingLoadingScreen : FString();
}

// Stops at the first need found, so the reason names one cause even when several hold. The world,
// begun-play and game state tests must come first, because the later steps use World and GameState
// without testing them again.
bool ULoadingScreenManager::CheckForAnyNeedToShowLoadingScreen()
{
	DebugReasonForShowingOrHidingLoadingScreen = TEXT("Reason for Showing/Hiding LoadingScreen is unknown!");
	const UGameInstance* GameInstance = GetGameInstance();
	UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
	if (!World)
	{
		DebugReasonForShowingOrHidingLoadingScreen = TEXT("The game instance has no world yet");
		return true;
	}
	if (!World->HasBegunPlay())
	{
		DebugReasonForShowingOrHidingLoadingScreen = TEXT("The world has not begun play");
		return true;
	}
	AGameStateBase* GameState = World->GetGameState();
	if (!GameState)
	{
		DebugReasonForShowingOrHidingLoadingScreen = TEXT("GameState hasn't yet replicated (it's null)");
		return true;
	}
	if (ILoadingProcessInterface::ShouldShowLoadingScreen(GameState, DebugReasonForShowingOrHidingLoadingScreen))
	{
		return true;
	}
	for (UActorComponent* Component : GameState->GetComponents())
	{
		if (ILoadingProcessInterface::ShouldShowLoadingScreen(Component, DebugReasonForShowingOrHidingLoadingScreen))
		{
			return true;
		}
	}
	// The live processors are copied to a separate array first, so one that registers or
	// unregisters processors while answering does not change the array being walked.
	for (UObject* Processor : [this]()
		{
			TArray<UObject*> Live;
			for (const FWeakObjectPtr& Weak : ExternalLoadingProcessors)
			{
				if (UObject* Object = Weak.Get())
				{
					Live.Add(Object);
				}
			}
			return Live;
		}())
	{
		if (ILoadingProcessInterface::ShouldShowLoadingScreen(Processor, DebugReasonForShowingOrHidingLoadingScreen))
		{
			return true;
		}
	}
	// Dead entries are dropped only on passes that get this far; until then the Get test above
	// skips them.
	ExternalLoadingProcessors.RemoveAll([](const FWeakObjectPtr& Weak) { return !Weak.IsValid(); });
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		APlayerController* PC = It->Get();
		// Controllers of remote players do not hold up the screen on this machine.
		if (!PC || !PC->IsLocalController())
		{
			continue;
		}
		if (ILoadingProcessInterface::ShouldShowLoadingScreen(PC, DebugReasonForShowingOrHidingLoadingScreen))
		{
			return true;
		}
		for (UActorComponent* Component : PC->GetComponents())
		{
			if (ILoadingProcessInterface::ShouldShowLoadingScreen(Component, DebugReasonForShowingOrHidingLoadingScreen))
			{
				return true;
			}
		}
	}
	DebugReasonForShowingOrHidingLoadingScreen = TEXT("(nothing wants to show it anymore)");
	return false;
}

bool ULoadingScreenManager::ShouldShowLoadingScreen(float DeltaTime)
{
	if (CheckForAnyNeedToShowLoadingScreen())
	{
		SecondsSinceLastNeed = 0.f;
		return true;
	}
	float HoldSeconds = 0.f;
	if (GConfig)
	{
		GConfig->GetFloat(TEXT("/Script/CommonLoadingScreen.CommonLoadingScreenSettings"), TEXT("HoldLoadingScreenAdditionalSecs"), HoldSeconds,
			GGameIni);
	}
	SecondsSinceLastNeed += DeltaTime;
	// With a hold of 2 s and ticks of 0.5 s after the last need, the sums 0.5, 1.0 and 1.5 keep
	// the screen up and 2.0 hides it. With 0 it hides at once. A hidden screen is not brought up
	// by the hold.
	if (bCurrentlyShowingLoadingScreen && SecondsSinceLastNeed < HoldSeconds)
	{
		DebugReasonForShowingOrHidingLoadingScreen = TEXT("Holding the loading screen a little longer");
		return true;
	}
	return false;
}

void ULoadingScreenManager::UpdateLoadingScreen(float DeltaTime)
{
	const bool bShow = ShouldShowLoadingScreen(DeltaTime);
	// The first evaluation passes even when its result equals the initial false, so listeners get
	// a starting state.
	if (bEvaluatedOnce && bShow == bCurrentlyShowingLoadingScreen)
	{
		return;
	}
	bEvaluatedOnce = true;
	// Stored before the broadcast, so a listener that asks for the display status gets the new
	// value.
	bCurrentlyShowingLoadingScreen = bShow;
	UE_LOG(LogLoadingScreen, Log, TEXT("Loading screen %s: %s"), bShow ? TEXT("shown") : TEXT("hidden"),
		*DebugReasonForShowingOrHidingLoadingScreen);
	LoadingScreenVisibilityChanged.Broadcast(bShow);
}
