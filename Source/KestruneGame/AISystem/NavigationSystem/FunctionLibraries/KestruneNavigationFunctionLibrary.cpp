/*
 * Static entry points through which gameplay code reaches the grid navigation without holding a
 * reference to it. Lookups run from a context object to its world's game mode, from there to the
 * navigation component and its system controller, and last to the grid controller for a navigation
 * asset. A missing link ends in null, false, no action or Failed_Invalid. Planning has two stages,
 * grid tiles first and then tiles, which callers can request singly or run together through
 * TryFindPath_Simple; the reachability tests build on the latter.
 */
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Core/KestruneGameMode.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"
#include "KestruneGame/System/KestruneLogChannels.h"

#include <cmath>

namespace
{
	// Folds a missing navigation and an invalid system controller into one null, so the callers
	// below need a single pointer test.
	UKestruneNavGridSystemController* GetSystemController(const UObject* WorldContextObject)
	{
		const UKestruneSkarnNavigation* Navigation = UKestruneNavigationFunctionLibrary::GetSkarnNavigation(WorldContextObject);
		UKestruneNavGridSystemController* System = Navigation ? Navigation->GetNavGridSystemController() : nullptr;
		return IsValid(System) ? System : nullptr;
	}
}

UKestruneSkarnNavigation* UKestruneNavigationFunctionLibrary::GetSkarnNavigation(const UObject* WorldContextObject)
{
	if (WorldContextObject == nullptr || !IsValid(WorldContextObject))
	{
		return nullptr;
	}
	// Only the game's own game mode carries the navigation: another game mode (or none, as on a client)
	// gets the neutral answer and is no fault.
	UWorld* World = WorldContextObject->GetWorld();
	AKestruneGameMode* GameMode = World ? Cast<AKestruneGameMode>(World->GetAuthGameMode()) : nullptr;
	// A game mode that is being torn down counts as absent, so calls made while the world shuts
	// down get null instead of a component about to go.
	if (GameMode == nullptr || !IsValid(GameMode) || GameMode->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	UKestruneSkarnNavigation* SkarnNavigation = GameMode->FindComponentByClass<UKestruneSkarnNavigation>();
	// Here the right game mode exists, so a missing component is unexpected and gets reported,
	// unlike the quiet returns above. The macro yields its condition, so the null return still
	// follows the report.
	if (!ensureMsgf(IsValid(SkarnNavigation), TEXT("UKestruneSkarnNavigation has not yet been loaded")))
	{
		return nullptr;
	}
	return SkarnNavigation;
}

// Can return null when any link of the lookup is missing, which is why the planning calls below
// test the result before using it.
UGX_WorldGridController* UKestruneNavigationFunctionLibrary::GetGridController(UNavGenerationDataAsset& NavGenerationDataAsset,
	const UObject* WorldContextObject)
{
	UKestruneNavGridSystemController* System = GetSystemController(WorldContextObject);
	return System ? System->GetOrCreateWorldGridController(NavGenerationDataAsset) : nullptr;
}

UNavGenerationDataAsset* UKestruneNavigationFunctionLibrary::GetNavGenerationByCharacter(const ACharacter* Character)
{
	// The character doubles as the world context, so a null character ends in null through the
	// lookup's own check.
	UKestruneNavGridSystemController* System = GetSystemController(Character);
	return System ? System->GetNavGenerationByCharacter(Character) : nullptr;
}

void UKestruneNavigationFunctionLibrary::RegisterCharacterToNavigationSystem(ACharacter& Character,
	UNavGenerationDataAsset* NavGenerationDataAsset, const UObject* WorldContextObject)
{
	// Without the navigation, as on a client, registration is silently skipped and the caller is
	// not told.
	if (UKestruneNavGridSystemController* System = GetSystemController(WorldContextObject))
	{
		System->RegisterToNavigationSystem(Character, NavGenerationDataAsset);
	}
}

void UKestruneNavigationFunctionLibrary::UnregisterCharacterToNavigationSystem(const ACharacter* Character, const UObject* WorldContextObject)
{
	if (UKestruneNavGridSystemController* System = GetSystemController(WorldContextObject))
	{
		System->UnregisterFromNavigationSystem(Character);
	}
}

// Combines the caller's goal and options with the search tuning stored in the asset. It fails only
// for a missing or invalid asset, and then OutRequest is left untouched.
bool UKestruneNavigationFunctionLibrary::CreateMoveRequest(FKestruneMoveRequest& OutRequest, const UNavGenerationDataAsset* Asset,
	const TOptional<FVector>& GoalLocation, AActor* GoalActor, float AcceptanceRadius, EKestruneMoveOption StopOnOverlap,
	bool bUsePathfinding, EKestruneMoveOption AllowPartialPath)
{
	if (Asset == nullptr || !IsValid(Asset))
	{
		return false;
	}
	// A valid goal actor wins and the GoalLocation argument is then ignored. The actor is set and
	// the old location cleared before the refresh, so a reused request cannot carry its previous
	// goal location into it.
	if (GoalActor != nullptr && IsValid(GoalActor))
	{
		OutRequest.SetGoalActor(GoalActor);
		OutRequest.GoalLocation.Reset();
		OutRequest.RefreshGoalLocation();
	}
	else
	{
		OutRequest.GoalLocation = GoalLocation;
	}
	// A negative or NaN radius selects the asset's default: -1 is replaced, while 0 is kept as a
	// real radius. NaN needs its own test because every ordering comparison with it is false.
	OutRequest.SetAcceptanceRadius(AcceptanceRadius < 0.f || std::isnan(AcceptanceRadius) ? Asset->DefaultAcceptableRadius : AcceptanceRadius);
	OutRequest.SetStopOnOverlap(StopOnOverlap);
	OutRequest.SetUsePathfinding(bUsePathfinding);
	OutRequest.SetAllowPartialPath(AllowPartialPath);
	// From here on the values come from the asset alone; callers have no argument to override them
	// for a single request.
	OutRequest.SetGridTileSearches(Asset->GridTileSearches);
	OutRequest.SetTilePathfindingGreediness(Asset->TilePathfindingGreediness);
	OutRequest.SetGridTilePartPathfindingGreediness(Asset->GridTilePartPathfindingGreediness);
	OutRequest.SetHierarchicalRefinementPasses(Asset->HierarchicalRefinementPasses);
	OutRequest.SetUseFunnelSmoothing(Asset->UseFunnelSmoothing);
	OutRequest.SetUseHierarchicalSearch(Asset->UseHierarchicalSearch);
	OutRequest.SetLOSCheckRadius(Asset->LOSCheckRadius);
	OutRequest.SetLOSCollisionChannel(Asset->LOSCollisionChannel);
	return true;
}

EPathPlanRequestResult UKestruneNavigationFunctionLibrary::TryFindGridTilePath(const UObject* WorldContextObject, const TWeakPtr<FGX_PathPlan>& Plan,
	UNavGenerationDataAsset& NavGenerationDataAsset, const FKestruneMoveRequest& Request, const FVector& StartLocation)
{
	const UGX_WorldGridController* Controller = GetGridController(NavGenerationDataAsset, WorldContextObject);
	return IsValid(Controller) ? Controller->TryFindGridTilePath(Plan, Request, StartLocation) : EPathPlanRequestResult::Failed_Invalid;
}

// Second planning stage, working on the same plan as the first. TryFindPath_Simple shows the
// order: it asks for tiles only once the grid tile stage has reported Success_PathFound.
EPathPlanRequestResult UKestruneNavigationFunctionLibrary::TryFindTilePath(const UObject* WorldContextObject, const TWeakPtr<FGX_PathPlan>& Plan,
	UNavGenerationDataAsset& NavGenerationDataAsset, const FKestruneMoveRequest& Request, const FVector& StartLocation)
{
	const UGX_WorldGridController* Controller = GetGridController(NavGenerationDataAsset, WorldContextObject);
	return IsValid(Controller) ? Controller->TryFindTilePath(Plan, Request, StartLocation) : EPathPlanRequestResult::Failed_Invalid;
}

// Plans the tiles for one further part of a path. Unlike the two calls above it is not given an
// asset but looks it up through the character, so a character for which none is found gets
// Failed_Invalid.
EPathPlanRequestResult UKestruneNavigationFunctionLibrary::TryFindTilePathForGridTilePart(const TWeakPtr<FGX_PathPlan>& Plan,
	const ACharacter* Character, const FKestruneMoveRequest& Request, const TSharedPtr<FKestruneGridTilePart>& NextPart, const FKestruneTile& StartTile)
{
	if (!NextPart.IsValid())
	{
		return EPathPlanRequestResult::Failed_Invalid;
	}
	UNavGenerationDataAsset* Asset = GetNavGenerationByCharacter(Character);
	const UGX_WorldGridController* Controller = Asset ? GetGridController(*Asset, Character) : nullptr;
	return IsValid(Controller) ? Controller->TryFindNextTilePath(Plan, Request, NextPart, StartTile) : EPathPlanRequestResult::Failed_Invalid;
}

FGX_PathPlan UKestruneNavigationFunctionLibrary::TryFindPath_Simple(const UObject* WorldContextObject, const FVector& StartLocation,
	const FVector& EndLocation, UNavGenerationDataAsset& NavGenerationDataAsset, UGX_WorldGridController* GridController)
{
	// The stage results are required by the full overload but dropped here; callers of this one
	// judge the returned plan itself.
	EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;
	TOptional<EPathPlanRequestResult> TileResult;
	return TryFindPath_Simple(WorldContextObject, StartLocation, EndLocation, NavGenerationDataAsset, GridController, GridResult, TileResult);
}

// Runs both stages in turn on a fresh plan and returns a copy of it. OutTileResult stays unset
// when the second stage never ran, which tells that case apart from a tile search that ran and
// failed.
FGX_PathPlan UKestruneNavigationFunctionLibrary::TryFindPath_Simple(const UObject* WorldContextObject, const FVector& StartLocation,
	const FVector& EndLocation, UNavGenerationDataAsset& NavGenerationDataAsset, UGX_WorldGridController* GridController,
	EPathPlanRequestResult& OutGridResult, TOptional<EPathPlanRequestResult>& OutTileResult)
{
	// The controller takes the plan as a weak pointer, so this local shared pointer is what keeps
	// it alive through both stages.
	const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	OutGridResult = EPathPlanRequestResult::Failed_Invalid;
	OutTileResult.Reset();
	// A valid controller from the caller is used as it is, without going through the game mode.
	// The editor's test actor relies on this, because it passes a controller while no game is
	// running.
	UGX_WorldGridController* Controller = IsValid(GridController) ? GridController : GetGridController(NavGenerationDataAsset, WorldContextObject);
	if (!IsValid(Controller))
	{
		return *Plan;
	}
	FKestruneMoveRequest Request;
	// The radius of -1 selects the asset's default, and partial paths are enabled. The plan may
	// therefore stop short of EndLocation, so callers that need an exact arrival must compare its
	// target tile.
	CreateMoveRequest(Request, &NavGenerationDataAsset, EndLocation, nullptr, -1.f, EKestruneMoveOption::Enable, false, EKestruneMoveOption::Enable);

	UKestrunePerformanceFunctionLibrary::StartTimer(FName(TEXT("TryFindGridTilePath")));
	OutGridResult = Controller->TryFindGridTilePath(Plan, Request, StartLocation);
	UKestrunePerformanceFunctionLibrary::StopTimer(FName(TEXT("TryFindGridTilePath")));
	if (OutGridResult == EPathPlanRequestResult::Success_PathFound)
	{
		UKestrunePerformanceFunctionLibrary::StartTimer(FName(TEXT("TryFindTilePath")));
		OutTileResult = Controller->TryFindTilePath(Plan, Request, StartLocation);
		UKestrunePerformanceFunctionLibrary::StopTimer(FName(TEXT("TryFindTilePath")));
	}
	return *Plan;
}

// Plans a whole path on each call and then checks how near it ends to the wanted location, so the
// cost is that of a full search, not of a lookup.
bool UKestruneNavigationFunctionLibrary::IsLocationReachable(const ACharacter* FromCharacter, const FVector& InEndLocation)
{
	if (FromCharacter == nullptr || !IsValid(FromCharacter))
	{
		UE_LOG(LogSkarnNavigation, Verbose, TEXT("No Character to test with, returning false"));
		return false;
	}
	UNavGenerationDataAsset* Asset = GetNavGenerationByCharacter(FromCharacter);
	if (Asset == nullptr)
	{
		UE_LOG(LogSkarnNavigation, Verbose, TEXT("Character had not NavGenerationData when trying to check if Location Is Reachable, returning false"));
		return false;
	}
	// The path starts at the feet because a character's own location is the centre of its capsule,
	// half its height above the ground.
	const FVector Feet = UGX_CharacterFunctionLibrary::GetFeetTransform(FromCharacter).GetLocation();
	const FGX_PathPlan Plan = TryFindPath_Simple(FromCharacter, Feet, InEndLocation, *Asset, GetGridController(*Asset, FromCharacter));
	if (!Plan.HasValidPath())
	{
		UE_LOG(LogSkarnNavigation, Verbose, TEXT("Path was empty, returning false"));
		return false;
	}
	const FNavGenerationData& Data = Asset->NavGenerationData;
	const FVector Target = UTileFunctionLibrary::GetWorldByTile(Plan.GridTilePartPath.TargetTile, Data.TileSize, true);
	// Having a path is not enough, since a partial one may end far away. The target tile must lie
	// within twice the half height in three dimensions, limit included: with a half height of 90,
	// an end 180 away still counts as reachable and one 200 away does not.
	return FVector::Dist(InEndLocation, Target) <= 2.0 * double(Data.GetHalfHeight(true));
}

bool UKestruneNavigationFunctionLibrary::IsCharacterReachable(const ACharacter* FromCharacter, const ACharacter* ToCharacter)
{
	if (ToCharacter == nullptr || !IsValid(ToCharacter))
	{
		return false;
	}
	// The target's feet are used so that both ends are measured at ground level. A null
	// FromCharacter needs no test here, because IsLocationReachable answers false for it.
	return IsLocationReachable(FromCharacter, UGX_CharacterFunctionLibrary::GetFeetTransform(ToCharacter).GetLocation());
}
