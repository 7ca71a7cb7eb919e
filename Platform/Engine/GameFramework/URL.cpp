/*
 * Takes a travel URL apart into host, port, map, options and portal, and writes the parts back as
 * text. The constructor cuts off the portal, then the options, then the host, each cut working on
 * what the earlier ones left. Members search the Op array, while the static helpers split an
 * options string anew on each call. Both match through KeyOf, so they agree on case, spaces and
 * flags, and reads take the first of two equal keys.
 */
#include "Engine/GameFramework/URL.h"

namespace
{
	// Splits "?A=1?B" (or "A=1?B") into its entries.
	TArray<FString> SplitOptions(const FString& Options)
	{
		TArray<FString> Entries;
		Options.ParseIntoArray(Entries, TEXT("?"), true);
		return Entries;
	}

	// The key ends at the first '=', so "A=1=2" has key A and value "1=2". Spaces around keys are
	// ignored but values are returned as written. OutValue stays untouched on a mismatch.
	bool KeyOf(const FString& Entry, const FString& Key, FString* OutValue)
	{
		const int32 Equals = Entry.Find(TEXT("="));
		const FString EntryKey = Equals == INDEX_NONE ? Entry : Entry.Left(Equals);
		if (!EntryKey.TrimStartAndEnd().Equals(Key.TrimStartAndEnd(), ESearchCase::IgnoreCase))
		{
			return false;
		}
		if (OutValue)
		{
			*OutValue = Equals == INDEX_NONE ? FString() : Entry.Mid(Equals + 1);
		}
		return true;
	}
}

FURL::FURL(const TCHAR* InText)
{
	FString Text = FString(InText ? InText : TEXT("")).TrimStartAndEnd();
	// The portal must go first: in "Sandbox?A=1#Start?B" it is "Start?B", and B does not become an
	// option.
	const int32 Hash = Text.Find(TEXT("#"));
	if (Hash != INDEX_NONE)
	{
		Portal = Text.Mid(Hash + 1);
		Text = Text.Left(Hash);
	}
	const int32 Question = Text.Find(TEXT("?"));
	FString MapPart = Question == INDEX_NONE ? Text : Text.Left(Question);
	if (Question != INDEX_NONE)
	{
		Op = SplitOptions(Text.Mid(Question));
	}
	// "host:port/Map" or "host:port" for a client that connects; a map path starts with '/'.
	if (!MapPart.StartsWith(TEXT("/")) && (MapPart.Contains(TEXT(":")) || MapPart.Contains(TEXT("/"))))
	{
		const int32 Slash = MapPart.Find(TEXT("/"));
		FString HostPart = Slash == INDEX_NONE ? MapPart : MapPart.Left(Slash);
		MapPart = Slash == INDEX_NONE ? FString() : MapPart.Mid(Slash + 1);
		const int32 Colon = HostPart.Find(TEXT(":"));
		if (Colon != INDEX_NONE)
		{
			const FString PortText = HostPart.Mid(Colon + 1);
			// A port text that is not a number is dropped, and Port keeps its default.
			if (PortText.IsNumeric())
			{
				Port = FCString::Atoi(*PortText);
			}
			HostPart = HostPart.Left(Colon);
		}
		Host = HostPart;
	}
	Map = MapPart;
}

bool FURL::HasOption(const TCHAR* Key) const
{
	for (const FString& Entry : Op)
	{
		if (KeyOf(Entry, Key, nullptr))
		{
			return true;
		}
	}
	return false;
}

FString FURL::GetOption(const TCHAR* Key, const TCHAR* Default) const
{
	for (const FString& Entry : Op)
	{
		FString Value;
		if (KeyOf(Entry, Key, &Value))
		{
			return Value;
		}
	}
	return FString(Default ? Default : TEXT(""));
}

void FURL::AddOption(const TCHAR* Option)
{
	const FString Entry(Option);
	const int32 Equals = Entry.Find(TEXT("="));
	const FString Key = Equals == INDEX_NONE ? Entry : Entry.Left(Equals);
	for (FString& Existing : Op)
	{
		// Replacing in place keeps the option's position in the string.
		if (KeyOf(Existing, Key, nullptr))
		{
			Existing = Entry;
			return;
		}
	}
	Op.Add(Entry);
}

void FURL::RemoveOption(const TCHAR* Key)
{
	// Unlike AddOption, which stops at the first match, this drops every entry with the key.
	Op.RemoveAll([Key](const FString& Entry) { return KeyOf(Entry, Key, nullptr); });
}

FString FURL::OptionsString() const
{
	FString Result;
	for (const FString& Entry : Op)
	{
		Result += FString(TEXT("?")) + Entry;
	}
	return Result;
}

FString FURL::ToString() const
{
	FString Result;
	if (!Host.IsEmpty())
	{
		Result = FString::Printf(TEXT("%s:%d/"), *Host, Port);
	}
	Result += Map + OptionsString();
	if (!Portal.IsEmpty())
	{
		Result += FString(TEXT("#")) + Portal;
	}
	return Result;
}

FString FURL::ParseOption(const FString& Options, const FString& Key)
{
	for (const FString& Entry : SplitOptions(Options))
	{
		FString Value;
		if (KeyOf(Entry, Key, &Value))
		{
			return Value;
		}
	}
	return FString();
}

bool FURL::HasOption(const FString& Options, const FString& Key)
{
	for (const FString& Entry : SplitOptions(Options))
	{
		if (KeyOf(Entry, Key, nullptr))
		{
			return true;
		}
	}
	return false;
}

int32 FURL::GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue)
{
	const FString Value = ParseOption(Options, Key);
	// A value such as "abc" gives DefaultValue rather than the 0 Atoi would make of it.
	return Value.IsNumeric() ? FCString::Atoi(*Value) : DefaultValue;
}
