#include "ServerCreatureMoves.h"

#include "Core/Logging/Log.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerCreatures, Log, All)

namespace KestruneServer
{
	namespace
	{
		FVector FeetOf(const AActor* Actor)
		{
			return UGX_CharacterFunctionLibrary::GetFeetTransform(Actor).GetLocation();
		}

		const TCHAR* RequestResultName(EPathFollowingRequestResult::Type Code)
		{
			switch (Code)
			{
			case EPathFollowingRequestResult::AlreadyAtGoal:
				return TEXT("AlreadyAtGoal");
			case EPathFollowingRequestResult::RequestSuccessful:
				return TEXT("RequestSuccessful");
			default:
				return TEXT("Failed");
			}
		}
	}

	void UServerCreatureMoveWatch::HandleFinished(const EPathFollowingResult Result)
	{
		const UKestruneNavigationComponent* Component = Navigation.Get();
		Finished.Add(FFinished{Component ? Component->GetRequestId() : FAIRequestID::InvalidRequest, Result});
	}

	AServerCreatureMoves::AServerCreatureMoves()
	{
		PrimaryActorTick.bCanEverTick = true;
	}

	void AServerCreatureMoves::Setup(const TArray<AGX_CharacterBase*>& Creatures)
	{
		for (AGX_CharacterBase* Creature : Creatures)
		{
			UKestruneNavigationComponent* Navigation = Creature ? Creature->FindComponentByClass<UKestruneNavigationComponent>() : nullptr;
			if (Navigation == nullptr)
			{
				UE_LOG(LogKestruneServerCreatures, Warning, TEXT("Creature %s has no navigation component: it stays where it is."),
					Creature ? *Creature->GetName() : TEXT("(none)"));
				continue;
			}
			UServerCreatureMoveWatch* Watch = NewObject<UServerCreatureMoveWatch>(Creature);
			Watch->Navigation = Navigation;
			Navigation->OnMoveToRequestIsFinished.AddDynamic(Watch, &UServerCreatureMoveWatch::HandleFinished);
			FWalker Walker;
			Walker.Creature = Creature;
			Walker.Navigation = Navigation;
			Walker.Watch = Watch;
			Walkers.Add(Walker);
		}
		UE_LOG(LogKestruneServerCreatures, Log, TEXT("Creature moves: %d creatures walk to random reachable goals %.0f to %.0f cm away."),
			Walkers.Num(), MinGoalDistance, MaxGoalDistance);
	}

	void AServerCreatureMoves::Tick(float DeltaSeconds)
	{
		Super::Tick(DeltaSeconds);
		const UWorld* World = GetWorld();
		const double Now = World ? World->GetTimeSeconds() : 0.0;
		for (FWalker& Walker : Walkers)
		{
			if (!Walker.Creature.IsValid() || !Walker.Navigation.IsValid())
			{
				continue;
			}
			TakeFinished(Walker, Now);
			if (Walker.RequestId.IsValid())
			{
				if (!Walker.bGaveUp && Now - Walker.StartSeconds > MoveTimeLimitSeconds)
				{
					Walker.bGaveUp = true;
					Walker.Navigation->AbortMovement(Walker.RequestId);
					TakeFinished(Walker, Now);
				}
				continue;
			}
			if (Now >= Walker.NextTrySeconds)
			{
				StartMove(Walker, Now);
			}
		}
	}

	void AServerCreatureMoves::TakeFinished(FWalker& Walker, double Now)
	{
		UServerCreatureMoveWatch* Watch = Walker.Watch.Get();
		if (Watch == nullptr || Watch->Finished.IsEmpty())
		{
			return;
		}
		for (const UServerCreatureMoveWatch::FFinished& Finished : Watch->Finished)
		{
			// Only the walker's own request: another caller's moves are that caller's to report.
			if (!Walker.RequestId.IsValid() || Finished.RequestId != Walker.RequestId)
			{
				continue;
			}
			++EndedPerResult[int32(Finished.Result)];
			LogEnded(Walker, Finished.Result, Now);
			Walker.RequestId = FAIRequestID::InvalidRequest;
		}
		Watch->Finished.Reset();
	}

	void AServerCreatureMoves::StartMove(FWalker& Walker, double Now)
	{
		AGX_CharacterBase* Creature = Walker.Creature.Get();
		UKestruneNavigationComponent* Navigation = Walker.Navigation.Get();
		const UGX_WorldGridController* Grid = Navigation->GetNavController();
		Walker.NextTrySeconds = Now + RetrySeconds;
		if (Grid == nullptr)
		{
			return;
		}
		// A random walkable tile on the parts reachable from the creature's own; none until the grid
		// around the creature is analysed.
		const FVector Feet = FeetOf(Creature);
		const TOptional<FKestruneTile> Tile = Grid->GetPathingTileWithinRange(Feet, MinGoalDistance, MaxGoalDistance, false, false);
		if (!Tile.IsSet())
		{
			return;
		}
		const FVector Goal = UTileFunctionLibrary::GetWorldByTile(Tile.GetValue(), Grid->GetTileSize(), true);
		const FPathFollowingRequestResult Request =
			Navigation->RequestMoveTo(TOptional<FVector>(Goal), nullptr, -1.f, EAIOptionFlag::Default, true, EAIOptionFlag::Default);
		++Walker.NumMoves;
		if (Request.Code != EPathFollowingRequestResult::RequestSuccessful)
		{
			++NumRefused;
			UE_LOG(LogKestruneServerCreatures, Warning, TEXT("Creature %s move %d: request rejected (%s): %s."), *Creature->GetName(),
				Walker.NumMoves, RequestResultName(Request.Code), *Navigation->GetNavigationStateText());
			return;
		}
		Walker.RequestId = Request.MoveId;
		Walker.From = Feet;
		Walker.Goal = Goal;
		Walker.StartSeconds = Now;
		Walker.bGaveUp = false;
		Walker.BlockMarksAtStart = Navigation->GetNumBlockMarks();
		Walker.RemovedTilesAtStart = Navigation->GetNumRemovedTiles();
		Walker.TeleportsAtStart = Navigation->GetNumTeleports();
		Walker.NextTrySeconds = Now;
	}

	void AServerCreatureMoves::LogEnded(const FWalker& Walker, EPathFollowingResult Result, double Now) const
	{
		const AGX_CharacterBase* Creature = Walker.Creature.Get();
		const UKestruneNavigationComponent* Navigation = Walker.Navigation.Get();
		const FVector Feet = FeetOf(Creature);
		UE_LOG(LogKestruneServerCreatures, Log,
			TEXT("Creature %s move %d, request %u: %s from %s to %s, straight distance %.0f cm, %.2f s, stopped %.0f cm from the goal (horizontally), %d block marks, %d removed tiles, %d teleports%s."),
			*Creature->GetName(), Walker.NumMoves, Walker.RequestId.GetID(), *LexToString(Result), *Walker.From.ToString(), *Walker.Goal.ToString(),
			FVector::Dist(Walker.From, Walker.Goal), Now - Walker.StartSeconds, FVector::Dist2D(Feet, Walker.Goal),
			Navigation->GetNumBlockMarks() - Walker.BlockMarksAtStart, Navigation->GetNumRemovedTiles() - Walker.RemovedTilesAtStart,
			Navigation->GetNumTeleports() - Walker.TeleportsAtStart,
			Walker.bGaveUp ? *FString::Printf(TEXT(" (given up after %.0f s)"), MoveTimeLimitSeconds) : TEXT(""));
	}

	int32 AServerCreatureMoves::GetNumEnded(EPathFollowingResult Result) const
	{
		const int32 Index = int32(Result);
		return Index >= 0 && Index < NumResults ? EndedPerResult[Index] : 0;
	}

	void AServerCreatureMoves::LogSummary() const
	{
		int32 Running = 0;
		const UWorld* World = GetWorld();
		const double Now = World ? World->GetTimeSeconds() : 0.0;
		for (const FWalker& Walker : Walkers)
		{
			const AGX_CharacterBase* Creature = Walker.Creature.Get();
			const UKestruneNavigationComponent* Navigation = Walker.Navigation.Get();
			if (!Walker.RequestId.IsValid() || Creature == nullptr || Navigation == nullptr)
			{
				continue;
			}
			++Running;
			// A move far longer than its straight walk is worth a look.
			if (Now - Walker.StartSeconds > OverdueSeconds)
			{
				UE_LOG(LogKestruneServerCreatures, Warning, TEXT("Creature %s move %d, request %u: still running after %.2f s, %.0f cm from the goal (horizontally; %s, \"%s\")."),
					*Creature->GetName(), Walker.NumMoves, Walker.RequestId.GetID(), Now - Walker.StartSeconds, FVector::Dist2D(FeetOf(Creature), Walker.Goal),
					*LexToString(Navigation->GetStatus()), *Navigation->GetNavigationStateText());
			}
		}
		FString Counts;
		int32 Ended = 0;
		for (int32 Index = 0; Index < NumResults; ++Index)
		{
			Counts += FString::Printf(TEXT("%s%s %d"), Index == 0 ? TEXT("") : TEXT(", "), *LexToString(EPathFollowingResult(Index)),
				EndedPerResult[Index]);
			Ended += EndedPerResult[Index];
		}
		UE_LOG(LogKestruneServerCreatures, Log, TEXT("Creature moves at exit: %d ended (%s), %d requests rejected, %d still running."), Ended,
			*Counts, NumRefused, Running);
	}

	AServerCreatureMoves* StartCreatureMoves(UWorld* World, const TArray<AGX_CharacterBase*>& Creatures)
	{
		AServerCreatureMoves* Moves = World ? World->SpawnActor<AServerCreatureMoves>() : nullptr;
		if (Moves == nullptr)
		{
			UE_LOG(LogKestruneServerCreatures, Error, TEXT("StartCreatureMoves: the creatures' walker could not be spawned."));
			return nullptr;
		}
		Moves->Setup(Creatures);
		return Moves;
	}
}
