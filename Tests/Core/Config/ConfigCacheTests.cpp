/*
 * Runs the global GConfig against real ini files in a throwaway project folder. A test writes
 * default text and sometimes saved text, then reads through GConfig, which loads a file when its
 * name is first used, so the text must be on disk before that first read. Tests that change values
 * flush them and compare the saved file character by character, or call Reset and read again,
 * which proves what the disk holds rather than what memory holds. GConfig and the project folder
 * are shared by the whole process, so the fixture redirects both before a test and clears both
 * after it.
 */
#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
	// A temporary project folder with its Config/ and Saved/Config/Linux/ layers; GConfig reads it
	// while the fixture lives.
	class ConfigCacheTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The process id and the test name keep parallel test processes, and tests within one
			// process, out of each other's folders.
			Root = std::filesystem::temp_directory_path()
				/ ("kestrune-config-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
			// Process ids get reused, so a run that died early may have left this folder behind;
			// its old saved files would otherwise be merged into the new test's values.
			std::filesystem::remove_all(Root);
			std::filesystem::create_directories(Root / "Config");
			FPaths::SetProjectDir(FString(Root.string()));
			// Reset follows the redirect, so nothing loaded from the former project folder can
			// answer for the new one.
			GConfig->Reset();
		}

		void TearDown() override
		{
			// GConfig lets go of this test's files before the folder goes away, so the next test
			// can't see their values under the same names.
			GConfig->Reset();
			FPaths::SetProjectDir(FString());
			std::filesystem::remove_all(Root);
		}

		// The name gets a prefix here: "Game" becomes Config/DefaultGame.ini.
		void WriteDefault(const char* Name, const std::string& Text) { Write(Root / "Config" / (std::string("Default") + Name + ".ini"), Text); }
		// The saved layer has no prefix. SetUp leaves its folder uncreated and Write makes it on
		// demand, which lets tests check that a flush saved nothing.
		void WriteSaved(const char* Name, const std::string& Text) { Write(Root / "Saved" / "Config" / "Linux" / (std::string(Name) + ".ini"), Text); }

		// A missing file reads as an empty string, because a stream that failed to open yields no
		// characters.
		std::string ReadSaved(const char* Name) const
		{
			std::ifstream Stream(Root / "Saved" / "Config" / "Linux" / (std::string(Name) + ".ini"));
			return std::string(std::istreambuf_iterator<char>(Stream), {});
		}

		// Binary mode stores the text exactly, which the CRLF and byte-order mark rows rely on.
		// The temporary stream closes at the end of its statement, so the text is on disk before
		// GConfig looks for it.
		static void Write(const std::filesystem::path& Path, const std::string& Text)
		{
			std::filesystem::create_directories(Path.parent_path());
			std::ofstream(Path, std::ios::binary) << Text;
		}

		// Returns standard strings, which gtest can compare and print. The result of GetArray is
		// dropped, so a missing key and a cleared array both come back as an empty vector.
		static std::vector<std::string> Array(const TCHAR* Section, const TCHAR* Key, const TCHAR* File)
		{
			TArray<FString> Values;
			GConfig->GetArray(Section, Key, Values, File);
			std::vector<std::string> Result;
			for (const FString& Value : Values)
			{
				Result.push_back(Value.ToStdString());
			}
			return Result;
		}

		std::filesystem::path Root;
	};

	struct FParseCase
	{
		const char* Label;
		const char* Defaults;
		// An empty text means that no saved file is written at all, not that an empty one is.
		const char* Saved;
		const char* Key;
		// An empty list means the key has no value, and GetString must then fail too. That differs
		// from a list holding one empty string, which is a key present with an empty value.
		std::vector<std::string> Expected;
	};
}

TEST_F(ConfigCacheTest, SyntaxAndLayerMerging)
{
	// Operators apply in file order, defaults first and saved text after. With +A, +B, +A the last
	// add finds A present and leaves A, B, while two .A lines keep both. A default of +A, +B
	// followed by a saved -A leaves B. After the malformed header no section is current, so
	// Key=Lost is dropped instead of replacing Kept in the section before it.
	const FParseCase Cases[] = {
		{"plain value", "[S]\nKey=Value\n", "", "Key", {"Value"}},
		{"spaces around key and value", "[S]\n  Key =  Value with spaces  \n", "", "Key", {"Value with spaces"}},
		{"quoted value keeps inner spaces", "[S]\nKey=\"  padded  \"\n", "", "Key", {"  padded  "}},
		{"escapes inside quotes", "[S]\nKey=\"say \\\"hi\\\" \\\\ done\"\n", "", "Key", {"say \"hi\" \\ done"}},
		{"struct value kept verbatim", "[S]\nKey=(A=1,B=\"x\")\n", "", "Key", {"(A=1,B=\"x\")"}},
		{"empty value", "[S]\nKey=\n", "", "Key", {""}},
		{"comment lines ignored", "[S]\n; Key=Commented\nKey=Real\n  ; another\n", "", "Key", {"Real"}},
		{"semicolon inside a value is kept", "[S]\nKey=a;b\n", "", "Key", {"a;b"}},
		{"later plain value replaces", "[S]\nKey=First\nKey=Second\n", "", "Key", {"Second"}},
		{"array adds are unique", "[S]\n+Key=A\n+Key=B\n+Key=A\n", "", "Key", {"A", "B"}},
		{"dot adds duplicates", "[S]\n.Key=A\n.Key=A\n", "", "Key", {"A", "A"}},
		{"remove one value", "[S]\n+Key=A\n+Key=B\n-Key=A\n", "", "Key", {"B"}},
		{"clear array", "[S]\n+Key=A\n+Key=B\n!Key=ClearArray\n+Key=C\n", "", "Key", {"C"}},
		{"keys ignore case", "[S]\nkey=Lower\n", "", "KEY", {"Lower"}},
		{"sections ignore case", "[s]\nKey=V\n", "", "Key", {"V"}},
		{"section reopened later", "[S]\n+Key=A\n[Other]\nKey=X\n[S]\n+Key=B\n", "", "Key", {"A", "B"}},
		{"CRLF line endings", "[S]\r\nKey=Value\r\n", "", "Key", {"Value"}},
		{"byte-order mark", "\xEF\xBB\xBF[S]\nKey=Value\n", "", "Key", {"Value"}},
		{"saved plain value overrides default", "[S]\nKey=Default\n", "[S]\nKey=User\n", "Key", {"User"}},
		{"saved adds to default array", "[S]\n+Key=A\n", "[S]\n+Key=B\n", "Key", {"A", "B"}},
		{"saved removes from default array", "[S]\n+Key=A\n+Key=B\n", "[S]\n-Key=A\n", "Key", {"B"}},
		{"saved clears default array", "[S]\n+Key=A\n+Key=B\n", "[S]\n!Key=ClearArray\n", "Key", {}},
		{"only saved layer", "", "[S]\nKey=User\n", "Key", {"User"}},
		{"lines outside a section skipped", "Key=Orphan\n[S]\nOther=1\n", "", "Key", {}},
		{"line without equals skipped", "[S]\nJustAWord\nKey=Kept\n", "", "Key", {"Kept"}},
		{"malformed header drops its lines", "[S]\nKey=Kept\n[Broken\nKey=Lost\n", "", "Key", {"Kept"}},
	};
	int32 Index = 0;
	for (const FParseCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// Each row gets its own file, Case0, Case1 and so on, so values loaded for an earlier row
		// can't answer for a later one and no Reset is needed in between.
		const std::string Name = "Case" + std::to_string(Index++);
		WriteDefault(Name.c_str(), Case.Defaults);
		if (*Case.Saved != '\0')
		{
			WriteSaved(Name.c_str(), Case.Saved);
		}
		FScopedLogCapture Capture(false);
		EXPECT_EQ(Array(TEXT("S"), Case.Key, Name.c_str()), Case.Expected);
		FString First;
		// GetString answers with the first value of a key that has several, and succeeds even when
		// that value is empty, as long as the key is there.
		EXPECT_EQ(GConfig->GetString(TEXT("S"), Case.Key, First, FString(Name)), !Case.Expected.empty());
		if (!Case.Expected.empty())
		{
			EXPECT_EQ(First.ToStdString(), Case.Expected.front());
		}
	}
}

TEST_F(ConfigCacheTest, MalformedLinesAreReportedWithFileAndLine)
{
	WriteDefault("Game", "[S]\nGood=1\nNoEquals\n=NoKey\n");
	// The capture must exist before the first read below, since that read parses the file and logs
	// the warnings.
	FScopedLogCapture Capture(false);
	int32 Good = 0;
	EXPECT_TRUE(GConfig->GetInt(TEXT("S"), TEXT("Good"), Good, GGameIni));
	EXPECT_EQ(Good, 1);
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogConfig")), ELogVerbosity::Warning, TEXT("DefaultGame.ini(3): line without '=' skipped")));
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogConfig")), ELogVerbosity::Warning, TEXT("DefaultGame.ini(4): line without a key skipped")));
}

TEST_F(ConfigCacheTest, TypedGettersRefuseBadValuesAndKeepTheOutput)
{
	WriteDefault("Game",
		"[/Script/KestruneGame.KestruneNavigationDeveloperSettings]\n"
		"Threads=4\nRatio=0.75\nEnabled=True\nDisabled=off\nNumericBool=0\nBroken=12x\nHuge=1e20\nName=Skarn\n");
	const TCHAR* Section = TEXT("/Script/KestruneGame.KestruneNavigationDeveloperSettings");

	int32 Threads = -1;
	EXPECT_TRUE(GConfig->GetInt(Section, TEXT("Threads"), Threads, GGameIni));
	EXPECT_EQ(Threads, 4);
	float Ratio = 0.0f;
	EXPECT_TRUE(GConfig->GetFloat(Section, TEXT("Ratio"), Ratio, GGameIni));
	EXPECT_FLOAT_EQ(Ratio, 0.75f);
	bool bValue = false;
	EXPECT_TRUE(GConfig->GetBool(Section, TEXT("Enabled"), bValue, GGameIni));
	EXPECT_TRUE(bValue);
	EXPECT_TRUE(GConfig->GetBool(Section, TEXT("Disabled"), bValue, GGameIni));
	EXPECT_FALSE(bValue);
	// The read before this left false, which is also the expected result for NumericBool=0.
	// Starting from true shows that the getter really wrote its output.
	bValue = true;
	EXPECT_TRUE(GConfig->GetBool(Section, TEXT("NumericBool"), bValue, GGameIni));
	EXPECT_FALSE(bValue);

	// Opened only after the successful reads, so the count at the end covers the refused ones
	// alone.
	FScopedLogCapture Capture(false);
	int32 Untouched = 7;
	// Four ways to fail share one variable: trailing letters after a number, a number beyond the
	// int32 range, plain text and a missing key. It still holds 7 afterwards, so none of them
	// wrote to it.
	EXPECT_FALSE(GConfig->GetInt(Section, TEXT("Broken"), Untouched, GGameIni));
	EXPECT_FALSE(GConfig->GetInt(Section, TEXT("Huge"), Untouched, GGameIni));
	EXPECT_FALSE(GConfig->GetInt(Section, TEXT("Name"), Untouched, GGameIni));
	EXPECT_FALSE(GConfig->GetInt(Section, TEXT("Missing"), Untouched, GGameIni));
	EXPECT_EQ(Untouched, 7);
	bool bUntouched = true;
	EXPECT_FALSE(GConfig->GetBool(Section, TEXT("Name"), bUntouched, GGameIni));
	EXPECT_TRUE(bUntouched);
	// Broken, Huge, Name read as an int and Name read as a bool each warn once. The missing key is
	// silent, because absence is not an error.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogConfig")), ELogVerbosity::Warning), 4);
}

TEST_F(ConfigCacheTest, SettersFlushOnlyTheUserLayerAndReadBack)
{
	WriteDefault("GameUserSettings", "[/Script/KestruneGame.KestruneSettingsLocal]\nFrameRateLimit=60.0\n+Keys=A\n+Keys=B\n");
	const TCHAR* Section = TEXT("/Script/KestruneGame.KestruneSettingsLocal");

	GConfig->SetFloat(Section, TEXT("FrameRateLimit"), 144.0f, GGameUserSettingsIni);
	GConfig->SetBool(Section, TEXT("bUseVSync"), true, GGameUserSettingsIni);
	// Outer spaces would be trimmed on reading, so this value has to be saved in quotes, with its
	// inner quotes escaped.
	GConfig->SetString(Section, TEXT("Padded"), TEXT("  spaced \"quoted\" "), GGameUserSettingsIni);
	TArray<FString> Keys;
	// Two equal entries make the writer use the dot form; with plus signs the second X would be
	// lost on reading.
	Keys.Add(FString("X"));
	Keys.Add(FString("X"));
	GConfig->SetArray(Section, TEXT("Keys"), Keys, GGameUserSettingsIni);
	GConfig->SetInt(TEXT("Other"), TEXT("Count"), 3, GGameUserSettingsIni);
	// Count has no default to hide, so removing it before the flush leaves no trace, not even an
	// [Other] header. A second removal finds nothing and answers false.
	EXPECT_TRUE(GConfig->RemoveKey(TEXT("Other"), TEXT("Count"), GGameUserSettingsIni));
	EXPECT_FALSE(GConfig->RemoveKey(TEXT("Other"), TEXT("Count"), GGameUserSettingsIni));

	ASSERT_TRUE(GConfig->Flush(false, GGameUserSettingsIni));
	// Keys appear in the order they were set. The array starts with ClearArray because the default
	// A and B are merged first and would otherwise come back in front of X, X.
	EXPECT_EQ(ReadSaved("GameUserSettings"),
		"[/Script/KestruneGame.KestruneSettingsLocal]\n"
		"FrameRateLimit=144.0\n"
		"bUseVSync=True\n"
		"Padded=\"  spaced \\\"quoted\\\" \"\n"
		"!Keys=ClearArray\n"
		".Keys=X\n"
		".Keys=X\n");

	// The defaults file is never written.
	FString DefaultText;
	ASSERT_TRUE(FFileHelper::LoadFileToString(DefaultText, *GConfig->GetDefaultConfigFilename(GGameUserSettingsIni)));
	EXPECT_EQ(DefaultText.ToStdString(), "[/Script/KestruneGame.KestruneSettingsLocal]\nFrameRateLimit=60.0\n+Keys=A\n+Keys=B\n");

	// A fresh read of both layers gives back what was set.
	GConfig->Reset();
	float Limit = 0.0f;
	EXPECT_TRUE(GConfig->GetFloat(Section, TEXT("FrameRateLimit"), Limit, GGameUserSettingsIni));
	EXPECT_FLOAT_EQ(Limit, 144.0f);
	FString Padded;
	EXPECT_TRUE(GConfig->GetString(Section, TEXT("Padded"), Padded, GGameUserSettingsIni));
	EXPECT_STREQ(*Padded, "  spaced \"quoted\" ");
	EXPECT_EQ(Array(Section, TEXT("Keys"), GGameUserSettingsIni), (std::vector<std::string>{"X", "X"}));
	int32 Count = 0;
	EXPECT_FALSE(GConfig->GetInt(TEXT("Other"), TEXT("Count"), Count, GGameUserSettingsIni));
}

TEST_F(ConfigCacheTest, ValuesWithLineBreaksAndQuotesSurviveAWriteAndRead)
{
	// Values that could break a line-based format: a raw line break would split the entry, a final
	// backslash could swallow the closing quote, and a backslash followed by the letter r must not
	// come back as a carriage return.
	const char* const Values[] = {"line\r\nbreak", "carriage\rreturn", "trailing\r", "\rleading", "\n", "\"", "back\\slash\\",
		"\\r is text", " \t tabbed\t "};
	const TCHAR* Section = TEXT("S");
	for (int32 Index = 0; Index < int32(std::size(Values)); ++Index)
	{
		GConfig->SetString(Section, *FString::Printf(TEXT("Key%d"), Index), Values[Index], GGameIni);
	}
	ASSERT_TRUE(GConfig->Flush(false, GGameIni));
	// Without this the reads below would be answered from memory and prove nothing about the
	// written text.
	GConfig->Reset();
	for (int32 Index = 0; Index < int32(std::size(Values)); ++Index)
	{
		SCOPED_TRACE(Index);
		FString Read;
		EXPECT_TRUE(GConfig->GetString(Section, *FString::Printf(TEXT("Key%d"), Index), Read, GGameIni));
		EXPECT_EQ(Read.ToStdString(), std::string(Values[Index]));
	}
}

// The default file is never edited, so a removal has to be recorded in the saved layer as a
// ClearArray that hides the default value on the next merge.
TEST_F(ConfigCacheTest, RemovingADefaultKeyClearsItInTheUserLayer)
{
	WriteDefault("Game", "[S]\nKey=Default\n");
	EXPECT_TRUE(GConfig->RemoveKey(TEXT("S"), TEXT("Key"), GGameIni));
	FString Value;
	EXPECT_FALSE(GConfig->GetString(TEXT("S"), TEXT("Key"), Value, GGameIni));
	ASSERT_TRUE(GConfig->Flush(true));
	EXPECT_EQ(ReadSaved("Game"), "[S]\n!Key=ClearArray\n");
	EXPECT_FALSE(GConfig->GetString(TEXT("S"), TEXT("Key"), Value, GGameIni));
}

TEST_F(ConfigCacheTest, RemovingAKeyLeavesEveryOtherKey)
{
	WriteDefault("Game", "[S]\nKey=Default\nSibling=Kept\n[T]\nKey=Elsewhere\n");
	// The key now has a default and a user value. Removal has to hide both; dropping just the user
	// value would bring Default back.
	GConfig->SetString(TEXT("S"), TEXT("Key"), TEXT("Changed"), GGameIni);
	GConfig->SetString(TEXT("S"), TEXT("UserSibling"), TEXT("Mine"), GGameIni);
	ASSERT_TRUE(GConfig->RemoveKey(TEXT("S"), TEXT("Key"), GGameIni));

	auto Read = [](const TCHAR* Section, const TCHAR* Key) {
		// A failed read leaves this marker in place, which tells a missing key from an empty one.
		FString Value = FString(TEXT("<missing>"));
		GConfig->GetString(Section, Key, Value, GGameIni);
		return Value.ToStdString();
	};
	// The same checks run twice, first on the values in memory and then on those loaded again from
	// the flushed file.
	for (const bool bAfterReload : {false, true})
	{
		if (bAfterReload)
		{
			ASSERT_TRUE(GConfig->Flush(false, GGameIni));
			GConfig->Reset();
		}
		EXPECT_EQ(Read(TEXT("S"), TEXT("Key")), "<missing>") << bAfterReload;
		EXPECT_EQ(Read(TEXT("S"), TEXT("Sibling")), "Kept") << bAfterReload;
		EXPECT_EQ(Read(TEXT("S"), TEXT("UserSibling")), "Mine") << bAfterReload;
		EXPECT_EQ(Read(TEXT("T"), TEXT("Key")), "Elsewhere") << bAfterReload;
	}
}

TEST_F(ConfigCacheTest, FlushWritesOnlyChangedFilesAndUnsavedChangesCanBeDropped)
{
	WriteDefault("Engine", "[S]\nKey=1\n");
	FString Value;
	EXPECT_TRUE(GConfig->GetString(TEXT("S"), TEXT("Key"), Value, GEngineIni));
	// Engine was read but not changed, so a flush that names no file must not create a saved copy
	// of it.
	ASSERT_TRUE(GConfig->Flush(false));
	EXPECT_FALSE(std::filesystem::exists(Root / "Saved" / "Config" / "Linux" / "Engine.ini"));

	GConfig->SetString(TEXT("S"), TEXT("Key"), TEXT("2"), GEngineIni);
	GConfig->LoadFile(GEngineIni); // reload from disk: the unsaved change is gone
	EXPECT_TRUE(GConfig->GetString(TEXT("S"), TEXT("Key"), Value, GEngineIni));
	EXPECT_STREQ(*Value, "1");
}

TEST_F(ConfigCacheTest, FileNamesMustBePlainNames)
{
	FScopedLogCapture Capture(false);
	FString Value;
	const char* const BadNames[] = {"../Game", "Sub/Game", "", ".."};
	for (const char* Name : BadNames)
	{
		SCOPED_TRACE(Name);
		EXPECT_FALSE(GConfig->GetString(TEXT("S"), TEXT("Key"), Value, FString(Name)));
		GConfig->SetString(TEXT("S"), TEXT("Key"), TEXT("x"), FString(Name));
		EXPECT_TRUE(GConfig->GetDefaultConfigFilename(FString(Name)).IsEmpty());
	}
	// Three calls for each of four bad names make twelve refusals but only eight errors, so some
	// refusals show only in the returned value.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogConfig")), ELogVerbosity::Error, TEXT("is not a valid configuration file name")), 8);
	// The refused SetString calls must leave nothing pending, or this flush would create the Saved
	// folder.
	ASSERT_TRUE(GConfig->Flush(false));
	EXPECT_FALSE(std::filesystem::exists(Root / "Saved"));

	// "Game.ini" names the same file as "Game".
	WriteDefault("Game", "[S]\nKey=V\n");
	// The extension is optional and isn't doubled: the saved path ends in Game.ini, not
	// Game.ini.ini.
	EXPECT_TRUE(GConfig->GetString(TEXT("S"), TEXT("Key"), Value, FString("Game.ini")));
	EXPECT_STREQ(*GConfig->GetSavedConfigFilename(FString("Game.ini")), (Root.string() + "/Saved/Config/Linux/Game.ini").c_str());
}

TEST_F(ConfigCacheTest, SectionListingKeepsOrder)
{
	WriteDefault("Input", "[Bindings]\nJump=Space\n+Axis=MoveForward\n+Axis=MoveRight\n");
	WriteSaved("Input", "[Bindings]\nJump=J\n");
	TArray<FString> Lines;
	ASSERT_TRUE(GConfig->GetSection(TEXT("Bindings"), Lines, GInputIni));
	// Two keys give three lines, since each array element gets its own line without the plus sign.
	// Jump keeps its place from the defaults although its value comes from the saved layer.
	ASSERT_EQ(Lines.Num(), 3);
	EXPECT_STREQ(*Lines[0], "Jump=J");
	EXPECT_STREQ(*Lines[1], "Axis=MoveForward");
	EXPECT_STREQ(*Lines[2], "Axis=MoveRight");
	// Lines still holds three entries here, so the zero below shows that a failed call empties the
	// output, unlike the typed getters.
	EXPECT_FALSE(GConfig->GetSection(TEXT("Missing"), Lines, GInputIni));
	EXPECT_EQ(Lines.Num(), 0);
}
