// UKestruneAIFunctionLibrary: static helpers for AI scripts and native AI code: creating AI tasks for a
// controller, starting a gameplay interaction on a claimed smart-object slot, finding tagged actors around a point, look-at rotations, the end of the controller's
// current path, random points, a nearest-key lookup in a number map, and whether a walkable tile lies
// in an open area (what the navigation grid asks of it). No function keeps state or logs; failures
// answer none, false, an empty array or 0.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SubclassOf.h"

class AAIController;
class AActor;
class UAITask_UseGameplayInteraction;
struct FSmartObjectClaimHandle;

class UKestruneAIFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneAIFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// A tile with this many open directions or more counts as an open area.
	static constexpr int32 OpenAreaDirections = 5;

	// A new task of TaskType for InController, named NewInstanceName, with the controller as its task
	// owner and the priority of scripted tasks; not yet activated. None for a missing or dying
	// controller; none, after the ensure "Must use valid task type!", for a missing or abstract class.
	static UAITask* CreateAITask(TSubclassOf<UAITask> TaskType, AAIController* InController, FName NewInstanceName = NAME_None);

	// A use of the claimed slot's gameplay interaction by the controller's pawn where it stands, not yet
	// activated. None for a claim that names no smart object, slot or user, and for a missing or dying
	// controller. The AI logic keeps running whatever LockAILogic asks: nothing here locks it.
	static UAITask_UseGameplayInteraction* UseSmartObjectWithGameplayInteraction(AAIController* Controller, const FSmartObjectClaimHandle& ClaimHandle,
		bool LockAILogic = true);

	// The actors (other than InSearchee) whose collision overlaps the sphere of InRadius at
	// InOriginLocation and that own any of the tags of InTagContainer, each once, in overlap order.
	// Empty without a live searchee in a live world, or for an empty tag container.
	static TArray<AActor*> FindActorsWithinRangeByTag(AActor* InSearchee, const FVector& InOriginLocation, float InRadius,
		const FGameplayTagContainer& InTagContainer);

	// The rotation (no roll) whose forward axis points from InLocationA to InLocationB.
	static FRotator FindLookAtRotation(const FVector& InLocationA, const FVector& InLocationB);

	// The last point of the path the controller's path-following component holds (the navigation
	// system's invalid location for a path without points). False without a controller, a
	// path-following component or a path.
	static bool GetAIPathEndPoint(AAIController* InController, FVector& OutEndPoint);

	// Target's value; otherwise the value of the key nearest Target (the first such key in the map's
	// order on a tie); 0 for an empty map.
	static float GetClosestValueFromMap(const TMap<int32, float>& Map, int32 Target);

	// Returns a random point in range: uniform in the cube of half size InRadius around InSearchPoint.
	static FVector GetRandomPointInRange(const FVector& InSearchPoint, float InRadius);

	// Whether a tile with NumberOfDirections open directions lies in an open area.
	static bool IsConsideredOpenArea(int32 NumberOfDirections) { return NumberOfDirections >= OpenAreaDirections; }
};
