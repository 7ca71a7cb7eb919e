// The editor as far as game code reaches it, recorded: GIsEditor (Core/Misc/CoreGlobals.h) says whether
// the program runs as the editor, and GEditor is the editor engine while it does (null otherwise).
// SetEditorMode switches both (tests and tools); the editor engine counts viewport redraws.
// There is no editor program: nothing is shown.
//
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Object/UObject/Object.h"

class UEditorEngine : public UObject
{
	KCLASS(UEditorEngine, UObject, KCLASS_PACKAGE("UnrealEd"))

public:
	// Asks every editor viewport to draw again (counted).
	void RedrawAllViewports(bool bInvalidateHitProxies = true);
	int32 GetRedrawCount() const { return RedrawCount; }
	// How many of the redraws also invalidated hit proxies.
	int32 GetHitProxyInvalidationCount() const { return HitProxyInvalidationCount; }

private:
	int32 RedrawCount = 0;
	int32 HitProxyInvalidationCount = 0;
};

extern UEditorEngine* GEditor;

// Turns the editor on (GIsEditor, a new GEditor) or off (GEditor destroyed). Idempotent.
void SetEditorMode(bool bEditor);
