/*
 * Keeps one named JSON record in memory and moves it to and from a file whose folder is built from
 * the names along the parent chain. Save and DeserializeSaveLoadObject resolve the folder first,
 * so an invalid name or an overlong chain stops them before a hook runs or the record changes.
 * SerializedData is the shared state: the section methods, the property pass and the file steps
 * work on it, and the actor subclass stores its actor in it as one section. Changed sections reach
 * the disk only with a later Save(true), which the autosave timer also calls.
 */
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"

#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Class.h"
#include "ZAZoraDoru/Save/GX_SaveLog.h"
#include "ZAZoraDoru/Save/GX_SaveRecord.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

DEFINE_LOG_CATEGORY(LogGXSave);

namespace
{
	constexpr const char* SaveNameKey = "SaveName";
	constexpr const char* ClassKey = "Class";
	// The save and the load pass must agree on this text: a file without the key loads as a record
	// with an empty property set, not as a damaged one.
	constexpr const char* PropertiesKey = "Properties";
	constexpr const char* SectionsKey = "Sections";
	// Deeper parent chains are refused as loops.
	constexpr int32 MaxParentDepth = 32;

	// Both the save and the load pass use these options, so the two directions cover the same
	// properties.
	FPropertyJsonOptions SaveGameOptions()
	{
		FPropertyJsonOptions Options;
		Options.RequiredFlags = CPF_SaveGame;
		return Options;
	}
}

void UGX_SaveLoadObject::Initialize(const FString& InSaveName, UGX_SaveLoadObject* InParent, const FString& InFolderName)
{
	SetSaveName(InSaveName);
	SetParentSaveLoadObject(InParent);
	SetFolderName(InFolderName);
}

void UGX_SaveLoadObject::SetSaveName(const FString& InSaveName)
{
	FString Error;
	if (!FSaveGameFile::IsValidSaveName(InSaveName, &Error))
	{
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::SetSaveName: %s; %s will not save or load."), *Error, *GetName());
	}
	// An invalid name is stored all the same. GetSaveFolderPath checks it again and refuses, so
	// the object does not go on writing under its previous name.
	SaveName = InSaveName;
}

void UGX_SaveLoadObject::SetFolderName(const FString& InFolderName)
{
	FString Error;
	// An empty folder name skips the check because it is a valid choice: GetSaveFolderPath then
	// adds no directory level for it.
	if (!InFolderName.IsEmpty() && !FSaveGameFile::IsValidSaveName(InFolderName, &Error))
	{
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::SetFolderName: %s; %s will not save or load."), *Error, *GetName());
	}
	FolderName = InFolderName;
}

bool UGX_SaveLoadObject::SetParentSaveLoadObject(UGX_SaveLoadObject* InParent)
{
	// The walk climbs from the proposed parent, and meeting this object means the new link would
	// close a loop. If this object is already the parent of InParent, the second step finds it and
	// the old link stays. A null InParent skips the loop and clears the parent.
	for (const UGX_SaveLoadObject* Link = InParent; Link != nullptr; Link = Link->GetParentSaveLoadObject())
	{
		if (Link == this)
		{
			UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::SetParentSaveLoadObject: %s cannot become a parent of itself."),
				*GetName());
			return false;
		}
	}
	ParentSaveLoadObject = InParent;
	return true;
}

// Collects the chain from this object outwards, then builds the path from the outermost end. For
// an object 'Level' in folder 'Maps' whose parent is 'Slot1' without a folder name, Chain is
// [Level, Slot1] and the path below the save directory grows to Slot1, Slot1/Maps and
// Slot1/Maps/Level/. OutPath is written only on success.
bool UGX_SaveLoadObject::GetSaveFolderPath(FString& OutPath, FString* OutError) const
{
	// Names from the outermost object inwards.
	TArray<const UGX_SaveLoadObject*> Chain;
	for (const UGX_SaveLoadObject* Link = this; Link != nullptr; Link = Link->GetParentSaveLoadObject())
	{
		// A chain of 32 objects, this one included, is accepted; a 33rd link ends the walk, which
		// keeps it finite even if the links form a loop.
		if (Chain.Num() >= MaxParentDepth)
		{
			if (OutError)
			{
				*OutError = FString::Printf(TEXT("the parent chain of %s is deeper than %d"), *GetName(), MaxParentDepth);
			}
			return false;
		}
		Chain.Add(Link);
	}
	FString Path = FSaveGameFile::GetSaveGamesDir();
	for (int32 Index = Chain.Num() - 1; Index >= 0; --Index)
	{
		const UGX_SaveLoadObject* Link = Chain[Index];
		if (!Link->FolderName.IsEmpty())
		{
			if (!FSaveGameFile::IsValidSaveName(Link->FolderName, OutError))
			{
				return false;
			}
			Path = FPaths::Combine(Path, Link->FolderName);
		}
		if (!FSaveGameFile::IsValidSaveName(Link->SaveName, OutError))
		{
			return false;
		}
		Path = FPaths::Combine(Path, Link->SaveName);
	}
	OutPath = Path + TEXT("/");
	return true;
}

FString UGX_SaveLoadObject::GetSaveFolderPath() const
{
	FString Path;
	return GetSaveFolderPath(Path, nullptr) ? Path : FString();
}

FString UGX_SaveLoadObject::GetSaveFilePath() const
{
	const FString Folder = GetSaveFolderPath();
	// An empty folder signals an invalid chain; without this test the result would be a bare
	// relative file name. For 'Slot1' with no parent and no folder name the path ends in
	// Slot1/Slot1.sav.
	return Folder.IsEmpty() ? FString() : Folder + SaveName + FSaveGameFile::Extension;
}

bool UGX_SaveLoadObject::DoesSaveFileExistOnDisk() const
{
	const FString Path = GetSaveFilePath();
	return !Path.IsEmpty() && FPaths::FileExists(Path);
}

// Creates the record on first use, so HasSerializedData becomes true as soon as a section is set,
// even before the first save.
nlohmann::json& UGX_SaveLoadObject::EnsureRecord()
{
	if (!SerializedData.IsValid())
	{
		SerializedData = MakeShared<nlohmann::json>(nlohmann::json::object());
	}
	return *SerializedData;
}

// The result points into the held record, so do not keep it across RemoveSection or a load that
// replaces the record.
const nlohmann::json* UGX_SaveLoadObject::FindSection(const FString& SectionName) const
{
	if (!SerializedData.IsValid())
	{
		return nullptr;
	}
	auto Sections = SerializedData->find(SectionsKey);
	if (Sections == SerializedData->end() || !Sections->is_object())
	{
		return nullptr;
	}
	auto Found = Sections->find(SectionName.ToStdString());
	return Found == Sections->end() ? nullptr : &*Found;
}

void UGX_SaveLoadObject::SetSection(const FString& SectionName, nlohmann::json Section)
{
	nlohmann::json& Record = EnsureRecord();
	// Indexing a missing key inserts a null value, which the test below turns into an object, as
	// it does with a value of any other type.
	nlohmann::json& Sections = Record[SectionsKey];
	if (!Sections.is_object())
	{
		Sections = nlohmann::json::object();
	}
	Sections[SectionName.ToStdString()] = std::move(Section);
}

void UGX_SaveLoadObject::RemoveSection(const FString& SectionName)
{
	if (SerializedData.IsValid())
	{
		auto Sections = SerializedData->find(SectionsKey);
		if (Sections != SerializedData->end() && Sections->is_object())
		{
			Sections->erase(SectionName.ToStdString());
		}
	}
}

void UGX_SaveLoadObject::SerializeSaveLoadObject()
{
	nlohmann::json& Record = EnsureRecord();
	Record[SaveNameKey] = SaveName.ToStdString();
	Record[ClassKey] = GetClass()->GetPathName().ToStdString();
	Record[PropertiesKey] = FPropertyJson::ObjectToJson(this, SaveGameOptions());
	// Name, class and properties are overwritten on each pass, but existing sections stay. A
	// section read from the file and not touched since is therefore carried into the next save.
	if (!Record.contains(SectionsKey))
	{
		Record[SectionsKey] = nlohmann::json::object();
	}
}

bool UGX_SaveLoadObject::Save(bool bWriteToDisk)
{
	FString FolderPath;
	FString Error;
	if (!GetSaveFolderPath(FolderPath, &Error))
	{
		SetLastError(Error);
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::Save: %s not saved: %s."), *GetName(), *Error);
		return false;
	}
	// The hook runs before the property pass, so a save-game property that it changes still gets
	// into this record.
	OnSave();
	SerializeSaveLoadObject();
	if (!bWriteToDisk)
	{
		SetLastError(FString());
		return true;
	}

	FString Payload;
	try
	{
		Payload = FString(SerializedData->dump());
	}
	catch (const nlohmann::json::exception& Exception)
	{
		// A saved string that is not valid UTF-8: nothing is written.
		SetLastError(FString::Printf(TEXT("the record cannot be written: %s"), Exception.what()));
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::Save: %s not saved: %s."), *GetName(), *LastError);
		return false;
	}
	const FString FilePath = FolderPath + SaveName + FSaveGameFile::Extension;
	// From here on a failure concerns only the file: the record in memory already holds the new
	// state.
	if (!FSaveGameFile::WriteFile(FilePath, Payload, &Error))
	{
		SetLastError(Error);
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::Save: %s not saved: %s; the previous save is kept."), *GetName(), *Error);
		return false;
	}
	SetLastError(FString());
	UE_LOG(LogGXSave, Log, TEXT("UGX_SaveLoadObject::Save: saved %s to '%s'."), *GetName(), *FilePath);
	return true;
}

bool UGX_SaveLoadObject::DeserializeSaveLoadObject()
{
	FString FolderPath;
	FString Error;
	if (!GetSaveFolderPath(FolderPath, &Error))
	{
		SetLastError(Error);
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::DeserializeSaveLoadObject: %s not loaded: %s."), *GetName(), *Error);
		return false;
	}
	const FString FilePath = FolderPath + SaveName + FSaveGameFile::Extension;
	// Tested apart from reading, so that an object that was never saved produces an ordinary log
	// message instead of an error. The caller still gets false and a last error.
	if (!FPaths::FileExists(FilePath))
	{
		SetLastError(FString::Printf(TEXT("there is no save file '%s'"), *FilePath));
		UE_LOG(LogGXSave, Log, TEXT("UGX_SaveLoadObject::DeserializeSaveLoadObject: %s has no save file yet."), *GetName());
		return false;
	}
	FString Payload;
	nlohmann::json Record;
	// Evaluation stops at the first step that fails, so Error keeps that step's reason and nothing
	// is parsed from a failed read.
	bool bSound = FSaveGameFile::ReadFile(FilePath, Payload, &Error) && FPropertyJson::ParseJson(Payload, Record, &Error);
	if (bSound && !Record.is_object())
	{
		Error = FString::Printf(TEXT("'%s': the record is not a JSON object"), *FilePath);
		bSound = false;
	}
	if (bSound)
	{
		static const nlohmann::json EmptyProperties = nlohmann::json::object();
		auto Properties = Record.find(PropertiesKey);
		const nlohmann::json& PropertyRecord = Properties != Record.end() ? *Properties : EmptyProperties;
		FString PropertyError;
		if (!FPropertyJson::JsonToObject(PropertyRecord, this, &PropertyError, SaveGameOptions()))
		{
			Error = FString::Printf(TEXT("'%s': %s"), *FilePath, *PropertyError);
			bSound = false;
		}
	}
	if (!bSound)
	{
		SetLastError(Error);
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::DeserializeSaveLoadObject: %s not loaded: %s."), *GetName(), *Error);
		return false;
	}
	// Installed only after the properties were accepted. A new allocation is used instead of
	// assigning in place, so a holder of the pointer from GetSerializedData keeps the earlier
	// record unchanged.
	SerializedData = MakeShared<nlohmann::json>(std::move(Record));
	SetLastError(FString());
	// Comes last so that PostLoad sees both the restored properties and the new record.
	PostLoad();
	return true;
}

bool UGX_SaveLoadObject::Load()
{
	if (!DeserializeSaveLoadObject())
	{
		return false;
	}
	// Subclasses restore from their sections here, so the new record must already be in place.
	OnLoad();
	UE_LOG(LogGXSave, Log, TEXT("UGX_SaveLoadObject::Load: loaded %s."), *GetName());
	return true;
}

bool UGX_SaveLoadObject::GetSideFilePath(const FString& FileName, FString& OutPath, FString* OutError) const
{
	FString FolderPath;
	// The file name is checked before the folder, and the first failure ends the test, so OutError
	// describes the part that was refused.
	if (!FSaveGameFile::IsValidSaveName(FileName, OutError) || !GetSaveFolderPath(FolderPath, OutError))
	{
		return false;
	}
	// Ignoring case also refuses 'slot1.SAV' for an object named 'Slot1', which on a
	// case-insensitive file system is the same file as the record.
	if (FileName.Equals(SaveName + FSaveGameFile::Extension, ESearchCase::IgnoreCase))
	{
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("'%s' is the record file of the save object"), *FileName);
		}
		return false;
	}
	OutPath = FolderPath + FileName;
	return true;
}

bool UGX_SaveLoadObject::WriteSideFile(const FString& FileName, const TArray<uint8>& Bytes) const
{
	FString Path;
	FString Error;
	if (!GetSideFilePath(FileName, Path, &Error))
	{
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::WriteSideFile: %s: %s."), *GetName(), *Error);
		return false;
	}
	return FFileHelper::SaveArrayToFile(Bytes, *Path);
}

bool UGX_SaveLoadObject::ReadSideFile(const FString& FileName, TArray<uint8>& OutBytes) const
{
	FString Path;
	FString Error;
	if (!GetSideFilePath(FileName, Path, &Error))
	{
		UE_LOG(LogGXSave, Error, TEXT("UGX_SaveLoadObject::ReadSideFile: %s: %s."), *GetName(), *Error);
		return false;
	}
	return FPaths::FileExists(Path) && FFileHelper::LoadFileToArray(OutBytes, *Path);
}

bool UGX_SaveLoadObject::DoesSideFileExist(const FString& FileName) const
{
	FString Path;
	return GetSideFilePath(FileName, Path) && FPaths::FileExists(Path);
}

UGX_SaveSubsystem* UGX_SaveLoadObject::GetSaveSubsystem() const
{
	return UGX_SaveSubsystem::Get(this);
}

// Looks for a game instance among the outers first, then for the world's game instance, and falls
// back to the world's own timers. Start, stop, query and destruction share this lookup because
// they must address the manager that holds the handle.
FTimerManager* UGX_SaveLoadObject::GetAutoSaveTimerManager() const
{
	if (UGameInstance* GameInstance = GetTypedOuter<UGameInstance>())
	{
		return &GameInstance->GetTimerManager();
	}
	if (UWorld* World = GetWorld())
	{
		if (UGameInstance* GameInstance = World->GetGameInstance())
		{
			return &GameInstance->GetTimerManager();
		}
		return &World->GetTimerManager();
	}
	return nullptr;
}

void UGX_SaveLoadObject::StartAutoSave(float IntervalSeconds)
{
	FTimerManager* TimerManager = GetAutoSaveTimerManager();
	if (TimerManager == nullptr)
	{
		UE_LOG(LogGXSave, Warning, TEXT("UGX_SaveLoadObject::StartAutoSave: %s has no game instance or world; no autosave."), *GetName());
		return;
	}
	if (IntervalSeconds <= 0.f)
	{
		StopAutoSave();
		return;
	}
	AutoSaveInterval = IntervalSeconds;
	// Reusing the same handle replaces a running timer instead of adding a second one. The last
	// argument makes it loop: 300 saves every 300 seconds until StopAutoSave.
	TimerManager->SetTimer(AutoSaveTimerHandle, this, &UGX_SaveLoadObject::AutoSave, IntervalSeconds, true);
}

void UGX_SaveLoadObject::StopAutoSave()
{
	if (FTimerManager* TimerManager = GetAutoSaveTimerManager())
	{
		TimerManager->ClearTimer(AutoSaveTimerHandle);
	}
	// The handle and interval are reset even when no timer manager can be found, so
	// GetAutoSaveInterval reports 0 after each stop.
	AutoSaveTimerHandle.Invalidate();
	AutoSaveInterval = 0.f;
}

bool UGX_SaveLoadObject::IsAutoSaveActive() const
{
	const FTimerManager* TimerManager = GetAutoSaveTimerManager();
	return TimerManager && TimerManager->TimerExists(AutoSaveTimerHandle);
}

void UGX_SaveLoadObject::AutoSave()
{
	UE_LOG(LogGXSave, Log, TEXT("UGX_SaveLoadObject::AutoSave: %s."), *GetName());
	// The result can be dropped because Save logs a failure and keeps its reason in LastError; the
	// looping timer tries again after the next interval.
	Save(true);
}

void UGX_SaveLoadObject::SetLastError(const FString& Error)
{
	LastError = Error;
}

void UGX_SaveLoadObject::BeginDestroy()
{
	// The timer calls back into this object, so it is cleared before destruction goes on.
	if (FTimerManager* TimerManager = GetAutoSaveTimerManager())
	{
		TimerManager->ClearTimer(AutoSaveTimerHandle);
	}
	Super::BeginDestroy();
}

bool UGX_ActorSaveLoadObject::SaveActor(AActor* Actor)
{
	if (!IsValid(Actor))
	{
		UE_LOG(LogGXSave, Warning, TEXT("UGX_ActorSaveLoadObject::SaveActor: %s was given no valid actor."), *GetName());
		return false;
	}
	// Replaces the actor's earlier section as a whole, so components that are gone since then
	// leave nothing behind.
	SetSection(TEXT("Actor"), FGX_SaveRecord::SaveActor(Actor, this));
	return true;
}

bool UGX_ActorSaveLoadObject::LoadActor(AActor* Actor)
{
	if (!IsValid(Actor))
	{
		UE_LOG(LogGXSave, Warning, TEXT("UGX_ActorSaveLoadObject::LoadActor: %s was given no valid actor."), *GetName());
		return false;
	}
	// A record in memory takes precedence over the file. After SaveActor without Save, this
	// restores the unsaved state; the disk is read only when no record is held.
	if (!HasSerializedData() && !DeserializeSaveLoadObject())
	{
		return false;
	}
	const nlohmann::json* Record = FindSection(TEXT("Actor"));
	if (Record == nullptr)
	{
		return false;
	}
	FString Error;
	if (!FGX_SaveRecord::LoadActor(Actor, *Record, this, &Error))
	{
		SetLastError(Error);
		UE_LOG(LogGXSave, Error, TEXT("UGX_ActorSaveLoadObject::LoadActor: %s: %s."), *GetName(), *Error);
		return false;
	}
	return true;
}
