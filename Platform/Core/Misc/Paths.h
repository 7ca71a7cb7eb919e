// Project folders and path helpers.
//
// The project folder is, in this order of precedence: the one given to FPaths::SetProjectDir, the
// command line's "-ProjectDir=", or the source tree the program was built from (KESTRUNE_PROJECT_DIR,
// set by the build). Folder names returned here end with '/'. Thread-safe.
//
// File names that come from outside (save slots, config names, ...) go through IsValidPlainFileName
// before they are joined to a folder, so that they can never leave it.
//
// Leaves out: engine and plugin folders, platform path conversions, path collapsing beyond the
// standard library's.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <utility>

class FPaths
{
public:
	static constexpr int32 MaxPlainFileNameLength = 128;

	static FString ProjectDir();
	static FString ProjectConfigDir();     // <Project>/Config/
	static FString ProjectContentDir();    // <Project>/Content/
	static FString ProjectSavedDir();      // <Project>/Saved/
	static FString GeneratedConfigDir();   // <Project>/Saved/Config/

	// Overrides the project folder (made absolute); an empty path removes the override.
	static void SetProjectDir(const FString& Directory);

	// Joins parts with single '/' separators: Combine("a/", "b", "c.ini") is "a/b/c.ini".
	template <typename... PathTypes>
	static FString Combine(const FString& First, const PathTypes&... Rest)
	{
		FString Result = First;
		(AppendPart(Result, FString(Rest)), ...);
		return Result;
	}

	static bool FileExists(const FString& Filename);
	static bool DirectoryExists(const FString& Directory);
	static bool IsRelative(const FString& Path);
	static FString ConvertRelativePathToFull(const FString& Path);

	static FString GetCleanFilename(const FString& Path);                        // "a/b/c.ini" -> "c.ini"
	static FString GetBaseFilename(const FString& Path);                         // "a/b/c.ini" -> "c"
	static FString GetExtension(const FString& Path, bool bIncludeDot = false);  // "a/b/c.ini" -> "ini"
	static FString GetPath(const FString& Path);                                 // "a/b/c.ini" -> "a/b"

	// A plain file name: not empty, at most MaxPlainFileNameLength bytes, no '/' or '\\', no "..",
	// not ".", no control characters. OutReason (when given) says what is wrong.
	static bool IsValidPlainFileName(const FString& Name, FString* OutReason = nullptr);

private:
	static void AppendPart(FString& Result, const FString& Part);
};
