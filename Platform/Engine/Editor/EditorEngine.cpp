/*
 * Stands in for the editor with recorded state: an engine object that counts redraw requests, and
 * a save prompt that notes what it was asked and declines. SetEditorMode creates and destroys the
 * engine object, while the recorded prompts live apart from it and last until they are cleared.
 */
#include "Engine/Editor/EditorEngine.h"

#include "Core/Misc/CoreGlobals.h"
#include "Engine/Editor/EditorFileUtils.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

UEditorEngine* GEditor = nullptr;

void UEditorEngine::RedrawAllViewports(bool bInvalidateHitProxies)
{
	++RedrawCount;
	HitProxyInvalidationCount += bInvalidateHitProxies ? 1 : 0;
}

void SetEditorMode(bool bEditor)
{
	GIsEditor = bEditor;
	if (bEditor && !GEditor)
	{
		GEditor = NewObject<UEditorEngine>(GetTransientPackage(), UEditorEngine::StaticClass(), FName(TEXT("EditorEngine")));
		// Rooted so that garbage collection keeps it while only the global pointer refers to it;
		// switching off must unroot it before marking it as garbage.
		GEditor->AddToRoot();
	}
	else if (!bEditor && GEditor)
	{
		GEditor->RemoveFromRoot();
		GEditor->MarkAsGarbage();
		GEditor = nullptr;
	}
}

namespace
{
	TArray<FEditorFileUtils::FSavePrompt>& RecordedPrompts()
	{
		static TArray<FEditorFileUtils::FSavePrompt> Prompts;
		return Prompts;
	}
}

FEditorFileUtils::EPromptReturnCode FEditorFileUtils::PromptForCheckoutAndSave(const TArray<UPackage*>& PackagesToSave, bool bCheckDirty,
	bool bPromptToSave, const FText& Title, const FText& Message)
{
	FSavePrompt Prompt;
	for (UPackage* Package : PackagesToSave)
	{
		if (IsValid(Package) && (!bCheckDirty || Package->IsDirty()))
		{
			Prompt.Packages.Add(Package);
		}
	}
	if (Prompt.Packages.Num() == 0)
	{
		// Nothing to save counts as success: three clean packages with bCheckDirty set return here
		// and record no prompt.
		return PR_Success;
	}
	Prompt.Title = Title;
	Prompt.Message = Message;
	RecordedPrompts().Add(Prompt);
	return PR_Declined;
}

const TArray<FEditorFileUtils::FSavePrompt>& FEditorFileUtils::GetRecordedPrompts()
{
	return RecordedPrompts();
}

void FEditorFileUtils::ClearRecordedPrompts()
{
	RecordedPrompts().Reset();
}
