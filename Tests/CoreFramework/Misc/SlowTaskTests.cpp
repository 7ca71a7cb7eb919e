// Slow tasks and their progress dialog: frames, nesting, the dialog's life and its log lines, and the
// asset manager's start-up jobs behind it (one unit of work per job).
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/ScopedSlowTask.h"
#include "KestruneGame/System/KestruneAssetManager.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	// Records what the dialog is told, in order, and still writes it to the log like the default.
	class FRecordingFeedbackContext : public FFeedbackContext
	{
	public:
		struct FReport
		{
			float Progress;
			FString Message;
		};

		// Each override records first and then calls the base, which keeps the dialog state that
		// IsDialogOpen reports and writes the log lines.
		void StartSlowTask(const FText& Task, bool bShowCancelButton) override
		{
			Events.Add(FString(TEXT("start:")) + Task.ToString() + (bShowCancelButton ? TEXT(":cancel") : TEXT("")));
			FFeedbackContext::StartSlowTask(Task, bShowCancelButton);
		}
		void FinalizeSlowTask() override
		{
			Events.Add(TEXT("finalize"));
			FFeedbackContext::FinalizeSlowTask();
		}
		void ProgressReported(float TotalProgress, const FText& DisplayMessage) override
		{
			// The event text is rounded to three decimals, so a third reads 0.333; Reports keeps
			// the unrounded value for the closer comparisons.
			Events.Add(FString::Printf(TEXT("progress:%.3f"), TotalProgress));
			Reports.Add({TotalProgress, DisplayMessage.ToString()});
			FFeedbackContext::ProgressReported(TotalProgress, DisplayMessage);
		}

		TArray<FString> Events;
		TArray<FReport> Reports;
	};

	// Points GWarn at a recording context for one test.
	class FScopedRecordingWarn
	{
	public:
		// Previous is initialised before the body replaces GWarn, so the destructor can put the
		// old context back, also when a failed assertion leaves the test early.
		FScopedRecordingWarn() : Previous(GWarn) { GWarn = &Context; }
		~FScopedRecordingWarn() { GWarn = Previous; }

		FRecordingFeedbackContext Context;

	private:
		FFeedbackContext* Previous;
	};

	FText Text(const TCHAR* String) { return FText::FromString(FString(String)); }
}

TEST(ScopedSlowTask, FramesReportTheWorkClosedBeforeThemAndTheirMessage)
{
	FRecordingFeedbackContext Context;
	{
		FScopedSlowTask Task(4.f, Text(TEXT("Building")), true, Context);
		Task.MakeDialog();
		Task.EnterProgressFrame(1.f, Text(TEXT("first")));
		Task.EnterProgressFrame(2.f);
		Task.EnterProgressFrame(1.f, Text(TEXT("last")));
		// Only closed frames count as completed: 1 + 2 = 3. The open frame of 1 is added in the
		// next fraction, (3 + 1) / 4 = 1.
		EXPECT_FLOAT_EQ(Task.CompletedWork, 3.f);
		EXPECT_FLOAT_EQ(Task.GetNextCompletionFraction(), 1.f);
	}
	// A frame reports the work closed before it, so the values are 0/4, 1/4 and 3/4. The last
	// frame is closed by the end of the task, which finalizes the dialog without reporting 1.
	EXPECT_EQ(Context.Events, TArray<FString>({TEXT("start:Building"), TEXT("progress:0.000"), TEXT("progress:0.250"),
								  TEXT("progress:0.750"), TEXT("finalize")}));
	ASSERT_EQ(Context.Reports.Num(), 3);
	// A frame without a message shows the task's own.
	EXPECT_EQ(Context.Reports[0].Message, FString(TEXT("first")));
	EXPECT_EQ(Context.Reports[1].Message, FString(TEXT("Building")));
	EXPECT_EQ(Context.Reports[2].Message, FString(TEXT("last")));
	EXPECT_TRUE(Context.GetScopeStack().IsEmpty());
	EXPECT_FALSE(Context.IsDialogOpen());
}

TEST(ScopedSlowTask, ANestedTaskAdvancesWithinTheOuterTasksOpenFrame)
{
	FRecordingFeedbackContext Context;
	FScopedSlowTask Outer(4.f, Text(TEXT("Outer")), true, Context);
	Outer.MakeDialog();
	Outer.EnterProgressFrame(1.f);
	Outer.EnterProgressFrame(2.f, Text(TEXT("outer frame")));
	{
		// Stands for the outer frame of 2 of 4 units, which begins at 1 of 4.
		FScopedSlowTask Inner(4.f, Text(TEXT("Inner")), true, Context);
		// A task joins the stack when it is constructed, before any dialog is asked for.
		EXPECT_EQ(Context.GetScopeStack().Num(), 2);
		// The dialog is already open: the inner task reports through it and does not open another.
		Inner.MakeDialog();
		Inner.EnterProgressFrame(1.f);
		Inner.EnterProgressFrame(1.f, Text(TEXT("inner frame")));
		Inner.EnterProgressFrame(2.f);
	}
	// The inner task has ended, but the dialog belongs to the outer one that opened it.
	EXPECT_TRUE(Context.IsDialogOpen());
	Outer.EnterProgressFrame(1.f);
	// Ends the task ahead of its scope, so that the closing of the dialog can be checked below.
	Outer.Destroy();

	// The first two values are the outer frames at 0/4 and 1/4. The inner frames share the outer
	// frame's span of 2/4: 0.25 + 0/4 * 0.5 = 0.25, 0.25 + 1/4 * 0.5 = 0.375 and 0.25 + 2/4 * 0.5
	// = 0.5. The last outer frame then starts at 3/4.
	const TArray<float> Expected = {0.f, 0.25f, 0.25f, 0.375f, 0.5f, 0.75f};
	ASSERT_EQ(Context.Reports.Num(), Expected.Num());
	for (int32 Index = 0; Index < Expected.Num(); ++Index)
	{
		EXPECT_NEAR(Context.Reports[Index].Progress, Expected[Index], 1e-6) << Index;
	}
	// The innermost message wins; without one the inner task's own shows, not the outer frame's.
	EXPECT_EQ(Context.Reports[2].Message, FString(TEXT("Inner")));
	EXPECT_EQ(Context.Reports[3].Message, FString(TEXT("inner frame")));
	EXPECT_EQ(Context.Reports[4].Message, FString(TEXT("Inner")));
	EXPECT_EQ(Context.Events.FilterByPredicate([](const FString& Event) { return Event.StartsWith(TEXT("start:")); }).Num(), 1);
	EXPECT_EQ(Context.Events.Last(), FString(TEXT("finalize")));
	EXPECT_FALSE(Context.IsDialogOpen());
}

TEST(ScopedSlowTask, WithoutADialogOrWhenDisabledNothingIsReported)
{
	struct FCase
	{
		const TCHAR* Name;
		bool bEnabled;
		bool bMakeDialog;
		bool bOnGameThread;
	};
	// Each row switches off exactly one of the three conditions, so a failure points to that
	// condition.
	const FCase Cases[] = {
		{TEXT("no dialog"), true, false, true},
		{TEXT("disabled"), false, true, true},
		{TEXT("made on a worker thread"), true, true, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FRecordingFeedbackContext Context;
		// Holds the whole life of the task, so it is constructed, advanced and destroyed on the
		// same thread, whichever one runs it.
		auto Run = [&]() {
			FScopedSlowTask Task(2.f, Text(TEXT("Quiet")), Case.bEnabled, Context);
			if (Case.bMakeDialog)
			{
				Task.MakeDialog();
			}
			Task.EnterProgressFrame(1.f);
			Task.EnterProgressFrame(1.f);
			// The work is still counted: only the reporting is off.
			EXPECT_FLOAT_EQ(Task.CompletedWork, 1.f);
		};
		if (Case.bOnGameThread)
		{
			Run();
		}
		else
		{
			std::thread Worker(Run);
			// The worker must have finished before the context is read below.
			Worker.join();
		}
		EXPECT_TRUE(Context.Events.IsEmpty());
		EXPECT_TRUE(Context.GetScopeStack().IsEmpty());
	}
}

TEST(ScopedSlowTask, FramesBeyondTheWorkAreClampedAndNobodyCancels)
{
	FRecordingFeedbackContext Context;
	FScopedSlowTask Task(2.f, Text(TEXT("Short")), true, Context);
	Task.MakeDialog(true);
	Task.EnterProgressFrame(5.f);
	// A frame of 5 is cut down to the 2 units that are left.
	EXPECT_FLOAT_EQ(Task.CurrentFrameScope, 2.f);
	Task.EnterProgressFrame(1.f);
	// The second frame closes those 2 units and finds none left, so its own scope is 0 and the
	// fraction stays at 1 instead of passing it.
	EXPECT_FLOAT_EQ(Task.CompletedWork, 2.f);
	EXPECT_FLOAT_EQ(Task.CurrentFrameScope, 0.f);
	EXPECT_FLOAT_EQ(Task.GetCompletionFraction(), 1.f);
	// The dialog was asked to show a cancel button, and still nothing cancels the task.
	EXPECT_FALSE(Task.ShouldCancel());
	EXPECT_EQ(Context.Events[0], FString(TEXT("start:Short:cancel")));
	ASSERT_EQ(Context.Reports.Num(), 2);
	EXPECT_FLOAT_EQ(Context.Reports[1].Progress, 1.f);
}

TEST(ScopedSlowTask, TheHeadlessDialogLogsWhenItOpensWhenItsPercentOrMessageChangesAndWhenItCloses)
{
	FScopedLogCapture Capture(false);
	{
		FScopedSlowTask Task(200.f, Text(TEXT("Counting")));
		Task.MakeDialog();
		// Each frame is half a percent of 200 units, so two frames in a row share a whole percent
		// and only the first of them logs a line. The loop ends at 199/200, shown as 99%.
		for (int32 Frame = 0; Frame < 200; ++Frame)
		{
			Task.EnterProgressFrame(1.f);
		}
		// A frame without work closes the last unit, which brings the dialog to 100%, and changes
		// the message in the same step.
		Task.EnterProgressFrame(0.f, Text(TEXT("Counting the rest")));
	}
	const FName Category(TEXT("LogSlowTask"));
	// One line for opening, 100 for the percents 0 to 99, one for the new message at 100% and one
	// for closing. The empty text matches every message of the category.
	EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Log, TEXT("")), 1 + 100 + 1 + 1) << *Capture.ToString();
	EXPECT_TRUE(Capture.Contains(Category, ELogVerbosity::Log, TEXT("Counting 0%")));
	EXPECT_TRUE(Capture.Contains(Category, ELogVerbosity::Log, TEXT("Counting 99%")));
	EXPECT_TRUE(Capture.Contains(Category, ELogVerbosity::Log, TEXT("Counting the rest 100%")));
	EXPECT_EQ(Capture.GetLines().Last().Message, FString(TEXT("Counting the rest done")));
}

TEST(KestruneAssetManagerProgress, EachStartupJobIsOneUnitOfWorkOfTheDialog)
{
	// Must be in place before the jobs run, because the asset manager's dialog reports through
	// GWarn.
	FScopedRecordingWarn Warn;
	FScopedLogCapture Capture(false);
	UKestruneAssetManager* Manager = NewObject<UKestruneAssetManager>();
	// The jobs write into the same list as the dialog, which makes their order relative to the
	// progress reports visible.
	TArray<FString>& Events = Warn.Context.Events;
	Manager->AddStartUpJob(FName(TEXT("A")), FGX_StartupJobDelegate::CreateLambda([&]() { Events.Add(TEXT("job:A")); }));
	// A job that finishes itself while it runs still counts one unit.
	Manager->AddStartUpJob(FName(TEXT("B")), FGX_StartupJobDelegate::CreateLambda([&]() {
		Events.Add(TEXT("job:B"));
		Manager->FinishStartupJobWithName(FName(TEXT("B")));
	}));
	Manager->AddStartUpJob(FName(TEXT("C")), FGX_StartupJobDelegate::CreateLambda([&]() { Events.Add(TEXT("job:C")); }));

	Manager->RunStartupJobs();

	// The jobs run from the last added to the first, and each job's frame is entered after the job
	// has run. The reported fractions are therefore 0/3, 1/3 and 2/3, and B taking itself off the
	// list does not disturb them.
	EXPECT_EQ(Events, TArray<FString>({TEXT("start:Running Startup Jobs..."), TEXT("job:C"), TEXT("progress:0.000"), TEXT("job:B"),
						  TEXT("progress:0.333"), TEXT("job:A"), TEXT("progress:0.667"), TEXT("finalize")}));
	EXPECT_TRUE(Warn.Context.GetScopeStack().IsEmpty());
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Log, TEXT("Running Startup Jobs... (3)")), 1);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Log, TEXT("Startup jobs done: 3 of 3 units of work.")), 1);

	// With nothing listed the dialog opens and closes without a frame.
	Events.Reset();
	// The first run has used up the list, so this one has no jobs to run.
	Manager->RunStartupJobs();
	EXPECT_EQ(Events, TArray<FString>({TEXT("start:Running Startup Jobs..."), TEXT("finalize")}));
	Manager->MarkAsGarbage();
}
