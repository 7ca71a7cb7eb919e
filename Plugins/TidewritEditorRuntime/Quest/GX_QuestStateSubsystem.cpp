/*
 * Gives access to the world's quest states and decides whether a quest may start. At begin play
 * the non-client side makes sure a replication actor exists; clients find theirs once it has
 * arrived. RegisterQuest records each quest's prerequisites here, while the flags that
 * CanActivateQuest tests against them live in that actor.
 */
#include "TidewritEditorRuntime/Quest/GX_QuestStateSubsystem.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "TidewritEditorRuntime/Quest/GX_QuestAsset.h"
#include "TidewritEditorRuntime/Quest/GX_QuestReplicationActor.h"

UGX_QuestStateSubsystem* UGX_QuestStateSubsystem::Get(const UObject* WorldContextObject)
{
	if (!IsValid(WorldContextObject))
	{
		return nullptr;
	}
	const UWorld* World = WorldContextObject->GetWorld();
	return World != nullptr ? World->GetSubsystem<UGX_QuestStateSubsystem>() : nullptr;
}

AGX_QuestReplicationActor* UGX_QuestStateSubsystem::GetQuestReplicationActor(const UObject* WorldContextObject)
{
	const UGX_QuestStateSubsystem* Subsystem = Get(WorldContextObject);
	return Subsystem != nullptr ? Subsystem->GetReplicationActor() : nullptr;
}

AGX_QuestReplicationActor* UGX_QuestStateSubsystem::GetReplicationActor() const
{
	// The found actor is remembered weakly: once it is destroyed, Get answers null and the search
	// below runs again.
	if (AGX_QuestReplicationActor* Actor = ReplicationActor.Get())
	{
		return Actor;
	}
	// A client's copy arrives by replication: find it.
	if (const UWorld* World = GetWorld())
	{
		for (TActorIterator<AGX_QuestReplicationActor> It(World); It; ++It)
		{
			if (IsValid(*It))
			{
				ReplicationActor = *It;
				return *It;
			}
		}
	}
	return nullptr;
}

void UGX_QuestStateSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
	Super::OnWorldBeginPlay(InWorld);
	// A client must not spawn its own actor, since it receives the server's; elsewhere an actor
	// already in the world is reused.
	if (InWorld.IsNetMode(NM_Client) || GetReplicationActor() != nullptr)
	{
		return;
	}
	ReplicationActor = InWorld.SpawnActor<AGX_QuestReplicationActor>();
}

void UGX_QuestStateSubsystem::RegisterQuest(const UGX_QuestAsset* QuestAsset)
{
	if (!IsValid(QuestAsset) || !QuestAsset->GetQuestTag().IsValid())
	{
		return;
	}
	RequiredQuests.Add(QuestAsset->GetQuestTag(), QuestAsset->GetRequiredQuests());
}

bool UGX_QuestStateSubsystem::CanActivateQuest(FGameplayTag QuestTag) const
{
	const AGX_QuestReplicationActor* Actor = GetReplicationActor();
	if (Actor == nullptr || !Actor->IsQuestPendingActivation(QuestTag))
	{
		return false;
	}
	// A quest that was never registered has no prerequisites here, so the pending flag alone
	// decides.
	if (const FGameplayTagContainer* Required = RequiredQuests.Find(QuestTag))
	{
		for (const FGameplayTag& RequiredQuest : *Required)
		{
			if (!Actor->IsQuestCompleted(RequiredQuest))
			{
				return false;
			}
		}
	}
	return true;
}
