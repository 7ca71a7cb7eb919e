/*
 * Reads two lists of object paths from the game config, loads the trees they name and counts those
 * that are ready to run. Behaviour trees and state trees pass through the same steps in turn:
 * load, test, then log either the tree's size or the reason for its refusal. A refused tree does
 * not stop the loop, so one bad path leaves the others unaffected.
 */
#include "ServerAI.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Engine/AI/AISystem.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BlackboardData.h"
#include "Engine/Assets/ContentLoader.h"
#include "StateTree/StateTree.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerAI, Log, All)

namespace KestruneServer
{
	namespace
	{
		const TCHAR* OnOff(bool bValue) { return bValue ? TEXT("on") : TEXT("off"); }

		// A key that is missing from the section leaves the array empty, so the loop over it does
		// nothing and no error is logged.
		TArray<FString> ConfiguredPaths(const TCHAR* Key)
		{
			TArray<FString> Paths;
			GConfig->GetArray(TEXT("/Script/KestruneServer.Server"), Key, Paths, GGameIni);
			return Paths;
		}
	}

	int32 LoadDefaultAITrees()
	{
		const UAISystem* Settings = UAISystem::Get();
		UE_LOG(LogKestruneServerAI, Log, TEXT("AI system settings: acceptance radius %.1f, finish move on goal overlap %s, partial paths %s, strafing %s."),
			Settings->AcceptanceRadius, OnOff(Settings->bFinishMoveOnGoalOverlap), OnOff(Settings->bAcceptPartialPaths),
			OnOff(Settings->bAllowStrafing));

		int32 Ready = 0;
		for (const FString& Path : ConfiguredPaths(TEXT("DefaultBehaviorTrees")))
		{
			FString Error;
			const UBehaviorTree* Tree = LoadObject<UBehaviorTree>(nullptr, Path, &Error);
			// There are two ways to fail. If nothing was loaded, the reason is in Error; if the
			// asset loaded but cannot run, the tree itself holds the reason.
			if (Tree == nullptr || !Tree->IsReadyToRun())
			{
				UE_LOG(LogKestruneServerAI, Error, TEXT("Default behaviour tree %s refused: %s."), *Path, Tree ? *Tree->GetLoadError() : *Error);
				continue;
			}
			const UBlackboardData* Blackboard = Tree->GetBlackboardAsset();
			UE_LOG(LogKestruneServerAI, Log, TEXT("Default behaviour tree %s ready: %d nodes, blackboard %s."), *Path, Tree->GetNodes().Num(),
				Blackboard ? *Blackboard->GetPathName() : TEXT("none"));
			++Ready;
		}
		for (const FString& Path : ConfiguredPaths(TEXT("DefaultStateTrees")))
		{
			FString Error;
			const UStateTree* Tree = LoadObject<UStateTree>(nullptr, Path, &Error);
			if (Tree == nullptr || !Tree->IsReadyToRun())
			{
				UE_LOG(LogKestruneServerAI, Error, TEXT("Default state tree %s refused: %s."), *Path, Tree ? *Tree->GetLoadError() : *Error);
				continue;
			}
			UE_LOG(LogKestruneServerAI, Log, TEXT("Default state tree %s ready: %d states, %d tasks."), *Path, int32(Tree->GetCompiledStates().size()),
				int32(Tree->GetCompiledTasks().size()));
			++Ready;
		}
		return Ready;
	}
}
