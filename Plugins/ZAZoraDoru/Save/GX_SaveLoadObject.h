// UGX_SaveLoadObject: one record of the save system, with a name, a folder and a parent save object.
//
// Where it lives: every save object has its own save folder,
//   <parent's save folder, or Saved/SaveGames/> [<folder name>/] <save name>/
// and its record is the file <save name>.sav in that folder (the container of FSaveGameFile: a
// checked header, a JSON payload, zstd-compressed). Names come from outside (slot names typed by a
// player, character names) and are checked as plain file names before any path is built, so that no
// name can lead out of the save folder; an object with a bad name, or a parent chain that loops,
// refuses to save or load with an error in the log.
//
// The record is {"SaveName", "Class", "Properties": <the object's save-game properties>, "Sections":
// {...}}; subclasses and components keep their data in named sections (the level's actors and
// subsystems, the players' data, an actor's state).
//
// Save(true): OnSave (subclasses gather their sections), SerializeSaveLoadObject (the object's own
// properties), then an atomic write: a failed write leaves the previous file as it was. Load:
// DeserializeSaveLoadObject (the file is read, checked and parsed as a whole, and the in-memory
// record and properties change only when all of it is sound), then OnLoad. A missing, truncated,
// corrupt or unknown-version file is reported and changes nothing.
//
// Beside the record, a save object can keep named side files in its folder (an image, for example),
// written atomically under the same name rules.
// Game thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Timer/TimerHandle.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <nlohmann/json.hpp>

class AActor;
class FTimerManager;
class UGX_SaveSubsystem;

class UGX_SaveLoadObject : public UObject
{
	KCLASS(UGX_SaveLoadObject, UObject)

public:
	UGX_SaveLoadObject() = default;

	// Sets the object up: its save name, its parent (may be null) and its folder name (may be empty).
	virtual void Initialize(const FString& InSaveName, UGX_SaveLoadObject* InParent, const FString& InFolderName);

	const FString& GetSaveName() const { return SaveName; }
	void SetSaveName(const FString& InSaveName);
	const FString& GetFolderName() const { return FolderName; }
	void SetFolderName(const FString& InFolderName);
	UGX_SaveLoadObject* GetParentSaveLoadObject() const { return ParentSaveLoadObject.Get(); }
	// Refuses (false, with an error in the log) a parent that would make the chain loop.
	bool SetParentSaveLoadObject(UGX_SaveLoadObject* InParent);

	// The save folder (ending in '/'); empty when a name in the chain is invalid.
	FString GetSaveFolderPath() const;
	bool GetSaveFolderPath(FString& OutPath, FString* OutError) const;
	// The record file; empty when a name in the chain is invalid.
	FString GetSaveFilePath() const;
	bool DoesSaveFileExistOnDisk() const;
	// Whether a record is held in memory (after a save or a successful load).
	bool HasSerializedData() const { return SerializedData.IsValid(); }
	// The record held in memory, or null.
	TSharedPtr<const nlohmann::json> GetSerializedData() const { return SerializedData; }

	// Gathers the record and, with bWriteToDisk, writes it. False when the names are invalid or the
	// write failed (the previous file is kept).
	virtual bool Save(bool bWriteToDisk = true);
	// Reads the record from disk and raises OnLoad. False (nothing changed) when there is no file or
	// it could not be read.
	virtual bool Load();

	// Writes the object's save-game properties into its record.
	virtual void SerializeSaveLoadObject();
	// Reads the record file and restores the object's save-game properties; does not raise OnLoad.
	virtual bool DeserializeSaveLoadObject();

	// Named sections of the record. Find gives null when the section is missing.
	const nlohmann::json* FindSection(const FString& SectionName) const;
	void SetSection(const FString& SectionName, nlohmann::json Section);
	void RemoveSection(const FString& SectionName);

	// Side files in the save folder. The file name must be a plain file name.
	bool GetSideFilePath(const FString& FileName, FString& OutPath, FString* OutError = nullptr) const;
	bool WriteSideFile(const FString& FileName, const TArray<uint8>& Bytes) const;
	bool ReadSideFile(const FString& FileName, TArray<uint8>& OutBytes) const;
	bool DoesSideFileExist(const FString& FileName) const;

	// Saves to disk every IntervalSeconds of game time (the game instance's timers, so that the
	// autosave survives travel; the world's without a game instance). Starting again replaces the
	// interval; an interval of zero or less stops it.
	void StartAutoSave(float IntervalSeconds);
	void StopAutoSave();
	bool IsAutoSaveActive() const;
	float GetAutoSaveInterval() const { return AutoSaveInterval; }

	// The reason of the last failed save or load, empty after a success.
	const FString& GetLastError() const { return LastError; }

	UGX_SaveSubsystem* GetSaveSubsystem() const;

	void BeginDestroy() override;

protected:
	// Hooks of the subclasses: gather their sections before the record is written, restore from them
	// after it was read.
	virtual void OnSave() {}
	virtual void OnLoad() {}

	void SetLastError(const FString& Error);

private:
	void AutoSave();
	FTimerManager* GetAutoSaveTimerManager() const;
	nlohmann::json& EnsureRecord();

	FString SaveName;
	FString FolderName;
	TWeakObjectPtr<UGX_SaveLoadObject> ParentSaveLoadObject;
	TSharedPtr<nlohmann::json> SerializedData;
	FString LastError;
	FTimerHandle AutoSaveTimerHandle;
	float AutoSaveInterval = 0.f;
};

// The saved state of one actor (its properties and its components').
class UGX_ActorSaveLoadObject : public UGX_SaveLoadObject
{
	KCLASS(UGX_ActorSaveLoadObject, UGX_SaveLoadObject)

public:
	UGX_ActorSaveLoadObject() = default;

	// Puts the actor's state into the record (in memory; Save writes it).
	bool SaveActor(AActor* Actor);
	// Restores the actor from the record, reading it from disk first when none is held.
	bool LoadActor(AActor* Actor);
};
