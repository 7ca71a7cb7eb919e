/*
 * Converts colours between 8-bit sRGB, linear float and hue/saturation/value. Decoding reads a
 * table built on first use, encoding evaluates the curve and rounds, and alpha bypasses the curve
 * both ways. HSV values travel in an ordinary FLinearColor with the hue in degrees in R, so the
 * caller must keep track of which form a value is in. The random colours pick an 8-bit hue and go
 * through MakeFromHSV8, the FColor ones then through ToFColor(true).
 */
#include "Core/Math/Color.h"

#include "Core/Math/RandomStream.h"

#include <array>

namespace
{
	float SRGBToLinear(float C)
	{
		return C <= 0.04045f ? C / 12.92f : std::pow((C + 0.055f) / 1.055f, 2.4f);
	}

	// The cut-off matches the one in SRGBToLinear: 0.04045 / 12.92 is about 0.0031308, so both
	// directions change from the straight segment to the power curve at the same colour.
	float LinearToSRGB(float C)
	{
		return C <= 0.0031308f ? C * 12.92f : 1.055f * std::pow(C, 1.0f / 2.4f) - 0.055f;
	}

	// Decoded value of every 8-bit sRGB level, built once.
	const std::array<float, 256>& SRGBDecodeTable()
	{
		static const std::array<float, 256> Table = []
		{
			std::array<float, 256> Values{};
			for (int32 Index = 0; Index < 256; ++Index)
			{
				Values[Index] = SRGBToLinear(float(Index) / 255.0f);
			}
			return Values;
		}();
		return Table;
	}

	uint8 Quantize(float C)
	{
		// NaN fails both comparisons of Clamp's test and would pass through: send it to 0.
		const float Clamped = (C == C) ? FMath::Clamp(C, 0.0f, 1.0f) : 0.0f;
		// Adding a half before the floor rounds to nearest: 0.5 becomes 128.0 and gives 128, while
		// 1.0 becomes 255.5 and still gives 255, so the cast stays in range.
		return uint8(FMath::FloorToInt32(Clamped * 255.0f + 0.5f));
	}
}

FLinearColor FColor::ReinterpretAsLinear() const
{
	return FLinearColor(float(R) / 255.0f, float(G) / 255.0f, float(B) / 255.0f, float(A) / 255.0f);
}

FColor FColor::MakeRandomColor()
{
	const uint8 Hue = uint8(FMath::RandHelper(256));
	return FLinearColor::MakeFromHSV8(Hue, 255, 255).ToFColor(true);
}

FColor FColor::MakeRandomSeededColor(int32 Seed)
{
	FRandomStream Stream(Seed);
	const uint8 Hue = uint8(Stream.RandHelper(256));
	return FLinearColor::MakeFromHSV8(Hue, 255, 255).ToFColor(true);
}

FLinearColor::FLinearColor(const FColor& Color)
{
	const std::array<float, 256>& Table = SRGBDecodeTable();
	R = Table[Color.R];
	G = Table[Color.G];
	B = Table[Color.B];
	A = float(Color.A) / 255.0f;
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
	if (!bSRGB)
	{
		return FColor(Quantize(R), Quantize(G), Quantize(B), Quantize(A));
	}
	const auto Encode = [](float C)
	{
		const float Clamped = (C == C) ? FMath::Clamp(C, 0.0f, 1.0f) : 0.0f;
		return Quantize(LinearToSRGB(Clamped));
	};
	return FColor(Encode(R), Encode(G), Encode(B), Quantize(A));
}

FLinearColor FLinearColor::LinearRGBToHSV() const
{
	const float RGBMin = FMath::Min3(R, G, B);
	const float RGBMax = FMath::Max3(R, G, B);
	const float RGBRange = RGBMax - RGBMin;

	float Hue = 0.0f;
	// A grey has no range to divide by and keeps hue 0.
	if (RGBRange > 0.0f)
	{
		if (RGBMax == R)
		{
			Hue = 60.0f * ((G - B) / RGBRange);
		}
		else if (RGBMax == G)
		{
			Hue = 60.0f * ((B - R) / RGBRange + 2.0f);
		}
		else
		{
			Hue = 60.0f * ((R - G) / RGBRange + 4.0f);
		}
		// Only the red branch can go negative: (1, 0, 0.5) gives -30 and becomes 330.
		if (Hue < 0.0f)
		{
			Hue += 360.0f;
		}
	}
	const float Saturation = RGBMax > 0.0f ? RGBRange / RGBMax : 0.0f;
	return FLinearColor(Hue, Saturation, RGBMax, A);
}

FLinearColor FLinearColor::HSVToLinearRGB() const
{
	const float Hue = FMath::Wrap(R, 0.0f, 360.0f);
	const float Saturation = G;
	const float Value = B;

	const float HDiv60 = Hue / 60.0f;
	const float Sector = std::floor(HDiv60);
	const float Fraction = HDiv60 - Sector;

	const float P = Value * (1.0f - Saturation);
	const float Q = Value * (1.0f - Saturation * Fraction);
	const float T = Value * (1.0f - Saturation * (1.0f - Fraction));

	// The modulo folds sector 6, which a hue of exactly 360 would give, onto sector 0. Hue 90 at
	// full saturation and value has sector 1 and fraction 0.5, so Q is 0.5 and the result is (0.5,
	// 1, 0).
	switch (int32(Sector) % 6)
	{
	case 0: return FLinearColor(Value, T, P, A);
	case 1: return FLinearColor(Q, Value, P, A);
	case 2: return FLinearColor(P, Value, T, A);
	case 3: return FLinearColor(P, Q, Value, A);
	case 4: return FLinearColor(T, P, Value, A);
	default: return FLinearColor(Value, P, Q, A);
	}
}

FLinearColor FLinearColor::MakeFromHSV8(uint8 H, uint8 S, uint8 V)
{
	// Hue is divided by 256, not 255, because it is cyclic: 128 lands on 180 degrees, and 255 does
	// not repeat the red of 0.
	return FLinearColor(float(H) * 360.0f / 256.0f, float(S) / 255.0f, float(V) / 255.0f, 1.0f).HSVToLinearRGB();
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
{
	const FLinearColor FromHSV = From.LinearRGBToHSV();
	const FLinearColor ToHSV = To.LinearRGBToHSV();

	float FromHue = FromHSV.R;
	float ToHue = ToHSV.R;
	// Go round the short way.
	if (FMath::Abs(FromHue - ToHue) > 180.0f)
	{
		// From 350 to 10, ToHue becomes 370, so halfway is 360 (red) rather than 180 (cyan).
		if (ToHue > FromHue)
		{
			FromHue += 360.0f;
		}
		else
		{
			ToHue += 360.0f;
		}
	}
	const float NewHue = FMath::Wrap(FMath::Lerp(FromHue, ToHue, Progress), 0.0f, 360.0f);
	const float NewSaturation = FMath::Lerp(FromHSV.G, ToHSV.G, Progress);
	const float NewValue = FMath::Lerp(FromHSV.B, ToHSV.B, Progress);
	FLinearColor Result = FLinearColor(NewHue, NewSaturation, NewValue).HSVToLinearRGB();
	Result.A = FMath::Lerp(From.A, To.A, Progress);
	return Result;
}

FLinearColor FLinearColor::MakeRandomColor()
{
	const uint8 Hue = uint8(FMath::RandHelper(256));
	return MakeFromHSV8(Hue, 255, 255);
}
