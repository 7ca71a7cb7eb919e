/*
 * Starts a tree on each creature that picks its moves by itself, and measures those moves from
 * outside. Setup starts the trees and hooks a watch to the delegate that reports a creature's
 * ends; the handlers only queue results. Tick does the bookkeeping: it matches queued ends to the
 * running move, notices new request ids and aborts moves that run too long. What ties these steps
 * together is the walker's RequestId, valid only while a move is being timed. The counters raised
 * in TakeFinished are read by GetNumEnded and LogSummary.
 */
#include "ServerCreatureMoves.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/Assets/ContentLoader.h"
#include "KestruneGame/AISystem/AIController/KestruneAIController.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "StateTree/StateTree.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerCreatures, Log, All)

namespace
{
	const TCHAR* const CreatureMovesSection = TEXT("/Script/KestruneServer.Server.Characters");
}

namespace KestruneServer
{
	namespace
	{
		FVector FeetOf(const AActor* Actor)
		{
			return UGX_CharacterFunctionLibrary::GetFeetTransform(Actor).GetLocation();
		}
	}

	const TCHAR* LexToString(ECreatureMoveWay Way)
	{
		switch (Way)
		{
		case ECreatureMoveWay::EngineBehaviourTree:
			return TEXT("behaviour tree \"Move To\", engine navigation");
		case ECreatureMoveWay::GridBehaviourTree:
			return TEXT("behaviour tree \"--> Skarn Move To <--\", grid navigation");
		case ECreatureMoveWay::GridPathStateTree:
			return TEXT("state tree \"Skarn Find Path\" and \"Skarn Move To\", grid path on the engine's path following");
		}
		return TEXT("unknown");
	}

	void UServerCreatureMoveWatch::HandleFinished(const EPathFollowingResult Result)
	{
		// This delegate carries no request id, so the id is read from the component while it
		// broadcasts. If the component is gone the entry gets InvalidRequest, which TakeFinished
		// drops, since it accepts only the id of a valid running move.
		const UKestruneNavigationComponent* Component = Navigation.Get();
		Finished.Add(FFinished{Component ? Component->GetRequestId() : FAIRequestID::InvalidRequest, Result});
	}

	void UServerCreatureMoveWatch::HandlePathFollowingFinished(FAIRequestID RequestId, const FPathFollowingResult& Result)
	{
		Finished.Add(FFinished{RequestId, Result.Code});
	}

	AServerCreatureMoves::AServerCreatureMoves()
	{
		PrimaryActorTick.bCanEverTick = true;
	}

	// Expects a creature that Setup has already found to have an AI controller. The way picks the
	// config key, the key gives the asset path, and the asset is loaded and started; false makes
	// Setup leave the creature out.
	bool AServerCreatureMoves::StartWay(FWalker& Walker) const
	{
		AGX_CharacterBase* Creature = Walker.Creature.Get();
		AAIController* Controller = Creature ? Cast<AAIController>(Creature->GetController()) : nullptr;
		const TCHAR* Key = Walker.Way == ECreatureMoveWay::EngineBehaviourTree ? TEXT("EngineMoveBehaviorTree")
			: Walker.Way == ECreatureMoveWay::GridBehaviourTree				 ? TEXT("GridMoveBehaviorTree")
																				 : TEXT("GridPathStateTree");
		FString Path;
		GConfig->GetString(CreatureMovesSection, Key, Path, GGameIni);
		if (Controller == nullptr)
		{
			UE_LOG(LogKestruneServerCreatures, Warning, TEXT("Creature %s has no AI controller: it stays where it is."), *Creature->GetName());
			return false;
		}
		FString Error;
		if (Walker.Way == ECreatureMoveWay::GridPathStateTree)
		{
			UStateTree* Tree = LoadObject<UStateTree>(nullptr, Path, &Error);
			// A tree can load and still not be ready to run. The reason then comes from the tree's
			// own load error; when nothing loaded at all, it comes from the loader's Error.
			if (Tree == nullptr || !Tree->IsReadyToRun())
			{
				UE_LOG(LogKestruneServerCreatures, Warning, TEXT("Creature %s: the state tree %s (%s) does not load: %s."), *Creature->GetName(), *Path, Key,
					Tree ? *Tree->GetLoadError() : *Error);
				return false;
			}
			// The tree is set before the component joins the play, which starts it (on the authority, for the
			// AI controller the creature has by now).
			UGX_StateTreeComponent* Component = NewObject<UGX_StateTreeComponent>(Creature, UGX_StateTreeComponent::StaticClass(), FName(TEXT("WanderStateTree")));
			FStateTreeReference Reference;
			Reference.SetStateTree(Tree);
			Component->SetStateTreeReference(Reference);
			Component->RegisterComponent();
			return Component->IsRunning();
		}
		UBehaviorTree* Tree = LoadObject<UBehaviorTree>(nullptr, Path, &Error);
		if (Tree == nullptr || !Tree->IsReadyToRun())
		{
			UE_LOG(LogKestruneServerCreatures, Warning, TEXT("Creature %s: the behaviour tree %s (%s) does not load: %s."), *Creature->GetName(), *Path, Key,
				Tree ? *Tree->GetLoadError() : *Error);
			return false;
		}
		if (AKestruneAIController* KestruneController = Cast<AKestruneAIController>(Controller))
		{
			KestruneController->SetupBehaviourTree(Tree);
			return true;
		}
		return Controller->RunBehaviorTree(Tree);
	}

	void AServerCreatureMoves::Setup(const TArray<AGX_CharacterBase*>& Creatures)
	{
		int32 Index = 0;
		for (AGX_CharacterBase* Creature : Creatures)
		{
			UKestruneNavigationComponent* Navigation = Creature ? Creature->FindComponentByClass<UKestruneNavigationComponent>() : nullptr;
			const AAIController* Controller = Creature ? Cast<AAIController>(Creature->GetController()) : nullptr;
			UPathFollowingComponent* PathFollowing = Controller ? Controller->GetPathFollowingComponent() : nullptr;
			if (Navigation == nullptr || PathFollowing == nullptr)
			{
				UE_LOG(LogKestruneServerCreatures, Warning, TEXT("Creature %s has no navigation component or AI controller: it stays where it is."),
					Creature ? *Creature->GetName() : TEXT("(none)"));
				continue;
			}
			FWalker Walker;
			Walker.Creature = Creature;
			Walker.Navigation = Navigation;
			Walker.PathFollowing = PathFollowing;
			// Index counts only creatures whose tree started, so one that is left out does not use
			// up a turn. Seven started creatures get the ways 0, 1, 2, 0, 1, 2, 0, that is 3, 2
			// and 2 per way.
			Walker.Way = ECreatureMoveWay(Index % NumCreatureMoveWays);
			if (!StartWay(Walker))
			{
				continue;
			}
			++Index;
			UServerCreatureMoveWatch* Watch = NewObject<UServerCreatureMoveWatch>(Creature);
			Watch->Navigation = Navigation;
			// The watch listens to the same component NoticeStart reads request ids from; with the
			// other one, the ids of starts and ends need not match and ends would be lost. The
			// state tree belongs in the else branch because its moves run on the engine's path
			// following.
			if (Walker.Way == ECreatureMoveWay::GridBehaviourTree)
			{
				Navigation->OnMoveToRequestIsFinished.AddDynamic(Watch, &UServerCreatureMoveWatch::HandleFinished);
			}
			else
			{
				PathFollowing->OnRequestFinished.AddUObject(Watch, &UServerCreatureMoveWatch::HandlePathFollowingFinished);
			}
			Walker.Watch = Watch;
			++WalkersPerWay[int32(Walker.Way)];
			UE_LOG(LogKestruneServerCreatures, Log, TEXT("Creature %s moves by %s."), *Creature->GetName(), LexToString(Walker.Way));
			Walkers.Add(Walker);
		}
		UE_LOG(LogKestruneServerCreatures, Log,
			TEXT("Creature moves: %d creatures walk to random reachable goals %.0f to %.0f cm away: %d by %s, %d by %s, %d by %s."), Walkers.Num(),
			MinGoalDistance, MaxGoalDistance, WalkersPerWay[0], LexToString(ECreatureMoveWay(0)), WalkersPerWay[1], LexToString(ECreatureMoveWay(1)),
			WalkersPerWay[2], LexToString(ECreatureMoveWay(2)));
	}

	void AServerCreatureMoves::Tick(float DeltaSeconds)
	{
		Super::Tick(DeltaSeconds);
		const UWorld* World = GetWorld();
		const double Now = World ? World->GetTimeSeconds() : 0.0;
		for (FWalker& Walker : Walkers)
		{
			// A creature that was destroyed stays in the array and is skipped from then on; a move
			// it had running is not counted as ended.
			if (!Walker.Creature.IsValid() || !Walker.Navigation.IsValid() || !Walker.PathFollowing.IsValid())
			{
				continue;
			}
			// Ends are taken before starts are noticed. A tree can finish one move and begin the
			// next between two ticks, and NoticeStart overwrites RequestId, so in the other order
			// the finished move would no longer match and its result would be dropped.
			TakeFinished(Walker, Now);
			NoticeStart(Walker, Now);
			// The limit is exclusive: a move noticed at 12 s is aborted on the first tick past 102
			// s. bGaveUp is set first because LogEnded prints it and because it prevents a second
			// abort if the end arrives later. The second TakeFinished picks the end up in this
			// same tick when the abort reports it at once.
			if (Walker.RequestId.IsValid() && !Walker.bGaveUp && Now - Walker.StartSeconds > MoveTimeLimitSeconds)
			{
				Walker.bGaveUp = true;
				AbortMove(Walker);
				TakeFinished(Walker, Now);
			}
		}
	}

	void AServerCreatureMoves::NoticeStart(FWalker& Walker, double Now) const
	{
		FAIRequestID Current;
		FVector Goal = FVector::ZeroVector;
		if (Walker.Way == ECreatureMoveWay::GridBehaviourTree)
		{
			const UKestruneNavigationComponent* Navigation = Walker.Navigation.Get();
			Current = Navigation->GetRequestId();
			Goal = Navigation->GetMoveRequest().GetGoalLocation().Get(FVector::ZeroVector);
		}
		else
		{
			const UPathFollowingComponent* PathFollowing = Walker.PathFollowing.Get();
			// Without a move in progress there is no path to read the goal from; the check also
			// guards the dereference of GetPath below.
			if (PathFollowing->GetStatus() == EPathFollowingStatus::Idle || !PathFollowing->GetPath().IsValid())
			{
				return;
			}
			Current = PathFollowing->GetCurrentRequestId();
			Goal = PathFollowing->GetPath()->GetEndLocation();
		}
		// LastSeenId is kept apart from RequestId because TakeFinished clears RequestId at the end
		// of a move while the component may still report the old id. Without it the finished move
		// would be taken for a new one on the same tick.
		if (!Current.IsValid() || Current == Walker.LastSeenId)
		{
			return;
		}
		// A newer move replaced one that did not end on its own: that one is over too.
		Walker.LastSeenId = Current;
		Walker.RequestId = Current;
		++Walker.NumMoves;
		Walker.From = FeetOf(Walker.Creature.Get());
		Walker.Goal = Goal;
		Walker.StartSeconds = Now;
		Walker.bGaveUp = false;
		const UKestruneNavigationComponent* Navigation = Walker.Navigation.Get();
		// The component's counters are running totals, so their values at the start are kept and
		// LogEnded subtracts them: 7 block marks at the start and 9 at the end are logged as 2.
		Walker.BlockMarksAtStart = Navigation->GetNumBlockMarks();
		Walker.RemovedTilesAtStart = Navigation->GetNumRemovedTiles();
		Walker.TeleportsAtStart = Navigation->GetNumTeleports();
	}

	void AServerCreatureMoves::AbortMove(FWalker& Walker) const
	{
		if (Walker.Way == ECreatureMoveWay::GridBehaviourTree)
		{
			Walker.Navigation->AbortMovement(Walker.RequestId);
		}
		else
		{
			Walker.PathFollowing->AbortMove(*this, FPathFollowingResultFlags::MovementStop | FPathFollowingResultFlags::ForcedScript, Walker.RequestId);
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
			// Only the move the walker saw start (an engine move that ends at once, already at its goal, is
			// no walk).
			if (!Walker.RequestId.IsValid() || Finished.RequestId != Walker.RequestId)
			{
				continue;
			}
			// The result is used directly as an index; the tables have a slot for each value up to
			// Invalid. Both are raised together, so the per-way rows add up to the totals.
			++EndedPerResult[int32(Finished.Result)];
			++EndedPerWay[int32(Walker.Way)][int32(Finished.Result)];
			LogEnded(Walker, Finished.Result, Now);
			// Cleared only after LogEnded, which prints the id. From here a second entry with the
			// same id is ignored, so a move counts once.
			Walker.RequestId = FAIRequestID::InvalidRequest;
		}
		Watch->Finished.Reset();
	}

	void AServerCreatureMoves::LogEnded(const FWalker& Walker, EPathFollowingResult Result, double Now) const
	{
		const AGX_CharacterBase* Creature = Walker.Creature.Get();
		const UKestruneNavigationComponent* Navigation = Walker.Navigation.Get();
		const FVector Feet = FeetOf(Creature);
		UE_LOG(LogKestruneServerCreatures, Log,
			TEXT("Creature %s move %d (%s), request %u: %s from %s to %s, straight distance %.0f cm, %.2f s, stopped %.0f cm from the goal (horizontally), %d block marks, %d removed tiles, %d teleports%s."),
			*Creature->GetName(), Walker.NumMoves, LexToString(Walker.Way), Walker.RequestId.GetID(), *LexToString(Result), *Walker.From.ToString(), *Walker.Goal.ToString(),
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
			// A move whose end is still waiting in the watch counts as running, because only
			// TakeFinished clears RequestId.
			if (!Walker.RequestId.IsValid() || Creature == nullptr || Navigation == nullptr)
			{
				continue;
			}
			++Running;
			// A move far longer than its straight walk is worth a look.
			if (Now - Walker.StartSeconds > OverdueSeconds)
			{
				UE_LOG(LogKestruneServerCreatures, Warning, TEXT("Creature %s move %d (%s), request %u: still running after %.2f s, %.0f cm from the goal (horizontally; %s, \"%s\")."),
					*Creature->GetName(), Walker.NumMoves, LexToString(Walker.Way), Walker.RequestId.GetID(), Now - Walker.StartSeconds, FVector::Dist2D(FeetOf(Creature), Walker.Goal),
					*LexToString(Navigation->GetStatus()), *Navigation->GetNavigationStateText());
			}
		}
		// Taking the array by reference with its size lets the lambda serve both the totals and
		// one row of EndedPerWay. Results with a count of 0 are listed too.
		const auto Describe = [](const int32 (&PerResult)[NumResults], int32& OutEnded) {
			FString Counts;
			OutEnded = 0;
			for (int32 Index = 0; Index < NumResults; ++Index)
			{
				Counts += FString::Printf(TEXT("%s%s %d"), Index == 0 ? TEXT("") : TEXT(", "), *::LexToString(EPathFollowingResult(Index)),
					PerResult[Index]);
				OutEnded += PerResult[Index];
			}
			return Counts;
		};
		int32 Ended = 0;
		const FString Counts = Describe(EndedPerResult, Ended);
		UE_LOG(LogKestruneServerCreatures, Log, TEXT("Creature moves at exit: %d ended (%s), %d still running."), Ended, *Counts, Running);
		for (int32 Way = 0; Way < NumCreatureMoveWays; ++Way)
		{
			int32 WayEnded = 0;
			const FString WayCounts = Describe(EndedPerWay[Way], WayEnded);
			UE_LOG(LogKestruneServerCreatures, Log, TEXT("Creature moves by %s: %d creatures, %d ended (%s)."), LexToString(ECreatureMoveWay(Way)),
				WalkersPerWay[Way], WayEnded, *WayCounts);
		}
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
