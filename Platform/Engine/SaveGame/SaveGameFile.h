// The container of every save file: a fixed header followed by the payload (the JSON text of the
// record, optionally zstd-compressed), and the save-folder rules that keep names from outside inside
// Saved/SaveGames/.
//
// Header, little-endian, 32 bytes:
//   0  magic "KSAV"
//   4  uint32 format version (CurrentVersion)
//   8  uint32 flags (bit 0: payload is zstd-compressed)
//   12 uint32 CRC-32 (IEEE) of the stored payload bytes
//   16 uint64 stored payload size in bytes
//   24 uint64 payload size once decompressed
// The file ends right after the payload: a shorter file is truncated, a longer one is corrupt.
//
// Writes go through FFileHelper, which replaces the file atomically, so a failed or interrupted save
// leaves the previous file as it was. Any thread; nothing here keeps state.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

enum class ESaveGameCompression : uint8
{
	None,
	Zstd,
};

class FSaveGameFile
{
public:
	static constexpr uint32 Magic = 0x5641534Bu; // "KSAV" read as a little-endian uint32
	static constexpr uint32 CurrentVersion = 1;
	static constexpr int32 HeaderSize = 32;
	static constexpr uint32 FlagZstd = 1u << 0;
	// Refuses to inflate a payload beyond this, whatever the header claims.
	static constexpr uint64 MaxPayloadSize = 1ull << 30;
	// The extension of record files.
	static constexpr const TCHAR* Extension = TEXT(".sav");

	// The whole file for Payload.
	static TArray<uint8> Encode(const FString& Payload, ESaveGameCompression Compression = ESaveGameCompression::Zstd);
	// The payload of a whole file; false with OutError saying what is wrong (not a save file, an
	// unknown version, truncated, corrupt).
	static bool Decode(const TArray<uint8>& Bytes, FString& OutPayload, FString* OutError = nullptr);

	// Encodes and writes atomically; false (and the old file untouched) on failure.
	static bool WriteFile(const FString& Path, const FString& Payload, FString* OutError = nullptr,
		ESaveGameCompression Compression = ESaveGameCompression::Zstd);
	// Reads and decodes; the error names the file.
	static bool ReadFile(const FString& Path, FString& OutPayload, FString* OutError = nullptr);

	// <Project>/Saved/SaveGames/
	static FString GetSaveGamesDir();
	// A slot, folder or file name from outside: a plain file name (no separators, no "..", no control
	// characters, not empty, not too long). OutError says why not.
	static bool IsValidSaveName(const FString& Name, FString* OutError = nullptr);

	// CRC-32 (IEEE 802.3) of Size bytes.
	static uint32 Crc32(const void* Data, int64 Size);
};
