// Path planning on the headless server: test characters stand on the terrain around a world grid
// controller's first registered character; once their partitions are analysed and linked, paths are
// planned from each of them to random reachable tiles, and every plan is logged with its result codes,
// its tile count and its planning time. Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/WeakObjectPtr.h"

class ACharacter;
class UGX_WorldGridController;
class UWorld;

class AKestruneServerPathPlanner : public AActor
{
	KCLASS(AKestruneServerPathPlanner, AActor)

public:
	AKestruneServerPathPlanner();

	void Setup(UGX_WorldGridController* InController, const TArray<ACharacter*>& InCharacters, int32 InNumPlans, double InTimeoutSeconds);
	void Tick(float DeltaSeconds) override;

	bool IsDone() const { return bDone; }
	int32 GetNumPlanned() const { return NumPlanned; }

private:
	bool IsGridReady() const;
	void PlanPaths();

	TWeakObjectPtr<UGX_WorldGridController> Controller;
	TArray<TWeakObjectPtr<ACharacter>> Characters;
	int32 NumPlans = 0;
	int32 NumPlanned = 0;
	double TimeoutSeconds = 0.0;
	double WaitedSeconds = 0.0;
	bool bDone = false;
};

namespace KestruneNavigation
{
	// Registers NumCharacters test characters on the terrain around the controller's first registered
	// character (one ray straight down each), then, once their grid is linked, plans NumPlans paths to
	// random reachable tiles and logs each result. Null, with an error in the log, when the world or the
	// controller cannot be used. Gives up with a warning after TimeoutSeconds of world time.
	AKestruneServerPathPlanner* StartServerPathPlanning(UWorld* World, UGX_WorldGridController* Controller, int32 NumCharacters = 4,
		int32 NumPlans = 12, double TimeoutSeconds = 120.0);
}
