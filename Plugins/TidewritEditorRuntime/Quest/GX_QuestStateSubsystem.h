// UGX_QuestStateSubsystem: the world's quest bookkeeping. On the server (and in a standalone game) it
// spawns the world's AGX_QuestReplicationActor when play begins; clients find the replicated one.
// Quests are registered with their assets so that it knows what each quest requires.
//
// Game thread.
#pragma once

#include "Core/Containers/Map.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_QuestReplicationActor;
class UGX_QuestAsset;

class UGX_QuestStateSubsystem : public UWorldSubsystem
{
	KCLASS(UGX_QuestStateSubsystem, UWorldSubsystem)

public:
	UGX_QuestStateSubsystem() = default;

	// The quest-state subsystem of the context object's world; null without one.
	static UGX_QuestStateSubsystem* Get(const UObject* WorldContextObject);
	// The replicated quest-state actor of the context object's world, or null.
	static AGX_QuestReplicationActor* GetQuestReplicationActor(const UObject* WorldContextObject);

	// Makes the quest's requirements known; a null asset or one without a tag is ignored.
	void RegisterQuest(const UGX_QuestAsset* QuestAsset);

	// Whether a pending quest may be started now: it is pending activation and every quest it requires
	// is completed.
	bool CanActivateQuest(FGameplayTag QuestTag) const;

	AGX_QuestReplicationActor* GetReplicationActor() const;

	void OnWorldBeginPlay(UWorld& InWorld) override;

private:
	mutable TWeakObjectPtr<AGX_QuestReplicationActor> ReplicationActor;
	TMap<FGameplayTag, FGameplayTagContainer> RequiredQuests;
};
