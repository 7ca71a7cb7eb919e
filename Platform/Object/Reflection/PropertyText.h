// Descriptor-driven text form of property values, as config files write them:
//
//   bool True/False (also true, 1, yes, on / false, 0, no, off); numbers in decimal; strings and names
//   "quoted" (with \" \\ \n \t escapes) or bare; texts NSLOCTEXT("Ns", "Key", "Source"), LOCTEXT("Key",
//   "Source"), INVTEXT("Source") or a string; enums by value name or number; structs (A=1,B="x") or the
//   struct's own form (a gameplay tag: (TagName="A.B") or the bare tag); object references by path or
//   None; soft and class references by path or None; arrays (a,b,c); maps ((key,value),(key,value)).
//
// Importing a whole value fails (with a message naming the member) on anything malformed, out of
// range or unknown, and leaves the value untouched. Developer settings read their Config properties
// through this; custom struct codecs use the token helpers.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

class FProperty;
class UObject;
class UScriptStruct;

class FPropertyText
{
public:
	static FString ExportText(const FProperty& Property, const void* Value);
	static FString ExportStructText(const UScriptStruct* Struct, const void* StructValue);

	// The whole text must be one value (surrounding blanks allowed). Owner receives Instanced objects (may be null).
	static bool ImportText(const FProperty& Property, const FString& Text, void* Value, UObject* Owner = nullptr, FString* OutError = nullptr);
	static bool ImportStructText(const UScriptStruct* Struct, const FString& Text, void* StructValue, FString* OutError = nullptr);

	// Reads one value from Buffer and advances it. Nested values (inside a struct, array or map) stop at
	// ',' or ')'; a top-level bare value runs to the end. Value may be partly written on failure.
	static bool ImportTextItem(const FProperty& Property, const TCHAR*& Buffer, void* Value, UObject* Owner, FString* OutError, bool bNested);

	// Token helpers: skips blanks; reads a quoted string or a bare token (see ImportTextItem).
	static void SkipBlanks(const TCHAR*& Buffer);
	static bool ReadToken(const TCHAR*& Buffer, FString& OutToken, bool bNested, FString* OutError, bool* bOutWasQuoted = nullptr);
	static FString QuoteString(const FString& Text);
};
