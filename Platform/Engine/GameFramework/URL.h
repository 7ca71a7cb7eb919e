// FURL: a travel URL as the engine writes it, "Map?Option=Value?Flag#Portal" (a host part,
// "host:port/Map", is kept for clients that connect).
// Options keep their order; keys compare without regard to case. Option helpers on strings of the
// form "?A=1?B" are here too (the game mode's Options string).
// Leaves out: protocols other than the game's, URL escaping (map and option texts are plain).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

struct FURL
{
	FString Host;
	int32 Port = 7777;
	// The map name ("Sandbox" or "/Game/Maps/Sandbox").
	FString Map;
	// "Key=Value" or "Flag" entries.
	TArray<FString> Op;
	FString Portal;

	FURL() = default;
	explicit FURL(const TCHAR* Text);
	explicit FURL(const FString& Text) : FURL(*Text) {}

	bool HasOption(const TCHAR* Key) const;
	// The value of Key ("" for a flag), else Default.
	FString GetOption(const TCHAR* Key, const TCHAR* Default) const;
	// Adds or replaces an option ("Key=Value" or "Flag").
	void AddOption(const TCHAR* Option);
	void RemoveOption(const TCHAR* Key);
	// The options as "?A=1?B".
	FString OptionsString() const;
	// "Map?A=1?B#Portal" (with "Host:Port/" in front when there is a host).
	FString ToString() const;
	bool IsValid() const { return !Map.IsEmpty(); }

	// Option helpers on an options string "?A=1?B".
	static FString ParseOption(const FString& Options, const FString& Key);
	static bool HasOption(const FString& Options, const FString& Key);
	static int32 GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue);
};
