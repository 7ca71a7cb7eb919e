// AGX_DialogueScene: the game's dialogue actor. When its dialogue finishes it tells scripts, and on the
// server it reports the finished dialogue as the "Triggers.DialogueFinished" game trigger (for quests)
// and destroys the actors registered for clean-up.
// Leaves out (for now): entering the scene, its camera, and the speakers' animations and voices.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "DOZiridori/Dialogue/GX_DialogueInstance.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_DialogueScene : public AGX_DialogueInstance
{
	KCLASS(AGX_DialogueScene, AGX_DialogueInstance)

public:
	AGX_DialogueScene() = default;

	// Registers an actor to destroy when the dialogue finishes (once, however often it is added).
	void AddActorToDestroyOnDialogueFinish(AActor* InActor);

	// The plugin's finish, then its reset, then ReceiveFinishDialogue; with authority also the trigger
	// and the clean-up.
	void FinishDialogue() override;

	// Script event raised when the dialogue finishes; nothing by default.
	virtual void ReceiveFinishDialogue() {}

private:
	TArray<TWeakObjectPtr<AActor>> ActorsToDestroyOnFinish;
};
