/*
 * Keeps nested long operations on a stack in their feedback context and turns their work counts
 * into one percentage and message. Initialize puts a task on the stack and Destroy takes it off;
 * in between, EnterProgressFrame updates the task's counters and reports over the whole stack, but
 * only while some task owns the dialog. The stack and the owner have no lock, so they depend on
 * tasks made off the game thread being disabled.
 */
#include "Core/Misc/ScopedSlowTask.h"

#include "Core/HAL/ThreadingBase.h"
#include "Core/Math/MathUtility.h"

DEFINE_LOG_CATEGORY(LogSlowTask);

namespace
{
	FFeedbackContext GDefaultFeedbackContext;

	// The message of the innermost task that has one: its frame's, else its default.
	FText CurrentMessage(const TArray<FSlowTask*>& Stack)
	{
		for (int32 Index = Stack.Num() - 1; Index >= 0; --Index)
		{
			// A frame without text falls back to its own task's default before any outer task's
			// text is considered.
			if (!Stack[Index]->FrameMessage.IsEmpty())
			{
				return Stack[Index]->FrameMessage;
			}
			if (!Stack[Index]->DefaultMessage.IsEmpty())
			{
				return Stack[Index]->DefaultMessage;
			}
		}
		return FText();
	}

	// Outer tasks first: each task's done share, scaled by the share of the outer frame it stands for.
	float OverallProgress(const TArray<FSlowTask*>& Stack)
	{
		// Example: an outer task of 10 units with 4 done and a frame of 2 open gives Progress 0.4
		// and Scale 0.2; an inner task that is half done adds 0.2 * 0.5, so the result is 0.5.
		float Progress = 0.f;
		float Scale = 1.f;
		for (const FSlowTask* Task : Stack)
		{
			if (!Task->IsEnabled() || Task->TotalAmountOfWork <= 0.f)
			{
				// A task without work neither advances nor narrows what runs inside it.
				continue;
			}
			Progress += Scale * Task->GetCompletionFraction();
			Scale *= FMath::Clamp(Task->CurrentFrameScope / Task->TotalAmountOfWork, 0.f, 1.f);
		}
		return FMath::Clamp(Progress, 0.f, 1.f);
	}
}

// Initialised with a constant address, so it is already non-null while other files' static
// initialisers run.
FFeedbackContext* GWarn = &GDefaultFeedbackContext;

void FFeedbackContext::StartSlowTask(const FText& Task, bool /*bShowCancelButton*/)
{
	// -1 lies outside 0..100, so the first report is logged even when it is 0% with the same
	// message.
	LastLoggedPercent = -1;
	LastLoggedMessage = Task.ToString();
	UE_LOG(LogSlowTask, Log, TEXT("%s"), *Task.ToString());
}

void FFeedbackContext::FinalizeSlowTask()
{
	UE_LOG(LogSlowTask, Log, TEXT("%s done"), *LastLoggedMessage);
	LastLoggedPercent = -1;
	LastLoggedMessage.Empty();
}

void FFeedbackContext::ProgressReported(float TotalProgress, const FText& DisplayMessage)
{
	// Rounded down, so 0.999 shows as 99 and 100 appears only at full progress.
	const int32 Percent = FMath::Clamp(FMath::FloorToInt(TotalProgress * 100.f), 0, 100);
	const FString& Message = DisplayMessage.ToString();
	if (Percent == LastLoggedPercent && Message == LastLoggedMessage)
	{
		return;
	}
	LastLoggedPercent = Percent;
	LastLoggedMessage = Message;
	UE_LOG(LogSlowTask, Log, TEXT("%s %d%%"), *Message, Percent);
}

// The thread is checked once, here; the task joins no stack until Initialize.
FSlowTask::FSlowTask(float InAmountOfWork, const FText& InDefaultMessage, bool bInEnabled, FFeedbackContext& InContext)
	: DefaultMessage(InDefaultMessage)
	, TotalAmountOfWork(InAmountOfWork)
	, Context(InContext)
	, bEnabled(bInEnabled && IsInGameThread())
{
}

FSlowTask::~FSlowTask()
{
	Destroy();
}

void FSlowTask::Initialize()
{
	if (bInitialized)
	{
		return;
	}
	bInitialized = true;
	if (bEnabled)
	{
		Context.ScopeStack.Add(this);
	}
}

void FSlowTask::Destroy()
{
	if (!bInitialized)
	{
		return;
	}
	bInitialized = false;
	if (!bEnabled)
	{
		return;
	}
	// Normally the innermost; a task that outlives one made inside it must not leave a stale entry.
	Context.ScopeStack.RemoveSingle(this);
	// The dialog closes with its owner even if other tasks still run; their reports are then
	// dropped until one calls MakeDialog.
	if (Context.DialogOwner == this)
	{
		Context.DialogOwner = nullptr;
		Context.FinalizeSlowTask();
	}
}

void FSlowTask::MakeDialog(bool bInShowCancelButton, bool /*bAllowInPIE*/)
{
	if (!bEnabled || !bInitialized || Context.DialogOwner != nullptr)
	{
		return;
	}
	bShowCancelButton = bInShowCancelButton;
	Context.DialogOwner = this;
	Context.StartSlowTask(DefaultMessage, bShowCancelButton);
}

void FSlowTask::EnterProgressFrame(float ExpectedWorkThisFrame, const FText& Text)
{
	// Must come before CurrentFrameScope is overwritten, or the closing frame's work is lost. With
	// a total of 3, entering two frames of 2 leaves CompletedWork at 2 and cuts the second frame
	// to 1.
	CompletedWork += CurrentFrameScope;
	const float WorkRemaining = FMath::Max(TotalAmountOfWork - CompletedWork, 0.f);
	CurrentFrameScope = FMath::Clamp(ExpectedWorkThisFrame, 0.f, WorkRemaining);
	FrameMessage = Text;
	ReportProgress();
}

float FSlowTask::GetCompletionFraction() const
{
	return TotalAmountOfWork > 0.f ? FMath::Clamp(CompletedWork / TotalAmountOfWork, 0.f, 1.f) : 0.f;
}

float FSlowTask::GetNextCompletionFraction() const
{
	return TotalAmountOfWork > 0.f ? FMath::Clamp((CompletedWork + CurrentFrameScope) / TotalAmountOfWork, 0.f, 1.f) : 0.f;
}

bool FSlowTask::ShouldCancel() const
{
	// The dialog owner's cancel setting decides for every enabled task of the context, not this
	// task's own.
	return bEnabled && Context.DialogOwner != nullptr && Context.DialogOwner->bShowCancelButton && Context.ReceivedUserCancel();
}

void FSlowTask::ReportProgress()
{
	if (!bEnabled || !bInitialized || Context.DialogOwner == nullptr)
	{
		return;
	}
	Context.ProgressReported(OverallProgress(Context.ScopeStack), CurrentMessage(Context.ScopeStack));
}
