/*
 * Packs a text payload into a binary container with a checksum and optional zstd compression, and
 * unpacks it after checking it. The header holds 32-bit magic, version, flags and checksum at
 * offsets 0, 4, 8 and 12, then the 64-bit stored and original sizes at 16 and 24; the stored bytes
 * follow at HeaderSize. Encode and Decode must agree on this layout, so a change to one needs the
 * other. WriteFile and ReadFile add the disk access and put the path into the error text.
 */
#include "Engine/SaveGame/SaveGameFile.h"

#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"

#include <zstd.h>

#include <array>
#include <cstring>

namespace
{
	// Shifting gives little-endian bytes on every host: 0x01020304 is stored as 04 03 02 01.
	void PutU32(uint8* Out, uint32 Value)
	{
		for (int32 Index = 0; Index < 4; ++Index)
		{
			Out[Index] = uint8(Value >> (8 * Index));
		}
	}
	void PutU64(uint8* Out, uint64 Value)
	{
		for (int32 Index = 0; Index < 8; ++Index)
		{
			Out[Index] = uint8(Value >> (8 * Index));
		}
	}
	uint32 GetU32(const uint8* In)
	{
		uint32 Value = 0;
		for (int32 Index = 0; Index < 4; ++Index)
		{
			Value |= uint32(In[Index]) << (8 * Index);
		}
		return Value;
	}
	uint64 GetU64(const uint8* In)
	{
		uint64 Value = 0;
		for (int32 Index = 0; Index < 8; ++Index)
		{
			// The cast widens the byte before the shift; as a plain int, shifts of 32 and more
			// would be undefined.
			Value |= uint64(In[Index]) << (8 * Index);
		}
		return Value;
	}

	const std::array<uint32, 256>& CrcTable()
	{
		// Built once, on first use; initialization of a local static is thread-safe, which matters
		// because background saves and loads reach it too.
		static const std::array<uint32, 256> Table = []
		{
			std::array<uint32, 256> Result{};
			for (uint32 Index = 0; Index < 256; ++Index)
			{
				uint32 Crc = Index;
				for (int32 Bit = 0; Bit < 8; ++Bit)
				{
					// Reflected CRC-32, lowest bit first. Index 128 is shifted down to 1 in seven
					// steps, and the eighth turns it into 0xEDB88320, so that is entry 128.
					Crc = (Crc & 1u) ? (0xEDB88320u ^ (Crc >> 1)) : (Crc >> 1);
				}
				Result[Index] = Crc;
			}
			return Result;
		}();
		return Table;
	}

	void SetError(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
	}
}

uint32 FSaveGameFile::Crc32(const void* Data, int64 Size)
{
	const std::array<uint32, 256>& Table = CrcTable();
	const uint8* Bytes = static_cast<const uint8*>(Data);
	// Starting from all ones makes leading zero bytes count. With no input, the final inversion
	// gives 0.
	uint32 Crc = 0xFFFFFFFFu;
	for (int64 Index = 0; Index < Size; ++Index)
	{
		Crc = Table[(Crc ^ Bytes[Index]) & 0xFFu] ^ (Crc >> 8);
	}
	return Crc ^ 0xFFFFFFFFu;
}

TArray<uint8> FSaveGameFile::Encode(const FString& Payload, ESaveGameCompression Compression)
{
	const std::string& Raw = Payload.ToStdString();
	std::string Stored;
	uint32 Flags = 0;
	if (Compression == ESaveGameCompression::Zstd)
	{
		// compressBound is the worst-case size, so compression does not fail for lack of room; the
		// string is cut to the real length afterwards.
		Stored.resize(ZSTD_compressBound(Raw.size()));
		const size_t Written = ZSTD_compress(Stored.data(), Stored.size(), Raw.data(), Raw.size(), 3);
		if (!ZSTD_isError(Written))
		{
			Stored.resize(Written);
			// Set only when compression worked. After a failure the original bytes are stored
			// without the flag, and Decode, which goes by the flag, still reads them.
			Flags |= FlagZstd;
		}
		else
		{
			Stored = Raw;
		}
	}
	else
	{
		Stored = Raw;
	}

	TArray<uint8> Bytes;
	Bytes.SetNum(HeaderSize + int32(Stored.size()));
	uint8* Out = Bytes.GetData();
	PutU32(Out + 0, Magic);
	PutU32(Out + 4, CurrentVersion);
	PutU32(Out + 8, Flags);
	// Covers the stored bytes, not the original text, so Decode can detect damage before it runs
	// the decompressor.
	PutU32(Out + 12, Crc32(Stored.data(), int64(Stored.size())));
	PutU64(Out + 16, uint64(Stored.size()));
	PutU64(Out + 24, uint64(Raw.size()));
	if (!Stored.empty())
	{
		std::memcpy(Out + HeaderSize, Stored.data(), Stored.size());
	}
	return Bytes;
}

bool FSaveGameFile::Decode(const TArray<uint8>& Bytes, FString& OutPayload, FString* OutError)
{
	const uint64 FileSize = uint64(Bytes.Num());
	// Four bytes are enough to tell a foreign file from a save file that was cut short, which gets
	// its own message below.
	if (FileSize < 4 || GetU32(Bytes.GetData()) != Magic)
	{
		SetError(OutError, TEXT("not a save file (no save header)"));
		return false;
	}
	// From here on the fixed header offsets lie inside the array, and the subtraction for
	// Available cannot wrap below zero.
	if (FileSize < uint64(HeaderSize))
	{
		SetError(OutError, FString::Printf(TEXT("truncated: %llu bytes, shorter than the %d-byte header"),
			static_cast<unsigned long long>(FileSize), HeaderSize));
		return false;
	}
	const uint8* In = Bytes.GetData();
	const uint32 Version = GetU32(In + 4);
	// Only an exact match is read, so raising CurrentVersion shuts out existing files unless
	// Decode learns to read them.
	if (Version != CurrentVersion)
	{
		SetError(OutError, FString::Printf(TEXT("unsupported save format version %u (this build reads version %u)"),
			Version, CurrentVersion));
		return false;
	}
	const uint32 Flags = GetU32(In + 8);
	if ((Flags & ~FlagZstd) != 0)
	{
		SetError(OutError, FString::Printf(TEXT("corrupt: unknown header flags 0x%x"), Flags));
		return false;
	}
	const uint32 Checksum = GetU32(In + 12);
	const uint64 StoredSize = GetU64(In + 16);
	const uint64 RawSize = GetU64(In + 24);
	const uint64 Available = FileSize - uint64(HeaderSize);
	// Comparing with what is left, rather than adding the header size to StoredSize, avoids
	// overflow on a huge value. With 100 bytes after the header, an announced 120 is truncated,
	// and 90 leaves 10 too many.
	if (StoredSize > Available)
	{
		SetError(OutError, FString::Printf(TEXT("truncated: the header announces %llu payload bytes, the file holds %llu"),
			static_cast<unsigned long long>(StoredSize), static_cast<unsigned long long>(Available)));
		return false;
	}
	if (StoredSize < Available)
	{
		SetError(OutError, FString::Printf(TEXT("corrupt: %llu bytes beyond the announced payload"),
			static_cast<unsigned long long>(Available - StoredSize)));
		return false;
	}
	const uint8* Stored = In + HeaderSize;
	// The sizes are known to match by now, so the checksum stays within the array.
	if (Crc32(Stored, int64(StoredSize)) != Checksum)
	{
		SetError(OutError, TEXT("corrupt: checksum mismatch"));
		return false;
	}
	// Checked before RawSize is used for an allocation. The checksum does not cover the header, so
	// a damaged size can get this far.
	if (RawSize > MaxPayloadSize)
	{
		SetError(OutError, FString::Printf(TEXT("corrupt: payload size %llu is beyond the limit"),
			static_cast<unsigned long long>(RawSize)));
		return false;
	}

	std::string Raw;
	if (Flags & FlagZstd)
	{
		// The frame states its own size; a header that disagrees is not trusted with an allocation.
		const unsigned long long FrameSize = ZSTD_getFrameContentSize(Stored, size_t(StoredSize));
		// Zstd reports an unknown size or a bad frame as one of the two largest 64-bit values, so
		// those cases fail this comparison too.
		if (FrameSize != RawSize)
		{
			SetError(OutError, TEXT("corrupt: the compressed payload does not match the header's payload size"));
			return false;
		}
		Raw.resize(size_t(RawSize));
		const size_t Written = ZSTD_decompress(Raw.data(), Raw.size(), Stored, size_t(StoredSize));
		if (ZSTD_isError(Written))
		{
			SetError(OutError, FString::Printf(TEXT("corrupt: the compressed payload does not decompress (%s)"),
				ZSTD_getErrorName(Written)));
			return false;
		}
		if (Written != RawSize)
		{
			SetError(OutError, FString::Printf(TEXT("corrupt: the payload decompresses to %llu bytes, the header says %llu"),
				static_cast<unsigned long long>(Written), static_cast<unsigned long long>(RawSize)));
			return false;
		}
	}
	else
	{
		if (StoredSize != RawSize)
		{
			SetError(OutError, TEXT("corrupt: stored and payload sizes differ for an uncompressed payload"));
			return false;
		}
		Raw.assign(reinterpret_cast<const char*>(Stored), size_t(StoredSize));
	}
	// Assigned only after the last check, so a refused file leaves the caller's string as it was.
	OutPayload = FString(std::move(Raw));
	return true;
}

bool FSaveGameFile::WriteFile(const FString& Path, const FString& Payload, FString* OutError, ESaveGameCompression Compression)
{
	// The limit is the one Decode applies, so a payload that could not be read back is refused
	// before the file is touched.
	if (uint64(Payload.Len()) > MaxPayloadSize)
	{
		SetError(OutError, FString::Printf(TEXT("'%s' not written: the payload of %d bytes is beyond the limit"), *Path, Payload.Len()));
		return false;
	}
	const TArray<uint8> Bytes = Encode(Payload, Compression);
	if (!FFileHelper::SaveArrayToFile(Bytes, *Path))
	{
		SetError(OutError, FString::Printf(TEXT("'%s' could not be written"), *Path));
		return false;
	}
	return true;
}

bool FSaveGameFile::ReadFile(const FString& Path, FString& OutPayload, FString* OutError)
{
	if (!FPaths::FileExists(Path))
	{
		SetError(OutError, FString::Printf(TEXT("'%s' does not exist"), *Path));
		return false;
	}
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *Path))
	{
		SetError(OutError, FString::Printf(TEXT("'%s' could not be read"), *Path));
		return false;
	}
	FString Reason;
	// Decode knows nothing of files, so the path is added to its reason here.
	if (!Decode(Bytes, OutPayload, &Reason))
	{
		SetError(OutError, FString::Printf(TEXT("'%s': %s"), *Path, *Reason));
		return false;
	}
	return true;
}

FString FSaveGameFile::GetSaveGamesDir()
{
	return FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("SaveGames/"));
}

bool FSaveGameFile::IsValidSaveName(const FString& Name, FString* OutError)
{
	FString Reason;
	// CheckRequest and GetSaveGameSlotPath both come through here, so loading and saving accept
	// the same names.
	if (!FPaths::IsValidPlainFileName(Name, &Reason))
	{
		SetError(OutError, FString::Printf(TEXT("invalid save name '%s': %s"), *Name, *Reason));
		return false;
	}
	return true;
}
