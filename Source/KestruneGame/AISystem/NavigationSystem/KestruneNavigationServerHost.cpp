/*
 * Starts grid navigation for a server world and reports how it proceeds. StartServerNavigation
 * checks the world, loads the asset, spawns the host, and finds or creates the navigation
 * component whose BeginPlay supplies the system controller. It then hands that component to the
 * host, whose Tick gathers the counts of the component's world grid controllers and logs them when
 * they change. The host must therefore be given its component before it has anything to report.
 */
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavigationServerHost.h"

#include "Core/Logging/Log.h"
#include "Core/String/String.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPasses.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Physics/HitResult.h"

AKestruneNavigationServerHost::AKestruneNavigationServerHost()
{
	// Ticking has to be allowed in the constructor; without it the progress log would stay silent.
	PrimaryActorTick.bCanEverTick = true;
}

void AKestruneNavigationServerHost::SetSkarnNavigation(UKestruneSkarnNavigation* InSkarnNavigation)
{
	// The host holds the component weakly: it does not keep it alive, and GetSkarnNavigation
	// answers null once the component is gone.
	SkarnNavigation = InSkarnNavigation;
}

UKestruneSkarnNavigation* AKestruneNavigationServerHost::GetSkarnNavigation() const
{
	return SkarnNavigation.Get();
}

void AKestruneNavigationServerHost::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	const UKestruneSkarnNavigation* Component = SkarnNavigation.Get();
	// The system controller is fetched anew on each tick, because the component drops it in
	// EndPlay.
	const UKestruneNavGridSystemController* System = Component ? Component->GetNavGridSystemController() : nullptr;
	if (System == nullptr)
	{
		return;
	}
	TMap<UGX_WorldGridController*, FName> Controllers;
	System->GetInstancedWorldGridControllers(Controllers);
	// The sums start at zero while LastLogged starts at -1 in every field, so the first tick that
	// gets here logs a line even when all counts are 0. After that, ticks with the same five sums
	// stay quiet.
	FProgress Progress{0, 0, 0, 0, 0};
	for (const auto& Pair : Controllers)
	{
		// Runs ahead of the comparison below, so the partition lines do not depend on the totals
		// having changed.
		LogAnalysedPartitions(*Pair.Key);
		Progress.Created += Pair.Key->GetNumActiveGrids();
		Progress.Queued += Pair.Key->GetNumQueuedGridsToAnalyze();
		Progress.InAnalysis += Pair.Key->GetNumGridsInAnalysis();
		Progress.Analysed += Pair.Key->GetNumGeneratedGrids();
		Progress.HandedBack += Pair.Key->GetNumFinishedWorldGridTasks();
	}
	if (Progress == LastLogged)
	{
		return;
	}
	LastLogged = Progress;
	UE_LOG(LogSkarnNavigation, Display,
		TEXT("Navigation grid: %d partitions created, %d queued, %d in analysis, %d analysed, %d handed back by their world grid task"),
		Progress.Created, Progress.Queued, Progress.InAnalysis, Progress.Analysed, Progress.HandedBack);
}

void AKestruneNavigationServerHost::LogAnalysedPartitions(const UGX_WorldGridController& Controller)
{
	for (const auto& Pair : Controller.GetGrids())
	{
		const UKestruneNavGrid* Grid = Pair.Value;
		// Validity is tested first because the next test dereferences the grid. A partition not
		// yet analysed is passed over without being recorded, so a later tick can still log it.
		if (!IsValid(Grid) || !Grid->HasGeneratedGrid() || LoggedPartitions.Contains(Pair.Key))
		{
			continue;
		}
		// Recording the tile here means the summary is not computed again for it on later ticks.
		LoggedPartitions.Add(Pair.Key);
		const SkarnSurfaceAnalysis::FSurfaceAnalysisSummary Summary = SkarnSurfaceAnalysis::Summarize(*Grid);
		UE_LOG(LogSkarnNavigation, Display,
			TEXT("Navigation grid: partition %s analysed: %d walkable tiles, %d air cells, %d islands, %d grid tile parts"),
			*Pair.Key.ToString(), Summary.WalkableTiles, Summary.AirCells, Summary.Islands, Summary.GridTileParts);
	}
}

namespace KestruneNavigation
{
	UGX_WorldGridController* StartServerNavigation(UWorld* World, bool bRegisterTestCharacter)
	{
		// The world must have begun play because the component registered below relies on its
		// BeginPlay running at once; the tests that follow its registration would otherwise find
		// no system controller.
		if (!IsValid(World) || !World->IsGameWorld() || !World->HasBegunPlay() || World->IsNetMode(NM_Client))
		{
			UE_LOG(LogSkarnNavigation, Error, TEXT("StartServerNavigation: the world is not a playing game world on a server"));
			return nullptr;
		}

		FString Error;
		UNavGenerationDataAsset* Asset = LoadObject<UNavGenerationDataAsset>(nullptr, DefaultNavGenerationAssetPath, &Error);
		if (Asset == nullptr)
		{
			UE_LOG(LogSkarnNavigation, Error, TEXT("StartServerNavigation: %s"), *Error);
			return nullptr;
		}

		// The navigation component belongs on the game mode; a world without one carries it on the host.
		AKestruneNavigationServerHost* Host = World->SpawnActor<AKestruneNavigationServerHost>();
		// The cast gives both branches the common type AActor*, which the conditional operator
		// cannot work out from two unrelated actor classes.
		AActor* Carrier = World->GetAuthGameMode() ? static_cast<AActor*>(World->GetAuthGameMode()) : Host;
		// A component already on the carrier is reused, so starting again with the same game mode
		// does not add a second one.
		UKestruneSkarnNavigation* Component = Carrier ? Carrier->FindComponentByClass<UKestruneSkarnNavigation>() : nullptr;
		if (Carrier != nullptr && Component == nullptr)
		{
			Component = NewObject<UKestruneSkarnNavigation>(Carrier, UKestruneSkarnNavigation::StaticClass(), FName(TEXT("SkarnNavigation")));
			Component->RegisterComponent();
		}
		UKestruneNavGridSystemController* System = Component ? Component->GetNavGridSystemController() : nullptr;
		// Host is tested separately because with a game mode as carrier the component can exist
		// although the host failed to spawn. A non-null System implies a non-null Component, which
		// makes the last dereference valid.
		if (Host == nullptr || System == nullptr || Component->GetNavigationSubsystem() == nullptr)
		{
			UE_LOG(LogSkarnNavigation, Error, TEXT("StartServerNavigation: the navigation component did not start"));
			return nullptr;
		}
		Host->SetSkarnNavigation(Component);
		if (!bRegisterTestCharacter)
		{
			UE_LOG(LogSkarnNavigation, Display, TEXT("Navigation grid: started with %s (grid size %d, tile size %d)"), *Asset->GetName(),
				Asset->NavGenerationData.GridSize, Asset->NavGenerationData.TileSize);
			// The controller is created even though no character is registered with it here, so
			// the caller can register the world's own.
			return System->GetOrCreateWorldGridController(*Asset);
		}

		// The character stands on the terrain at the world's centre: the first surface a ray straight
		// down meets.
		FVector Feet = FVector::ZeroVector;
		FHitResult Hit;
		// The ray runs down the vertical axis from Z 1,000,000 to Z -1,000,000, so terrain outside
		// that range is not found and Feet keeps the origin.
		if (World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 1.0e6), FVector(0.0, 0.0, -1.0e6), ECC_WorldStatic))
		{
			Feet = Hit.ImpactPoint;
		}
		else
		{
			UE_LOG(LogSkarnNavigation, Warning, TEXT("StartServerNavigation: no terrain under the world's centre; the test character stands at the origin"));
		}
		const float HalfHeight = Asset->NavGenerationData.CharacterCapsuleHalfHeight;
		ACharacter* Character = World->SpawnActor<ACharacter>();
		if (Character == nullptr || Character->GetCapsuleComponent() == nullptr)
		{
			UE_LOG(LogSkarnNavigation, Error, TEXT("StartServerNavigation: the test character could not be spawned"));
			return nullptr;
		}
		// The capsule takes its size from the same generation data that initialises the
		// controller, so the character matches the dimensions the grid works with.
		Character->GetCapsuleComponent()->SetCapsuleSize(Asset->NavGenerationData.CharacterCapsuleRadius, HalfHeight);
		// An actor's location is the centre of its capsule, not its feet, hence the lift by the
		// half height. With terrain at Z 120 and a half height of 88, the character is placed at Z
		// 208.
		Character->SetActorLocation(Feet + FVector(0.0, 0.0, double(HalfHeight)));

		UGX_WorldGridController* Controller = System->GetOrCreateWorldGridController(*Asset);
		// Two separate records are needed: the controller keeps its own set of characters, while
		// the system controller remembers which asset the character uses.
		Controller->RegisterCharacter(Character);
		System->RegisterToNavigationSystem(*Character, Asset);
		UE_LOG(LogSkarnNavigation, Display, TEXT("Navigation grid: test character registered at %s with %s (grid size %d, tile size %d)"),
			*Feet.ToString(), *Asset->GetName(), Asset->NavGenerationData.GridSize, Asset->NavGenerationData.TileSize);
		return Controller;
	}
}
