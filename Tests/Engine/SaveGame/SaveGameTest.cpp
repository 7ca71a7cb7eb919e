// The save container (header, checksum, compression, version) and the engine's save-game slots.
#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/EngineTestHelpers.h"
#include "Engine/SaveGame/GameplayStatics.h"
#include "Engine/SaveGame/SaveGame.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>

// Tests saving at two levels: a container that wraps a text payload in a checked header with
// optional compression, and slots that store a save object's class and reflected properties in
// such a container. The container tests encode a payload, damage single bytes or lengths, and
// expect a matching reason from the decoder. The slot tests work in a temporary project folder and
// go through create, save, load and delete by slot name and user index. Where a slot has to be
// broken, the test asks for its path and rewrites the file directly.
class USaveGameTestSettings : public USaveGame
{
	// Only the properties listed here can reach the slot, and the transient flag keeps
	// PendingCulture out even though it is listed.
	KCLASS(USaveGameTestSettings, USaveGame,
		KPROPERTY(MouseSensitivity),
		KPROPERTY(bInvertVerticalAxis),
		KPROPERTY(Culture),
		KPROPERTY(Presets),
		KPROPERTY(PendingCulture, CPF_Transient))
public:
	float MouseSensitivity = 1.0f;
	bool bInvertVerticalAxis = false;
	FString Culture = TEXT("en");
	TMap<FString, double> Presets;
	FString PendingCulture;
};

namespace
{
	// Builds repetitive text that compresses well. An entry takes 25 characters plus the digits of
	// its index, so 2000 entries make 50000 + 6890 = 56890 characters. The trailing commas do no
	// harm, since the container treats the payload as plain text.
	FString BigPayload()
	{
		FString Text;
		for (int32 Index = 0; Index < 2000; ++Index)
		{
			Text += FString::Printf(TEXT("{\"Entry\":%d,\"Name\":\"cell\"},"), Index);
		}
		return Text;
	}

	TArray<uint8> ReadBytes(const FString& Path)
	{
		TArray<uint8> Bytes;
		// The check is non-fatal because the fatal form of the macro cannot be used in a function
		// that returns a value.
		EXPECT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Path));
		return Bytes;
	}

	class SaveGameSlotTest : public ::testing::Test
	{
	protected:
		// Makes the class object exist before a load has to find it by the name stored in the
		// slot.
		void SetUp() override { USaveGameTestSettings::StaticClass(); }
		void TearDown() override { CollectGarbage(); }
		EngineTest::FTempProject Project;
	};
}

TEST(SaveGameFileTest, PayloadsRoundTripWithAndWithoutCompression)
{
	struct FCase
	{
		const char* Label;
		FString Payload;
		ESaveGameCompression Compression;
	};
	// The empty payload matters as an edge case: it must still encode to a file that decodes
	// successfully.
	const FCase Cases[] = {
		{"empty, zstd", FString(), ESaveGameCompression::Zstd},
		{"small, plain", TEXT("{\"a\":1}"), ESaveGameCompression::None},
		{"large, zstd", BigPayload(), ESaveGameCompression::Zstd},
		{"large, plain", BigPayload(), ESaveGameCompression::None},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		const TArray<uint8> Bytes = FSaveGameFile::Encode(Case.Payload, Case.Compression);
		FString Decoded;
		FString Error;
		ASSERT_TRUE(FSaveGameFile::Decode(Bytes, Decoded, &Error)) << *Error;
		// Comparing as standard strings makes every byte count, including letter case.
		EXPECT_EQ(Decoded.ToStdString(), Case.Payload.ToStdString());
	}
	// Compression really happens for repetitive data.
	EXPECT_LT(FSaveGameFile::Encode(BigPayload(), ESaveGameCompression::Zstd).Num(), BigPayload().Len() / 4);
}

TEST(SaveGameFileTest, DamagedFilesAreRefusedWithTheReason)
{
	const TArray<uint8> Good = FSaveGameFile::Encode(BigPayload());
	struct FCase
	{
		const char* Label;
		TArray<uint8> Bytes;
		const char* Expected;
	};
	// The header reaches past byte 20, as the size field changed further down starts at byte 24,
	// so this cut falls inside it.
	TArray<uint8> CutHeader = Good;
	CutHeader.SetNum(20);
	// Here the header is whole, but seven bytes of the payload it announces are missing.
	TArray<uint8> CutPayload = Good;
	CutPayload.SetNum(Good.Num() - 7);
	TArray<uint8> Flipped = Good;
	// The middle of the file lies in the payload. XOR with a non-zero mask is sure to change the
	// byte.
	Flipped[Good.Num() / 2] ^= 0x5A;
	TArray<uint8> Trailing = Good;
	Trailing.Add(0);
	TArray<uint8> NotASave = Good;
	NotASave[0] = 'X';
	TArray<uint8> FutureVersion = Good;
	// Byte 4 belongs to the format version, and the refusal must quote the number found there.
	FutureVersion[4] = 99;
	TArray<uint8> UnknownFlag = Good;
	// OR keeps the flags that are already set, so the unknown bit is the only difference from a
	// good file.
	UnknownFlag[8] |= 0x80;
	// The payload size is not covered by the checksum: a header that claims far more than the
	// compressed frame holds must not be believed.
	TArray<uint8> Inflated = Good;
	// This is the fourth byte of the size field. In little-endian order 0x20 there adds 536870912
	// to the true size of 56890, so the header claims roughly half a gigabyte.
	Inflated[24 + 3] = 0x20;
	// The expected texts also pin the order of the checks. An empty file is "not a save file"
	// rather than truncated, so the file kind is judged before the length, while a cut header with
	// the right start is truncated.
	const FCase Cases[] = {
		{"header cut short", CutHeader, "truncated"},
		{"payload cut short", CutPayload, "truncated"},
		{"a flipped payload byte", Flipped, "checksum"},
		{"bytes after the payload", Trailing, "corrupt"},
		{"another file kind", NotASave, "not a save file"},
		{"a newer format", FutureVersion, "unsupported save format version 99"},
		{"an unknown flag", UnknownFlag, "unknown header flags"},
		{"an inflated payload size", Inflated, "does not match the header's payload size"},
		{"an empty file", TArray<uint8>(), "not a save file"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// The marker text proves that a failed decode leaves the caller's payload as it was.
		FString Payload = TEXT("untouched");
		FString Error;
		EXPECT_FALSE(FSaveGameFile::Decode(Case.Bytes, Payload, &Error));
		EXPECT_TRUE(Error.Contains(Case.Expected)) << *Error;
		EXPECT_EQ(Payload.ToStdString(), "untouched");
	}
}

TEST(SaveGameFileTest, CrcMatchesTheStandardCheckValue)
{
	// The CRC-32 check value of "123456789".
	EXPECT_EQ(FSaveGameFile::Crc32("123456789", 9), 0xCBF43926u);
}

TEST_F(SaveGameSlotTest, ASlotRoundTripsItsClassAndReflectedProperties)
{
	USaveGameTestSettings* Settings = Cast<USaveGameTestSettings>(UGameplayStatics::CreateSaveGameObject(USaveGameTestSettings::StaticClass()));
	ASSERT_NE(Settings, nullptr);
	// The values set here differ from the member defaults, so finding them again after the load
	// cannot be a coincidence.
	Settings->MouseSensitivity = 2.5f;
	Settings->bInvertVerticalAxis = true;
	Settings->Culture = TEXT("de-DE");
	Settings->Presets.Add(TEXT("Slow"), 0.25);
	Settings->PendingCulture = TEXT("fr");
	EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(TEXT("SharedGameSettings"), 0));
	ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Settings, TEXT("SharedGameSettings"), 0));
	// For user 0 the file name is the bare slot name, without any index in it.
	EXPECT_TRUE(FPaths::FileExists(FSaveGameFile::GetSaveGamesDir() + TEXT("SharedGameSettings.sav")));
	EXPECT_TRUE(UGameplayStatics::DoesSaveGameExist(TEXT("SharedGameSettings"), 0));
	EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(TEXT("SharedGameSettings"), 1));

	USaveGameTestSettings* Loaded = Cast<USaveGameTestSettings>(UGameplayStatics::LoadGameFromSlot(TEXT("SharedGameSettings"), 0));
	ASSERT_NE(Loaded, nullptr);
	// The original is still alive, so a distinct object is needed to show that the values came
	// from disk.
	EXPECT_NE(Loaded, Settings);
	EXPECT_FLOAT_EQ(Loaded->MouseSensitivity, 2.5f);
	EXPECT_TRUE(Loaded->bInvertVerticalAxis);
	EXPECT_EQ(Loaded->Culture, TEXT("de-DE"));
	ASSERT_NE(Loaded->Presets.Find(TEXT("Slow")), nullptr);
	EXPECT_DOUBLE_EQ(*Loaded->Presets.Find(TEXT("Slow")), 0.25);
	// Transient members are not part of the slot.
	EXPECT_TRUE(Loaded->PendingCulture.IsEmpty());

	EXPECT_TRUE(UGameplayStatics::DeleteGameInSlot(TEXT("SharedGameSettings"), 0));
	EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(TEXT("SharedGameSettings"), 0));
	// A missing slot loads as null, the same answer a damaged one gives.
	EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(TEXT("SharedGameSettings"), 0), nullptr);
}

TEST_F(SaveGameSlotTest, UserIndicesHaveSeparateSlots)
{
	USaveGameTestSettings* First = Cast<USaveGameTestSettings>(UGameplayStatics::CreateSaveGameObject(USaveGameTestSettings::StaticClass()));
	USaveGameTestSettings* Second = Cast<USaveGameTestSettings>(UGameplayStatics::CreateSaveGameObject(USaveGameTestSettings::StaticClass()));
	First->Culture = TEXT("first");
	Second->Culture = TEXT("second");
	ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(First, TEXT("Slot"), 0));
	// Index 2 is used without index 1, so user indices need not be contiguous.
	ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Second, TEXT("Slot"), 2));
	EXPECT_EQ(Cast<USaveGameTestSettings>(UGameplayStatics::LoadGameFromSlot(TEXT("Slot"), 0))->Culture, TEXT("first"));
	EXPECT_EQ(Cast<USaveGameTestSettings>(UGameplayStatics::LoadGameFromSlot(TEXT("Slot"), 2))->Culture, TEXT("second"));
	// A negative user index is refused even though the object and the slot name are fine.
	EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(First, TEXT("Slot"), -1));
}

TEST_F(SaveGameSlotTest, SlotNamesCannotLeaveTheSaveFolder)
{
	USaveGame* SaveGame = UGameplayStatics::CreateSaveGameObject(USaveGameTestSettings::StaticClass());
	// The list covers parent folders, subfolders with either separator, an absolute path, an empty
	// name and a control character.
	const TCHAR* BadNames[] = {TEXT(".."), TEXT("../Escaped"), TEXT("../../Config/DefaultGame"), TEXT("Sub/Slot"),
		TEXT("Sub\\Slot"), TEXT("/tmp/abs"), TEXT(""), TEXT("bad\nname")};
	for (const TCHAR* Name : BadNames)
	{
		SCOPED_TRACE(Name);
		FScopedLogCapture Capture;
		// Saving, loading, checking and deleting each have to refuse the name, since any one of
		// them could otherwise reach a file elsewhere.
		EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(SaveGame, Name, 0));
		EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(Name, 0), nullptr);
		EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(Name, 0));
		EXPECT_FALSE(UGameplayStatics::DeleteGameInSlot(Name, 0));
	}
	// Nothing was written anywhere.
	const std::filesystem::path Root(FPaths::ProjectDir().ToStdString());
	// The walk covers the whole project and not just the save folder, because a name like
	// "../Escaped" would land beside that folder.
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
	{
		EXPECT_NE(Entry.path().extension(), ".sav") << Entry.path();
	}
	// An absolute name would end up outside the project, where the walk above does not look.
	EXPECT_FALSE(std::filesystem::exists("/tmp/abs.sav"));
}

TEST_F(SaveGameSlotTest, AFailedOrInterruptedSaveKeepsThePreviousSlot)
{
	USaveGameTestSettings* Settings = Cast<USaveGameTestSettings>(UGameplayStatics::CreateSaveGameObject(USaveGameTestSettings::StaticClass()));
	Settings->Culture = TEXT("kept");
	ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Settings, TEXT("Slot"), 0));
	FString Path;
	ASSERT_TRUE(UGameplayStatics::GetSaveGameSlotPath(TEXT("Slot"), 0, Path));

	// A crash between writing and renaming leaves a half-written temporary file beside the slot.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("KSAV half"), *(Path + TEXT(".tmp.4242.0"))));
	// A save that fails before anything is renamed: a string that is not valid UTF-8 cannot be written.
	Settings->Culture = FString(std::string("\xC3\x28", 2));
	{
		FScopedLogCapture Capture;
		// The byte 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so
		// the text is invalid and the save must report failure.
		EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(Settings, TEXT("Slot"), 0));
	}
	// The load has to ignore the temporary file beside the slot and find the contents of the
	// first, successful save.
	USaveGameTestSettings* Loaded = Cast<USaveGameTestSettings>(UGameplayStatics::LoadGameFromSlot(TEXT("Slot"), 0));
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Loaded->Culture, TEXT("kept"));
}

TEST_F(SaveGameSlotTest, DamagedSlotsLoadAsNothingAndStayOnDisk)
{
	USaveGame* SaveGame = UGameplayStatics::CreateSaveGameObject(USaveGameTestSettings::StaticClass());
	ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(SaveGame, TEXT("Slot"), 0));
	FString Path;
	ASSERT_TRUE(UGameplayStatics::GetSaveGameSlotPath(TEXT("Slot"), 0, Path));
	TArray<uint8> Bytes = ReadBytes(Path);
	Bytes.SetNum(Bytes.Num() - 3);
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Path));
	{
		FScopedLogCapture Capture;
		EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(TEXT("Slot"), 0), nullptr);
		EXPECT_TRUE(Capture.Contains(TEXT("truncated")));
	}
	// A failed load must not delete the file, so the damaged data is still there afterwards.
	EXPECT_TRUE(FPaths::FileExists(Path));

	// A slot whose class this program does not know.
	ASSERT_TRUE(FSaveGameFile::WriteFile(Path, TEXT("{\"SaveGameClass\":\"/Script/KestruneGame.NoSuchSave\",\"Properties\":{}}")));
	{
		FScopedLogCapture Capture;
		// The file was rewritten as a valid container, so the failure comes from looking up the
		// class and not from the earlier damage.
		EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(TEXT("Slot"), 0), nullptr);
		EXPECT_TRUE(Capture.Contains(TEXT("NoSuchSave")));
	}
	// A property of the wrong type refuses the whole slot.
	ASSERT_TRUE(FSaveGameFile::WriteFile(Path,
		TEXT("{\"SaveGameClass\":\"/Script/KestruneGame.SaveGameTestSettings\",\"Properties\":{\"MouseSensitivity\":\"fast\"}}")));
	{
		FScopedLogCapture Capture;
		// MouseSensitivity is a float and the slot holds the text "fast". The result is null, not
		// an object with that one property left at its default.
		EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(TEXT("Slot"), 0), nullptr);
		EXPECT_TRUE(Capture.Contains(TEXT("MouseSensitivity")));
	}
}
