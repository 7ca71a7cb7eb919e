/*
 * Serves ini settings held as two layers per file: the project's defaults and a saved layer of
 * overrides. Parse turns each text into ordered operations, and Rebuild replays the defaults and
 * then the saved lines into a merged view, from which the getters answer. Setters change the saved
 * layer, mark the file dirty and rebuild; Flush writes that layer to disk. Files load on first use
 * and stay cached by lower-case name. One non-recursive mutex guards the cache: public methods
 * take it, and FImpl's methods expect it to be held.
 */
#include "Core/Config/ConfigCache.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Core/Misc/ValueParsing.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace
{
	constexpr const char* PlatformFolder = "Linux";

	using KestruneParse::Trim;

	bool SameText(std::string_view A, std::string_view B)
	{
		return KestruneParse::EqualsIgnoreCase(A, B);
	}

	std::string Lower(std::string_view Text)
	{
		std::string Result(Text);
		for (char& C : Result)
		{
			// tolower is undefined for negative values other than EOF, so bytes above 127 must go
			// through unsigned char.
			C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
		}
		return Result;
	}

	// One line of a layer: what it does to Key.
	enum class EOp : char
	{
		// The values are the prefix characters themselves, which lets Serialise write an operation
		// by casting it. Set stands for a line with no prefix, so its character is not written as
		// one.
		Set = '=',
		AddUnique = '+',
		Add = '.',
		Remove = '-',
		Clear = '!',
	};

	struct FOpLine
	{
		EOp Op = EOp::Set;
		std::string Key;
		std::string Value;
	};

	struct FOpSection
	{
		std::string Name;
		std::vector<FOpLine> Lines;
	};

	// A parsed file: sections in file order, each with its lines in order.
	struct FLayer
	{
		std::vector<FOpSection> Sections;

		FOpSection* Find(std::string_view Name)
		{
			for (FOpSection& Section : Sections)
			{
				if (SameText(Section.Name, Name))
				{
					return &Section;
				}
			}
			return nullptr;
		}

		// The reference points into Sections and lasts until another section is added, which is
		// why Parse fetches it anew at each header. A repeated header continues the earlier
		// section of that name.
		FOpSection& FindOrAdd(std::string_view Name)
		{
			if (FOpSection* Found = Find(Name))
			{
				return *Found;
			}
			Sections.push_back(FOpSection{std::string(Name), {}});
			return Sections.back();
		}
	};

	struct FEntry
	{
		std::string Key;
		std::string Value;
	};

	struct FSection
	{
		std::string Name;
		std::vector<FEntry> Entries;
	};

	// The outcome of replaying layers: sections in the order first seen, plus a map from
	// lower-case name to position. Positions are used because growing the vector moves its
	// elements; they stay right as long as no section is erased.
	struct FMerged
	{
		std::vector<FSection> Sections;
		std::map<std::string, size_t> IndexByLowerName;

		const FSection* Find(std::string_view Name) const
		{
			const auto It = IndexByLowerName.find(Lower(Name));
			return It == IndexByLowerName.end() ? nullptr : &Sections[It->second];
		}

		FSection& FindOrAdd(std::string_view Name)
		{
			const std::string Key = Lower(Name);
			const auto It = IndexByLowerName.find(Key);
			if (It != IndexByLowerName.end())
			{
				return Sections[It->second];
			}
			// Must come before push_back, while size() is still the index the new section will
			// get.
			IndexByLowerName.emplace(Key, Sections.size());
			Sections.push_back(FSection{std::string(Name), {}});
			return Sections.back();
		}
	};

	// Replays one line on a section's entries; keys compare without case, values exactly. Starting
	// from A=1, A=2: the line A=3 leaves a single A=3, +A=2 changes nothing, .A=2 adds a second
	// A=2, -A=2 leaves A=1, and !A leaves no entry.
	void Apply(FSection& Section, const FOpLine& Line)
	{
		std::vector<FEntry>& Entries = Section.Entries;
		switch (Line.Op)
		{
		case EOp::Set:
		{
			bool bReplaced = false;
			// The first match keeps its place and takes the new value, and further matches are
			// erased, so Set turns an array into one value.
			for (auto It = Entries.begin(); It != Entries.end();)
			{
				if (SameText(It->Key, Line.Key))
				{
					if (!bReplaced)
					{
						It->Value = Line.Value;
						bReplaced = true;
						++It;
						continue;
					}
					It = Entries.erase(It);
					continue;
				}
				++It;
			}
			if (!bReplaced)
			{
				Entries.push_back(FEntry{Line.Key, Line.Value});
			}
			break;
		}
		case EOp::AddUnique:
			for (const FEntry& Entry : Entries)
			{
				if (SameText(Entry.Key, Line.Key) && Entry.Value == Line.Value)
				{
					return;
				}
			}
			Entries.push_back(FEntry{Line.Key, Line.Value});
			break;
		case EOp::Add:
			Entries.push_back(FEntry{Line.Key, Line.Value});
			break;
		case EOp::Remove:
			std::erase_if(Entries, [&Line](const FEntry& Entry) { return SameText(Entry.Key, Line.Key) && Entry.Value == Line.Value; });
			break;
		case EOp::Clear:
			std::erase_if(Entries, [&Line](const FEntry& Entry) { return SameText(Entry.Key, Line.Key); });
			break;
		}
	}

	void ApplyLayer(FMerged& Merged, const FLayer& Layer)
	{
		for (const FOpSection& Section : Layer.Sections)
		{
			// Runs even for a section without lines, so a bare header is enough to make the
			// section exist in the merged view.
			FSection& Target = Merged.FindOrAdd(Section.Name);
			for (const FOpLine& Line : Section.Lines)
			{
				Apply(Target, Line);
			}
		}
	}

	// Strips the enclosing quotes and decodes escaped quotes, backslashes, \n and \r between them;
	// other backslashes are kept. Text not quoted at both ends comes back unchanged, so an
	// unquoted C:\new keeps its backslash.
	std::string Unquote(std::string_view Value)
	{
		if (Value.size() < 2 || Value.front() != '"' || Value.back() != '"')
		{
			return std::string(Value);
		}
		std::string Result;
		for (size_t Index = 1; Index + 1 < Value.size(); ++Index)
		{
			const char C = Value[Index];
			// The bound stops the closing quote from being read as an escaped character. In "a\"
			// the backslash is at index 2 of 4 characters, 2 + 2 < 4 fails, and it is copied
			// literally.
			if (C == '\\' && Index + 2 < Value.size())
			{
				const char Next = Value[Index + 1];
				if (Next == '"' || Next == '\\')
				{
					Result += Next;
					++Index;
					continue;
				}
				if (Next == 'n' || Next == 'r')
				{
					Result += Next == 'n' ? '\n' : '\r';
					++Index;
					continue;
				}
			}
			Result += C;
		}
		return Result;
	}

	// Counterpart of Unquote: quotes the values that line splitting, trimming or unquoting in
	// Parse would otherwise change. A quote in the middle of a value is no reason to quote, since
	// Unquote acts when the first character is one.
	std::string QuoteIfNeeded(const std::string& Value)
	{
		const bool bNeedsQuotes = !Value.empty()
			&& (std::isspace(static_cast<unsigned char>(Value.front())) || std::isspace(static_cast<unsigned char>(Value.back()))
				|| Value.front() == '"' || Value.find('\n') != std::string::npos || Value.find('\r') != std::string::npos);
		if (!bNeedsQuotes)
		{
			return Value;
		}
		std::string Result = "\"";
		for (const char C : Value)
		{
			if (C == '"' || C == '\\')
			{
				Result += '\\';
				Result += C;
			}
			else if (C == '\n')
			{
				Result += "\\n";
			}
			else if (C == '\r')
			{
				Result += "\\r";
			}
			else
			{
				Result += C;
			}
		}
		Result += '"';
		return Result;
	}

	// Collects the operations of each section in file order. A malformed line is logged and
	// skipped, so the rest of the file still counts.
	FLayer Parse(const std::string& Text, const std::string& SourceName)
	{
		FLayer Layer;
		FOpSection* Current = nullptr;
		size_t Start = 0;
		int32 LineNumber = 0;
		// The <= allows a last pass for text after the final newline; Start then becomes size + 1
		// and ends the loop. Empty text makes one pass over an empty line.
		while (Start <= Text.size())
		{
			size_t End = Text.find('\n', Start);
			if (End == std::string::npos)
			{
				End = Text.size();
			}
			++LineNumber;
			const std::string_view Line = Trim(std::string_view(Text).substr(Start, End - Start));
			Start = End + 1;

			// A ';' marks a comment only at the front of a line, so one inside a value is part of
			// the value.
			if (Line.empty() || Line.front() == ';')
			{
				continue;
			}
			if (Line.front() == '[')
			{
				if (Line.back() != ']' || Line.size() < 3)
				{
					UE_LOG(LogConfig, Warning, TEXT("%s(%d): malformed section header '%.*s' skipped; its lines are ignored."), SourceName.c_str(),
						LineNumber, static_cast<int>(Line.size()), Line.data());
					// Without this, the lines below a broken header would land in the section
					// before it.
					Current = nullptr;
					continue;
				}
				Current = &Layer.FindOrAdd(Trim(Line.substr(1, Line.size() - 2)));
				continue;
			}
			if (Current == nullptr)
			{
				UE_LOG(LogConfig, Warning, TEXT("%s(%d): line outside of any section skipped: '%.*s'"), SourceName.c_str(), LineNumber,
					static_cast<int>(Line.size()), Line.data());
				continue;
			}

			FOpLine Op;
			std::string_view Body = Line;
			// '+Paths=A' becomes AddUnique with the body 'Paths=A'; a line without a prefix keeps
			// the default, Set.
			switch (Body.front())
			{
			case '+': Op.Op = EOp::AddUnique; Body.remove_prefix(1); break;
			case '.': Op.Op = EOp::Add; Body.remove_prefix(1); break;
			case '-': Op.Op = EOp::Remove; Body.remove_prefix(1); break;
			case '!': Op.Op = EOp::Clear; Body.remove_prefix(1); break;
			default: break;
			}
			// The first '=' separates key and value, so A=b=c gives the key A and the value b=c.
			const size_t Equals = Body.find('=');
			const std::string_view Key = Trim(Body.substr(0, Equals == std::string_view::npos ? Body.size() : Equals));
			// '!Key' is complete without '=', because clearing needs no value.
			if (Equals == std::string_view::npos && Op.Op != EOp::Clear)
			{
				UE_LOG(LogConfig, Warning, TEXT("%s(%d): line without '=' skipped: '%.*s'"), SourceName.c_str(), LineNumber,
					static_cast<int>(Line.size()), Line.data());
				continue;
			}
			if (Key.empty())
			{
				UE_LOG(LogConfig, Warning, TEXT("%s(%d): line without a key skipped: '%.*s'"), SourceName.c_str(), LineNumber,
					static_cast<int>(Line.size()), Line.data());
				continue;
			}
			Op.Key = std::string(Key);
			if (Equals != std::string_view::npos)
			{
				// Trimmed before unquoting, so spaces outside the quotes are dropped and those
				// inside survive.
				Op.Value = Unquote(Trim(Body.substr(Equals + 1)));
			}
			Current->Lines.push_back(std::move(Op));
		}
		return Layer;
	}

	// Writes a layer in the form Parse reads, keeping the line order because the operations depend
	// on it. Sections left without lines are omitted, so they do not come back on the next load.
	std::string Serialise(const FLayer& Layer)
	{
		std::string Text;
		for (const FOpSection& Section : Layer.Sections)
		{
			if (Section.Lines.empty())
			{
				continue;
			}
			if (!Text.empty())
			{
				Text += '\n';
			}
			Text += '[';
			Text += Section.Name;
			Text += "]\n";
			for (const FOpLine& Line : Section.Lines)
			{
				if (Line.Op != EOp::Set)
				{
					Text += static_cast<char>(Line.Op);
				}
				Text += Line.Key;
				Text += '=';
				// Apply ignores the value of a Clear line, so the word written here has no effect
				// when read back.
				Text += Line.Op == EOp::Clear ? std::string("ClearArray") : QuoteIfNeeded(Line.Value);
				Text += '\n';
			}
		}
		return Text;
	}

	bool ParseNumber(const std::string& Value, double& Out)
	{
		return KestruneParse::TryParseNumber(Value, Out);
	}

	// One configuration file: its two layers and the view derived from them. Merged has to be
	// rebuilt after a change to either layer; bDirty means that Saved holds changes not yet
	// written.
	struct FFile
	{
		std::string DefaultPath;
		std::string SavedPath;
		FLayer Defaults;
		FLayer Saved;
		FMerged Merged;
		bool bDirty = false;

		void Rebuild()
		{
			// Starts from an empty view: replaying onto the old one would repeat the '.' lines and
			// keep keys whose lines are gone. Saved is applied second so that it overrides
			// Defaults.
			Merged = FMerged();
			ApplyLayer(Merged, Defaults);
			ApplyLayer(Merged, Saved);
		}

		// Drops the key's lines whatever their operation. The section itself remains, possibly
		// empty.
		void RemoveSavedLines(std::string_view Section, std::string_view Key)
		{
			if (FOpSection* Found = Saved.Find(Section))
			{
				std::erase_if(Found->Lines, [Key](const FOpLine& Line) { return SameText(Line.Key, Key); });
			}
		}

		bool DefaultsHaveKey(std::string_view Section, std::string_view Key) const
		{
			// The defaults are replayed on their own rather than searched line by line, since a
			// later line may clear a key that an earlier one set.
			FMerged DefaultsOnly;
			ApplyLayer(DefaultsOnly, Defaults);
			const FSection* Found = DefaultsOnly.Find(Section);
			if (Found == nullptr)
			{
				return false;
			}
			for (const FEntry& Entry : Found->Entries)
			{
				if (SameText(Entry.Key, Key))
				{
					return true;
				}
			}
			return false;
		}
	};

	// "Game", "Game.ini" -> "Game"; empty when the name is not a plain file name.
	std::string NormaliseName(const FString& Filename, FString* OutReason)
	{
		std::string Name = Filename.ToStdString();
		// The name must be longer than the extension, so a bare ".ini" is not cut down to nothing.
		if (Name.size() > 4 && SameText(std::string_view(Name).substr(Name.size() - 4), ".ini"))
		{
			Name.resize(Name.size() - 4);
		}
		if (!FPaths::IsValidPlainFileName(FString(Name), OutReason))
		{
			return std::string();
		}
		return Name;
	}
}

struct FConfigCacheIni::FImpl
{
	std::mutex Mutex;
	std::map<std::string, std::unique_ptr<FFile>> Files; // by lower-case base name

	// Null (with an error logged) for a name that is not a plain file name. Called with Mutex held.
	FFile* Get(const FString& Filename)
	{
		FString Reason;
		const std::string Name = NormaliseName(Filename, &Reason);
		if (Name.empty())
		{
			UE_LOG(LogConfig, Error, TEXT("'%s' is not a valid configuration file name: %s."), *Filename, *Reason);
			return nullptr;
		}
		const std::string Key = Lower(Name);
		auto It = Files.find(Key);
		if (It != Files.end())
		{
			return It->second.get();
		}
		auto File = std::make_unique<FFile>();
		// The entry is cached even when neither file could be read, so the disk is not tried again
		// until the entry is erased.
		Load(*File, Name);
		return Files.emplace(Key, std::move(File)).first->second.get();
	}

	// An unreadable file counts as an empty layer. For "Game" the defaults come from
	// DefaultGame.ini in the project's configuration folder, and the saved layer from
	// Linux/Game.ini below the generated one.
	static void Load(FFile& File, const std::string& Name)
	{
		File.DefaultPath = FPaths::Combine(FPaths::ProjectConfigDir(), FString("Default" + Name + ".ini")).ToStdString();
		File.SavedPath = FPaths::Combine(FPaths::GeneratedConfigDir(), FString(PlatformFolder), FString(Name + ".ini")).ToStdString();
		FString Text;
		File.Defaults = FFileHelper::LoadFileToString(Text, File.DefaultPath.c_str()) ? Parse(Text.ToStdString(), File.DefaultPath) : FLayer();
		Text = FString();
		File.Saved = FFileHelper::LoadFileToString(Text, File.SavedPath.c_str()) ? Parse(Text.ToStdString(), File.SavedPath) : FLayer();
		File.bDirty = false;
		File.Rebuild();
	}

	// Gives the first entry with this key, or null. The pointer leads into Merged and dies with
	// the next Rebuild or when the file is erased, so a caller has to copy the value before
	// releasing Mutex.
	const std::string* FindFirst(const FString& Filename, const TCHAR* Section, const TCHAR* Key)
	{
		FFile* File = Get(Filename);
		if (File == nullptr || Section == nullptr || Key == nullptr)
		{
			return nullptr;
		}
		const FSection* Found = File->Merged.Find(Section);
		if (Found == nullptr)
		{
			return nullptr;
		}
		for (const FEntry& Entry : Found->Entries)
		{
			if (SameText(Entry.Key, Key))
			{
				return &Entry.Value;
			}
		}
		return nullptr;
	}

	// Replaces all saved lines of one key by Lines, which may be empty. A null or empty section or
	// key changes nothing.
	void Set(const FString& Filename, const TCHAR* Section, const TCHAR* Key, std::vector<FOpLine> Lines)
	{
		FFile* File = Get(Filename);
		if (File == nullptr || Section == nullptr || Key == nullptr || *Key == '\0' || *Section == '\0')
		{
			return;
		}
		// The old lines go first; otherwise repeated calls for one key would pile up in the saved
		// file.
		File->RemoveSavedLines(Section, Key);
		FOpSection& Target = File->Saved.FindOrAdd(Section);
		for (FOpLine& Line : Lines)
		{
			Target.Lines.push_back(std::move(Line));
		}
		File->bDirty = true;
		File->Rebuild();
	}

	bool Write(FFile& File)
	{
		if (!FFileHelper::SaveStringToFile(FString(Serialise(File.Saved)), File.SavedPath.c_str()))
		{
			UE_LOG(LogConfig, Error, TEXT("Could not write the configuration file '%s'."), File.SavedPath.c_str());
			return false;
		}
		// Reached only after a successful write, so a failed one stays dirty and is tried again at
		// the next Flush.
		File.bDirty = false;
		return true;
	}
};

namespace
{
	// Constant-initialised, so initialisers of other globals can already use GConfig; GetImpl
	// creates the actual state on first use.
	constinit FConfigCacheIni GConfigInstance;
}

FConfigCacheIni* GConfig = &GConfigInstance;

FConfigCacheIni::FImpl& FConfigCacheIni::GetImpl()
{
	// Threads that arrive together on first use wait here and then share one FImpl.
	std::call_once(ImplOnce, [this]() { Impl = new FImpl(); });
	return *Impl;
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename)
{
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	const std::string* Found = State.FindFirst(Filename, Section, Key);
	if (Found == nullptr)
	{
		return false;
	}
	// Copied while the lock is held, because Found points into the merged view.
	Value = FString(*Found);
	return true;
}

// Takes no lock itself, since GetString locks the same mutex. On failure Value is left alone, so a
// caller can preset its default.
bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	double Parsed = 0.0;
	if (!ParseNumber(Text.ToStdString(), Parsed))
	{
		UE_LOG(LogConfig, Warning, TEXT("[%s] %s=%s in %s is not a number; the value is ignored."), Section, Key, *Text, *Filename);
		return false;
	}
	Value = Parsed;
	return true;
}

bool FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename)
{
	double Parsed = 0.0;
	if (!GetDouble(Section, Key, Parsed, Filename))
	{
		return false;
	}
	// Tested while still a double, because converting a value beyond the float range is undefined;
	// 1e39 is refused.
	if (std::fabs(Parsed) > static_cast<double>(MAX_flt))
	{
		UE_LOG(LogConfig, Warning, TEXT("[%s] %s in %s is out of the range of a float; the value is ignored."), Section, Key, *Filename);
		return false;
	}
	Value = static_cast<float>(Parsed);
	return true;
}

bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	double Parsed = 0.0;
	// The range test precedes the cast, which would be undefined outside int32. Fractions are not
	// refused but cut toward zero: 3.7 gives 3 and -3.7 gives -3.
	if (!ParseNumber(Text.ToStdString(), Parsed) || Parsed < static_cast<double>(MIN_int32) || Parsed > static_cast<double>(MAX_int32))
	{
		UE_LOG(LogConfig, Warning, TEXT("[%s] %s=%s in %s is not a 32-bit integer; the value is ignored."), Section, Key, *Text, *Filename);
		return false;
	}
	Value = static_cast<int32>(Parsed);
	return true;
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	bool Parsed = false;
	if (KestruneParse::TryParseBool(Text.ToStdString(), Parsed))
	{
		Value = Parsed;
		return true;
	}
	UE_LOG(LogConfig, Warning, TEXT("[%s] %s=%s in %s is not a boolean; the value is ignored."), Section, Key, *Text, *Filename);
	return false;
}

// Out is emptied first, so a missing key yields an empty array and 0. Values come in merged order,
// with duplicates kept.
int32 FConfigCacheIni::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Out, const FString& Filename)
{
	Out.Reset();
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	FFile* File = State.Get(Filename);
	if (File == nullptr || Section == nullptr || Key == nullptr)
	{
		return 0;
	}
	if (const FSection* Found = File->Merged.Find(Section))
	{
		for (const FEntry& Entry : Found->Entries)
		{
			if (SameText(Entry.Key, Key))
			{
				Out.Add(FString(Entry.Value));
			}
		}
	}
	return Out.Num();
}

bool FConfigCacheIni::GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename)
{
	Result.Reset();
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	FFile* File = State.Get(Filename);
	const FSection* Found = (File != nullptr && Section != nullptr) ? File->Merged.Find(Section) : nullptr;
	if (Found == nullptr)
	{
		return false;
	}
	for (const FEntry& Entry : Found->Entries)
	{
		// Built from the decoded value, so quotes and escapes from the file do not appear here.
		Result.Add(FString(Entry.Key + "=" + Entry.Value));
	}
	return true;
}

bool FConfigCacheIni::DoesSectionExist(const TCHAR* Section, const FString& Filename)
{
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	FFile* File = State.Get(Filename);
	return File != nullptr && Section != nullptr && File->Merged.Find(Section) != nullptr;
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	// Null is replaced just to build the line; Set still receives the original Key and rejects
	// null. A null Value is stored as an empty string.
	State.Set(Filename, Section, Key, {FOpLine{EOp::Set, Key ? Key : "", Value ? Value : ""}});
}

void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename)
{
	SetString(Section, Key, std::to_string(Value).c_str(), Filename);
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename)
{
	SetString(Section, Key, *FString::SanitizeFloat(Value), Filename);
}

void FConfigCacheIni::SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename)
{
	SetString(Section, Key, *FString::SanitizeFloat(Value), Filename);
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
	SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values, const FString& Filename)
{
	std::vector<FOpLine> Lines;
	const std::string KeyText = Key ? Key : "";
	// The leading Clear hides the entries from the defaults, and Add rather than AddUnique keeps
	// duplicates. Values B, B are saved as !Key, .Key=B, .Key=B; an empty array saves the Clear
	// alone.
	Lines.push_back(FOpLine{EOp::Clear, KeyText, std::string()});
	for (const FString& Value : Values)
	{
		Lines.push_back(FOpLine{EOp::Add, KeyText, Value.ToStdString()});
	}
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	State.Set(Filename, Section, Key, std::move(Lines));
}

bool FConfigCacheIni::RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	// Also covers a bad file name and null arguments, so the Get below returns a file.
	if (State.FindFirst(Filename, Section, Key) == nullptr)
	{
		return false;
	}
	FFile* File = State.Get(Filename);
	std::vector<FOpLine> Lines;
	// Dropping the saved lines would let a default show through again, so a Clear line is saved to
	// hide it. Without a default, no line is needed.
	if (File->DefaultsHaveKey(Section, Key))
	{
		Lines.push_back(FOpLine{EOp::Clear, Key, std::string()});
	}
	State.Set(Filename, Section, Key, std::move(Lines));
	return true;
}

// With a file name it handles that file, loading it if necessary; with an empty one, every cached
// file. False means that a write failed or the name was bad.
bool FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename)
{
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	bool bAllWritten = true;
	if (!Filename.IsEmpty())
	{
		FFile* File = State.Get(Filename);
		if (File == nullptr)
		{
			return false;
		}
		if (File->bDirty)
		{
			bAllWritten = State.Write(*File);
		}
		// A file that could not be written stays cached, so its changes are not lost.
		if (bRemoveFromCache && bAllWritten)
		{
			State.Files.erase(Lower(NormaliseName(Filename, nullptr)));
		}
		return bAllWritten;
	}
	for (auto It = State.Files.begin(); It != State.Files.end();)
	{
		// Evaluated for each file before being combined, so one failed write does not keep the
		// others from being saved.
		const bool bWritten = !It->second->bDirty || State.Write(*It->second);
		bAllWritten = bAllWritten && bWritten;
		if (bRemoveFromCache && bWritten)
		{
			It = State.Files.erase(It);
		}
		else
		{
			++It;
		}
	}
	return bAllWritten;
}

void FConfigCacheIni::LoadFile(const FString& Filename)
{
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	const std::string Name = NormaliseName(Filename, nullptr);
	if (Name.empty())
	{
		State.Get(Filename); // reports the bad name
		return;
	}
	// Erasing the entry makes Get read both layers from disk again; changes not flushed before are
	// dropped.
	State.Files.erase(Lower(Name));
	State.Get(Filename);
}

// Discards the cached file without writing it, so call Flush first to keep changes. The next
// access loads it again.
void FConfigCacheIni::UnloadFile(const FString& Filename)
{
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	State.Files.erase(Lower(NormaliseName(Filename, nullptr)));
}

void FConfigCacheIni::Reset()
{
	FImpl& State = GetImpl();
	std::lock_guard Lock(State.Mutex);
	// Unsaved changes of all files go too; nothing is written here.
	State.Files.clear();
}

// Builds the path from the name alone, without the lock or the cache, and gives an empty string
// for a bad name. "Game" and "Game.ini" lead to the same path.
FString FConfigCacheIni::GetDefaultConfigFilename(const FString& Filename)
{
	const std::string Name = NormaliseName(Filename, nullptr);
	return Name.empty() ? FString() : FPaths::Combine(FPaths::ProjectConfigDir(), FString("Default" + Name + ".ini"));
}

FString FConfigCacheIni::GetSavedConfigFilename(const FString& Filename)
{
	const std::string Name = NormaliseName(Filename, nullptr);
	return Name.empty() ? FString() : FPaths::Combine(FPaths::GeneratedConfigDir(), FString(PlatformFolder), FString(Name + ".ini"));
}
