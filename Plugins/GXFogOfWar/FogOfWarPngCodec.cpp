/*
 * Reads and writes single-channel PNG images in memory through stb. DecodeGrey runs the checks
 * from cheap to costly: ReadSize parses the header, HasSoundChunks walks the chunks and their
 * checksums, the side limit is applied, and only then does stb decompress the pixels. EncodeGrey
 * goes the other way, with AppendBytes collecting stb's output in the caller's array.
 */
#include "GXFogOfWar/FogOfWarPngCodec.h"

#include "Engine/SaveGame/SaveGameFile.h"

#include <cstring>

// stb is compiled here, static to this file, for PNG only and without file access.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Far beyond any fog texture, small enough that width x height x channels cannot overflow.
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO

// Warnings are off for this file (CMakeLists.txt): stb is not written for our warning set.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace
{
	constexpr uint8 PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

	void AppendBytes(void* Context, void* Data, int Size)
	{
		// Context is the array that EncodeGrey passes as &OutPng. Bytes go after its present
		// content, which is why EncodeGrey empties it first.
		TArray<uint8>& Out = *static_cast<TArray<uint8>*>(Context);
		const int32 Start = Out.Num();
		Out.SetNumUninitialized(Start + Size);
		std::memcpy(Out.GetData() + Start, Data, size_t(Size));
	}
}

bool FogOfWarPngCodec::HasPngSignature(const TArray<uint8>& Bytes)
{
	return Bytes.Num() >= int32(sizeof(PngSignature)) && std::memcmp(Bytes.GetData(), PngSignature, sizeof(PngSignature)) == 0;
}

bool FogOfWarPngCodec::HasSoundChunks(const TArray<uint8>& Bytes)
{
	if (!HasPngSignature(Bytes))
	{
		return false;
	}
	// PNG stores its numbers with the highest byte first: 00 00 00 0D reads as 13. The caller must
	// make sure that four bytes remain at At.
	const auto ReadU32 = [&Bytes](int64 At)
	{
		return (uint32(Bytes[int32(At)]) << 24) | (uint32(Bytes[int32(At + 1)]) << 16) | (uint32(Bytes[int32(At + 2)]) << 8)
			| uint32(Bytes[int32(At + 3)]);
	};
	int64 At = int64(sizeof(PngSignature));
	bool bFirst = true;
	// Twelve bytes is the smallest chunk: four each for length, type and checksum, with no data.
	// In a 45-byte file holding only IHDR and IEND, IHDR starts at 8 and has 45 - 8 - 12 = 25
	// bytes to spare for its 13; the next chunk starts at 8 + 12 + 13 = 33 and ends exactly at 45.
	while (At + 12 <= Bytes.Num())
	{
		const int64 Length = ReadU32(At);
		if (Length > int64(Bytes.Num()) - At - 12)
		{
			return false;
		}
		const uint8* Type = Bytes.GetData() + At + 4;
		const bool bHeader = std::memcmp(Type, "IHDR", 4) == 0;
		// The one comparison refuses both a first chunk that is not IHDR and a second IHDR later
		// on.
		if (bFirst != bHeader || (bHeader && Length != 13))
		{
			return false;
		}
		// stb reads an empty image-data chunk into no buffer at all.
		if (std::memcmp(Type, "IDAT", 4) == 0 && Length == 0)
		{
			return false;
		}
		// The checksum covers the type and the data but not the length field, hence Length + 4
		// bytes from Type; the stored value follows the data.
		if (FSaveGameFile::Crc32(Type, Length + 4) != ReadU32(At + 8 + Length))
		{
			return false;
		}
		if (std::memcmp(Type, "IEND", 4) == 0)
		{
			// Whatever follows IEND is not examined.
			return true;
		}
		bFirst = false;
		At += 12 + Length;
	}
	return false;
}

bool FogOfWarPngCodec::ReadSize(const TArray<uint8>& Bytes, int32& OutWidth, int32& OutHeight)
{
	int Width = 0;
	int Height = 0;
	int Channels = 0;
	if (!HasPngSignature(Bytes) || !stbi_info_from_memory(Bytes.GetData(), Bytes.Num(), &Width, &Height, &Channels))
	{
		return false;
	}
	OutWidth = Width;
	OutHeight = Height;
	return true;
}

bool FogOfWarPngCodec::DecodeGrey(const TArray<uint8>& Bytes, int32 MaxSide, int32& OutWidth, int32& OutHeight, TArray<uint8>& OutPixels,
	FString& OutError)
{
	int32 HeaderWidth = 0;
	int32 HeaderHeight = 0;
	if (!ReadSize(Bytes, HeaderWidth, HeaderHeight))
	{
		OutError = TEXT("not a PNG image");
		return false;
	}
	if (!HasSoundChunks(Bytes))
	{
		OutError = TEXT("the PNG image is damaged (a chunk is cut short, out of order, empty where it may not be, or fails its checksum)");
		return false;
	}
	// The limit is applied to the header's size before decoding, so an oversized image never gets
	// a pixel buffer.
	if (HeaderWidth <= 0 || HeaderHeight <= 0 || HeaderWidth > MaxSide || HeaderHeight > MaxSide)
	{
		OutError = FString::Printf(TEXT("a %dx%d image is larger than %d pixels a side"), HeaderWidth, HeaderHeight, MaxSide);
		return false;
	}
	int Width = 0;
	int Height = 0;
	int Channels = 0;
	// The final 1 asks stb for one channel, so colour images are converted to grey and the buffer
	// holds Width * Height bytes. Channels still reports what the file had.
	stbi_uc* Pixels = stbi_load_from_memory(Bytes.GetData(), Bytes.Num(), &Width, &Height, &Channels, 1);
	if (!Pixels)
	{
		OutError = FString::Printf(TEXT("the image could not be decoded (%s)"), stbi_failure_reason());
		return false;
	}
	// The header was read twice; both reads must agree before the buffer is trusted.
	if (Width != HeaderWidth || Height != HeaderHeight)
	{
		stbi_image_free(Pixels);
		OutError = FString::Printf(TEXT("the image decoded to %dx%d pixels, not the %dx%d of its header"), Width, Height, HeaderWidth, HeaderHeight);
		return false;
	}
	OutWidth = Width;
	OutHeight = Height;
	OutPixels.SetNumUninitialized(Width * Height);
	std::memcpy(OutPixels.GetData(), Pixels, size_t(Width) * size_t(Height));
	// The buffer belongs to stb and is released with its own function, here after the copy and
	// above on the size mismatch.
	stbi_image_free(Pixels);
	return true;
}

bool FogOfWarPngCodec::EncodeGrey(int32 Width, int32 Height, const uint8* Pixels, TArray<uint8>& OutPng)
{
	OutPng.Reset();
	// The last Width is the row stride in bytes: rows are packed without padding, so Pixels must
	// hold Width * Height bytes.
	return Width > 0 && Height > 0 && stbi_write_png_to_func(&AppendBytes, &OutPng, Width, Height, 1, Pixels, Width) != 0 && !OutPng.IsEmpty();
}
