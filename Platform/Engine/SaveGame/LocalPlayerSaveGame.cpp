/*
 * Creates, loads and saves per-player save objects, either at once or with the file work on a
 * background thread. Both load forms check the request, read the file and meet in FinishLoad,
 * which returns the loaded object or falls back to a new one. An asynchronous save turns the
 * object into text before it leaves the calling thread, so the worker handles only strings, and
 * the outcome goes back to the game thread for HandlePostSave. Sequence numbers kept per file path
 * stop an older background write from replacing a newer background one.
 */
#include "Engine/SaveGame/LocalPlayerSaveGame.h"

#include "Core/Async/Async.h"
#include "Core/Containers/Map.h"
#include "Core/Misc/Paths.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/SaveGame/GameplayStatics.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/UObjectGlobals.h"

#include <mutex>

namespace
{
	bool CheckRequest(UClass* Class, const FString& SlotName, const TCHAR* Caller)
	{
		// The IsChildOf test also protects FinishLoad: it casts with static_cast after IsA(Class),
		// which is sound only because Class is known here to derive from ULocalPlayerSaveGame.
		if (Class == nullptr || Class->HasAnyClassFlags(CLASS_Abstract) || !Class->IsChildOf(ULocalPlayerSaveGame::StaticClass()))
		{
			UE_LOG(LogSaveGame, Error, TEXT("%s: no concrete local-player save game class given."), Caller);
			return false;
		}
		FString Error;
		if (!FSaveGameFile::IsValidSaveName(SlotName, &Error))
		{
			UE_LOG(LogSaveGame, Error, TEXT("%s: %s."), Caller, *Error);
			return false;
		}
		return true;
	}

	int32 UserIndexOf(const ULocalPlayer* LocalPlayer)
	{
		return LocalPlayer ? LocalPlayer->GetControllerId() : 0;
	}

	// Background writes of one file land in the order they were started: a write that finds a newer
	// one already on disk leaves it.
	struct FWriteOrder
	{
		// Guards both maps and is held during the file write itself, so background writes run one
		// at a time, even for different paths.
		std::mutex Mutex;
		// Last number handed out per path; the first save of a path gets 1.
		TMap<FString, uint64> Started;
		// Highest number that reached the disk per path; it stays 0 until a write succeeds, so a
		// first save passes the comparison.
		TMap<FString, uint64> Written;
	};
	FWriteOrder& WriteOrder()
	{
		static FWriteOrder Instance;
		return Instance;
	}
}

void ULocalPlayerSaveGame::SetLocalPlayer(const ULocalPlayer* LocalPlayer)
{
	OwningPlayer = LocalPlayer;
}

int32 ULocalPlayerSaveGame::GetPlatformUserIndex() const
{
	return UserIndexOf(OwningPlayer.Get());
}

void ULocalPlayerSaveGame::HandlePreSave()
{
	// SavedDataVersion is a reflected property, so it must be set before the object is turned into
	// text. An override has to call this one, or the file keeps the object's earlier version
	// number.
	SavedDataVersion = GetLatestDataVersion();
}

void ULocalPlayerSaveGame::InitializeForPlayer(const ULocalPlayer* LocalPlayer, const FString& SlotName)
{
	SetLocalPlayer(LocalPlayer);
	SetSaveSlotName(SlotName);
}

ULocalPlayerSaveGame* ULocalPlayerSaveGame::CreateNewSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
	const ULocalPlayer* LocalPlayer, const FString& SlotName)
{
	if (!CheckRequest(SaveGameClass.Get(), SlotName, TEXT("ULocalPlayerSaveGame::CreateNewSaveGameForLocalPlayer")))
	{
		return nullptr;
	}
	ULocalPlayerSaveGame* SaveGame = Cast<ULocalPlayerSaveGame>(UGameplayStatics::CreateSaveGameObject(SaveGameClass.Get()));
	if (SaveGame)
	{
		// Player and slot are set first so that ResetToDefault can already read them.
		SaveGame->InitializeForPlayer(LocalPlayer, SlotName);
		SaveGame->ResetToDefault();
	}
	return SaveGame;
}

ULocalPlayerSaveGame* ULocalPlayerSaveGame::FinishLoad(UClass* Class, const ULocalPlayer* LocalPlayer, const FString& SlotName,
	bool bFound, bool bReadable, const FString& Payload, const FString& ReadError)
{
	if (bFound && bReadable)
	{
		FString Error;
		USaveGame* Loaded = UGameplayStatics::LoadGameFromMemory(Payload, &Error);
		// The stored class name decides what gets created, so it may be another save game class
		// altogether; a subclass of Class is accepted.
		if (Loaded && Loaded->IsA(Class))
		{
			ULocalPlayerSaveGame* SaveGame = static_cast<ULocalPlayerSaveGame*>(Loaded);
			SaveGame->InitializeForPlayer(LocalPlayer, SlotName);
			SaveGame->bWasLoaded = true;
			// Copied before HandlePostLoad, which reads it through GetSavedDataVersion, and kept
			// apart because HandlePreSave overwrites SavedDataVersion. Data stored at version 2
			// under a class now at 3 reports 2 here, and still 2 after a save has written 3.
			SaveGame->LoadedDataVersion = SaveGame->SavedDataVersion;
			SaveGame->HandlePostLoad();
			return SaveGame;
		}
		if (Loaded)
		{
			UE_LOG(LogSaveGame, Warning, TEXT("ULocalPlayerSaveGame: slot '%s' holds a %s, not a %s; starting from defaults."),
				*SlotName, *Loaded->GetClass()->GetName(), *Class->GetName());
			Loaded->MarkAsGarbage();
		}
		else
		{
			UE_LOG(LogSaveGame, Error, TEXT("ULocalPlayerSaveGame: slot '%s' not loaded: %s; starting from defaults."), *SlotName, *Error);
		}
	}
	else if (bFound)
	{
		UE_LOG(LogSaveGame, Error, TEXT("ULocalPlayerSaveGame: slot '%s' not loaded: %s; starting from defaults."), *SlotName, *ReadError);
	}
	// A missing file gets here without a log entry; the other cases have logged their reason
	// above.
	return CreateNewSaveGameForLocalPlayer(Class, LocalPlayer, SlotName);
}

ULocalPlayerSaveGame* ULocalPlayerSaveGame::LoadOrCreateSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
	const ULocalPlayer* LocalPlayer, const FString& SlotName)
{
	if (!CheckRequest(SaveGameClass.Get(), SlotName, TEXT("ULocalPlayerSaveGame::LoadOrCreateSaveGameForLocalPlayer")))
	{
		return nullptr;
	}
	FString Path;
	// CheckRequest has accepted the name, so only a negative controller id can fail here, and Path
	// then stays empty.
	UGameplayStatics::GetSaveGameSlotPath(SlotName, UserIndexOf(LocalPlayer), Path);
	const bool bFound = FPaths::FileExists(Path);
	FString Payload;
	FString Error;
	const bool bReadable = bFound && FSaveGameFile::ReadFile(Path, Payload, &Error);
	return FinishLoad(SaveGameClass.Get(), LocalPlayer, SlotName, bFound, bReadable, Payload, Error);
}

bool ULocalPlayerSaveGame::AsyncLoadOrCreateSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
	const ULocalPlayer* LocalPlayer, const FString& SlotName, FOnLocalPlayerSaveGameLoadedNative Delegate)
{
	if (!CheckRequest(SaveGameClass.Get(), SlotName, TEXT("ULocalPlayerSaveGame::AsyncLoadOrCreateSaveGameForLocalPlayer")))
	{
		return false;
	}
	FString Path;
	// Resolved before the task starts, because the user index is read from the player object,
	// which the worker must not touch.
	UGameplayStatics::GetSaveGameSlotPath(SlotName, UserIndexOf(LocalPlayer), Path);
	UClass* Class = SaveGameClass.Get();
	// The player may be destroyed while the file is being read; FinishLoad then receives null
	// instead of a dangling pointer.
	TWeakObjectPtr<const ULocalPlayer> WeakPlayer(LocalPlayer);
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Path, Class, WeakPlayer, SlotName, Delegate = MoveTemp(Delegate)]() mutable
	{
		const bool bFound = FPaths::FileExists(Path);
		FString Payload;
		FString Error;
		const bool bReadable = bFound && FSaveGameFile::ReadFile(Path, Payload, &Error);
		// Objects are created and the delegate is called on the game thread; only the plain
		// results of the read cross over.
		AsyncTask(ENamedThreads::GameThread,
			[Class, WeakPlayer, SlotName, bFound, bReadable, Payload = MoveTemp(Payload), Error = MoveTemp(Error), Delegate = MoveTemp(Delegate)]() mutable
		{
			ULocalPlayerSaveGame* SaveGame = FinishLoad(Class, WeakPlayer.Get(), SlotName, bFound, bReadable, Payload, Error);
			Delegate.ExecuteIfBound(SaveGame);
		});
	});
	// True means the read was queued. A damaged or missing file still ends in a delegate call,
	// with a default object.
	return true;
}

bool ULocalPlayerSaveGame::SaveGameToSlotForLocalPlayer()
{
	HandlePreSave();
	const bool bSaved = UGameplayStatics::SaveGameToSlot(this, SaveSlotName, GetPlatformUserIndex());
	HandlePostSave(bSaved);
	return bSaved;
}

void ULocalPlayerSaveGame::AsyncSaveGameToSlotForLocalPlayer()
{
	HandlePreSave();
	FString Path;
	FString Payload;
	FString Error;
	// The payload is a snapshot: changes made to the object after this call are not part of this
	// save.
	if (!UGameplayStatics::GetSaveGameSlotPath(SaveSlotName, GetPlatformUserIndex(), Path, &Error)
		|| !UGameplayStatics::SaveGameToMemory(this, Payload, &Error))
	{
		UE_LOG(LogSaveGame, Error, TEXT("ULocalPlayerSaveGame::AsyncSaveGameToSlotForLocalPlayer: slot '%s' not saved: %s"), *SaveSlotName, *Error);
		// This failure is reported before the function returns, with no sequence number taken and
		// no pending save counted.
		HandlePostSave(false);
		return;
	}
	uint64 Sequence = 0;
	{
		FWriteOrder& Order = WriteOrder();
		std::lock_guard<std::mutex> Guard(Order.Mutex);
		Sequence = ++Order.Started.FindOrAdd(Path);
	}
	// Raised here and lowered in the game-thread task, so the counter needs no lock.
	++NumPendingSaves;
	TWeakObjectPtr<ULocalPlayerSaveGame> WeakThis(this);
	const FString SlotName = SaveSlotName;
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [WeakThis, Path, Payload = MoveTemp(Payload), Sequence, SlotName]()
	{
		// Starts true so that a write skipped in favour of a newer one counts as saved.
		bool bSaved = true;
		FString WriteError;
		{
			FWriteOrder& Order = WriteOrder();
			std::lock_guard<std::mutex> Guard(Order.Mutex);
			uint64& Written = Order.Written.FindOrAdd(Path);
			// If saves 1 and 2 of one path run in reverse, 2 sets Written to 2, and 1 then fails 1
			// > 2 and leaves the newer file alone.
			if (Sequence > Written)
			{
				bSaved = FSaveGameFile::WriteFile(Path, Payload, &WriteError);
				// A failed write does not advance Written, so an older save still waiting can
				// land.
				if (bSaved)
				{
					Written = Sequence;
				}
			}
		}
		AsyncTask(ENamedThreads::GameThread, [WeakThis, bSaved, WriteError, SlotName]()
		{
			if (!bSaved)
			{
				UE_LOG(LogSaveGame, Error, TEXT("ULocalPlayerSaveGame: slot '%s' not saved: %s; the previous one is kept."), *SlotName, *WriteError);
			}
			// When the object is gone, the file result stands and only the counter and hook are
			// skipped; the error above uses the copied slot name for that reason.
			if (ULocalPlayerSaveGame* SaveGame = WeakThis.Get())
			{
				--SaveGame->NumPendingSaves;
				SaveGame->HandlePostSave(bSaved);
			}
		});
	});
}
