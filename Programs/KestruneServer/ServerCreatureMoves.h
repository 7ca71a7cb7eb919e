// The server's creature walks: every creature with a navigation component wanders to one random
// reachable goal after another, in one of three ways, a third each (by their order): a behaviour tree
// with "Move To" on the engine's navigation mesh, a behaviour tree with "--> Skarn Move To <--" on the
// game's grid, or a state tree whose "Skarn Find Path" plans on the grid and whose "Skarn Move To"
// follows the plan with the engine's path following (trees named in the server's character section).
// The walker watches each creature's moves (the navigation component's for the grid tree, the
// controller's path-following component otherwise) and logs each when it ends (the way, request id,
// result code, where from and to, the straight distance, the game time it took, how far from the goal
// the creature stopped, and the block marks, removed tiles and teleports the move caused); at exit the
// moves are counted per result code, in all and per way.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_CharacterBase;
class UKestruneNavigationComponent;
class UPathFollowingComponent;
class UWorld;

namespace KestruneServer
{
	enum class ECreatureMoveWay : uint8
	{
		EngineBehaviourTree,
		GridBehaviourTree,
		GridPathStateTree,
	};
	inline constexpr int32 NumCreatureMoveWays = 3;
	// "behaviour tree \"Move To\", engine navigation" and the like, for the log.
	const TCHAR* LexToString(ECreatureMoveWay Way);

	// Collects the results one creature's navigation component broadcasts (its outer is the creature).
	class UServerCreatureMoveWatch : public UObject
	{
		KCLASS(UServerCreatureMoveWatch, UObject)

	public:
		struct FFinished
		{
			FAIRequestID RequestId;
			EPathFollowingResult Result = EPathFollowingResult::Invalid;
		};

		TWeakObjectPtr<UKestruneNavigationComponent> Navigation;
		// Taken by the walker on its next tick.
		TArray<FFinished> Finished;

		void HandleFinished(const EPathFollowingResult Result);
		// The ends of the controller's engine moves.
		void HandlePathFollowingFinished(FAIRequestID RequestId, const FPathFollowingResult& Result);
	};

	class AServerCreatureMoves : public AActor
	{
		KCLASS(AServerCreatureMoves, AActor)

	public:
		// Goals lie this far from the creature's feet, horizontally.
		static constexpr float MinGoalDistance = 400.f;
		static constexpr float MaxGoalDistance = 1500.f;
		// A move still running after this much game time is aborted (and ends as Aborted).
		static constexpr double MoveTimeLimitSeconds = 90.0;
		// A move still running at exit after this much game time is reported on its own line.
		static constexpr double OverdueSeconds = 20.0;

		AServerCreatureMoves();

		// The creatures to walk, each given its way's tree; those without a navigation component or an AI
		// controller, or whose tree does not load, are left out with a warning.
		void Setup(const TArray<AGX_CharacterBase*>& Creatures);
		void Tick(float DeltaSeconds) override;

		// Logs the count of ended moves per result code (in all and per way) and the moves still running.
		void LogSummary() const;

		int32 GetNumWalkers() const { return Walkers.Num(); }
		int32 GetNumEnded(EPathFollowingResult Result) const;

	private:
		struct FWalker
		{
			TWeakObjectPtr<AGX_CharacterBase> Creature;
			TWeakObjectPtr<UKestruneNavigationComponent> Navigation;
			TWeakObjectPtr<UServerCreatureMoveWatch> Watch;
			TWeakObjectPtr<UPathFollowingComponent> PathFollowing;
			ECreatureMoveWay Way = ECreatureMoveWay::EngineBehaviourTree;
			// The last move id seen starting (a new one is a new move).
			FAIRequestID LastSeenId = FAIRequestID::InvalidRequest;
			int32 NumMoves = 0;
			// The move running, when RequestId is valid.
			FAIRequestID RequestId = FAIRequestID::InvalidRequest;
			FVector From = FVector::ZeroVector;
			FVector Goal = FVector::ZeroVector;
			double StartSeconds = 0.0;
			int32 BlockMarksAtStart = 0;
			int32 RemovedTilesAtStart = 0;
			int32 TeleportsAtStart = 0;
			bool bGaveUp = false;
		};

		// Starts the tree of the walker's way; false (with a warning) when it cannot.
		bool StartWay(FWalker& Walker) const;
		void TakeFinished(FWalker& Walker, double Now);
		// Notes a move that started since the last tick.
		void NoticeStart(FWalker& Walker, double Now) const;
		void AbortMove(FWalker& Walker) const;
		void LogEnded(const FWalker& Walker, EPathFollowingResult Result, double Now) const;

		TArray<FWalker> Walkers;
		static constexpr int32 NumResults = int32(EPathFollowingResult::Invalid) + 1;
		int32 EndedPerResult[NumResults] = {};
		int32 EndedPerWay[NumCreatureMoveWays][NumResults] = {};
		int32 WalkersPerWay[NumCreatureMoveWays] = {};
	};

	// Spawns the walker for the creatures. Null, with an error in the log, when it cannot be spawned.
	AServerCreatureMoves* StartCreatureMoves(UWorld* World, const TArray<AGX_CharacterBase*>& Creatures);
}
