// The process command line (FCommandLine) and the engine-style parsers of "-Key=Value" and "-Switch"
// tokens (FParse).
//
// Leaves out: command-line files, sub-command lines and filtering.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

class FCommandLine
{
public:
	// The whole command line without the program name, e.g. "-ProjectDir=/tmp/x -LogAssetLoads".
	// Thread-safe.
	static FString Get();
	static void Set(const TCHAR* NewCommandLine);
	static void Append(const TCHAR* AppendString);

	// Joins arguments into one line, quoting the value of an argument that contains white space
	// (-Key="a b").
	static FString BuildFromArgV(const TCHAR* Prefix, int32 ArgC, const TCHAR* const* ArgV, const TCHAR* Suffix);
};

struct FParse
{
	// Finds Match (for example "-ProjectDir=") at the start of a token of Stream, ignoring case, and
	// reads the value after it up to the next white space; a double-quoted value may contain spaces.
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& OutValue);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& OutValue);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, float& OutValue);

	// True when Stream holds the token "-Param" (or "/Param"), ignoring case.
	static bool Param(const TCHAR* Stream, const TCHAR* Param);
};
