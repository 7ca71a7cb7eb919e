/*
 * Ties the navigation grid to the life of a component: BeginPlay creates the system controller and
 * the world's navigation subsystem, TickComponent drives both, and EndPlay tears them down. The
 * component is also a page of the debug menu. GetDebugData builds the page from the shared
 * SkarnNavigationDebug switches, and OnDebugMenuButtonPressed writes the pressed button's value
 * back to them, so the two methods must agree on button order and labels.
 */
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"

#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Core/String/Text.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuFunctionLibrary.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

namespace
{
	// One name object serves both the start and the stop of the timer, so the pair cannot drift
	// apart.
	const FName SkarnNavigationTickTimer(TEXT("UKestruneSkarnNavigation::Tick"));

	// The label is joined outside the format string, so a percent sign in it would be harmless.
	// The cast makes the argument match %lld whatever type int64 stands for on the platform.
	FText CountText(const TCHAR* Label, int64 Count)
	{
		return FText::FromString(FString(Label) + FString::Printf(TEXT("%lld"), static_cast<long long>(Count)));
	}
}

UKestruneSkarnNavigation::UKestruneSkarnNavigation()
{
	PrimaryComponentTick.bCanEverTick = true;
}

UKestruneSkarnNavigation::~UKestruneSkarnNavigation() = default;

// Null before BeginPlay has run and again after EndPlay.
UKestruneSkarnNavigationSubsystem* UKestruneSkarnNavigation::GetNavigationSubsystem() const
{
	return NavigationSubsystem.Get();
}

void UKestruneSkarnNavigation::BeginPlay()
{
	Super::BeginPlay();
	// The new system controller holds no world grid controllers yet; they appear when an asset is
	// first requested from it.
	NavGridSystemController = NewObject<UKestruneNavGridSystemController>(this);
	// Set directly here, the same assignment that the system controller's Initialize makes, so
	// debug drawing has its world without that call.
	NavGridDebug::DebugWorld = GetWorld();
	// The engine never creates the navigation subsystem by itself: a server's game world gets it here.
	NavigationSubsystem = UKestruneSkarnNavigationSubsystem::CreateForWorld(GetWorld());
	// The menu now refers to this component; EndPlay makes the matching removal.
	UKestruneDebugMenuFunctionLibrary::AddDebugContext(TScriptInterface<IKestruneDebugMenu>(this), this);
}

void UKestruneSkarnNavigation::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (NavGridSystemController != nullptr)
	{
		// The system controller releases its world grid controllers before it is itself marked as
		// garbage. Clearing the pointer afterwards lets the validity tests in the other methods
		// treat the component as stopped.
		NavGridSystemController->Deinitialize();
		check(!NavGridSystemController->IsRooted());
		NavGridSystemController->MarkAsGarbage();
		NavGridSystemController = nullptr;
	}
	Super::EndPlay(EndPlayReason);
	NavigationSubsystem.Reset();
	UKestruneDebugMenuFunctionLibrary::RemoveDebugContext(TScriptInterface<IKestruneDebugMenu>(this), this);
}

void UKestruneSkarnNavigation::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	// The grids advance first, so the overlay and the subsystem that follow work with this frame's
	// state. The subsystem is ticked from here and only while the system controller is valid.
	UpdateNavGridSystemController(DeltaTime);
	if (IsValid(NavGridSystemController))
	{
		NavGridSystemController->Debug_DrawDebugRuntime();
		if (UKestruneSkarnNavigationSubsystem* Subsystem = NavigationSubsystem.Get())
		{
			Subsystem->Tick(DeltaTime);
		}
	}
}

void UKestruneSkarnNavigation::UpdateNavGridSystemController(float DeltaTime) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigation::UpdateNavGridSystemController");
	// Leaving before StartTimer keeps starts and stops paired; a return between them would leave
	// the timer running.
	if (!IsValid(NavGridSystemController))
	{
		return;
	}
	UKestrunePerformanceFunctionLibrary::StartTimer(SkarnNavigationTickTimer, NAME_None);
	NavGridSystemController->Tick(DeltaTime);
	UKestrunePerformanceFunctionLibrary::StopTimer(SkarnNavigationTickTimer, NAME_None);
}

// Builds the whole page anew on each call, with every toggle showing the current value of its
// switch.
FDebugData UKestruneSkarnNavigation::GetDebugData()
{
	FDebugData Page;
	Page.Headline = FText::FromString(TEXT("Skarn Navigation"));
	// The first six buttons stand in the same order as cases 0 to 5 of OnDebugMenuButtonPressed.
	// Inserting or moving one among them means changing those cases too.
	UKestruneDebugMenuFunctionLibrary::AddButtonAsGameplayTag(Page, FText::FromString(TEXT("Show Nav for Character Type")),
		UKestruneTags::GetRef().TagCharacter.CategoryCharacter);
	UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Show Path")), SkarnNavigationDebug::bShowPath);
	UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Show Ground Tile")), SkarnNavigationDebug::bShowGroundTile);
	UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Show GridTileParts")), SkarnNavigationDebug::bShowGridTileParts);
	UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Show Goal GridTileParts")),
		SkarnNavigationDebug::bShowGoalGridTileParts);
	UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Show Last Successful Path")),
		SkarnNavigationDebug::bShowLastSuccessfulPath);
	// From here on the handler recognises buttons by their text, so a changed label has to be
	// changed there as well.
	UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Draw Navigation State")),
		SkarnNavigationDebug::bDrawNavigationState);
	UKestruneDebugMenuFunctionLibrary::AddButtonAsVoid(Page, FText::FromString(TEXT("Force All Movement As Blocked")));
	UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Allowed To Move")), SkarnNavigationDebug::bAllowedToMove);
	UKestruneDebugMenuFunctionLibrary::AddButtonAsVoid(Page, FText::FromString(TEXT("Teleport")));
	UKestruneDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText::FromString(TEXT("Generate")), SkarnNavigationDebug::bGenerate);

	// The worker counts come from static functions, not from this component's controllers, so they
	// are shown even when there is no system controller.
	UKestruneDebugMenuFunctionLibrary::AddParagraph(Page, CountText(TEXT("SurfaceAnalyzerWorker Alive: "),
		FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount()));
	UKestruneDebugMenuFunctionLibrary::AddParagraph(Page, CountText(TEXT("SurfaceAnalyzerWorker Working: "),
		FNavGridSurfaceAnalyzerWorker::GetWorkersWorkingCount()));
	UKestruneDebugMenuFunctionLibrary::AddParagraph(Page, CountText(TEXT("WorldGridTaskWorker Alive: "), FWorldGridTaskWorker::GetNumWorkers()));
	UKestruneDebugMenuFunctionLibrary::AddParagraph(Page, CountText(TEXT("WorldGridTaskWorker Working: "),
		FWorldGridTaskWorker::GetNumWorkingWorkers()));

	if (IsValid(NavGridSystemController))
	{
		// Adds the blocks of the individual world grid controllers below the worker counts.
		NavGridSystemController->GetDebugData(Page);
	}
	return Page;
}

void UKestruneSkarnNavigation::OnDebugMenuButtonPressed(FDebugButtonData& Button)
{
	// Handles the leading buttons by id and returns; any other id falls through to the comparison
	// by label. For example, id 3 sets the grid tile part switch, while id 6 reaches the text
	// tests.
	switch (Button.Id)
	{
	case 0:
		// This button carries a gameplay tag, so the value is read from TagValue and not from
		// bValue.
		SkarnNavigationDebug::ShowNavForCharacterType = Button.TagValue;
		return;
	case 1:
		SkarnNavigationDebug::bShowPath = Button.bValue;
		return;
	case 2:
		SkarnNavigationDebug::bShowGroundTile = Button.bValue;
		return;
	case 3:
		SkarnNavigationDebug::bShowGridTileParts = Button.bValue;
		return;
	case 4:
		SkarnNavigationDebug::bShowGoalGridTileParts = Button.bValue;
		return;
	case 5:
		SkarnNavigationDebug::bShowLastSuccessfulPath = Button.bValue;
		return;
	default:
		break;
	}

	// Case is ignored in the comparisons, but otherwise the text must match in full. A label that
	// matches none of them changes nothing.
	const FString Label = Button.ButtonText.ToString();
	if (Label.Equals(TEXT("Draw Navigation State"), ESearchCase::IgnoreCase))
	{
		SkarnNavigationDebug::bDrawNavigationState = Button.bValue;
	}
	else if (Label.Equals(TEXT("Force All Movement As Blocked"), ESearchCase::IgnoreCase))
	{
		// The components are visited and left as they are: stopping every move is the switch's work.
		GetRegisteredNavigationComponents();
		// This is the same switch that the Allowed To Move toggle writes, so turning that toggle
		// on lifts the block again.
		SkarnNavigationDebug::bAllowedToMove = false;
	}
	else if (Label.Equals(TEXT("Allowed To Move"), ESearchCase::IgnoreCase))
	{
		SkarnNavigationDebug::bAllowedToMove = Button.bValue;
	}
	else if (Label.Equals(TEXT("Teleport"), ESearchCase::IgnoreCase))
	{
		// Visits the components and changes nothing.
		GetRegisteredNavigationComponents();
	}
	else if (Label.Equals(TEXT("Generate"), ESearchCase::IgnoreCase))
	{
		SkarnNavigationDebug::bGenerate = Button.bValue;
	}
}

// Goes from the system controller to its world grid controllers, from these to their registered
// characters, and from each character to its navigation component. The list is empty when there is
// no valid system controller.
TArray<UKestruneNavigationComponent*> UKestruneSkarnNavigation::GetRegisteredNavigationComponents() const
{
	TArray<UKestruneNavigationComponent*> Components;
	if (!IsValid(NavGridSystemController))
	{
		return Components;
	}
	TMap<UGX_WorldGridController*, FName> Controllers;
	NavGridSystemController->GetInstancedWorldGridControllers(Controllers);
	for (const auto& Pair : Controllers)
	{
		if (!IsValid(Pair.Key))
		{
			continue;
		}
		// A fresh set for each controller, so characters of an earlier controller are not visited
		// again with the next one.
		TSet<ACharacter*> Characters;
		Pair.Key->GetRegisteredCharacters(Characters);
		for (ACharacter* Character : Characters)
		{
			if (Character == nullptr || !IsValid(Character))
			{
				continue;
			}
			UKestruneNavigationComponent* Component = Character->FindComponentByClass<UKestruneNavigationComponent>();
			// A character without a navigation component is left out; being registered does not
			// require having one.
			if (Component != nullptr && IsValid(Component))
			{
				// The same character can be registered with several controllers. With two of them
				// its component is met twice but listed once.
				Components.AddUnique(Component);
			}
		}
	}
	return Components;
}
