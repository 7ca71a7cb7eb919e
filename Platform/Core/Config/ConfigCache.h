// Engine-style ini configuration: GConfig and the names of the usual files.
//
// A configuration file is named by its base name ("Game", "Engine", "GameUserSettings", ...; a
// trailing ".ini" is ignored) and made of two layers, read on first use:
//   1. <Project>/Config/Default<Name>.ini              (the project's defaults, never written)
//   2. <Project>/Saved/Config/Linux/<Name>.ini         (per-user overrides; the only file written)
// The second layer is applied on top of the first. Set* calls change the second layer; Flush writes it
// atomically. Names that are not plain file names (separators, "..", ...) are refused with an error.
//
// File syntax:
//   [Section]                  starts a section (names and keys compare ignoring case)
//   Key=Value                  sets Key, replacing every earlier value of it (also those of a lower layer)
//   +Key=Value                 adds Value to the array Key unless it is already there
//   .Key=Value                 adds Value to the array Key even if it is already there
//   -Key=Value                 removes that value from the array Key
//   !Key=ClearArray            removes every value of Key
//   ; comment                  (a line whose first non-blank character is ';')
//   Key="quoted value"         quotes are removed; \" \\ and \n are unescaped inside them
//   Key=(A=1,B="x")            structured values are kept as written, as one string
// Malformed lines are reported (LogConfig warning with file and line) and skipped; the rest of the
// file is kept.
//
// Getters return false (and leave the output untouched) when the key is absent; a value that does
// not parse as the requested type gives a warning and false. All functions are thread-safe.
//
// Leaves out: the engine's base and platform layers, hierarchical inheritance, command-line
// overrides, and keeping comments when a file is rewritten.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <mutex>

inline constexpr const TCHAR* GEngineIni = TEXT("Engine");
inline constexpr const TCHAR* GGameIni = TEXT("Game");
inline constexpr const TCHAR* GInputIni = TEXT("Input");
inline constexpr const TCHAR* GGameUserSettingsIni = TEXT("GameUserSettings");
inline constexpr const TCHAR* GScalabilityIni = TEXT("Scalability");
inline constexpr const TCHAR* GDeviceProfilesIni = TEXT("DeviceProfiles");
inline constexpr const TCHAR* GEditorPerProjectIni = TEXT("EditorPerProjectUserSettings");
inline constexpr const TCHAR* GEditorIni = TEXT("Editor");

class FConfigCacheIni
{
public:
	constexpr FConfigCacheIni() = default;

	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename);
	bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename);
	bool GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename);
	bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename);
	bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename);
	// Every value of Key in order; returns their number (0 when absent, Out emptied).
	int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Out, const FString& Filename);
	// The section's entries as "Key=Value" lines, in order. False when there is no such section.
	bool GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename);
	bool DoesSectionExist(const TCHAR* Section, const FString& Filename);

	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
	void SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename);
	void SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename);
	void SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename);
	void SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename);
	void SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values, const FString& Filename);
	// True when the key had a value.
	bool RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename);

	// Writes the per-user layer of every changed file (or only Filename, when given). False when a
	// write failed (the file stays marked as changed). bRemoveFromCache then forgets the files, so
	// that they are read again on next use.
	bool Flush(bool bRemoveFromCache, const FString& Filename = FString());

	// Reads the file again from disk, dropping unsaved changes.
	void LoadFile(const FString& Filename);
	// Forgets one file or every file (unsaved changes are lost); for tests and project switches.
	void UnloadFile(const FString& Filename);
	void Reset();

	// Where the layers of a file live (for the current project folder); empty for an invalid name.
	static FString GetDefaultConfigFilename(const FString& Filename);
	static FString GetSavedConfigFilename(const FString& Filename);

private:
	struct FImpl;
	FImpl& GetImpl();

	std::once_flag ImplOnce;
	FImpl* Impl = nullptr; // created on first use and never destroyed: configuration outlives static destructors
};

extern FConfigCacheIni* GConfig;
