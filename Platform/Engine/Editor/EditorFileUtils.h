// FEditorFileUtils: the editor's check-out-and-save prompt, recorded. PromptForCheckoutAndSave keeps the
// packages it was given (only the dirty ones with bCheckDirty), the title and the message, and answers as
// the user would when the prompt is declined: nothing is saved. A prompt without packages is not shown.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/Text.h"

class UPackage;

class FEditorFileUtils
{
public:
	enum EPromptReturnCode
	{
		PR_Success,
		PR_Failure,
		PR_Declined,
		PR_Cancelled,
	};

	struct FSavePrompt
	{
		TArray<UPackage*> Packages;
		FText Title;
		FText Message;
	};

	static EPromptReturnCode PromptForCheckoutAndSave(const TArray<UPackage*>& PackagesToSave, bool bCheckDirty, bool bPromptToSave,
		const FText& Title, const FText& Message);

	static const TArray<FSavePrompt>& GetRecordedPrompts();
	static void ClearRecordedPrompts();
};
