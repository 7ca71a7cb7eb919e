// The server's creature walks: every creature with a navigation component is sent, through the
// component's RequestMoveTo as any other module of the game would call it, to one random reachable tile
// after another. Each move is logged when it ends (request id, result code, where from and to, the
// straight distance, the game time it took, how far from the goal the creature stopped, and the block
// marks, removed tiles and teleports the move caused); at exit the moves are counted per result code.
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
class UWorld;

namespace KestruneServer
{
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
		// Taken by the walker on its next tick: a new request is never made from inside the broadcast,
		// while the component is still ending the old move.
		TArray<FFinished> Finished;

		void HandleFinished(const EPathFollowingResult Result);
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
		// After a refused request, or when no goal is found, the creature tries again this much later.
		static constexpr double RetrySeconds = 1.0;

		AServerCreatureMoves();

		// The creatures to walk; those without a navigation component are left out with a warning.
		void Setup(const TArray<AGX_CharacterBase*>& Creatures);
		void Tick(float DeltaSeconds) override;

		// Logs the count of ended moves per result code, the refused requests and the moves still running.
		void LogSummary() const;

		int32 GetNumWalkers() const { return Walkers.Num(); }
		int32 GetNumEnded(EPathFollowingResult Result) const;
		int32 GetNumRefused() const { return NumRefused; }

	private:
		struct FWalker
		{
			TWeakObjectPtr<AGX_CharacterBase> Creature;
			TWeakObjectPtr<UKestruneNavigationComponent> Navigation;
			TWeakObjectPtr<UServerCreatureMoveWatch> Watch;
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
			double NextTrySeconds = 0.0;
		};

		void TakeFinished(FWalker& Walker, double Now);
		void StartMove(FWalker& Walker, double Now);
		void LogEnded(const FWalker& Walker, EPathFollowingResult Result, double Now) const;

		TArray<FWalker> Walkers;
		static constexpr int32 NumResults = int32(EPathFollowingResult::Invalid) + 1;
		int32 EndedPerResult[NumResults] = {};
		int32 NumRefused = 0;
	};

	// Spawns the walker for the creatures. Null, with an error in the log, when it cannot be spawned.
	AServerCreatureMoves* StartCreatureMoves(UWorld* World, const TArray<AGX_CharacterBase*>& Creatures);
}
