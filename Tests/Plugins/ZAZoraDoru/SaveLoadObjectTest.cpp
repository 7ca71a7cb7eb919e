// Save objects of the save plugin: every saved property kind, hooks, paths and names, damaged files,
// atomic replacement, levels, players, local players with side files, actors, handlers and autosave.
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/EngineTestHelpers.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"
#include "Object/UObject/UObjectGlobals.h"
#include "Plugins/ZAZoraDoru/SaveTestTypes.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

#include <gtest/gtest.h>

#include <string>

#include <filesystem>

namespace
{
	using SaveTest::Events;
	using FEvents = std::vector<std::string>;

	// Touches the class descriptors before the game instance and world are built. The world
	// subsystem in particular is expected to exist in a world to which no test adds it.
	void RegisterTestClasses()
	{
		UGX_SaveSubsystem::StaticClass();
		USaveTestObject::StaticClass();
		USaveTestHookedObject::StaticClass();
		USaveTestPart::StaticClass();
		USaveTestPartKind::StaticClass();
		USaveTestWorldSubsystem::StaticClass();
		USaveTestCounterHandler::StaticClass();
		USaveTestPartHandler::StaticClass();
	}

	// Gives each test its own project folder, game instance and playing world, so files and
	// objects from one test do not reach the next.
	class SaveLoadObjectTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			RegisterTestClasses();
			GameInstance = NewObject<UGameInstance>();
			GameInstance->Init();
			World = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, GameInstance);
			GameInstance->SetWorld(World);
			World->InitializeActorsForPlay();
			World->BeginPlay();
			Subsystem = UGX_SaveSubsystem::Get(GameInstance);
			ASSERT_NE(Subsystem, nullptr);
			// The event log is shared by all tests, so whatever was recorded before or during
			// set-up is dropped.
			Events().clear();
		}

		void TearDown() override
		{
			// Handlers are registered statically and would outlive the game instance. Passing null
			// removes an entry, so the next test starts without them.
			UGX_SaveSubsystem::RegisterSaveLoadHandler(USaveTestCounterComponent::StaticClass(), nullptr);
			UGX_SaveSubsystem::RegisterSaveLoadHandler(USaveTestPart::StaticClass(), nullptr);
			// The world goes before the game instance that holds it, and the collection comes
			// last, when nothing uses them any more.
			World->DestroyWorld(false);
			GameInstance->Shutdown();
			GameInstance->MarkAsGarbage();
			CollectGarbage();
		}

		// Creates a save object under the subsystem without reading or writing a file. Two objects
		// made with the same name, parent and folder share one path, which is how the tests play
		// writer and reader.
		template <typename T>
		T* MakeSave(const FString& Name, UGX_SaveLoadObject* Parent = nullptr, const FString& Folder = FString())
		{
			T* Object = NewObject<T>(Subsystem);
			Object->Initialize(Name, Parent, Folder);
			return Object;
		}

		// Game-instance time, one engine frame per step.
		void AdvanceGameInstanceTime(float Seconds, float Step = 1.f)
		{
			// The small tolerance keeps rounding in the sum from adding a step: 148 seconds in
			// steps of 1 make 148 ticks, 300 in steps of 10 make 30.
			for (float Elapsed = 0.f; Elapsed < Seconds - 0.001f; Elapsed += Step)
			{
				// Moves the frame counter on so that each tick counts as a frame of its own.
				++GFrameCounter;
				GameInstance->GetTimerManager().Tick(Step);
			}
		}

		static TArray<uint8> ReadBytes(const FString& Path)
		{
			TArray<uint8> Bytes;
			// A fatal assertion cannot be used in a function that returns a value, so a failed
			// read is noted and the test runs on.
			EXPECT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Path));
			return Bytes;
		}

		EngineTest::FTempProject Project;
		UGameInstance* GameInstance = nullptr;
		UWorld* World = nullptr;
		UGX_SaveSubsystem* Subsystem = nullptr;
	};
}

TEST_F(SaveLoadObjectTest, EverySavedPropertyKindRoundTrips)
{
	USaveTestObject* Saved = MakeSave<USaveTestObject>(TEXT("AllKinds"));
	Saved->bFlag = true;
	// Does not fit a signed byte, so a signed conversion on the way would turn it negative.
	Saved->Small = 250;
	Saved->Seed = -123456;
	// Larger than 32 bits can hold, so a narrowing step would lose the upper part.
	Saved->Big = 9000000000123ll;
	Saved->Ratio = 0.375f;
	// One third has no finite decimal form, so the record must carry enough digits to give back
	// the same double.
	Saved->Precise = 1.0 / 3.0;
	// The quotes need escaping in JSON and the umlaut takes more than one byte in UTF-8.
	Saved->Title = TEXT("Höhle \"7\"");
	Saved->Key = TEXT("Gnome.Worker");
	Saved->Caption = FText::FromString(TEXT("A cave"));
	Saved->Mode = ESaveTestMode::Sleeping;
	Saved->Location = FVector(1.5, -2.25, 1e6);
	Saved->Cell = FSaveTestCell{4, TEXT("Stone"), 2.5};
	Saved->Numbers = {3, 1, 4, 1, 5};
	Saved->Cells.Add(FSaveTestCell{1, TEXT("A"), 0.5});
	Saved->Cells.Add(FSaveTestCell{2, TEXT("B"), -0.5});
	Saved->Counts.Add(TEXT("Wood"), 12);
	// A zero count is still an entry: the map must come back with two keys, not just the one with
	// a non-zero value.
	Saved->Counts.Add(TEXT("Stone"), 0);
	Saved->Map = FSoftObjectPath(TEXT("/Game/Maps/Valley.Valley"));
	Saved->PartClass = USaveTestPartKind::StaticClass();
	// The derived class is used on purpose; the record has to name the class for its extra
	// property to come back.
	USaveTestPartKind* Tool = NewObject<USaveTestPartKind>(Saved);
	Tool->Durability = 77;
	Tool->Sharpness = 0.5f;
	Saved->Tool = Tool;
	// Set to non-zero values so that the zeros after loading prove these two were left out of the
	// record.
	Saved->NotSaved = 5;
	Saved->Scratch = 6;
	ASSERT_TRUE(Saved->Save(true)) << *Saved->GetLastError();
	ASSERT_TRUE(Saved->DoesSaveFileExistOnDisk());

	USaveTestObject* Loaded = MakeSave<USaveTestObject>(TEXT("AllKinds_Reader"));
	// The reader takes the writer's name only now, so its path must follow the new name when it
	// loads.
	Loaded->SetSaveName(TEXT("AllKinds"));
	EXPECT_FALSE(Loaded->HasSerializedData());
	ASSERT_TRUE(Loaded->Load()) << *Loaded->GetLastError();
	EXPECT_TRUE(Loaded->HasSerializedData());
	EXPECT_TRUE(Loaded->bFlag);
	EXPECT_EQ(Loaded->Small, 250);
	EXPECT_EQ(Loaded->Seed, -123456);
	EXPECT_EQ(Loaded->Big, 9000000000123ll);
	EXPECT_FLOAT_EQ(Loaded->Ratio, 0.375f);
	EXPECT_DOUBLE_EQ(Loaded->Precise, 1.0 / 3.0);
	EXPECT_EQ(Loaded->Title.ToStdString(), "Höhle \"7\"");
	EXPECT_EQ(Loaded->Key, FName(TEXT("Gnome.Worker")));
	EXPECT_EQ(Loaded->Caption.ToString(), TEXT("A cave"));
	EXPECT_EQ(Loaded->Mode, ESaveTestMode::Sleeping);
	EXPECT_TRUE(Loaded->Location.Equals(FVector(1.5, -2.25, 1e6)));
	EXPECT_EQ(Loaded->Cell, (FSaveTestCell{4, TEXT("Stone"), 2.5}));
	EXPECT_EQ(Loaded->Numbers, (TArray<int32>{3, 1, 4, 1, 5}));
	ASSERT_EQ(Loaded->Cells.Num(), 2);
	EXPECT_EQ(Loaded->Cells[1], (FSaveTestCell{2, TEXT("B"), -0.5}));
	ASSERT_NE(Loaded->Counts.Find(TEXT("Wood")), nullptr);
	EXPECT_EQ(*Loaded->Counts.Find(TEXT("Wood")), 12);
	EXPECT_EQ(Loaded->Counts.Num(), 2);
	EXPECT_EQ(Loaded->Map.ToString(), TEXT("/Game/Maps/Valley.Valley"));
	EXPECT_EQ(Loaded->PartClass.Get(), USaveTestPartKind::StaticClass());
	// Instanced objects come back as new objects of the saved class, owned by the loader.
	ASSERT_NE(Loaded->Tool.Get(), nullptr);
	EXPECT_NE(Loaded->Tool.Get(), Tool);
	ASSERT_TRUE(Loaded->Tool->IsA<USaveTestPartKind>());
	EXPECT_EQ(Loaded->Tool->Durability, 77);
	EXPECT_FLOAT_EQ(Cast<USaveTestPartKind>(Loaded->Tool.Get())->Sharpness, 0.5f);
	EXPECT_EQ(Loaded->Tool->GetOuter(), Loaded);
	// Only save-flagged, non-transient properties are part of the record.
	EXPECT_EQ(Loaded->NotSaved, 0);
	EXPECT_EQ(Loaded->Scratch, 0);
}

// Arrays of instanced objects need the descriptor JSON codec to write their elements inline; it
// writes them as object paths so far, which do not survive a restart. Enable once it does.
TEST_F(SaveLoadObjectTest, ArraysOfInstancedObjectsRoundTripAsNewObjects)
{
	USaveTestObject* Saved = MakeSave<USaveTestObject>(TEXT("Parts"));
	for (int32 Index = 0; Index < 2; ++Index)
	{
		USaveTestPart* Part = NewObject<USaveTestPart>(Saved);
		Part->Durability = 10 + Index;
		Part->Label = FString::Printf(TEXT("Part%d"), Index);
		Saved->Parts.Add(Part);
	}
	ASSERT_TRUE(Saved->Save(true));
	// The original parts are destroyed, so loading cannot pass by finding them again and has to
	// create new ones.
	Saved->MarkAsGarbage();
	CollectGarbage();

	USaveTestObject* Loaded = MakeSave<USaveTestObject>(TEXT("Parts"));
	ASSERT_TRUE(Loaded->Load());
	ASSERT_EQ(Loaded->Parts.Num(), 2);
	ASSERT_NE(Loaded->Parts[1].Get(), nullptr);
	EXPECT_EQ(Loaded->Parts[1]->GetOuter(), Loaded);
	EXPECT_EQ(Loaded->Parts[1]->Durability, 11);
	EXPECT_EQ(Loaded->Parts[1]->Label, TEXT("Part1"));
}

TEST_F(SaveLoadObjectTest, HooksRunAroundSerialisationInOrder)
{
	USaveTestHookedObject* Saved = MakeSave<USaveTestHookedObject>(TEXT("Hooked"));
	Saved->Value = 1;
	ASSERT_TRUE(Saved->Save(true));
	// OnSave runs first and still sees the value 1; Serialize comes after it.
	EXPECT_EQ(Events(), (FEvents{"OnSave:1", "Serialize"}));

	Events().clear();
	USaveTestHookedObject* Loaded = MakeSave<USaveTestHookedObject>(TEXT("Hooked_Reader"));
	Loaded->SetSaveName(TEXT("Hooked"));
	ASSERT_TRUE(Loaded->DeserializeSaveLoadObject());
	// Deserialising restores the properties without raising OnLoad.
	EXPECT_EQ(Loaded->Value, 101);
	EXPECT_TRUE(Events().empty());
	ASSERT_TRUE(Loaded->Load());
	// Loading after deserialising raises OnLoad with 101 and not 201, so the value is not changed
	// a second time.
	EXPECT_EQ(Events(), (FEvents{"OnLoad:101"}));

	// Saving without writing keeps the record in memory only.
	USaveTestHookedObject* MemoryOnly = MakeSave<USaveTestHookedObject>(TEXT("MemoryOnly"));
	ASSERT_TRUE(MemoryOnly->Save(false));
	EXPECT_TRUE(MemoryOnly->HasSerializedData());
	EXPECT_FALSE(MemoryOnly->DoesSaveFileExistOnDisk());
}

TEST_F(SaveLoadObjectTest, FoldersFollowParentsFolderNamesAndSaveNames)
{
	USaveTestObject* Game = MakeSave<USaveTestObject>(TEXT("Slot1"));
	USaveTestObject* Character = MakeSave<USaveTestObject>(TEXT("Gnome_7"), Game, TEXT("Characters"));
	const FString Root = FSaveGameFile::GetSaveGamesDir();
	EXPECT_EQ(Game->GetSaveFolderPath(), Root + TEXT("Slot1/"));
	EXPECT_EQ(Game->GetSaveFilePath(), Root + TEXT("Slot1/Slot1.sav"));
	// The parts stack up as parent folder, folder name, then save name: Slot1, Characters,
	// Gnome_7. The file inside repeats the save name.
	EXPECT_EQ(Character->GetSaveFolderPath(), Root + TEXT("Slot1/Characters/Gnome_7/"));
	EXPECT_TRUE(Root.StartsWith(FPaths::ProjectSavedDir()));

	Character->Seed = 7;
	ASSERT_TRUE(Character->Save(true));
	EXPECT_TRUE(FPaths::FileExists(Root + TEXT("Slot1/Characters/Gnome_7/Gnome_7.sav")));

	// A parent chain may not loop.
	FScopedLogCapture Capture;
	// The character already has the game as its parent, so this would close a ring and building a
	// path would never end. A refused call leaves both parents as they were.
	EXPECT_FALSE(Game->SetParentSaveLoadObject(Character));
	EXPECT_FALSE(Character->SetParentSaveLoadObject(Character));
	EXPECT_EQ(Game->GetParentSaveLoadObject(), nullptr);
	EXPECT_EQ(Character->GetParentSaveLoadObject(), Game);
}

TEST_F(SaveLoadObjectTest, NamesFromOutsideCannotLeaveTheSaveFolder)
{
	// A save name and folder name to try together; the bad part is in one of them, so each rule is
	// tested by itself.
	struct FCase
	{
		const TCHAR* SaveName;
		const TCHAR* FolderName;
	};
	const FCase Cases[] = {
		{TEXT(".."), TEXT("")},
		{TEXT("../../Config/DefaultGame"), TEXT("")},
		{TEXT("Slot/Other"), TEXT("")},
		{TEXT("Slot\\Other"), TEXT("")},
		{TEXT(""), TEXT("")},
		{TEXT("Slot"), TEXT("..")},
		{TEXT("Slot"), TEXT("../Escaped")},
		{TEXT("Slot"), TEXT("/tmp")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(FString::Printf(TEXT("name '%s', folder '%s'"), Case.SaveName, Case.FolderName).ToStdString());
		FScopedLogCapture Capture;
		USaveTestObject* Object = MakeSave<USaveTestObject>(TEXT("Valid"));
		// The object starts with a valid name and is then given the bad one, so an earlier path
		// must not stay in use.
		Object->Initialize(Case.SaveName, nullptr, Case.FolderName);
		EXPECT_TRUE(Object->GetSaveFolderPath().IsEmpty());
		EXPECT_TRUE(Object->GetSaveFilePath().IsEmpty());
		EXPECT_FALSE(Object->Save(true));
		EXPECT_FALSE(Object->GetLastError().IsEmpty());
		EXPECT_FALSE(Object->Load());
		EXPECT_FALSE(Object->WriteSideFile(TEXT("FogOfWar.png"), TArray<uint8>{1, 2, 3}));
		// A valid child of an invalid parent is refused too.
		USaveTestObject* Child = MakeSave<USaveTestObject>(TEXT("Child"), Object, TEXT("Characters"));
		// The child's own name is fine, but its path would have to start from a parent folder that
		// does not exist.
		EXPECT_FALSE(Child->Save(true));
	}
	const std::filesystem::path Root(FPaths::ProjectDir().ToStdString());
	// Walks the whole project folder, since a name that slipped through could have put a file in
	// any directory of it.
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
	{
		EXPECT_FALSE(Entry.is_regular_file()) << Entry.path();
	}
	// Covers the absolute folder name, which would have landed outside the project that was just
	// scanned.
	EXPECT_FALSE(std::filesystem::exists("/tmp/Slot"));
}

TEST_F(SaveLoadObjectTest, DamagedRecordsAreReportedAndChangeNothing)
{
	// Damage edits the bytes of the saved file in place; Expected is the text looked for both in
	// the log and in the last error.
	struct FCase
	{
		const char* Label;
		void (*Damage)(TArray<uint8>& Bytes);
		const char* Expected;
	};
	// The flipped byte sits near the end, so length and header still look right and the checksum
	// has to catch it. Bytes 1 and 4 are header bytes, and changing them must give their own
	// messages instead of a general one.
	const FCase Cases[] = {
		{"truncated", [](TArray<uint8>& Bytes) { Bytes.SetNum(Bytes.Num() / 2); }, "truncated"},
		{"header only", [](TArray<uint8>& Bytes) { Bytes.SetNum(10); }, "truncated"},
		{"flipped byte", [](TArray<uint8>& Bytes) { Bytes[Bytes.Num() - 2] ^= 0xFF; }, "checksum"},
		{"unknown version", [](TArray<uint8>& Bytes) { Bytes[4] = 2; }, "unsupported save format version 2"},
		{"not a save", [](TArray<uint8>& Bytes) { Bytes[1] = '!'; }, "not a save file"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		USaveTestObject* Writer = MakeSave<USaveTestObject>(TEXT("Damaged"));
		Writer->Seed = 42;
		Writer->Numbers = {1, 2, 3};
		ASSERT_TRUE(Writer->Save(true));
		const FString Path = Writer->GetSaveFilePath();

		// A reader that already holds a sound record of its own.
		USaveTestObject* Reader = MakeSave<USaveTestObject>(TEXT("Damaged"));
		ASSERT_TRUE(Reader->Load());
		const TSharedPtr<const nlohmann::json> RecordBefore = Reader->GetSerializedData();
		// Moves the live value away from the 42 on disk, so a load that applied even part of the
		// record would be visible.
		Reader->Seed = 5;

		TArray<uint8> Bytes = ReadBytes(Path);
		Case.Damage(Bytes);
		// Writes the raw bytes back without going through the save file writer, which would wrap
		// them in a fresh header.
		ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Path));
		{
			FScopedLogCapture Capture;
			EXPECT_FALSE(Reader->Load());
			EXPECT_TRUE(Capture.Contains(Case.Expected)) << *Capture.ToString();
		}
		EXPECT_TRUE(Reader->GetLastError().Contains(Case.Expected)) << *Reader->GetLastError();
		EXPECT_EQ(Reader->Seed, 5);
		// Compares the pointers, so the reader must still hold the very same record, not an equal
		// one read again.
		EXPECT_EQ(Reader->GetSerializedData(), RecordBefore);
		// The damaged file stays for inspection, and the next save replaces it.
		EXPECT_TRUE(FPaths::FileExists(Path));
		// Saving does not read the old file first, so damage on disk cannot block the next save.
		ASSERT_TRUE(Writer->Save(true));
		ASSERT_TRUE(Reader->Load());
		EXPECT_EQ(Reader->Seed, 42);
		Writer->MarkAsGarbage();
		Reader->MarkAsGarbage();
		CollectGarbage();
	}
}

TEST_F(SaveLoadObjectTest, AWrongTypedRecordIsRefusedAsAWhole)
{
	USaveTestObject* Object = MakeSave<USaveTestObject>(TEXT("Typed"));
	// The file wrapper is written properly and only the JSON inside is wrong, so the refusal must
	// come from the property types.
	ASSERT_TRUE(FSaveGameFile::WriteFile(Object->GetSaveFilePath(),
		TEXT("{\"SaveName\":\"Typed\",\"Properties\":{\"Seed\":9,\"Numbers\":[1,\"two\"]},\"Sections\":{}}")));
	FScopedLogCapture Capture;
	EXPECT_FALSE(Object->Load());
	// The error names the property and the index of the bad element: index 1 is the string among
	// the numbers.
	EXPECT_TRUE(Object->GetLastError().Contains(TEXT("Numbers[1]"))) << *Object->GetLastError();
	// The seed of 9 is valid by itself, yet it is not applied. The record is checked as a whole
	// before anything is changed.
	EXPECT_EQ(Object->Seed, 0);
	EXPECT_FALSE(Object->HasSerializedData());
}

TEST_F(SaveLoadObjectTest, RecordsThatAreTooDeepOrHoldHugeNumbersAreRefused)
{
	// Record is the raw JSON text to put on disk, and Expected is the part of the last error that
	// names the reason.
	struct FCase
	{
		const char* Label;
		std::string Record;
		const TCHAR* Expected;
	};
	// An unknown section would be kept and written back by every later save: a deep one would
	// overflow the stack there.
	const FCase Cases[] = {
		{"deep unknown section", "{\"SaveName\":\"Hostile\",\"Properties\":{},\"Sections\":{\"Mod\":" + std::string(100000, '[')
				+ std::string(100000, ']') + "}}",
			TEXT("nested deeper than 128 levels")},
		{"number beyond a double", "{\"SaveName\":\"Hostile\",\"Properties\":{\"Seed\":1e400},\"Sections\":{}}", TEXT("malformed JSON")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		USaveTestObject* Object = MakeSave<USaveTestObject>(TEXT("Hostile"));
		// The writer takes the text as it is, so the limits are tested on reading.
		ASSERT_TRUE(FSaveGameFile::WriteFile(Object->GetSaveFilePath(), FString(Case.Record)));
		{
			FScopedLogCapture Capture;
			EXPECT_FALSE(Object->Load());
		}
		EXPECT_TRUE(Object->GetLastError().Contains(Case.Expected)) << *Object->GetLastError();
		// Nothing of the refused record may stay in memory, or the save below would write it back.
		EXPECT_FALSE(Object->HasSerializedData());
		// The session saves on as before.
		Object->Seed = 8;
		// Replaces the refused file with a good one; the reader then proves that the file is whole
		// again.
		ASSERT_TRUE(Object->Save(true));
		USaveTestObject* Reader = MakeSave<USaveTestObject>(TEXT("Hostile"));
		ASSERT_TRUE(Reader->Load()) << *Reader->GetLastError();
		EXPECT_EQ(Reader->Seed, 8);
		Object->MarkAsGarbage();
		Reader->MarkAsGarbage();
		CollectGarbage();
	}
}

TEST_F(SaveLoadObjectTest, AnInterruptedOrFailedSaveKeepsThePreviousSave)
{
	USaveTestObject* Object = MakeSave<USaveTestObject>(TEXT("Atomic"));
	Object->Title = TEXT("first");
	ASSERT_TRUE(Object->Save(true));
	const FString Path = Object->GetSaveFilePath();

	// A crash between writing and renaming leaves a temporary file beside the record.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("KSAV partial"), *(Path + TEXT(".tmp.31337.0"))));
	USaveTestObject* Reader = MakeSave<USaveTestObject>(TEXT("Atomic"));
	// The leftover file has another name, so loading goes to the real record and is not disturbed.
	ASSERT_TRUE(Reader->Load());
	EXPECT_EQ(Reader->Title, TEXT("first"));

	// A save that fails before the rename (a string that is not valid UTF-8) writes nothing.
	Object->Title = FString(std::string("bad \xFF text"));
	{
		FScopedLogCapture Capture;
		EXPECT_FALSE(Object->Save(true));
		EXPECT_TRUE(Capture.Contains(TEXT("not saved")));
	}
	EXPECT_TRUE(Object->GetLastError().Contains(TEXT("UTF-8"))) << *Object->GetLastError();
	// Reads from disk again, where the first title must still stand although the object in memory
	// holds the bad one.
	ASSERT_TRUE(Reader->Load());
	EXPECT_EQ(Reader->Title, TEXT("first"));

	Object->Title = TEXT("second");
	// The failure leaves no lasting state: the same object saves again once its title is valid.
	ASSERT_TRUE(Object->Save(true));
	ASSERT_TRUE(Reader->Load());
	EXPECT_EQ(Reader->Title, TEXT("second"));
}

TEST_F(SaveLoadObjectTest, ALevelSavesItsSessionActorsAndWorldSubsystems)
{
	// With handlers for these two classes, saving and loading leave entries in the event log whose
	// order is checked below.
	UGX_SaveSubsystem::RegisterSaveLoadHandler(USaveTestCounterComponent::StaticClass(), USaveTestCounterHandler::StaticClass());
	UGX_SaveSubsystem::RegisterSaveLoadHandler(USaveTestPart::StaticClass(), USaveTestPartHandler::StaticClass());
	FActorSpawnParameters Params;
	// Fixed names let the records be matched to the same actors when the level is loaded again.
	Params.Name = TEXT("GameState");
	ASaveTestSessionActor* GameState = World->SpawnActor<ASaveTestSessionActor>(Params);
	Params.Name = TEXT("Loose");
	ASaveTestLooseActor* Loose = World->SpawnActor<ASaveTestLooseActor>(Params);
	ASSERT_NE(GameState, nullptr);
	ASSERT_NE(Loose, nullptr);
	USaveTestWorldSubsystem* Populations = World->GetSubsystem<USaveTestWorldSubsystem>();
	ASSERT_NE(Populations, nullptr);

	GameState->Replaced = {TEXT("Oak#12"), TEXT("Birch#3")};
	GameState->Counter->Count = 8;
	GameState->Counter->Volatile = 1;
	GameState->Plain->Ignored = 4;
	// Set so the test can show that this actor, unlike the session actor, is not part of the
	// level's record.
	Loose->Replaced = {TEXT("kept out")};
	Populations->NextId = 31;
	USaveTestPart* Manager = NewObject<USaveTestPart>(Populations);
	Manager->Durability = 100;
	Populations->Population = Manager;

	UGX_LevelSaveLoadObject* Level = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	ASSERT_TRUE(Level->Save(true));
	EXPECT_EQ(Events(), (FEvents{"Saved:Counter:with-save-object"}));

	// The live values now differ from the saved ones, so restored fields and untouched ones can be
	// told apart. Volatile was 1 when saved and is 2 now; staying at 2 means it was not restored.
	GameState->Replaced.Reset();
	GameState->Counter->Count = 0;
	GameState->Counter->Volatile = 2;
	GameState->Plain->Ignored = 5;
	Loose->Replaced.Reset();
	Populations->NextId = 0;
	Populations->Population = nullptr;
	// The part is destroyed too, so the load must build a new one for the subsystem.
	Manager->MarkAsGarbage();
	CollectGarbage();
	// Drops the entry from saving, so that only the events of the load are compared.
	Events().clear();

	UGX_LevelSaveLoadObject* Loader = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	ASSERT_TRUE(Loader->Load());
	EXPECT_EQ(GameState->Replaced, (TArray<FString>{TEXT("Oak#12"), TEXT("Birch#3")}));
	EXPECT_EQ(GameState->Counter->Count, 8);
	EXPECT_EQ(GameState->Counter->Volatile, 2);
	EXPECT_EQ(GameState->Plain->Ignored, 5);
	EXPECT_TRUE(Loose->Replaced.IsEmpty());
	EXPECT_EQ(Populations->NextId, 31);
	ASSERT_NE(Populations->Population.Get(), nullptr);
	EXPECT_EQ(Populations->Population->Durability, 100);
	// The handlers see restored objects and the records their save step wrote; nested parts get theirs.
	EXPECT_EQ(Events(), (FEvents{"PartLoaded:100", "Loaded:Counter:8:marked"}));
}

TEST_F(SaveLoadObjectTest, ASessionActorSpawnedUnderAnotherNameStillGetsItsRecord)
{
	FActorSpawnParameters Params;
	Params.Name = TEXT("GameState_0");
	ASaveTestSessionActor* Before = World->SpawnActor<ASaveTestSessionActor>(Params);
	Before->Replaced = {TEXT("Fern#1")};
	UGX_LevelSaveLoadObject* Level = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	ASSERT_TRUE(Level->Save(true));
	// Leaves the actor spawned next as the only one of its class.
	Before->Destroy();
	CollectGarbage();

	// The next session: the game state has another name, and a second session actor of another
	// class must not take its record.
	Params.Name = TEXT("GameState_1");
	ASaveTestSessionActor* After = World->SpawnActor<ASaveTestSessionActor>(Params);
	UGX_LevelSaveLoadObject* Loader = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	ASSERT_TRUE(Loader->Load());
	// No actor has the saved name any more, so the record is matched by class, which works because
	// there is one candidate.
	EXPECT_EQ(After->Replaced, (TArray<FString>{TEXT("Fern#1")}));

	// With two candidates of the class the record goes nowhere rather than to a guess.
	After->Replaced.Reset();
	Params.Name = TEXT("GameState_2");
	ASaveTestSessionActor* Second = World->SpawnActor<ASaveTestSessionActor>(Params);
	// Loads the same record again. Neither actor is called GameState_0, and the class alone no
	// longer decides.
	ASSERT_TRUE(Loader->Load());
	EXPECT_TRUE(After->Replaced.IsEmpty());
	EXPECT_TRUE(Second->Replaced.IsEmpty());
}

TEST_F(SaveLoadObjectTest, PlayersDataIsKeptWithTheLevelAndReachesLatePlayers)
{
	FActorSpawnParameters Params;
	Params.Name = TEXT("PlayerState_A");
	ASaveTestPlayerActor* PlayerA = World->SpawnActor<ASaveTestPlayerActor>(Params);
	Params.Name = TEXT("PlayerState_B");
	ASaveTestPlayerActor* PlayerB = World->SpawnActor<ASaveTestPlayerActor>(Params);
	// One player gets a key of his own and the other keeps the default, so both ways of finding a
	// record are used.
	ASSERT_TRUE(PlayerB->PlayerSave->SetPlayerSaveKey(TEXT("Steam_76561198")));
	PlayerA->Score = 10;
	PlayerA->Counter->Count = 1;
	PlayerB->Score = 20;

	UGX_LevelSaveLoadObject* Level = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	// Collects the players' data into the level object, so it has to run before the save that
	// writes the file.
	Level->SavePlayersData();
	ASSERT_TRUE(Level->Save(true));

	PlayerA->Score = 0;
	PlayerA->Counter->Count = 0;
	PlayerB->Score = 0;
	UGX_LevelSaveLoadObject* Loader = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	ASSERT_TRUE(Loader->Load());
	// Hands the loaded records out to the players who are in the world at this moment.
	Loader->LoadPlayersData();
	EXPECT_EQ(PlayerA->Score, 10);
	EXPECT_EQ(PlayerA->Counter->Count, 1);
	EXPECT_EQ(PlayerB->Score, 20);

	// A player who comes back after the load picks up his own record when he begins play.
	Subsystem->SetOutermostSaveGameObject(Loader);
	// The old actor has to be gone, and collected, before another can take its name.
	PlayerA->Destroy();
	CollectGarbage();
	Params.Name = TEXT("PlayerState_A");
	ASaveTestPlayerActor* Returning = World->SpawnActor<ASaveTestPlayerActor>(Params);
	ASSERT_NE(Returning, nullptr);
	// No load was called for this actor. Spawning it in a playing world starts play, and that
	// fetches the record from the outermost save object set above.
	EXPECT_EQ(Returning->Score, 10);
	EXPECT_EQ(Returning->Counter->Count, 1);
	// Without a record, a player keeps his defaults.
	Params.Name = TEXT("PlayerState_New");
	EXPECT_EQ(World->SpawnActor<ASaveTestPlayerActor>(Params)->Score, 0);

	FScopedLogCapture Capture;
	// Without a level object there is nowhere to keep the data, so the call is refused.
	EXPECT_FALSE(PlayerB->PlayerSave->SaveServerPlayerData(nullptr));
	// The key is held to the rules for file names, so one that climbs out of the folder is not
	// accepted.
	EXPECT_FALSE(PlayerB->PlayerSave->SetPlayerSaveKey(TEXT("../other")));
}

TEST_F(SaveLoadObjectTest, PlayerStatesAreKeyedByTheirNetIdAcrossSessions)
{
	ASaveTestPlayerState* First = World->SpawnActor<ASaveTestPlayerState>();
	First->SetUniqueId(FUniqueNetIdRepl(TEXT("Local_0")));
	First->Unlocks = {TEXT("UI.HUD.Journal")};
	// The id set on the player state becomes the key without a call to set one.
	EXPECT_EQ(First->PlayerSave->GetPlayerSaveKey(), TEXT("Local_0"));
	UGX_LevelSaveLoadObject* Level = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	Level->SavePlayersData();
	ASSERT_TRUE(Level->Save(true));

	// The next session names the actor differently; the id finds the record.
	ASaveTestPlayerState* Next = World->SpawnActor<ASaveTestPlayerState>();
	Next->SetUniqueId(FUniqueNetIdRepl(TEXT("Local_0")));
	// Guards the test itself: with equal names the record could be found by name and the id would
	// prove nothing.
	ASSERT_NE(Next->GetName(), First->GetName());
	UGX_LevelSaveLoadObject* Loader = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	// Restores the level record without running a full load, so the player below is given his data
	// by the explicit call.
	ASSERT_TRUE(Loader->DeserializeSaveLoadObject());
	ASSERT_TRUE(Next->PlayerSave->LoadServerPlayerData(Loader));
	EXPECT_EQ(Next->Unlocks, (TArray<FName>{TEXT("UI.HUD.Journal")}));

	// An id that is not a plain file name falls back to the actor name.
	Next->SetUniqueId(FUniqueNetIdRepl(TEXT("../x")));
	// The key still has to be usable as a file name, so a bad id gives the actor name instead of
	// an empty key.
	EXPECT_EQ(Next->PlayerSave->GetPlayerSaveKey(), Next->GetName());
}

TEST_F(SaveLoadObjectTest, ALocalPlayerSavesInItsOwnFolderWithSideFiles)
{
	FActorSpawnParameters Params;
	Params.Name = TEXT("LocalPlayer_0");
	ASaveTestPlayerActor* Player = World->SpawnActor<ASaveTestPlayerActor>(Params);
	UGX_LevelSaveLoadObject* Level = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	Player->Score = 3;
	ASSERT_TRUE(Player->PlayerSave->SaveLocalPlayerData(Level));
	// The save before this already needed the object, so this call gives access to it for the
	// checks on its folder and files.
	UGX_LocalPlayerSaveLoadObject* Local = Player->PlayerSave->GetOrCreateLocalPlayerSaveLoadObject(Level);
	ASSERT_NE(Local, nullptr);
	EXPECT_TRUE(Local->IsA(Player->PlayerSave->LocalPlayerSaveLoadObjectClass.Get()));
	// The path is the level's folder, then Players, then the player's key, which is the actor name
	// here.
	EXPECT_EQ(Local->GetSaveFolderPath(), FSaveGameFile::GetSaveGamesDir() + TEXT("Slot1/Players/LocalPlayer_0/"));
	EXPECT_TRUE(Local->DoesSaveFileExistOnDisk());

	// Holds a zero, a 255 and a byte above 127, so handling the data as text would damage it.
	const TArray<uint8> Image = {0x89, 'P', 'N', 'G', 0, 255, 7};
	ASSERT_TRUE(Local->WriteSideFile(TEXT("FogOfWar.png"), Image));
	EXPECT_TRUE(FPaths::FileExists(Local->GetSaveFolderPath() + TEXT("FogOfWar.png")));
	TArray<uint8> ReadBack;
	ASSERT_TRUE(Local->ReadSideFile(TEXT("FogOfWar.png"), ReadBack));
	EXPECT_EQ(ReadBack, Image);
	EXPECT_TRUE(Local->DoesSideFileExist(TEXT("FogOfWar.png")));
	EXPECT_FALSE(Local->DoesSideFileExist(TEXT("Other.png")));
	{
		FScopedLogCapture Capture;
		// Beside names with a path in them, the last one is the record's own file, which a side
		// file must not overwrite or read.
		for (const TCHAR* Bad : {TEXT("../FogOfWar.png"), TEXT("a/b.png"), TEXT(".."), TEXT("LocalPlayer_0.sav")})
		{
			SCOPED_TRACE(Bad);
			EXPECT_FALSE(Local->WriteSideFile(Bad, Image));
			EXPECT_FALSE(Local->ReadSideFile(Bad, ReadBack));
		}
	}
	// The record file was not touched by side files.
	Player->Score = 0;
	// Getting 3 back shows the record survived both the side file and the refused writes.
	ASSERT_TRUE(Player->PlayerSave->LoadLocalPlayerData(Level));
	EXPECT_EQ(Player->Score, 3);
}

TEST_F(SaveLoadObjectTest, AnActorSaveObjectRestoresIntoANewActor)
{
	ASaveTestPlayerActor* Character = World->SpawnActor<ASaveTestPlayerActor>();
	Character->Score = 64;
	Character->Counter->Count = 9;
	UGX_LevelSaveLoadObject* Game = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	UGX_ActorSaveLoadObject* Record = MakeSave<UGX_ActorSaveLoadObject>(TEXT("Gnome_7"), nullptr, TEXT("Characters"));
	// The parent can also be set after creation. It has to be in place before saving, because the
	// file path starts from the parent's folder.
	Record->SetParentSaveLoadObject(Game);
	// Copies the actor into the record in memory; the file is written by the Save that follows.
	ASSERT_TRUE(Record->SaveActor(Character));
	ASSERT_TRUE(Record->Save(true));

	// After a restart: a new save object under the same name, a new actor.
	UGX_ActorSaveLoadObject* Again = MakeSave<UGX_ActorSaveLoadObject>(TEXT("Gnome_7"), Game, TEXT("Characters"));
	EXPECT_TRUE(Again->DoesSaveFileExistOnDisk());
	// The object can see that its file exists but has not read it yet.
	EXPECT_FALSE(Again->HasSerializedData());
	ASaveTestPlayerActor* Respawned = World->SpawnActor<ASaveTestPlayerActor>();
	// No Load was called, so loading an actor has to read the record from disk by itself.
	ASSERT_TRUE(Again->LoadActor(Respawned));
	EXPECT_EQ(Respawned->Score, 64);
	EXPECT_EQ(Respawned->Counter->Count, 9);

	// A record that was never saved has nothing to give.
	UGX_ActorSaveLoadObject* Fresh = MakeSave<UGX_ActorSaveLoadObject>(TEXT("Gnome_8"), Game, TEXT("Characters"));
	EXPECT_FALSE(Fresh->DoesSaveFileExistOnDisk());
	EXPECT_FALSE(Fresh->LoadActor(Respawned));
	// A failed load leaves the actor as it was, still with the 64 from the record before.
	EXPECT_EQ(Respawned->Score, 64);
}

TEST_F(SaveLoadObjectTest, AutosaveWritesEveryIntervalOnTheGameInstanceTimers)
{
	USaveTestObject* AutoSave = MakeSave<USaveTestObject>(TEXT("AutoSave_20261227-180000"));
	AutoSave->Seed = 1;
	// Counts what is already there, since the game instance may run timers of its own.
	const int32 TimersBefore = GameInstance->GetTimerManager().GetNumTimers();
	AutoSave->StartAutoSave(150.f);
	// Starting again replaces the running timer instead of adding one, so the count grows by 1 and
	// not by 2.
	AutoSave->StartAutoSave(150.f);
	EXPECT_EQ(GameInstance->GetTimerManager().GetNumTimers(), TimersBefore + 1);
	EXPECT_TRUE(AutoSave->IsAutoSaveActive());
	EXPECT_FLOAT_EQ(AutoSave->GetAutoSaveInterval(), 150.f);

	// 148 of the 150 seconds, so no file may exist yet; the next 4 bring the total to 152, just
	// past the first save.
	AdvanceGameInstanceTime(148.f);
	EXPECT_FALSE(AutoSave->DoesSaveFileExistOnDisk());
	AdvanceGameInstanceTime(4.f);
	ASSERT_TRUE(AutoSave->DoesSaveFileExistOnDisk());
	USaveTestObject* Reader = MakeSave<USaveTestObject>(TEXT("AutoSave_20261227-180000"));
	ASSERT_TRUE(Reader->Load());
	EXPECT_EQ(Reader->Seed, 1);

	AutoSave->Seed = 2;
	// The total is now 302, which passes the second interval at 300, so the new seed reaches the
	// file.
	AdvanceGameInstanceTime(150.f);
	ASSERT_TRUE(Reader->Load());
	EXPECT_EQ(Reader->Seed, 2);

	AutoSave->StopAutoSave();
	EXPECT_FALSE(AutoSave->IsAutoSaveActive());
	EXPECT_EQ(GameInstance->GetTimerManager().GetNumTimers(), TimersBefore);
	AutoSave->Seed = 3;
	// Long enough for two more saves had the timer survived; the file must keep the seed 2 and not
	// the 3 set before.
	AdvanceGameInstanceTime(300.f, 10.f);
	ASSERT_TRUE(Reader->Load());
	EXPECT_EQ(Reader->Seed, 2);

	// A save object that goes away takes its autosave with it.
	AutoSave->StartAutoSave(10.f);
	AutoSave->MarkAsGarbage();
	CollectGarbage();
	// The count is back at its starting value, so no timer is left to call into a collected
	// object.
	EXPECT_EQ(GameInstance->GetTimerManager().GetNumTimers(), TimersBefore);
}

TEST_F(SaveLoadObjectTest, TheSubsystemIsFoundFromAnyContextAndResolvesHandlers)
{
	AActor* Actor = World->SpawnActor<ASaveTestLooseActor>();
	UGX_SaveLoadObject* Object = MakeSave<UGX_LevelSaveLoadObject>(TEXT("Slot1"));
	// An actor, a world and a save object all lead to the same subsystem, while a null context
	// gives null.
	EXPECT_EQ(UGX_SaveSubsystem::Get(Actor), Subsystem);
	EXPECT_EQ(UGX_SaveSubsystem::Get(World), Subsystem);
	EXPECT_EQ(UGX_SaveSubsystem::Get(Object), Subsystem);
	EXPECT_EQ(Object->GetSaveSubsystem(), Subsystem);
	EXPECT_EQ(UGX_SaveSubsystem::Get(nullptr), nullptr);

	EXPECT_EQ(Subsystem->GetOutermostSaveGameObject(), nullptr);
	Subsystem->SetOutermostSaveGameObject(Object);
	EXPECT_EQ(Subsystem->GetOutermostSaveGameObject(), Object);

	UGX_SaveSubsystem::RegisterSaveLoadHandler(USaveTestPart::StaticClass(), USaveTestPartHandler::StaticClass());
	// The handler was registered for the base class and is found for the derived one, so the
	// lookup goes up the class chain.
	EXPECT_EQ(UGX_SaveSubsystem::FindSaveLoadHandlerClass(USaveTestPartKind::StaticClass()), USaveTestPartHandler::StaticClass());
	EXPECT_EQ(UGX_SaveSubsystem::FindSaveLoadHandlerClass(USaveTestCounterComponent::StaticClass()), nullptr);
	// Registering null takes the entry away again, for the derived class as well.
	UGX_SaveSubsystem::RegisterSaveLoadHandler(USaveTestPart::StaticClass(), nullptr);
	EXPECT_EQ(UGX_SaveSubsystem::FindSaveLoadHandlerClass(USaveTestPartKind::StaticClass()), nullptr);
}
