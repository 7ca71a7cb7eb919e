#include "KestruneGame/AISystem/NavigationSystem/KestruneNavigationServerHost.h"

#include "Core/Logging/Log.h"
#include "Core/String/String.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Physics/HitResult.h"

AKestruneNavigationServerHost::AKestruneNavigationServerHost()
{
	PrimaryActorTick.bCanEverTick = true;
	SkarnNavigation = CreateDefaultSubobject<UKestruneSkarnNavigation>(TEXT("SkarnNavigation"));
}

void AKestruneNavigationServerHost::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	const UKestruneNavGridSystemController* System = SkarnNavigation ? SkarnNavigation->GetNavGridSystemController() : nullptr;
	if (System == nullptr)
	{
		return;
	}
	TMap<UGX_WorldGridController*, FName> Controllers;
	System->GetInstancedWorldGridControllers(Controllers);
	FProgress Progress{0, 0, 0, 0, 0};
	for (const auto& Pair : Controllers)
	{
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

namespace KestruneNavigation
{
	UGX_WorldGridController* StartServerNavigation(UWorld* World)
	{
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

		AKestruneNavigationServerHost* Host = World->SpawnActor<AKestruneNavigationServerHost>();
		UKestruneNavGridSystemController* System =
			Host && Host->GetSkarnNavigation() ? Host->GetSkarnNavigation()->GetNavGridSystemController() : nullptr;
		if (System == nullptr || Host->GetSkarnNavigation()->GetNavigationSubsystem() == nullptr)
		{
			UE_LOG(LogSkarnNavigation, Error, TEXT("StartServerNavigation: the navigation host did not start"));
			return nullptr;
		}

		// The character stands on the terrain at the world's centre: the first surface a ray straight
		// down meets.
		FVector Feet = FVector::ZeroVector;
		FHitResult Hit;
		if (World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 1.0e6), FVector(0.0, 0.0, -1.0e6), ECC_WorldStatic))
		{
			Feet = Hit.ImpactPoint;
		}
		else
		{
			UE_LOG(LogSkarnNavigation, Warning, TEXT("StartServerNavigation: no terrain under the world's centre; the test character stands at the origin"));
		}
		const float HalfHeight = Asset->NavGenerationData.CharacterCapsuleHalfHeight;
		AActor* Character = World->SpawnActor<AActor>();
		UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>(Character, UCapsuleComponent::StaticClass(), FName(TEXT("CollisionCylinder")));
		Capsule->SetCapsuleSize(Asset->NavGenerationData.CharacterCapsuleRadius, HalfHeight);
		Character->SetRootComponent(Capsule);
		Capsule->RegisterComponent();
		Character->SetActorLocation(Feet + FVector(0.0, 0.0, double(HalfHeight)));

		UGX_WorldGridController* Controller = System->GetOrCreateWorldGridController(*Asset);
		Controller->RegisterCharacter(Character);
		System->RegisterToNavigationSystem(*Character, Asset);
		UE_LOG(LogSkarnNavigation, Display, TEXT("Navigation grid: test character registered at %s with %s (grid size %d, tile size %d)"),
			*Feet.ToString(), *Asset->GetName(), Asset->NavGenerationData.GridSize, Asset->NavGenerationData.TileSize);
		return Controller;
	}
}
