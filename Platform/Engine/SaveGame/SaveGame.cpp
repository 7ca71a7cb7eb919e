/*
 * Turns save game objects into JSON text and back, and maps slot names and user indexes to files.
 * The text holds the class path and the reflected properties, so loading looks up the class,
 * creates an object of it and fills it in. The slot functions chain the path, the in-memory form
 * and the file container; the first step that fails ends the chain and supplies the logged reason.
 */
#include "Engine/SaveGame/SaveGame.h"

#include "Core/Misc/Paths.h"
#include "Engine/SaveGame/GameplayStatics.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

#include <filesystem>
#include <system_error>

DEFINE_LOG_CATEGORY(LogSaveGame);

namespace
{
	// Both keys are part of the stored format. Renaming this one makes existing saves fail to
	// load, while renaming PropertiesKey makes them load with their properties ignored.
	constexpr const TCHAR* ClassKey = TEXT("SaveGameClass");
	constexpr const TCHAR* PropertiesKey = TEXT("Properties");

	void SetError(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
	}
}

USaveGame* UGameplayStatics::CreateSaveGameObject(TSubclassOf<USaveGame> SaveGameClass)
{
	UClass* Class = SaveGameClass.Get();
	if (Class == nullptr || Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogSaveGame, Error, TEXT("UGameplayStatics::CreateSaveGameObject: no concrete save game class given."));
		return nullptr;
	}
	return NewObject<USaveGame>(GetTransientPackage(), Class);
}

bool UGameplayStatics::GetSaveGameSlotPath(const FString& SlotName, int32 UserIndex, FString& OutPath, FString* OutError)
{
	if (!FSaveGameFile::IsValidSaveName(SlotName, OutError))
	{
		return false;
	}
	if (UserIndex < 0)
	{
		SetError(OutError, FString::Printf(TEXT("invalid user index %d"), UserIndex));
		return false;
	}
	// User 0 has no subfolder, and others get one each: slot A of user 2 lies in User2, apart from
	// slot A of user 0. OutPath is written only once both checks have passed.
	const FString Folder = UserIndex == 0 ? FSaveGameFile::GetSaveGamesDir()
										  : FPaths::Combine(FSaveGameFile::GetSaveGamesDir(), FString::Printf(TEXT("User%d"), UserIndex));
	OutPath = FPaths::Combine(Folder, SlotName + FSaveGameFile::Extension);
	return true;
}

bool UGameplayStatics::SaveGameToMemory(USaveGame* SaveGameObject, FString& OutPayload, FString* OutError)
{
	if (!IsValid(SaveGameObject))
	{
		SetError(OutError, TEXT("no save game object"));
		return false;
	}
	nlohmann::json Document;
	Document[ClassKey] = SaveGameObject->GetClass()->GetPathName().ToStdString();
	Document[PropertiesKey] = FPropertyJson::ObjectToJson(SaveGameObject);
	try
	{
		// dump throws on invalid text, and OutPayload then keeps its earlier content.
		OutPayload = FString(Document.dump());
	}
	catch (const nlohmann::json::exception& Exception)
	{
		// A string property that is not valid UTF-8.
		SetError(OutError, FString::Printf(TEXT("the save game cannot be written: %s"), Exception.what()));
		return false;
	}
	return true;
}

USaveGame* UGameplayStatics::LoadGameFromMemory(const FString& Payload, FString* OutError)
{
	nlohmann::json Document;
	FString Reason;
	if (!FPropertyJson::ParseJson(Payload, Document, &Reason))
	{
		SetError(OutError, FString::Printf(TEXT("the payload is not valid JSON: %s"), *Reason));
		return nullptr;
	}
	// The type is checked before the name is read, because get<std::string> throws on a value of
	// another type.
	if (!Document.is_object() || !Document.contains(ClassKey) || !Document[ClassKey].is_string())
	{
		SetError(OutError, TEXT("the payload names no save game class"));
		return nullptr;
	}
	const FString ClassPath(Document[ClassKey].get<std::string>());
	UClass* Class = FindClass(ClassPath);
	// The class name comes from the payload, so it is held to the same rule as a caller's class:
	// it must exist, derive from USaveGame and not be abstract.
	if (Class == nullptr || !Class->IsChildOf(USaveGame::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
	{
		SetError(OutError, FString::Printf(TEXT("'%s' is not a known save game class"), *ClassPath));
		return nullptr;
	}
	USaveGame* SaveGame = NewObject<USaveGame>(GetTransientPackage(), Class);
	if (SaveGame == nullptr)
	{
		SetError(OutError, FString::Printf(TEXT("a '%s' could not be created"), *ClassPath));
		return nullptr;
	}
	// A payload without properties is accepted and gives an object with its class defaults.
	if (Document.contains(PropertiesKey))
	{
		if (!FPropertyJson::JsonToObject(Document[PropertiesKey], SaveGame, &Reason))
		{
			// Some properties may already be set when this fails, so the object is discarded
			// rather than returned half filled.
			SaveGame->MarkAsGarbage();
			SetError(OutError, Reason);
			return nullptr;
		}
	}
	// Runs after the properties are in place, so that an override sees the loaded values.
	SaveGame->PostLoad();
	return SaveGame;
}

bool UGameplayStatics::SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, const int32 UserIndex)
{
	FString Path;
	FString Error;
	FString Payload;
	// The order matters: a bad name or an object that cannot be turned into text fails before the
	// existing file is touched.
	if (!GetSaveGameSlotPath(SlotName, UserIndex, Path, &Error) || !SaveGameToMemory(SaveGameObject, Payload, &Error)
		|| !FSaveGameFile::WriteFile(Path, Payload, &Error))
	{
		UE_LOG(LogSaveGame, Error, TEXT("UGameplayStatics::SaveGameToSlot: slot '%s' not saved: %s"), *SlotName, *Error);
		return false;
	}
	return true;
}

USaveGame* UGameplayStatics::LoadGameFromSlot(const FString& SlotName, const int32 UserIndex)
{
	FString Path;
	FString Error;
	if (!GetSaveGameSlotPath(SlotName, UserIndex, Path, &Error))
	{
		UE_LOG(LogSaveGame, Error, TEXT("UGameplayStatics::LoadGameFromSlot: %s"), *Error);
		return nullptr;
	}
	// An empty slot is a normal case and is not logged. Null alone does not tell it from a failed
	// load; DoesSaveGameExist does.
	if (!FPaths::FileExists(Path))
	{
		return nullptr;
	}
	FString Payload;
	if (!FSaveGameFile::ReadFile(Path, Payload, &Error))
	{
		UE_LOG(LogSaveGame, Error, TEXT("UGameplayStatics::LoadGameFromSlot: slot '%s' not loaded: %s"), *SlotName, *Error);
		return nullptr;
	}
	USaveGame* SaveGame = LoadGameFromMemory(Payload, &Error);
	if (SaveGame == nullptr)
	{
		UE_LOG(LogSaveGame, Error, TEXT("UGameplayStatics::LoadGameFromSlot: slot '%s' not loaded: %s"), *SlotName, *Error);
	}
	return SaveGame;
}

bool UGameplayStatics::DoesSaveGameExist(const FString& SlotName, const int32 UserIndex)
{
	FString Path;
	// Looks only for the file, so a damaged save still counts as existing. A bad name gives false
	// without a log entry.
	return GetSaveGameSlotPath(SlotName, UserIndex, Path) && FPaths::FileExists(Path);
}

bool UGameplayStatics::DeleteGameInSlot(const FString& SlotName, const int32 UserIndex)
{
	FString Path;
	FString Error;
	if (!GetSaveGameSlotPath(SlotName, UserIndex, Path, &Error))
	{
		UE_LOG(LogSaveGame, Error, TEXT("UGameplayStatics::DeleteGameInSlot: %s"), *Error);
		return false;
	}
	std::error_code Code;
	// With an error code, remove reports failure instead of throwing. It returns false without an
	// error for a missing file, so deleting an empty slot gives false.
	return std::filesystem::remove(Path.ToStdString(), Code) && !Code;
}
