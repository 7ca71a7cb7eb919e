// The fog-of-war image (UGX_FogOfWarSubsystem::DecodePng): any bytes decode to a square texture of
// at most MaxTextureSize cells a side, or to an error; a texture that decodes encodes to a PNG that
// decodes to the same cells.
#include "Fuzz/FuzzSupport.h"
#include "GXFogOfWar/GX_FogOfWarSubsystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const TArray<uint8> Png = KestruneFuzz::ToArray(Data, Size);
	int32 TextureSize = 0;
	TArray<uint8> Cells;
	FString Error;
	if (!UGX_FogOfWarSubsystem::DecodePng(Png, TextureSize, Cells, Error))
	{
		FUZZ_CHECK(!Error.IsEmpty());
		return 0;
	}
	FUZZ_CHECK(TextureSize > 0 && TextureSize <= UGX_FogOfWarSubsystem::MaxTextureSize);
	FUZZ_CHECK(Cells.Num() == TextureSize * TextureSize);
	TArray<uint8> Encoded;
	FUZZ_CHECK(UGX_FogOfWarSubsystem::EncodePng(TextureSize, Cells, Encoded));
	int32 SizeAgain = 0;
	TArray<uint8> CellsAgain;
	FUZZ_CHECK(UGX_FogOfWarSubsystem::DecodePng(Encoded, SizeAgain, CellsAgain, Error), "%s", *Error);
	FUZZ_CHECK(SizeAgain == TextureSize && CellsAgain == Cells);
	return 0;
}
