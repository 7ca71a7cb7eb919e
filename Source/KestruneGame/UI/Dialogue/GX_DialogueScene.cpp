/*
 * Ends a dialogue in stages: the first three calls run on every machine, while the trigger and the
 * destruction of registered actors need authority.
 */
#include "KestruneGame/UI/Dialogue/GX_DialogueScene.h"

#include "Engine/GameFramework/PlayerController.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "KestruneGame/Callback/TriggerPayloads.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"

// Registration is accepted without authority too, but FinishDialogue then returns before it
// reaches the list. The weak entry does not keep the actor alive.
void AGX_DialogueScene::AddActorToDestroyOnDialogueFinish(AActor* InActor)
{
	ActorsToDestroyOnFinish.Add(InActor);
}

void AGX_DialogueScene::FinishDialogue()
{
	Super::FinishDialogue();
	ResetDialogue();
	ReceiveFinishDialogue();
	if (!HasAuthority())
	{
		return;
	}
	if (UGX_CallbackSubsystem* Callbacks = UGX_CallbackSubsystem::Get(this))
	{
		FInstancedStruct Payload;
		Payload.InitializeAs<FTriggerPayload_DialogueFinished>();
		Payload.GetMutable<FTriggerPayload_DialogueFinished>().Dialogue = Dialogue;
		Callbacks->EmitCallback(KestruneGameplayTags::TAG_Triggers_DialogueFinished, Payload);
	}
	// The trigger is emitted before this loop, so its handlers run while the registered actors
	// have not yet been destroyed here.
	for (const TWeakObjectPtr<AActor>& Weak : ActorsToDestroyOnFinish)
	{
		// An actor registered twice is gone after its first destruction.
		if (AActor* Actor = Weak.Get(); IsValid(Actor) && !Actor->IsActorBeingDestroyed())
		{
			Actor->Destroy();
		}
	}
}
