/*
 * Places test characters on the terrain, waits for the navigation grid to cover them, then plans a
 * batch of paths once and logs results and timings. StartServerPathPlanning spawns and registers
 * the characters and hands them to a planner actor. That actor polls the grid on each tick and
 * finishes after planning, on a timeout or when the controller is gone. The plans are only
 * measured and logged; no character is moved along them. Characters are held weakly, so ones that
 * disappear while waiting are left out.
 */
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/KestruneServerPathPlanning.h"

#include "Core/HAL/PlatformTime.h"
#include "Core/Logging/Log.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Physics/HitResult.h"

AKestruneServerPathPlanner::AKestruneServerPathPlanner()
{
	PrimaryActorTick.bCanEverTick = true;
}

void AKestruneServerPathPlanner::Setup(UGX_WorldGridController* InController, const TArray<ACharacter*>& InCharacters, int32 InNumPlans,
	double InTimeoutSeconds)
{
	Controller = InController;
	Characters.Reset();
	for (ACharacter* Character : InCharacters)
	{
		Characters.Add(Character);
	}
	NumPlans = InNumPlans;
	TimeoutSeconds = InTimeoutSeconds;
}

bool AKestruneServerPathPlanner::IsGridReady() const
{
	const UGX_WorldGridController* Grid = Controller.Get();
	// A worker that is idle at this moment is not enough: queued tasks or grids still in analysis
	// could yet change the data that the searches read.
	if (Grid == nullptr || Grid->IsWorldGridTaskWorkerWorking() || Grid->GetNumQueuedWorldGridTasks() > 0 || Grid->GetNumGridsInAnalysis() > 0)
	{
		return false;
	}
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Snapshot = Grid->GetGridTilesToGridTileParts();
	if (!Snapshot.IsValid())
	{
		return false;
	}
	for (const TWeakObjectPtr<ACharacter>& Weak : Characters)
	{
		const ACharacter* Character = Weak.Get();
		if (Character == nullptr)
		{
			// A character that has gone no longer needs a grid, so it must not hold up the others
			// until the timeout.
			continue;
		}
		const FVector Feet = UGX_CharacterFunctionLibrary::GetFeetTransform(Character).GetLocation();
		// Each live character must stand on a grid tile that the snapshot contains. One uncovered
		// character delays the whole batch.
		if (!Snapshot->Contains(Grid->GetGridTileOfLocation(Feet)))
		{
			return false;
		}
	}
	return true;
}

void AKestruneServerPathPlanner::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (bDone)
	{
		return;
	}
	if (!Controller.IsValid())
	{
		// Without a controller the grid can never become ready, so the planner stops at once
		// instead of waiting for the timeout.
		bDone = true;
		return;
	}
	if (!IsGridReady())
	{
		// Only ticks with an unready grid add to the wait. With a timeout of 30, planning is given
		// up on the first such tick that takes the sum above 30 seconds.
		WaitedSeconds += DeltaSeconds;
		if (WaitedSeconds > TimeoutSeconds)
		{
			UE_LOG(LogSkarnNavigation, Warning, TEXT("Path planning: the test characters' grid was not ready after %.0f s; no paths planned"), WaitedSeconds);
			bDone = true;
		}
		return;
	}
	PlanPaths();
	// Planning happens in a single tick, and later ticks return early.
	bDone = true;
}

void AKestruneServerPathPlanner::PlanPaths()
{
	const UGX_WorldGridController* Grid = Controller.Get();
	TArray<ACharacter*> Live;
	for (const TWeakObjectPtr<ACharacter>& Weak : Characters)
	{
		if (ACharacter* Character = Weak.Get())
		{
			Live.Add(Character);
		}
	}
	if (Live.IsEmpty())
	{
		return;
	}
	// The side length of one grid in world units: 20 tiles of 50 units give 1000, so the goal
	// search below reaches up to 2000 units from the feet.
	const float Extent = float(Grid->GetGridSize()) * float(Grid->GetTileSize());
	for (int32 Index = 0; Index < NumPlans; ++Index)
	{
		// Plans are dealt out in turn. With 3 live characters and 7 plans the indices are 0, 1, 2,
		// 0, 1, 2, 0. The empty check above also keeps this modulo from dividing by zero.
		const ACharacter* Character = Live[Index % Live.Num()];
		const FVector Feet = UGX_CharacterFunctionLibrary::GetFeetTransform(Character).GetLocation();
		const TOptional<FKestruneTile> Goal = Grid->GetPathingTileWithinRange(Feet, float(Grid->GetTileSize()), 2.f * Extent, false, false);
		if (!Goal.IsSet())
		{
			UE_LOG(LogSkarnNavigation, Display, TEXT("Path plan %d from %s: no reachable tile within range"), Index, *Feet.ToString());
			// A skipped plan uses up its index but is not counted in NumPlanned, so fewer plans
			// than requested may be reported.
			continue;
		}
		FKestruneMoveRequest Request;
		Request.GoalLocation = UTileFunctionLibrary::GetWorldByTile(Goal.GetValue(), Grid->GetTileSize(), true);
		// A fresh plan for each index keeps the path lengths in the log from mixing with those of
		// an earlier search.
		const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
		const double Start = FPlatformTime::Seconds();
		const EPathPlanRequestResult GridResult = Grid->TryFindGridTilePath(Plan, Request, Feet);
		const double GridSeconds = FPlatformTime::Seconds() - Start;
		// This text stays in the log when the part search does not return Success_PathFound, which
		// tells a skipped tile search from a failed one.
		FString TileText = TEXT("not asked");
		double TileSeconds = 0.0;
		if (GridResult == EPathPlanRequestResult::Success_PathFound)
		{
			const double TileStart = FPlatformTime::Seconds();
			TileText = LexToString(Grid->TryFindTilePath(Plan, Request, Feet));
			TileSeconds = FPlatformTime::Seconds() - TileStart;
		}
		// Counts every plan whose part search ran, whatever its result.
		++NumPlanned;
		UE_LOG(LogSkarnNavigation, Display,
			TEXT("Path plan %d from %s to tile %s: grid %s (%d parts, %.3f ms), tile %s (%d tiles, %.3f ms)"), Index, *Feet.ToString(),
			*Goal->ToString(), LexToString(GridResult), Plan->GridTilePartPath.GetPathLength(), GridSeconds * 1000.0, *TileText,
			Plan->TilePath.GetPathLength(), TileSeconds * 1000.0);
	}
}

namespace KestruneNavigation
{
	AKestruneServerPathPlanner* StartServerPathPlanning(UWorld* World, UGX_WorldGridController* Controller, int32 NumCharacters, int32 NumPlans,
		double TimeoutSeconds)
	{
		if (!IsValid(World) || !World->IsGameWorld() || !IsValid(Controller))
		{
			UE_LOG(LogSkarnNavigation, Error, TEXT("StartServerPathPlanning: no game world or no world grid controller"));
			return nullptr;
		}
		TSet<ACharacter*> Registered;
		Controller->GetRegisteredCharacters(Registered);
		// Stays at the world origin when no character is registered yet; otherwise the feet of the
		// first one the set yields become the centre.
		FVector Centre = FVector::ZeroVector;
		for (const ACharacter* Character : Registered)
		{
			Centre = UGX_CharacterFunctionLibrary::GetFeetTransform(Character).GetLocation();
			break;
		}
		const FNavGenerationData& Data = Controller->GetNavGenerationData();
		// Three quarters of a grid's side length: 20 tiles of 50 units give 750.
		const double Spacing = double(Data.GridSize) * double(Data.TileSize) * 0.75;
		TArray<ACharacter*> Characters;
		for (int32 Index = 0; Index < NumCharacters; ++Index)
		{
			// Around the centre, one per direction, further out every round.
			const double Angle = FMath::DegreesToRadians(90.0 * double(Index % 4) + 45.0);
			// Integer division starts a new ring after every four characters. With a spacing of
			// 750, index 0 stands at 45 degrees and distance 750, about (530, 530) from the
			// centre; index 5 stands at 135 degrees and distance 1500, about (-1061, 1061).
			const double Distance = Spacing * double(1 + Index / 4);
			const FVector Column(Centre.X + FMath::Cos(Angle) * Distance, Centre.Y + FMath::Sin(Angle) * Distance, 0.0);
			FHitResult Hit;
			// The trace runs from a million units above zero height to a million below, so the
			// ground height need not be known. A miss skips this character, so fewer than
			// NumCharacters may be placed.
			if (!World->LineTraceSingleByChannel(Hit, Column + FVector(0.0, 0.0, 1.0e6), Column - FVector(0.0, 0.0, 1.0e6), ECC_WorldStatic))
			{
				UE_LOG(LogSkarnNavigation, Warning, TEXT("StartServerPathPlanning: no terrain under %s; no test character there"), *Column.ToString());
				continue;
			}
			ACharacter* Character = World->SpawnActor<ACharacter>();
			if (Character == nullptr || Character->GetCapsuleComponent() == nullptr)
			{
				continue;
			}
			Character->GetCapsuleComponent()->SetCapsuleSize(Data.CharacterCapsuleRadius, Data.CharacterCapsuleHalfHeight);
			// The actor location is the middle of the capsule, so it is raised by the half height.
			// With ground at 200 and a half height of 90 the actor sits at 290 and the capsule's
			// bottom touches the ground.
			Character->SetActorLocation(Hit.ImpactPoint + FVector(0.0, 0.0, double(Data.CharacterCapsuleHalfHeight)));
			Controller->RegisterCharacter(Character);
			Characters.Add(Character);
		}
		// Registered was filled before the test characters were spawned, so this adds none of them
		// twice. Coming last, the characters that were already there get their turn after the new
		// ones.
		for (ACharacter* Character : Registered)
		{
			Characters.Add(Character);
		}
		AKestruneServerPathPlanner* Planner = World->SpawnActor<AKestruneServerPathPlanner>();
		if (Planner == nullptr)
		{
			UE_LOG(LogSkarnNavigation, Error, TEXT("StartServerPathPlanning: the planner could not be spawned"));
			return nullptr;
		}
		Planner->Setup(Controller, Characters, NumPlans, TimeoutSeconds);
		// The count includes the characters that were registered beforehand, not just the ones
		// spawned here.
		UE_LOG(LogSkarnNavigation, Display, TEXT("Path planning: %d test characters wait for their grid"), Characters.Num());
		return Planner;
	}
}
