/*
 * Queues console lines from any thread and runs them on the thread that calls RunPending. Command
 * lists and the reader thread both feed AddLine, and Pending is the one queue they share, guarded
 * by PendingMutex. RunPending empties the queue and passes each line to Execute, which prefers a
 * local player's controller, then a cheat manager owned by the console, then the console manager.
 */
#include "Engine/GameFramework/ServerConsole.h"

#include "Core/Console/ConsoleManager.h"
#include "Engine/GameFramework/CheatManager.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldDelegates.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <unistd.h>

DEFINE_LOG_CATEGORY(LogServerConsole);

namespace
{
	bool HasControlCharacters(const FString& Line)
	{
		for (const TCHAR Character : Line)
		{
			const unsigned char Code = static_cast<unsigned char>(Character);
			// Tab is the one control code let through; line breaks, escape and delete (0x7F) count
			// as control characters.
			if ((Code < 0x20 && Code != '\t') || Code == 0x7F)
			{
				return true;
			}
		}
		return false;
	}
}

FServerConsole::FServerConsole()
{
	WorldCleanupHandle = FWorldDelegates::OnWorldCleanup.AddLambda([this](UWorld* World, bool, bool) {
		if (World && World == CheatManagerWorld.Get())
		{
			ConsoleCheatManager.Reset();
			CheatManagerWorld.Reset();
			bCheatManagerChecked = false;
		}
	});
}

// The clean-up handler captures this, so it is removed here. The reader uses this object too, and
// a std::thread still joinable at destruction ends the program, so it is joined as well.
FServerConsole::~FServerConsole()
{
	FWorldDelegates::OnWorldCleanup.Remove(WorldCleanupHandle);
	StopReadingInput();
}

void FServerConsole::AddCommands(const FString& List)
{
	FString Current;
	bool bQuoted = false;
	for (const TCHAR Character : List)
	{
		// Quotes stay in the text and only switch splitting off: a "x;y"; b queues a "x;y" and
		// then b. An unclosed quote keeps the rest as one command.
		if (Character == '"')
		{
			bQuoted = !bQuoted;
		}
		if (Character == ';' && !bQuoted)
		{
			AddLine(Current);
			Current.Empty();
			continue;
		}
		Current.AppendChar(Character);
	}
	AddLine(Current);
}

void FServerConsole::AddLine(const FString& Line)
{
	FString Trimmed = Line.TrimStartAndEnd();
	if (Trimmed.IsEmpty())
	{
		return;
	}
	std::lock_guard Lock(PendingMutex);
	Pending.Add(MoveTemp(Trimmed));
}

int32 FServerConsole::NumPending() const
{
	std::lock_guard Lock(PendingMutex);
	return Pending.Num();
}

void FServerConsole::StartReadingInput(int FileDescriptor)
{
	if (Reader.joinable())
	{
		return;
	}
	// Cleared before the thread starts, or the reader could see an earlier stop and leave at once.
	bStopReading = false;
	bEndOfInput = false;
	Reader = std::thread([this, FileDescriptor] { ReadInput(FileDescriptor); });
}

void FServerConsole::StopReadingInput()
{
	bStopReading = true;
	if (Reader.joinable())
	{
		Reader.join();
	}
}

void FServerConsole::ReadInput(int FileDescriptor)
{
	std::string Partial;
	while (!bStopReading.load())
	{
		// A short wait, so that a stop request is seen soon even when no input comes.
		pollfd Poll = {FileDescriptor, POLLIN, 0};
		const int Ready = poll(&Poll, 1, 50);
		if (Ready < 0 && errno == EINTR)
		{
			continue;
		}
		if (Ready < 0 || (Ready > 0 && (Poll.revents & POLLNVAL) != 0))
		{
			break;
		}
		if (Ready == 0)
		{
			continue;
		}
		char Buffer[4096];
		const ssize_t Read = read(FileDescriptor, Buffer, sizeof(Buffer));
		if (Read < 0 && (errno == EINTR || errno == EAGAIN))
		{
			continue;
		}
		if (Read <= 0)
		{
			break;
		}
		// One read may hold several lines or part of one, so the remainder waits in Partial:
		// "a\r\nb" queues "a" and keeps "b" until its line break or the end of the input.
		Partial.append(Buffer, static_cast<size_t>(Read));
		size_t LineEnd = 0;
		while ((LineEnd = Partial.find('\n')) != std::string::npos)
		{
			std::string Line = Partial.substr(0, LineEnd);
			if (!Line.empty() && Line.back() == '\r')
			{
				Line.pop_back();
			}
			AddLine(FString(Line.c_str()));
			Partial.erase(0, LineEnd + 1);
		}
	}
	// The last line of an input that does not end with a line break still counts.
	if (!bStopReading.load())
	{
		AddLine(FString(Partial.c_str()));
	}
	bEndOfInput = true;
}

int32 FServerConsole::RunPending(UWorld* World)
{
	TArray<FString> Lines;
	{
		std::lock_guard Lock(PendingMutex);
		// Taken over in one step so that commands run without the lock: a command that queues a
		// line does not deadlock, and its line waits for the next call.
		Lines = MoveTemp(Pending);
		Pending.Empty();
	}
	for (const FString& Line : Lines)
	{
		Execute(World, Line);
	}
	// Counts each line taken from the queue, also those Execute refused.
	return Lines.Num();
}

APlayerController* FServerConsole::FindHost(UWorld* World) const
{
	for (auto Iterator = World->GetPlayerControllerIterator(); Iterator; ++Iterator)
	{
		APlayerController* Controller = Iterator->Get();
		if (IsValid(Controller) && Controller->IsLocalController())
		{
			return Controller;
		}
	}
	return nullptr;
}

UCheatManager* FServerConsole::GetDedicatedCheatManager(UWorld* World)
{
	if (CheatManagerWorld.Get() != World)
	{
		ConsoleCheatManager.Reset();
		CheatManagerWorld = World;
		bCheatManagerChecked = false;
	}
	if (bCheatManagerChecked)
	{
		return ConsoleCheatManager.Get();
	}
	// Set before the checks, so a refusal is remembered as well: the game mode is asked once per
	// world, and later calls return the stored null.
	bCheatManagerChecked = true;
	AGameModeBase* GameMode = World->GetAuthGameMode();
	if (!GameMode || !GameMode->AllowCheats(nullptr))
	{
		return nullptr;
	}
	UClass* CheatClass = UCheatManager::StaticClass();
	if (const UClass* ControllerClass = GameMode->PlayerControllerClass.Get())
	{
		// The class default object tells which cheat class a controller would use without spawning
		// one.
		if (const APlayerController* Default = Cast<APlayerController>(ControllerClass->GetDefaultObject()); Default && Default->CheatClass)
		{
			CheatClass = Default->CheatClass.Get();
		}
	}
	UCheatManager* Manager = NewObject<UCheatManager>(World, CheatClass);
	if (Manager)
	{
		Manager->InitCheatManager();
		ConsoleCheatManager.Reset(Manager);
	}
	return Manager;
}

bool FServerConsole::Execute(UWorld* World, const FString& InLine)
{
	const FString Line = InLine.TrimStartAndEnd();
	if (Line.IsEmpty())
	{
		return false;
	}
	if (HasControlCharacters(Line))
	{
		UE_LOG(LogServerConsole, Warning, TEXT("Console line refused: it holds control characters."));
		return false;
	}
	UE_LOG(LogServerConsole, Log, TEXT("> %s"), *Line);
	if (!World)
	{
		UE_LOG(LogServerConsole, Warning, TEXT("Console command \"%s\" has no world to run in."), *Line);
		return false;
	}
	if (APlayerController* Host = FindHost(World))
	{
		Host->AddCheats();
		return ExecPlayerConsoleCommand(Host, Line, false);
	}

	const FName CommandName = FExecFunctionTable::GetCommandName(Line);
	if (UCheatManager* Manager = GetDedicatedCheatManager(World))
	{
		const EExecResult Result = Manager->ProcessConsoleExec(Line);
		// Only NotFound goes on to the console manager; any other result ends here, and only
		// Executed answers true.
		if (Result != EExecResult::NotFound)
		{
			return Result == EExecResult::Executed;
		}
	}
	else
	{
		const AGameModeBase* GameMode = World->GetAuthGameMode();
		const UClass* ControllerClass = GameMode ? GameMode->PlayerControllerClass.Get() : nullptr;
		const APlayerController* Default = ControllerClass ? Cast<APlayerController>(ControllerClass->GetDefaultObject()) : nullptr;
		const UClass* CheatClass = Default && Default->CheatClass ? Default->CheatClass.Get() : UCheatManager::StaticClass();
		// There is no manager to look the name up, so the cheat class itself is asked. A cheat is
		// refused here, and other names go on to the console manager.
		if (UCheatManager::IsCheatCommand(CheatClass, CommandName))
		{
			UE_LOG(LogServerConsole, Warning, TEXT("Cheat %s refused: cheats are not enabled on this server."), *CommandName.ToString());
			return false;
		}
	}
	return IConsoleManager::Get().ProcessUserConsoleInput(*Line, World);
}
