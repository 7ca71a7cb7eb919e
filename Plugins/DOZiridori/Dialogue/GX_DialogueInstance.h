// AGX_DialogueInstance: the actor that plays one dialogue of the dialogue plugin for its participants
// and the player controller it records. StartDialogue begins it, FinishDialogue ends it and
// ResetDialogue returns it to its state before the start; games derive from it and override these.
// Leaves out: dialogue lines, speakers, choices, locks, delayed actions and their replication.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "DOZiridori/Dialogue/GX_Dialogue.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_DialogueInstance : public AActor
{
	KCLASS(AGX_DialogueInstance, AActor)

public:
	AGX_DialogueInstance() = default;

	// The dialogue this instance plays (none until set).
	UGX_Dialogue* Dialogue = nullptr;
	// The actors taking part, in order.
	TArray<AActor*> Participants;

	void SetLocalPlayerController(APlayerController* InController) { LocalPlayerController = InController; }
	APlayerController* GetLocalPlayerController() const { return LocalPlayerController.Get(); }

	bool IsDialogueRunning() const { return bDialogueRunning; }

	virtual void StartDialogue();
	virtual void FinishDialogue();
	virtual void ResetDialogue();

private:
	TWeakObjectPtr<APlayerController> LocalPlayerController;
	bool bDialogueRunning = false;
};
