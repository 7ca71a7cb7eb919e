/*
 * Picks random goals for a controller's pawn, measured from its feet. Both functions return an
 * unset optional on failure, so a caller must test the result before moving.
 */
#include "KestruneContent/AI/WanderGoals.h"

#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/GX_NavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

TOptional<FVector> WanderGoals::OnNavigationMesh(const AAIController& Controller, float MaxDistance)
{
	const APawn* Pawn = Controller.GetPawn();
	if (Pawn == nullptr)
	{
		return {};
	}
	const FVector Origin = UGX_CharacterFunctionLibrary::GetFeetTransform(Pawn).GetLocation();
	FVector Goal = Origin;
	// Goal starts as the pawn's own position, so a failed search returns unset instead of a goal
	// the pawn already stands on.
	if (!UGX_NavigationFunctionLibrary::GetRandomReachablePointInRadius(&Controller, Origin, Goal, MaxDistance))
	{
		return {};
	}
	return Goal;
}

TOptional<FVector> WanderGoals::OnGrid(const AAIController& Controller, float MinDistance, float MaxDistance)
{
	const APawn* Pawn = Controller.GetPawn();
	const UKestruneNavigationComponent* Navigation = Pawn ? Pawn->FindComponentByClass<UKestruneNavigationComponent>() : nullptr;
	// Each lookup passes null on, so this one test covers a missing pawn, component or grid, and a
	// non-null Grid implies the Pawn used below.
	const UGX_WorldGridController* Grid = Navigation ? Navigation->GetNavController() : nullptr;
	if (Grid == nullptr)
	{
		return {};
	}
	const FVector Feet = UGX_CharacterFunctionLibrary::GetFeetTransform(Pawn).GetLocation();
	const TOptional<FKestruneTile> Tile = Grid->GetPathingTileWithinRange(Feet, MinDistance, MaxDistance, false, false);
	if (!Tile.IsSet())
	{
		return {};
	}
	// Converts with the tile size of the grid that supplied the tile, keeping both on the same
	// scale.
	return UTileFunctionLibrary::GetWorldByTile(Tile.GetValue(), Grid->GetTileSize(), true);
}
