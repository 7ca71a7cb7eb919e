#include "GXFogOfWar/FogOfWarPngCodec.h"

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
	if (HeaderWidth <= 0 || HeaderHeight <= 0 || HeaderWidth > MaxSide || HeaderHeight > MaxSide)
	{
		OutError = FString::Printf(TEXT("a %dx%d image is larger than %d pixels a side"), HeaderWidth, HeaderHeight, MaxSide);
		return false;
	}
	int Width = 0;
	int Height = 0;
	int Channels = 0;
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
	stbi_image_free(Pixels);
	return true;
}

bool FogOfWarPngCodec::EncodeGrey(int32 Width, int32 Height, const uint8* Pixels, TArray<uint8>& OutPng)
{
	OutPng.Reset();
	return Width > 0 && Height > 0 && stbi_write_png_to_func(&AppendBytes, &OutPng, Width, Height, 1, Pixels, Width) != 0 && !OutPng.IsEmpty();
}
