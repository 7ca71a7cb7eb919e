// UKestruneNavigationFunctionLibrary: the single road from path planning to the navigation grid: the
// game-mode navigation component and its grid system controller of a world, the world grid controller
// of a navigation asset, character registration, path queries, move requests, simple paths between two
// locations and reachability. Game thread only; keeps no state.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/FKestruneMoveRequest.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "Object/UObject/Object.h"

class AActor;
class ACharacter;
class UGX_WorldGridController;
class UKestruneSkarnNavigation;
class UNavGenerationDataAsset;
struct FKestruneGridTilePart;

class UKestruneNavigationFunctionLibrary : public UObject
{
	KCLASS(UKestruneNavigationFunctionLibrary, UObject)

public:
	// The navigation component on the game's own game mode (AKestruneGameMode, not being destroyed) of the
	// object's world; null for any other game mode or none, null with an ensure when the game's own game
	// mode has no such component.
	static UKestruneSkarnNavigation* GetSkarnNavigation(const UObject* WorldContextObject);
	static UGX_WorldGridController* GetGridController(UNavGenerationDataAsset& NavGenerationDataAsset, const UObject* WorldContextObject);
	static UNavGenerationDataAsset* GetNavGenerationByCharacter(const ACharacter* Character);
	static void RegisterCharacterToNavigationSystem(ACharacter& Character, UNavGenerationDataAsset* NavGenerationDataAsset,
		const UObject* WorldContextObject);
	static void UnregisterCharacterToNavigationSystem(const ACharacter* Character, const UObject* WorldContextObject);

	// Fills a move request from the asset; false, leaving the request untouched, without a live asset.
	// A negative (or NaN) acceptance radius takes the asset's DefaultAcceptableRadius.
	static bool CreateMoveRequest(FKestruneMoveRequest& OutRequest, const UNavGenerationDataAsset* NavGenerationDataAsset,
		const TOptional<FVector>& GoalLocation, AActor* GoalActor, float AcceptanceRadius, EKestruneMoveOption StopOnOverlap,
		bool bUsePathfinding, EKestruneMoveOption AllowPartialPath);

	static EPathPlanRequestResult TryFindGridTilePath(const UObject* WorldContextObject, const TWeakPtr<FGX_PathPlan>& Plan,
		UNavGenerationDataAsset& NavGenerationDataAsset, const FKestruneMoveRequest& Request, const FVector& StartLocation);
	static EPathPlanRequestResult TryFindTilePath(const UObject* WorldContextObject, const TWeakPtr<FGX_PathPlan>& Plan,
		UNavGenerationDataAsset& NavGenerationDataAsset, const FKestruneMoveRequest& Request, const FVector& StartLocation);
	static EPathPlanRequestResult TryFindTilePathForGridTilePart(const TWeakPtr<FGX_PathPlan>& Plan, const ACharacter* Character,
		const FKestruneMoveRequest& Request, const TSharedPtr<FKestruneGridTilePart>& NextPart, const FKestruneTile& StartTile);

	// Plans the grid-tile-part path and, when it is found, the first tile path; returns a copy of the plan.
	static FGX_PathPlan TryFindPath_Simple(const UObject* WorldContextObject, const FVector& StartLocation, const FVector& EndLocation,
		UNavGenerationDataAsset& NavGenerationDataAsset, UGX_WorldGridController* GridController);
	// The same, also answering the two request results (the tile result unset when it was not asked).
	static FGX_PathPlan TryFindPath_Simple(const UObject* WorldContextObject, const FVector& StartLocation, const FVector& EndLocation,
		UNavGenerationDataAsset& NavGenerationDataAsset, UGX_WorldGridController* GridController, EPathPlanRequestResult& OutGridResult,
		TOptional<EPathPlanRequestResult>& OutTileResult);

	static bool IsLocationReachable(const ACharacter* FromCharacter, const FVector& InEndLocation);
	static bool IsCharacterReachable(const ACharacter* FromCharacter, const ACharacter* ToCharacter);
};
