// UGX_FogOfWarSubsystem: the fog-of-war texture of a world: one 8-bit value per cell (0 unexplored,
// 255 fully revealed) over a square of cells, saved and loaded as a grey-scale PNG file.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/Subsystems/WorldSubsystem.h"

class UGX_FogOfWarSubsystem : public UWorldSubsystem
{
	KCLASS(UGX_FogOfWarSubsystem, UWorldSubsystem)

public:
	UGX_FogOfWarSubsystem();

	static constexpr int32 DefaultTextureSize = 256;
	// The largest texture a file may hold; bigger images are refused before they are decoded.
	static constexpr int32 MaxTextureSize = 4096;

	int32 GetTextureSize() const { return TextureSize; }
	const TArray<uint8>& GetTexture() const { return Texture; }
	// Replaces the texture; false (nothing changed) when Values does not hold Size * Size cells.
	bool SetTexture(int32 Size, const TArray<uint8>& Values);
	uint8 GetCell(int32 X, int32 Y) const;
	void RevealCell(int32 X, int32 Y, uint8 Value = 255);

	// The texture as a PNG file at FilePath, written atomically. False with an error in the log
	// when the file cannot be written.
	bool SaveFogOfWarTextureToDisk(const FString& FilePath) const;
	// Reads the PNG at FilePath into the texture. False (the texture unchanged) when the file is
	// missing, not a PNG, not square or too large.
	bool LoadFogOfWarTextureFromDisk(const FString& FilePath);

	static bool EncodePng(int32 Size, const TArray<uint8>& Values, TArray<uint8>& OutPng);
	static bool DecodePng(const TArray<uint8>& Png, int32& OutSize, TArray<uint8>& OutValues, FString& OutError);

private:
	int32 TextureSize = DefaultTextureSize;
	TArray<uint8> Texture;
};
