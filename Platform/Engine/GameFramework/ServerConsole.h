// The console of a headless server: command lines given on the command line ("cmd; cmd") or typed on
// standard input, one per line, queued as they come and run on the game thread between ticks.
//
// A line runs as a player's console line would (ExecPlayerConsoleCommand): a cheat manager's exec
// functions and its extensions' where cheats are enabled, then console commands and console variables
// ("Name Value" sets one, "Name" shows it). On a listen server it runs through the host's controller,
// whose cheats are added as the game's rules allow (AddCheats). A dedicated server has no player: the
// console owns a cheat manager of the game mode's player controller class's cheat class when the game
// mode allows cheats, so a cheat that needs a pawn finds none and says so. A cheat with cheats disabled
// is refused with a warning; an unknown name is reported as not recognised. A line is only ever a console
// line: it is never handed to a shell or opened as a path, and a line holding control characters is
// refused.
//
//     FServerConsole Console;
//     Console.AddCommands(TEXT("Population.Debug 1; stat fps"));
//     Console.StartReadingInput(STDIN_FILENO);
//     while (running) { Console.RunPending(World); EngineLoop.Tick(); }
//     Console.StopReadingInput();
//
// AddLine and the input reader may run on any thread; everything else on the game thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Logging/Log.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/CheatManager.h"
#include "Object/UObject/StrongObjectPtr.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <atomic>
#include <mutex>
#include <thread>

class APlayerController;
class UWorld;

DECLARE_LOG_CATEGORY_EXTERN(LogServerConsole, Log, All);

class FServerConsole
{
public:
	FServerConsole();
	~FServerConsole();
	FServerConsole(const FServerConsole&) = delete;
	FServerConsole& operator=(const FServerConsole&) = delete;

	// Splits List at the semicolons outside double quotes and queues each non-empty command.
	void AddCommands(const FString& List);
	// Queues one line (trimmed; an empty one is dropped). Any thread.
	void AddLine(const FString& Line);
	// The lines queued and not yet run. Any thread.
	int32 NumPending() const;

	// Reads lines from FileDescriptor on a thread of its own and queues each, until the end of the input
	// or StopReadingInput. The descriptor stays open (it is the caller's). Once only.
	void StartReadingInput(int FileDescriptor);
	// Stops the reader and waits for it. Safe to call twice or without a reader.
	void StopReadingInput();
	// Whether the reader has reached the end of its input (or was stopped).
	bool HasReachedEndOfInput() const { return bEndOfInput.load(); }

	// Runs the queued lines in World, in the order they were queued; answers how many ran.
	int32 RunPending(UWorld* World);
	// Runs one line in World. True when a command ran or a variable was set or shown.
	bool Execute(UWorld* World, const FString& Line);

private:
	APlayerController* FindHost(UWorld* World) const;
	UCheatManager* GetDedicatedCheatManager(UWorld* World);
	void ReadInput(int FileDescriptor);

	mutable std::mutex PendingMutex;
	TArray<FString> Pending;
	std::thread Reader;
	std::atomic<bool> bStopReading{false};
	std::atomic<bool> bEndOfInput{false};
	// The dedicated server's cheat manager and the world it was made for.
	TStrongObjectPtr<UCheatManager> ConsoleCheatManager;
	TWeakObjectPtr<UWorld> CheatManagerWorld;
	bool bCheatManagerChecked = false;
	// Lets the cheat manager go with its world's clean-up, so that it never keeps the world alive.
	FDelegateHandle WorldCleanupHandle;
};
