/*
 * Holds display text as shared data blocks and builds such text from strings, numbers and
 * patterns. The factory functions fill a new block and then wrap it as const, so an FText reads
 * its block but does not edit it. Numbers are turned into digit strings, rounded where needed, and
 * assembled by BuildNumber with sign, padding and grouping. Format walks a pattern, asks a lookup
 * for each placeholder and inserts the argument's text, which for numbers comes from AsNumber
 * again. Results of AsNumber, AsPercent and Format pass through FromString, so they carry no
 * namespace, key or culture-invariant flag.
 */
#include "Core/String/Text.h"

#include <cmath>
#include <cstdio>
#include <string>

struct FText::FTextData
{
	FString Display;
	// Set together with Key by AsLocalizable and left unset by the other factories, which differs
	// from being set to an empty string.
	TOptional<FString> Namespace;
	TOptional<FString> Key;
	bool bCultureInvariant = false;
};

namespace
{
	const TSharedRef<const FText::FTextData>& EmptyTextData();

	// Puts a comma before each group of three, counted from the right. For "1234567" Lead is 1, so
	// commas go before indexes 1 and 4, giving "1,234,567".
	FString GroupDigits(const std::string& Digits, bool bUseGrouping)
	{
		if (!bUseGrouping || Digits.size() <= 3)
		{
			return FString(Digits);
		}
		std::string Result;
		Result.reserve(Digits.size() + Digits.size() / 3);
		const SIZE_T Lead = Digits.size() % 3;
		for (SIZE_T Index = 0; Index < Digits.size(); ++Index)
		{
			// The subtraction is unsigned and wraps while Index is below Lead. For "12345" Lead is
			// 2 and index 1 wraps to a multiple of 3, so without the last test the result would be
			// "1,2,345".
			if (Index > 0 && (Index - Lead) % 3 == 0 && Index >= Lead)
			{
				Result.push_back(',');
			}
			Result.push_back(Digits[Index]);
		}
		return FString(std::move(Result));
	}

	// Integral digits of a non-negative value, padded to the minimum and cut to the maximum (the
	// lowest digits are kept).
	std::string FitIntegralDigits(std::string Digits, const FNumberFormattingOptions& Options)
	{
		const SIZE_T MinDigits = static_cast<SIZE_T>(std::max(Options.MinimumIntegralDigits, 0));
		// At least one digit must survive the cut, even with a maximum of 0.
		const SIZE_T MaxDigits = static_cast<SIZE_T>(std::max(Options.MaximumIntegralDigits, 1));
		if (Digits.size() < MinDigits)
		{
			Digits.insert(0, MinDigits - Digits.size(), '0');
		}
		// Cutting comes after padding, so the maximum wins when the two conflict: "12" with
		// minimum 5 and maximum 3 becomes "00012", then "012".
		if (Digits.size() > MaxDigits)
		{
			Digits.erase(0, Digits.size() - MaxDigits);
		}
		return Digits;
	}

	// Expects unsigned digit strings and takes the sign separately. Trailing zeros of Fraction are
	// dropped down to the minimum: "2500" becomes "25" with a minimum of 2 and "250" with 3.
	FString BuildNumber(bool bNegative, const std::string& Integral, std::string Fraction, const FNumberFormattingOptions& Options)
	{
		const SIZE_T MinFraction = static_cast<SIZE_T>(std::max(Options.MinimumFractionalDigits, 0));
		while (Fraction.size() > MinFraction && Fraction.back() == '0')
		{
			Fraction.pop_back();
		}
		if (Fraction.size() < MinFraction)
		{
			Fraction.append(MinFraction - Fraction.size(), '0');
		}
		// A value that rounded to zero must not show a minus: -0.004 at two decimals prints as
		// "0". With AlwaysSign it gets a plus instead.
		const bool bIsZero = Integral.find_first_not_of('0') == std::string::npos && Fraction.find_first_not_of('0') == std::string::npos;
		FString Result;
		if (bNegative && !bIsZero)
		{
			Result.AppendChar('-');
		}
		else if (Options.AlwaysSign)
		{
			Result.AppendChar('+');
		}
		// Padding precedes grouping, so the added zeros are grouped too: 42 with at least five
		// digits gives "00,042".
		Result += GroupDigits(FitIntegralDigits(Integral, Options), Options.UseGrouping);
		if (!Fraction.empty())
		{
			Result.AppendChar('.');
			Result += FString(std::move(Fraction));
		}
		return Result;
	}

	// Rounds to a whole number, keeping the sign because the directed modes depend on it. AsNumber
	// handles HalfToEven itself and calls this for the other modes.
	double RoundScaled(double Scaled, ERoundingMode Mode)
	{
		switch (Mode)
		{
		case ERoundingMode::HalfToEven:
			return std::nearbyint(Scaled);
		case ERoundingMode::HalfFromZero:
			return std::round(Scaled);
		case ERoundingMode::HalfToZero:
		{
			// Works on the magnitude so that ties go towards zero on both sides: 2.5 gives 2, -2.5
			// gives -2 and 2.6 gives 3.
			const double Floor = std::floor(std::fabs(Scaled));
			const double Rounded = (std::fabs(Scaled) - Floor) > 0.5 ? Floor + 1.0 : Floor;
			return std::copysign(Rounded, Scaled);
		}
		case ERoundingMode::FromZero:
			return Scaled < 0 ? std::floor(Scaled) : std::ceil(Scaled);
		case ERoundingMode::ToZero:
			return std::trunc(Scaled);
		case ERoundingMode::ToNegativeInfinity:
			return std::floor(Scaled);
		case ERoundingMode::ToPositiveInfinity:
			return std::ceil(Scaled);
		}
		return std::nearbyint(Scaled);
	}

	// Appends the argument named Name (the text between the braces), or the placeholder as written.
	template <typename LookupType>
	FString ExpandPattern(const FString& Pattern, LookupType&& Lookup)
	{
		const std::string& Source = Pattern.ToStdString();
		std::string Result;
		Result.reserve(Source.size());
		for (SIZE_T Index = 0; Index < Source.size(); ++Index)
		{
			const char Character = Source[Index];
			// A backtick escapes only a brace or another backtick; elsewhere it is ordinary text.
			// With argument 0 equal to 5, "`{{0}`}" expands to "{5}".
			if (Character == '`' && Index + 1 < Source.size() && (Source[Index + 1] == '{' || Source[Index + 1] == '}' || Source[Index + 1] == '`'))
			{
				Result.push_back(Source[Index + 1]);
				++Index;
				continue;
			}
			if (Character == '{')
			{
				const SIZE_T Close = Source.find('}', Index + 1);
				// With no closing brace left, the rest is copied as it stands, escapes included.
				if (Close == std::string::npos)
				{
					Result.append(Source, Index, std::string::npos);
					break;
				}
				const FString Name = FString(Source.substr(Index + 1, Close - Index - 1)).TrimStartAndEnd();
				const FFormatArgumentValue* Value = Lookup(Name);
				if (Value)
				{
					// The inserted text goes straight to Result and is not scanned again, so
					// braces inside an argument stay literal.
					Result += Value->ToFormattedString().ToStdString();
				}
				else
				{
					Result.append(Source, Index, Close - Index + 1);
				}
				// The loop's increment then steps past the closing brace.
				Index = Close;
				continue;
			}
			Result.push_back(Character);
		}
		return FString(std::move(Result));
	}

	// Default-constructed texts share this one block, so they need no allocation of their own.
	// Being a function-local static, it is created on first use, even when that happens during
	// static initialization.
	const TSharedRef<const FText::FTextData>& EmptyTextData()
	{
		static const TSharedRef<const FText::FTextData> Empty = MakeShared<const FText::FTextData>();
		return Empty;
	}
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultWithGrouping()
{
	static const FNumberFormattingOptions Options = FNumberFormattingOptions().SetUseGrouping(true);
	return Options;
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultNoGrouping()
{
	static const FNumberFormattingOptions Options = FNumberFormattingOptions().SetUseGrouping(false);
	return Options;
}

FText::FText() : Data(EmptyTextData())
{
}

const FText& FText::GetEmpty()
{
	static const FText Empty;
	return Empty;
}

FText FText::FromString(const FString& String)
{
	auto NewData = MakeShared<FTextData>();
	NewData->Display = String;
	return FText(TSharedRef<const FTextData>(NewData));
}

FText FText::FromString(FString&& String)
{
	auto NewData = MakeShared<FTextData>();
	NewData->Display = MoveTemp(String);
	return FText(TSharedRef<const FTextData>(NewData));
}

FText FText::FromName(const FName& Name)
{
	return FromString(Name.ToString());
}

FText FText::AsCultureInvariant(const FString& String)
{
	auto NewData = MakeShared<FTextData>();
	NewData->Display = String;
	NewData->bCultureInvariant = true;
	return FText(TSharedRef<const FTextData>(NewData));
}

// Source becomes the display string directly; no translation is looked up here.
FText FText::AsLocalizable(const FString& Namespace, const FString& Key, const FString& Source)
{
	auto NewData = MakeShared<FTextData>();
	NewData->Display = Source;
	NewData->Namespace = Namespace;
	NewData->Key = Key;
	return FText(TSharedRef<const FTextData>(NewData));
}

const FString& FText::ToString() const
{
	return Data->Display;
}

// Also true for an empty string, since the loop then has nothing to reject.
bool FText::IsEmptyOrWhitespace() const
{
	for (const TCHAR Character : ToString())
	{
		if (!FChar::IsWhitespace(Character))
		{
			return false;
		}
	}
	return true;
}

bool FText::IsCultureInvariant() const
{
	return Data->bCultureInvariant;
}

FText FText::AsNumber(int64 Value, const FNumberFormattingOptions* Options)
{
	const FNumberFormattingOptions& Used = Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping();
	// Through uint64 so that the lowest int64 has a magnitude.
	const uint64 Magnitude = Value < 0 ? static_cast<uint64>(0) - static_cast<uint64>(Value) : static_cast<uint64>(Value);
	return FromString(BuildNumber(Value < 0, std::to_string(Magnitude), std::string(), Used));
}

FText FText::AsNumber(uint64 Value, const FNumberFormattingOptions* Options)
{
	const FNumberFormattingOptions& Used = Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping();
	return FromString(BuildNumber(false, std::to_string(Value), std::string(), Used));
}

FText FText::AsNumber(double Value, const FNumberFormattingOptions* Options)
{
	const FNumberFormattingOptions& Used = Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping();
	// Infinities and NaN have no digits to split, so they get fixed words and the options are
	// ignored.
	if (!std::isfinite(Value))
	{
		return FromString(FString(std::isnan(Value) ? "NaN" : (Value < 0 ? "-Infinity" : "Infinity")));
	}
	// Limits only the digits produced here. BuildNumber still pads to the minimum, so 1.5 with
	// maximum 2 and minimum 4 gives "1.5000".
	const int32 MaxFraction = std::clamp(Used.MaximumFractionalDigits, 0, 15);
	const bool bNegative = std::signbit(Value);
	std::string Digits;
	if (Used.RoundingMode == ERoundingMode::HalfToEven)
	{
		// printf rounds the exact binary value half to even.
		char Buffer[400];
		// The largest double has 309 integral digits; with the point, 15 decimals and the
		// terminator it still fits the buffer.
		std::snprintf(Buffer, sizeof(Buffer), "%.*f", MaxFraction, std::fabs(Value));
		Digits = Buffer;
	}
	else
	{
		// Shifts the wanted decimals before the point, rounds, and shifts back. For -1.25 at one
		// decimal, ToNegativeInfinity turns -12.5 into -13, and the digits become "1.3" with the
		// sign kept in bNegative.
		const double Scale = std::pow(10.0, MaxFraction);
		const double Rounded = RoundScaled(Value * Scale, Used.RoundingMode);
		char Buffer[400];
		std::snprintf(Buffer, sizeof(Buffer), "%.*f", MaxFraction, std::fabs(Rounded / Scale));
		Digits = Buffer;
	}
	// With zero decimals printf writes no point, so the whole string is the integral part.
	const SIZE_T Dot = Digits.find('.');
	const std::string Integral = Dot == std::string::npos ? Digits : Digits.substr(0, Dot);
	const std::string Fraction = Dot == std::string::npos ? std::string() : Digits.substr(Dot + 1);
	return FromString(BuildNumber(bNegative, Integral, Fraction, Used));
}

FText FText::AsPercent(double Value, const FNumberFormattingOptions* Options)
{
	// A copy, because the default options are shared and must not change. Without caller options
	// the percentage has no decimals, so 0.25 gives "25%".
	FNumberFormattingOptions Used = Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping();
	if (!Options)
	{
		Used.MaximumFractionalDigits = 0;
	}
	return FromString(AsNumber(Value * 100.0, &Used).ToString() + TEXT("%"));
}

FText FText::Format(const FText& Pattern, const FFormatNamedArguments& Arguments)
{
	return FromString(ExpandPattern(Pattern.ToString(), [&Arguments](const FString& Name) { return Arguments.Find(Name); }));
}

FText FText::Format(const FText& Pattern, const FFormatOrderedArguments& Arguments)
{
	// A placeholder must be a plain index into Arguments. Returning null makes ExpandPattern leave
	// it in the text as written.
	return FromString(ExpandPattern(Pattern.ToString(), [&Arguments](const FString& Name) -> const FFormatArgumentValue* {
		int32 Index = 0;
		if (Name.IsEmpty() || !LexTryParseString(Index, *Name) || !Arguments.IsValidIndex(Index))
		{
			return nullptr;
		}
		// Accepts digits only, so a signed spelling such as "-0" is refused even if it parses to a
		// valid index.
		for (const TCHAR Character : Name)
		{
			if (!FChar::IsDigit(Character))
			{
				return nullptr;
			}
		}
		return &Arguments[Index];
	}));
}

void FText::AppendArgument(FFormatOrderedArguments& Arguments, FFormatArgumentValue&& Value)
{
	Arguments.Add(MoveTemp(Value));
}

// A held FText is used verbatim. Numbers use the default options with grouping, so 1234567 is
// inserted as "1,234,567".
FString FFormatArgumentValue::ToFormattedString() const
{
	return std::visit(
		[](const auto& Held) -> FString {
			using HeldType = std::decay_t<decltype(Held)>;
			if constexpr (std::is_same_v<HeldType, FText>)
			{
				return Held.ToString();
			}
			else
			{
				return FText::AsNumber(Held).ToString();
			}
		},
		Value);
}

TOptional<FString> FTextInspector::GetNamespace(const FText& Text)
{
	return Text.Data->Namespace;
}

TOptional<FString> FTextInspector::GetKey(const FText& Text)
{
	return Text.Data->Key;
}

// Points into the text's shared block, so it stays valid only while some FText still holds that
// block.
const FString* FTextInspector::GetSourceString(const FText& Text)
{
	return &Text.Data->Display;
}
