// The game's save objects: the game object's world seed and map id, its load once the voxel world is
// ready, and the local player's fog of war as a real "FogOfWar.png" beside its record.
#include "Core/Logging/LogCapture.h"
#include "CoreFramework/Session/FrameworkEngine.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GXFogOfWar/GX_FogOfWarSubsystem.h"
#include "GXWorldSeed/GXWorldSeed.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/Save/GX_GameLocalPlayerSaveLoadObject.h"
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using CoreFrameworkTest::FFrameworkEngine;

namespace
{
	// Each round trip here is proved with two save objects of one name: the first writes the
	// files, and the second, which shares only the name and the save subsystem with it, reads
	// them. Values that live outside the objects, the global seed and the world's fog, are changed
	// between save and load, so that a match can only come from disk. The save folder is removed
	// when a test ends, as the files would otherwise outlive the engine that wrote them. The PNG
	// encoder and decoder are static functions, so the last two tests call them without an engine
	// or a world.
	template <class T>
	T* MakeSaveObject(FFrameworkEngine& Engine, const TCHAR* Name)
	{
		UGX_SaveSubsystem* Saves = Engine.GetGameInstance()->GetSubsystem<UGX_SaveSubsystem>();
		T* Object = NewObject<T>(Saves);
		Object->Initialize(Name, nullptr, FString());
		return Object;
	}

	// Only files go; the object itself stays usable. Objects of one name read the same folder, so
	// removing it through one of them covers the others.
	void RemoveSaveFolder(const UGX_SaveLoadObject* Object)
	{
		const FString Folder = Object->GetSaveFolderPath();
		if (!Folder.IsEmpty())
		{
			std::filesystem::remove_all(std::string(*Folder));
		}
	}
}

TEST(GX_GameSaveLoadObject, SavesTheWorldSeedAndTheMapAndReadsThemBack)
{
	FFrameworkEngine Engine;
	ASSERT_NE(Engine.HostNewGame(1), nullptr);
	GGX_WorldSeed = 777;
	UGX_GameSaveLoadObject* Saved = MakeSaveObject<UGX_GameSaveLoadObject>(Engine, TEXT("SeedAndMap"));
	RemoveSaveFolder(Saved);
	ASSERT_TRUE(Saved->Save(true)) << *Saved->GetLastError();
	EXPECT_EQ(Saved->GetWorldSeed(), 777);
	EXPECT_EQ(Saved->GetMapAssetId().ToString(), FString(TEXT("Map:Sandbox")));

	// With the global at zero, a seed of 777 in the second object must have been read from the
	// file.
	GGX_WorldSeed = 0;
	UGX_GameSaveLoadObject* Loaded = MakeSaveObject<UGX_GameSaveLoadObject>(Engine, TEXT("SeedAndMap"));
	ASSERT_TRUE(Loaded->DeserializeSaveLoadObject()) << *Loaded->GetLastError();
	EXPECT_EQ(Loaded->GetWorldSeed(), 777);
	EXPECT_EQ(Loaded->GetMapAssetId(), Saved->GetMapAssetId());
	// The text form joins type and name with a colon; this checks that the type is also read back
	// as a part of its own.
	EXPECT_EQ(Loaded->GetMapAssetId().PrimaryAssetType, FPrimaryAssetType(FName(TEXT("Map"))));
	RemoveSaveFolder(Saved);
}

TEST(GX_GameSaveLoadObject, LoadsOnlyWhenAVoxelWorldIsReady)
{
	FFrameworkEngine Engine;
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	GGX_WorldSeed = 5;
	UGX_GameSaveLoadObject* Saved = MakeSaveObject<UGX_GameSaveLoadObject>(Engine, TEXT("VoxelReady"));
	// The record exists before any of the calls below, so a false HasSerializedData means that no
	// load was done, not that there was nothing to load.
	ASSERT_TRUE(Saved->Save(true));

	UGX_GameSaveLoadObject* Waiting = MakeSaveObject<UGX_GameSaveLoadObject>(Engine, TEXT("VoxelReady"));
	EXPECT_FALSE(Waiting->HasSerializedData());
	Waiting->OnVoxelWorldReady(nullptr);
	EXPECT_FALSE(Waiting->HasSerializedData());
	// A destroyed actor is still a non-null pointer, so this case shows that the check looks
	// further than null.
	AActor* Destroyed = World->SpawnActor<AActor>();
	ASSERT_TRUE(Destroyed->Destroy());
	Waiting->OnVoxelWorldReady(Destroyed);
	EXPECT_FALSE(Waiting->HasSerializedData());
	// A plain AActor is accepted: the actor has to be alive, but it needs no voxel class.
	AActor* VoxelWorld = World->SpawnActor<AActor>();
	Waiting->OnVoxelWorldReady(VoxelWorld);
	EXPECT_TRUE(Waiting->HasSerializedData());
	EXPECT_EQ(Waiting->GetWorldSeed(), 5);
	RemoveSaveFolder(Saved);
}

TEST(GX_GameLocalPlayerSaveLoadObject, WritesTheFogOfWarAsAPngInItsFolderAndReadsItBack)
{
	FFrameworkEngine Engine;
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	UGX_FogOfWarSubsystem* Fog = World->GetSubsystem<UGX_FogOfWarSubsystem>();
	ASSERT_NE(Fog, nullptr);
	TArray<uint8> Pattern;
	for (int32 Index = 0; Index < 32 * 32; ++Index)
	{
		// 37 and 256 have no common factor, so the 1024 cells run through all 256 byte values four
		// times (index 7 gives 259 % 256 = 3). Neighbouring cells always differ, so an image
		// shifted by one cell would not compare equal.
		Pattern.Add(uint8((Index * 37) % 256));
	}
	ASSERT_TRUE(Fog->SetTexture(32, Pattern));

	UGX_GameLocalPlayerSaveLoadObject* Player = MakeSaveObject<UGX_GameLocalPlayerSaveLoadObject>(Engine, TEXT("PlayerOne"));
	RemoveSaveFolder(Player);
	ASSERT_TRUE(Player->Save(true)) << *Player->GetLastError();
	const FString PngPath = Player->GetFogOfWarPath();
	ASSERT_FALSE(PngPath.IsEmpty());
	// The file name is appended to the folder path as it stands, so that path must bring its own
	// trailing separator.
	EXPECT_EQ(PngPath, Player->GetSaveFolderPath() + TEXT("FogOfWar.png"));
	std::ifstream File(std::string(*PngPath), std::ios::binary);
	ASSERT_TRUE(File.good());
	char Signature[8] = {};
	File.read(Signature, 8);
	// These eight bytes open every PNG file. Both strings are built with an explicit length, so
	// the comparison covers all eight.
	EXPECT_EQ(std::string(Signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
	TArray<uint8> Bytes;
	ASSERT_TRUE(Player->ReadSideFile(TEXT("FogOfWar.png"), Bytes));
	int32 Size = 0;
	TArray<uint8> Decoded;
	FString Error;
	ASSERT_TRUE(UGX_FogOfWarSubsystem::DecodePng(Bytes, Size, Decoded, Error)) << *Error;
	EXPECT_EQ(Size, 32);
	EXPECT_EQ(Decoded, Pattern);

	// Loading the player's save puts the image back into the world's fog.
	TArray<uint8> Zeros;
	// The size differs as well as the values: a load that left the fog alone would be seen as 16
	// instead of 32.
	Zeros.SetNumZeroed(16 * 16);
	ASSERT_TRUE(Fog->SetTexture(16, Zeros));
	UGX_GameLocalPlayerSaveLoadObject* Reloaded = MakeSaveObject<UGX_GameLocalPlayerSaveLoadObject>(Engine, TEXT("PlayerOne"));
	ASSERT_TRUE(Reloaded->Load()) << *Reloaded->GetLastError();
	EXPECT_EQ(Fog->GetTextureSize(), 32);
	EXPECT_EQ(Fog->GetTexture(), Pattern);

	// A damaged image is reported and leaves the fog as it is.
	ASSERT_TRUE(Player->WriteSideFile(TEXT("FogOfWar.png"), TArray<uint8>({0x89, 'P', 'N', 'G', 1, 2, 3})));
	ASSERT_TRUE(Fog->SetTexture(16, Zeros));
	FScopedLogCapture Capture(false);
	// A bad fog image does not fail the load as a whole; it only shows up as the logged error
	// counted next.
	EXPECT_TRUE(Reloaded->Load());
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error, TEXT("FogOfWar.png was not loaded")), 1);
	EXPECT_EQ(Fog->GetTextureSize(), 16);
	RemoveSaveFolder(Player);
}

TEST(GX_FogOfWarSubsystem, RefusesImagesThatAreNotSquareOrTooLarge)
{
	TArray<uint8> Png;
	TArray<uint8> Values;
	Values.SetNumZeroed(4 * 4);
	ASSERT_TRUE(UGX_FogOfWarSubsystem::EncodePng(4, Values, Png));
	int32 Size = 0;
	TArray<uint8> Decoded;
	FString Error;
	EXPECT_TRUE(UGX_FogOfWarSubsystem::DecodePng(Png, Size, Decoded, Error));
	EXPECT_FALSE(UGX_FogOfWarSubsystem::DecodePng(TArray<uint8>(), Size, Decoded, Error));
	EXPECT_FALSE(UGX_FogOfWarSubsystem::EncodePng(4, TArray<uint8>({1, 2, 3}), Png));
	// A side of 0 agrees with its empty array (0 * 0 = 0 values), so this refusal is about the
	// size and not about a wrong count as in the line above.
	EXPECT_FALSE(UGX_FogOfWarSubsystem::EncodePng(0, TArray<uint8>(), Png));
}

TEST(GX_FogOfWarSubsystem, ReadsPngOnly)
{
	// Samples with zero bytes are passed as views with an explicit length, since a plain C string
	// would end at the first zero. The HDR text has none and goes without.
	const auto Bytes = [](std::string_view Text)
	{
		TArray<uint8> Out;
		for (const char Char : Text)
		{
			Out.Add(uint8(Char));
		}
		return Out;
	};
	struct FCase
	{
		const char* Label;
		TArray<uint8> File;
	};
	// Files that other image decoders would take; a 2x2 image each.
	const FCase Cases[] = {
		{"16-bit PNM", Bytes(std::string_view("P6 2 2 275\n\x01\x02\x03\x04", 15))},
		{"8-bit PGM", Bytes(std::string_view("P5 2 2 255\n\x01\x02\x03\x04", 15))},
		{"BMP", Bytes(std::string_view("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x08\0", 30))},
		{"GIF", Bytes(std::string_view("GIF89a\x02\0\x02\0\0\0\0", 13))},
		{"JPEG", Bytes(std::string_view("\xff\xd8\xff\xe0\0\x10JFIF\0", 11))},
		{"PSD", Bytes(std::string_view("8BPS\0\x01\0\0\0\0\0\0\0\x01\0\0\0\x02\0\0\0\x02\0\x08\0\x01", 26))},
		{"HDR", Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n")},
		{"PNG signature cut short", Bytes(std::string_view("\x89PNG\r\n", 6))},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// No image has a side of -1, so finding it again afterwards shows that a refused file
		// leaves Size unwritten.
		int32 Size = -1;
		TArray<uint8> Decoded;
		FString Error;
		EXPECT_FALSE(UGX_FogOfWarSubsystem::DecodePng(Case.File, Size, Decoded, Error));
		EXPECT_EQ(Error, TEXT("not a PNG image"));
		EXPECT_EQ(Size, -1);
	}

	// A PNG that is square decodes to one value per cell, whatever its pixel format.
	TArray<uint8> Values;
	for (int32 Index = 0; Index < 3 * 3; ++Index)
	{
		Values.Add(uint8(Index * 20));
	}
	TArray<uint8> Png;
	ASSERT_TRUE(UGX_FogOfWarSubsystem::EncodePng(3, Values, Png));
	int32 Size = 0;
	TArray<uint8> Decoded;
	FString Error;
	ASSERT_TRUE(UGX_FogOfWarSubsystem::DecodePng(Png, Size, Decoded, Error)) << *Error;
	EXPECT_EQ(Size, 3);
	EXPECT_EQ(Decoded, Values);
	// Its pixel data cut off, or one byte of it changed, is an error, not a texture.
	TArray<uint8> Cut = Png;
	// A PNG ends with a 12-byte IEND chunk, so cutting 16 bytes also takes the four checksum bytes
	// of the chunk before it.
	Cut.SetNum(Png.Num() - 16);
	EXPECT_FALSE(UGX_FogOfWarSubsystem::DecodePng(Cut, Size, Decoded, Error));
	TArray<uint8> Flipped = Png;
	// Counted from the end, 12 bytes of IEND and 4 of checksum put this byte four from the end of
	// the previous chunk's data. One flipped bit leaves the signature and all lengths right, so
	// only a check of the content can notice it.
	Flipped[Png.Num() - 20] ^= 0x10;
	EXPECT_FALSE(UGX_FogOfWarSubsystem::DecodePng(Flipped, Size, Decoded, Error));
	EXPECT_TRUE(Error.Contains(TEXT("damaged"))) << *Error;
}
