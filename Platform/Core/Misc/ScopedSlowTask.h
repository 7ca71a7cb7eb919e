// Slow tasks: long operations that report their progress while they run.
//
// A task has an amount of work and is walked in frames: EnterProgressFrame(Work, Text) closes the
// frame before it (its work counts as done) and opens one that stands for Work units, with Text as
// what is being done now. Tasks nest: a task made while another runs stands for the outer task's
// current frame, so the overall progress is the outer task's completed work plus the inner task's
// share of the open frame. MakeDialog asks the feedback context to show the progress.
//
// FFeedbackContext is what shows it. The process-wide one is GWarn; this program has no windows, so
// the default context writes the dialog to the log (LogSlowTask, at Log verbosity): a line when the
// dialog opens, a line whenever the shown percentage or message changes, and a line when it closes.
// Subclass it (and point GWarn at the subclass, or pass it to the task) to observe the progress.
//
// Game thread only: a task made on another thread is disabled and reports nothing, as the engine's.
// Leaves out: the delayed dialog, cancel buttons that a user can press (headless: nobody cancels).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/String/String.h"
#include "Core/String/Text.h"

DECLARE_LOG_CATEGORY_EXTERN(LogSlowTask, Log, All);

struct FSlowTask;

class FFeedbackContext
{
public:
	FFeedbackContext() = default;
	virtual ~FFeedbackContext() = default;
	FFeedbackContext(const FFeedbackContext&) = delete;
	FFeedbackContext& operator=(const FFeedbackContext&) = delete;

	// The dialog opens: Task is the message of the task that made it.
	virtual void StartSlowTask(const FText& Task, bool bShowCancelButton);
	// The dialog closes.
	virtual void FinalizeSlowTask();
	// The overall progress (0..1) and the message of the innermost task's current frame (or its
	// default message when the frame has none). Called whenever a frame is entered while the dialog is open.
	virtual void ProgressReported(float TotalProgress, const FText& DisplayMessage);
	// Whether the user asked to cancel; nobody can here.
	virtual bool ReceivedUserCancel() { return false; }

	// The running tasks, outermost first.
	const TArray<FSlowTask*>& GetScopeStack() const { return ScopeStack; }
	bool IsDialogOpen() const { return DialogOwner != nullptr; }

private:
	friend struct FSlowTask;

	TArray<FSlowTask*> ScopeStack;
	// The task that made the dialog; the dialog closes with it.
	FSlowTask* DialogOwner = nullptr;
	// What the log was last told, so that it only hears of changes.
	int32 LastLoggedPercent = -1;
	FString LastLoggedMessage;
};

// The process-wide feedback context (never null; a test may point it at its own context and back).
extern FFeedbackContext* GWarn;

struct FSlowTask
{
	FSlowTask(float InAmountOfWork, const FText& InDefaultMessage = FText(), bool bInEnabled = true,
		FFeedbackContext& InContext = *GWarn);
	~FSlowTask();
	FSlowTask(const FSlowTask&) = delete;
	FSlowTask& operator=(const FSlowTask&) = delete;

	// Starts the task (puts it on its context's stack). FScopedSlowTask does this itself.
	void Initialize();
	// Ends the task; closes the dialog if this task opened it. Called again it does nothing.
	void Destroy();

	// Shows the progress of this task and of the tasks inside it. Nothing when a dialog is already
	// open or the task is disabled.
	void MakeDialog(bool bShowCancelButton = false, bool bAllowInPIE = false);

	// Closes the open frame (its work is done) and opens one of ExpectedWorkThisFrame units.
	void EnterProgressFrame(float ExpectedWorkThisFrame = 1.f, const FText& Text = FText());

	// The share of this task that is done (completed work over the amount of work, at most 1).
	float GetCompletionFraction() const;
	// The share that will be done once the open frame closes.
	float GetNextCompletionFraction() const;

	bool ShouldCancel() const;
	bool IsEnabled() const { return bEnabled; }

	FText DefaultMessage;
	FText FrameMessage;
	float TotalAmountOfWork;
	// The work of the frames closed so far.
	float CompletedWork = 0.f;
	// The work of the open frame.
	float CurrentFrameScope = 0.f;

private:
	void ReportProgress();

	FFeedbackContext& Context;
	bool bEnabled;
	bool bInitialized = false;
	bool bShowCancelButton = false;
};

// A slow task that starts when it is made and ends when it goes out of scope.
struct FScopedSlowTask : public FSlowTask
{
	FScopedSlowTask(float InAmountOfWork, const FText& InDefaultMessage = FText(), bool bInEnabled = true,
		FFeedbackContext& InContext = *GWarn)
		: FSlowTask(InAmountOfWork, InDefaultMessage, bInEnabled, InContext)
	{
		Initialize();
	}
	~FScopedSlowTask() { Destroy(); }
};
