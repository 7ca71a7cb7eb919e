/*
 * Covers file name and path handling, command line parsing, and saving and loading whole files.
 * The path and parsing tests compare returned strings with literals, while the file tests work in
 * their own temporary folder and partly check the disk without the helper under test. The project
 * folder override and the command line are process-wide, so the test that changes them puts the
 * command line back and clears the override before it ends.
 */
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/CommandLine.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <fstream>
#include <thread>
#include <vector>
#include <unistd.h>

namespace
{
	// A fresh folder under the system temporary folder, removed at the end.
	struct FTempFolder
	{
		// The name joins the process id and a counter, so folders of parallel runs and of one run
		// stay apart. Process ids get reused, so whatever an earlier run left under the same name
		// is removed first.
		FTempFolder()
		{
			const std::filesystem::path Base = std::filesystem::temp_directory_path();
			Path = Base / ("kestrune-misc-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
			std::filesystem::remove_all(Path);
			std::filesystem::create_directories(Path);
		}
		~FTempFolder() { std::filesystem::remove_all(Path); }
		FString File(const char* Name) const { return FString((Path / Name).string()); }

		std::filesystem::path Path;
		// A plain integer: create these folders from one thread at a time.
		static inline int32 Counter = 0;
	};

	// Reads the bytes with the standard library, so a fault in the file helper's loading cannot
	// hide one in its saving. A file that cannot be opened gives an empty string.
	std::string ReadRaw(const FString& Filename)
	{
		std::ifstream Stream(*Filename, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(Stream), {});
	}
}

TEST(PathsTest, PlainFileNameValidation)
{
	struct FCase
	{
		const char* Name;
		bool bValid;
	};
	const FCase Cases[] = {
		{"Slot1", true},
		{"AutoSave_20260101-120000", true},
		{"Game.ini", true},
		{"with space", true},
		{"", false},
		{".", false},
		{"..", false},
		{"../Game", false},
		{"a..b", false},
		{"dir/file", false},
		{"dir\\file", false},
		{"/etc/passwd", false},
		{"tab\there", false},
		{"new\nline", false},
	};
	for (const FCase& Case : Cases)
	{
		// Names the failing row in the test output, as the expectations below are shared by all
		// rows.
		SCOPED_TRACE(Case.Name);
		FString Reason;
		EXPECT_EQ(FPaths::IsValidPlainFileName(FString(Case.Name), &Reason), Case.bValid);
		// A reason must be given exactly when the name is refused.
		EXPECT_EQ(Reason.IsEmpty(), Case.bValid);
	}
	// Both sides of the limit: a name of the maximum length passes, one character more does not.
	EXPECT_TRUE(FPaths::IsValidPlainFileName(FString::ChrN(FPaths::MaxPlainFileNameLength, 'a')));
	EXPECT_FALSE(FPaths::IsValidPlainFileName(FString::ChrN(FPaths::MaxPlainFileNameLength + 1, 'a')));
}

TEST(PathsTest, CombineAndSplitPaths)
{
	// Parts are joined by exactly one slash, whether the left part already ends with one, as here,
	// or the right part begins with one, as below.
	EXPECT_STREQ(*FPaths::Combine(FString("a/"), "b", "c.ini"), "a/b/c.ini");
	// The trailing slash of the last part is kept.
	EXPECT_STREQ(*FPaths::Combine(FString("a"), "/b/"), "a/b/");
	// An empty part adds no separator; a slash here would turn a relative path into an absolute
	// one.
	EXPECT_STREQ(*FPaths::Combine(FString(""), "b"), "b");
	EXPECT_STREQ(*FPaths::Combine(FString("a"), ""), "a");
	EXPECT_STREQ(*FPaths::GetCleanFilename(FString("x/y/Game.ini")), "Game.ini");
	EXPECT_STREQ(*FPaths::GetBaseFilename(FString("x/y/Game.ini")), "Game");
	EXPECT_STREQ(*FPaths::GetExtension(FString("x/y/Game.ini")), "ini");
	EXPECT_STREQ(*FPaths::GetExtension(FString("x/y/Game.ini"), true), ".ini");
	// The dot belongs to a folder, so the file has no extension.
	EXPECT_STREQ(*FPaths::GetExtension(FString("x.d/Game")), "");
	EXPECT_STREQ(*FPaths::GetPath(FString("x/y/Game.ini")), "x/y");
	EXPECT_TRUE(FPaths::IsRelative(FString("x/y")));
	EXPECT_FALSE(FPaths::IsRelative(FString("/x/y")));
}

TEST(PathsTest, ProjectDirComesFromOverrideThenCommandLineThenBuild)
{
	// Copied before the first change, because the command line is shared with the other tests of
	// the process.
	const FString SavedCommandLine = FCommandLine::Get();
	FTempFolder FromCommandLine;
	FTempFolder FromApi;

	// An empty override counts as none, and with an empty command line too, the folder set at
	// build time is left.
	FPaths::SetProjectDir(FString());
	FCommandLine::Set(TEXT(""));
	EXPECT_STREQ(*FPaths::ProjectDir(), (std::string(KESTRUNE_PROJECT_DIR) + "/").c_str());

	// The value sits between two other switches, so parsing has to stop at the space after it.
	FCommandLine::Set(*(FString("-fast -ProjectDir=") + FromCommandLine.Path.string().c_str() + " -seconds=3"));
	EXPECT_STREQ(*FPaths::ProjectDir(), (FromCommandLine.Path.string() + "/").c_str());

	// The command line still names the other folder, which shows that the override wins over it.
	FPaths::SetProjectDir(FString(FromApi.Path.string()));
	EXPECT_STREQ(*FPaths::ProjectDir(), (FromApi.Path.string() + "/").c_str());
	// The derived folders follow the current project folder, each with a trailing slash.
	EXPECT_STREQ(*FPaths::ProjectConfigDir(), (FromApi.Path.string() + "/Config/").c_str());
	EXPECT_STREQ(*FPaths::GeneratedConfigDir(), (FromApi.Path.string() + "/Saved/Config/").c_str());

	FPaths::SetProjectDir(FString());
	FCommandLine::Set(*SavedCommandLine);
}

TEST(CommandLineTest, ParseValuesAndSwitches)
{
	const TCHAR* Line = TEXT("-seconds=30 -Name=\"Big World\" -fast -NotANumber=abc -LogAssetLoads");
	FString Name;
	// The key matches in spite of its different case, and the quotes around the value are dropped
	// while the space inside is kept.
	EXPECT_TRUE(FParse::Value(Line, TEXT("-name="), Name));
	EXPECT_STREQ(*Name, "Big World");
	int32 Seconds = 0;
	EXPECT_TRUE(FParse::Value(Line, TEXT("-seconds="), Seconds));
	EXPECT_EQ(Seconds, 30);
	int32 Untouched = 7;
	// The key is there but its value is not a number: the call fails and the output keeps its 7,
	// so callers can preset a default.
	EXPECT_FALSE(FParse::Value(Line, TEXT("-NotANumber="), Untouched));
	EXPECT_EQ(Untouched, 7);
	EXPECT_FALSE(FParse::Value(Line, TEXT("-missing="), Name));
	// A match must start a token: "-MySeconds=" does not answer "-Seconds=".
	EXPECT_FALSE(FParse::Value(TEXT("-MySeconds=4"), TEXT("-Seconds="), Seconds));

	EXPECT_TRUE(FParse::Param(Line, TEXT("fast")));
	EXPECT_TRUE(FParse::Param(Line, TEXT("logassetloads")));
	// A switch has to match a whole token: "fa" is only the start of "fast", and "seconds" is
	// followed by a value.
	EXPECT_FALSE(FParse::Param(Line, TEXT("fa")));
	EXPECT_FALSE(FParse::Param(Line, TEXT("seconds")));

	const TCHAR* Args[] = {"-a=1", "-b=two words", "plain"};
	// Quotes go around the value only, not the whole argument, which is the form that value
	// parsing reads back, as with "Big World" above.
	EXPECT_STREQ(*FCommandLine::BuildFromArgV(nullptr, 3, Args, nullptr), "-a=1 -b=\"two words\" plain");
}

TEST(FileHelperTest, SaveAndLoadRoundTrip)
{
	FTempFolder Folder;
	// Mixed line endings on purpose: the text must come back unchanged, while splitting into lines
	// must accept both kinds.
	const FString Text = FString("first line\r\nsecond line\nthird");
	// Neither parent folder exists yet, so the save has to create them.
	const FString Target = Folder.File("nested/deeper/text.txt");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *Target));

	FString Loaded;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *Target));
	EXPECT_EQ(Loaded.ToStdString(), Text.ToStdString());

	TArray<FString> Lines;
	ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *Target));
	// "\r\n" counts as one break, not two, and no carriage return stays at the end of a line.
	ASSERT_EQ(Lines.Num(), 3);
	EXPECT_STREQ(*Lines[0], "first line");
	EXPECT_STREQ(*Lines[2], "third");

	TArray<uint8> Bytes;
	// Every byte value once, including zero and the line break characters, so text conversion or
	// stopping at a zero would show.
	for (int32 Value = 0; Value < 256; ++Value)
	{
		Bytes.Add(static_cast<uint8>(Value));
	}
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Folder.File("bytes.bin")));
	TArray<uint8> LoadedBytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(LoadedBytes, *Folder.File("bytes.bin")));
	EXPECT_EQ(LoadedBytes, Bytes);

	// No temporary files are left behind.
	int32 Files = 0;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder.Path))
	{
		Files += Entry.is_regular_file() ? 1 : 0;
	}
	// One file for each of the two saves; the walk is recursive because the text file lies two
	// folders down.
	EXPECT_EQ(Files, 2);
}

TEST(FileHelperTest, SavingReplacesTheWholeFileAndFailuresKeepTheOldOne)
{
	FTempFolder Folder;
	const FString Target = Folder.File("save.dat");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString("a much longer first version"), *Target));
	// Shorter than the first version, so overwriting in place without truncating would leave the
	// old tail behind.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString("short"), *Target));
	EXPECT_EQ(ReadRaw(Target), "short");

	// Begins after the successful saves, to count only what the two failures below report.
	FScopedLogCapture Capture(false);
	// A directory in the way: the save fails, is reported, and nothing is replaced.
	std::filesystem::create_directories(Folder.Path / "blocked");
	EXPECT_FALSE(FFileHelper::SaveStringToFile(FString("x"), *Folder.File("blocked")));
	EXPECT_TRUE(std::filesystem::is_directory(Folder.Path / "blocked"));
	// The parent cannot be created because a file stands where the folder should be.
	EXPECT_FALSE(FFileHelper::SaveStringToFile(FString("x"), *Folder.File("save.dat/child.txt")));
	EXPECT_EQ(ReadRaw(Target), "short");
	// At least one error for each failed save; further error lines are allowed.
	EXPECT_GE(Capture.Count(FName(TEXT("LogCore")), ELogVerbosity::Error), 2);
}

TEST(FileHelperTest, ConcurrentSavesOfOneFileAllSucceedAndLeaveOneWholePayload)
{
	FTempFolder Folder;
	const FString Target = Folder.File("shared.dat");
	constexpr int32 NumThreads = 8;
	constexpr int32 SavesPerThread = 100;
	// Each thread writes its own payload, long enough that a torn write would show.
	auto Payload = [](int32 Thread) { return std::string(4096, char('a' + Thread)); };

	std::atomic<int32> Failures{0};
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		// The thread number is captured by value because the loop changes it. The rest is captured
		// by reference, which holds since the threads are joined before those locals go away.
		Threads.emplace_back([&, Thread] {
			const std::string Bytes = Payload(Thread);
			for (int32 Save = 0; Save < SavesPerThread; ++Save)
			{
				if (!FFileHelper::SaveBytesToFile(Bytes.data(), int64(Bytes.size()), *Target))
				{
					Failures.fetch_add(1);
				}
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Failures.load(), 0);

	// Any thread may save last, so the content is compared with each payload in turn: 4096 times
	// one letter from 'a' to 'h'. A mix of two payloads or a short file matches none.
	const std::string Final = ReadRaw(Target);
	bool bWholePayload = false;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		bWholePayload |= Final == Payload(Thread);
	}
	EXPECT_TRUE(bWholePayload) << "the file holds " << Final.size() << " bytes, not one thread's whole payload";

	int32 Files = 0;
	for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path))
	{
		Files += Entry.is_regular_file() ? 1 : 0;
	}
	// 800 saves must leave the target alone in the folder.
	EXPECT_EQ(Files, 1) << "no temporary file is left behind";
}

TEST(FileHelperTest, LoadingMissingFileFailsAndBomIsDropped)
{
	FTempFolder Folder;
	FString Loaded = FString("untouched");
	// A failed load must not clear the caller's string.
	EXPECT_FALSE(FFileHelper::LoadFileToString(Loaded, *Folder.File("missing.txt")));
	EXPECT_STREQ(*Loaded, "untouched");
	// A folder exists but cannot be loaded as a file.
	EXPECT_FALSE(FFileHelper::LoadFileToString(Loaded, *FString(Folder.Path.string())));

	{
		// The block closes the stream, which flushes the bytes to disk before the load below.
		std::ofstream Stream(*Folder.File("bom.txt"), std::ios::binary);
		// The UTF-8 byte order mark, then the text. The last escape ends at "BF" because 'h' is
		// not a hexadecimal digit; a text starting with 'a' to 'f' would be swallowed by it.
		Stream << "\xEF\xBB\xBFhello";
	}
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *Folder.File("bom.txt")));
	EXPECT_STREQ(*Loaded, "hello");
}
