// The fog-of-war plugin's PNG codec: stb's PNG reader and writer, compiled into this plugin for PNG
// alone (the system's stb library also decodes PNM, PSD, TGA, HDR, GIF, BMP and JPEG, which a save
// folder must never feed to it). Private to the plugin. Any thread; no state.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

namespace FogOfWarPngCodec
{
	// The eight bytes every PNG file begins with.
	bool HasPngSignature(const TArray<uint8>& Bytes);

	// Whether the chunks are whole: IHDR first, every chunk inside the file with its CRC matching (stb
	// ignores CRCs), no empty IDAT, up to IEND. A damaged file is refused before stb decodes it.
	bool HasSoundChunks(const TArray<uint8>& Bytes);

	// Width and height from the PNG header; false when Bytes is not a PNG stb can read.
	bool ReadSize(const TArray<uint8>& Bytes, int32& OutWidth, int32& OutHeight);

	// Decodes a PNG of at most MaxSide pixels a side to one grey byte per pixel. False with OutError
	// when the file is not a PNG, larger than MaxSide, or damaged (HasSoundChunks, or stb refuses it).
	bool DecodeGrey(const TArray<uint8>& Bytes, int32 MaxSide, int32& OutWidth, int32& OutHeight, TArray<uint8>& OutPixels,
		FString& OutError);

	// A grey-scale PNG of Width x Height bytes; false when it could not be encoded.
	bool EncodeGrey(int32 Width, int32 Height, const uint8* Pixels, TArray<uint8>& OutPng);
}
