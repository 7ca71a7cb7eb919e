// Loading and saving whole files.
//
// Saving is atomic: the data goes to a temporary file beside the target, is flushed to disk, and then
// renamed over the target, so a reader (or a crash) sees either the old file or the new one, never a
// half-written one. Missing parent folders are created. Failures are logged (LogCore) and returned as
// false; the target is left untouched then.
//
// Strings are UTF-8; a UTF-8 byte-order mark at the start of a loaded file is dropped.
//
// Leaves out: other encodings, streaming, file-manager abstractions.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

class FFileHelper
{
public:
	static bool LoadFileToString(FString& Result, const TCHAR* Filename);
	static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename);
	// One entry per line, without line endings ("\n" or "\r\n").
	static bool LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename);

	static bool SaveStringToFile(const FString& String, const TCHAR* Filename);
	static bool SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename);

	// Writes Size bytes atomically (see above).
	static bool SaveBytesToFile(const void* Data, int64 Size, const TCHAR* Filename);
};
