/*
 * Keeps a single running flag: a start without a Dialogue leaves it false.
 */
#include "DOZiridori/Dialogue/GX_DialogueInstance.h"

void AGX_DialogueInstance::StartDialogue()
{
	bDialogueRunning = Dialogue != nullptr;
}

void AGX_DialogueInstance::FinishDialogue()
{
	bDialogueRunning = false;
}

void AGX_DialogueInstance::ResetDialogue()
{
	bDialogueRunning = false;
}
