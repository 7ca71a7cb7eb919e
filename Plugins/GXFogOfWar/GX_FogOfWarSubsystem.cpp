/*
 * Holds a square grid of fog values and moves it to and from PNG files. Cells lie row by row in
 * one array, so TextureSize and Texture must change together: GetCell and RevealCell check
 * coordinates against the first and index the second. Saving goes through EncodePng to disk;
 * loading goes through DecodePng into locals, which replace the grid only on success.
 */
#include "GXFogOfWar/GX_FogOfWarSubsystem.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/FileHelper.h"
#include "GXFogOfWar/FogOfWarPngCodec.h"

DEFINE_LOG_CATEGORY_STATIC(LogFogOfWar, Log, All)

UGX_FogOfWarSubsystem::UGX_FogOfWarSubsystem()
{
	Texture.SetNumZeroed(TextureSize * TextureSize);
}

bool UGX_FogOfWarSubsystem::SetTexture(int32 Size, const TArray<uint8>& Values)
{
	// The upper bound is tested before the product is formed: at 4096 a side, Size * Size is
	// 16,777,216 and fits an int32.
	if (Size <= 0 || Size > MaxTextureSize || Values.Num() != Size * Size)
	{
		return false;
	}
	TextureSize = Size;
	Texture = Values;
	return true;
}

uint8 UGX_FogOfWarSubsystem::GetCell(int32 X, int32 Y) const
{
	if (X < 0 || Y < 0 || X >= TextureSize || Y >= TextureSize)
	{
		// Cells outside the grid read as unexplored, so callers may probe past the edge.
		return 0;
	}
	return Texture[Y * TextureSize + X];
}

void UGX_FogOfWarSubsystem::RevealCell(int32 X, int32 Y, uint8 Value)
{
	if (X >= 0 && Y >= 0 && X < TextureSize && Y < TextureSize)
	{
		// Row-major index: at size 256, cell X = 3, Y = 2 is 2 * 256 + 3 = 515.
		Texture[Y * TextureSize + X] = Value;
	}
}

bool UGX_FogOfWarSubsystem::EncodePng(int32 Size, const TArray<uint8>& Values, TArray<uint8>& OutPng)
{
	OutPng.Reset();
	if (Size <= 0 || Values.Num() != Size * Size)
	{
		return false;
	}
	return FogOfWarPngCodec::EncodeGrey(Size, Size, Values.GetData(), OutPng);
}

bool UGX_FogOfWarSubsystem::DecodePng(const TArray<uint8>& Png, int32& OutSize, TArray<uint8>& OutValues, FString& OutError)
{
	// Only PNG is read: anything without the PNG signature is refused before a decoder sees it.
	int32 Width = 0;
	int32 Height = 0;
	if (!FogOfWarPngCodec::ReadSize(Png, Width, Height))
	{
		OutError = TEXT("not a PNG image");
		return false;
	}
	// Judged from the header alone, so a 512x256 image is refused without decoding its pixels.
	if (Width != Height || Width <= 0 || Width > MaxTextureSize)
	{
		OutError = FString::Printf(TEXT("a %dx%d image is not a fog-of-war texture (square, at most %d cells a side)"), Width, Height, MaxTextureSize);
		return false;
	}
	TArray<uint8> Pixels;
	if (!FogOfWarPngCodec::DecodeGrey(Png, MaxTextureSize, Width, Height, Pixels, OutError))
	{
		return false;
	}
	if (Width != Height || Pixels.Num() != Width * Height)
	{
		OutError = FString::Printf(TEXT("the image decoded to %dx%d cells, not a square texture"), Width, Height);
		return false;
	}
	// The outputs are written only after the last check; on failure OutSize and OutValues keep
	// what the caller had in them.
	OutSize = Width;
	OutValues = MoveTemp(Pixels);
	return true;
}

bool UGX_FogOfWarSubsystem::SaveFogOfWarTextureToDisk(const FString& FilePath) const
{
	TArray<uint8> Png;
	if (!EncodePng(TextureSize, Texture, Png) || !FFileHelper::SaveArrayToFile(Png, *FilePath))
	{
		UE_LOG(LogFogOfWar, Error, TEXT("The fog of war could not be saved to %s."), *FilePath);
		return false;
	}
	return true;
}

bool UGX_FogOfWarSubsystem::LoadFogOfWarTextureFromDisk(const FString& FilePath)
{
	TArray<uint8> Png;
	if (!FFileHelper::LoadFileToArray(Png, *FilePath))
	{
		// A file that cannot be read is an ordinary log entry, while one that reads but does not
		// decode is reported as an error below.
		UE_LOG(LogFogOfWar, Log, TEXT("No fog of war at %s; the world stays unexplored."), *FilePath);
		return false;
	}
	int32 Size = 0;
	TArray<uint8> Values;
	FString Error;
	if (!DecodePng(Png, Size, Values, Error))
	{
		UE_LOG(LogFogOfWar, Error, TEXT("The fog of war at %s was not loaded: %s."), *FilePath, *Error);
		return false;
	}
	TextureSize = Size;
	Texture = MoveTemp(Values);
	return true;
}
