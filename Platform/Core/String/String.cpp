/*
 * Implements FString on top of one std::string, Data, with lengths and positions counted in bytes
 * and case folded for ASCII only. Most operations come down to a few primitives: Find and
 * EqualBytes for searching, Left and Mid for cutting, AppendFormatted for formatting, and the
 * Inline variants that the copying ones call on a duplicate. Number parsing comes in two kinds:
 * LexFromString takes what it can and clamps, while LexTryParseString accepts only a complete,
 * in-range value and otherwise leaves the output untouched.
 */
#include "Core/String/String.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace
{
	// vsnprintf into Out (appending). A format that the C library rejects appends nothing.
	void AppendFormatted(std::string& Out, const TCHAR* Format, va_list Args)
	{
		if (!Format)
		{
			return;
		}
		char Buffer[512];
		va_list ArgsCopy;
		va_copy(ArgsCopy, Args);
		// vsnprintf uses up the va_list it is given, so each of the two passes works on its own
		// copy. The result is the full length without the NUL, even if the buffer was too small.
		const int Needed = std::vsnprintf(Buffer, sizeof(Buffer), Format, ArgsCopy);
		va_end(ArgsCopy);
		if (Needed < 0)
		{
			return;
		}
		// Strictly less, because the NUL needs a byte too: 511 characters fit in the buffer, 512
		// take the second pass.
		if (static_cast<SIZE_T>(Needed) < sizeof(Buffer))
		{
			Out.append(Buffer, static_cast<SIZE_T>(Needed));
			return;
		}
		const SIZE_T OldSize = Out.size();
		// The extra byte holds the NUL that vsnprintf writes. The last resize cuts it off again,
		// so that it does not become part of the string.
		Out.resize(OldSize + static_cast<SIZE_T>(Needed) + 1);
		va_copy(ArgsCopy, Args);
		std::vsnprintf(Out.data() + OldSize, static_cast<SIZE_T>(Needed) + 1, Format, ArgsCopy);
		va_end(ArgsCopy);
		Out.resize(OldSize + static_cast<SIZE_T>(Needed));
	}

	// Both pointers must have at least Count readable bytes, so callers check the lengths first. A
	// Count of 0 is equal, which makes an empty string a prefix, a suffix and a match everywhere.
	// NUL bytes are compared like others.
	bool EqualBytes(const TCHAR* A, const TCHAR* B, SIZE_T Count, ESearchCase::Type SearchCase)
	{
		if (SearchCase == ESearchCase::CaseSensitive)
		{
			return std::memcmp(A, B, Count) == 0;
		}
		for (SIZE_T Index = 0; Index < Count; ++Index)
		{
			if (FChar::ToLower(A[Index]) != FChar::ToLower(B[Index]))
			{
				return false;
			}
		}
		return true;
	}

	const TCHAR* SkipWhitespace(const TCHAR* Text)
	{
		while (*Text && FChar::IsWhitespace(*Text))
		{
			++Text;
		}
		return Text;
	}

	bool OnlyWhitespaceLeft(const TCHAR* Text) { return *SkipWhitespace(Text) == '\0'; }

	// Strict decimal parse: whitespace may surround the number, but nothing else may follow it.
	// OutValue is written only on success, so a caller can preset a default.
	template <typename IntType>
	bool TryParseInteger(IntType& OutValue, const TCHAR* Buffer)
	{
		if (!Buffer)
		{
			return false;
		}
		const TCHAR* Start = SkipWhitespace(Buffer);
		if (*Start == '\0')
		{
			return false;
		}
		char* End = nullptr;
		// strtoll and strtoull set errno on overflow but do not clear it on success, so an old
		// ERANGE would make a good number fail.
		errno = 0;
		if constexpr (std::is_signed_v<IntType>)
		{
			const long long Value = std::strtoll(Start, &End, 10);
			// End == Start means that no digits were found. The limits catch what fits in 64 bits
			// but not in IntType, such as "200" for int8.
			if (End == Start || errno == ERANGE || !OnlyWhitespaceLeft(End) || Value < std::numeric_limits<IntType>::min() ||
				Value > std::numeric_limits<IntType>::max())
			{
				return false;
			}
			OutValue = static_cast<IntType>(Value);
		}
		else
		{
			// strtoull accepts "-1" and wraps it; a negative number is not an unsigned value.
			if (*Start == '-')
			{
				return false;
			}
			const unsigned long long Value = std::strtoull(Start, &End, 10);
			if (End == Start || errno == ERANGE || !OnlyWhitespaceLeft(End) || Value > std::numeric_limits<IntType>::max())
			{
				return false;
			}
			OutValue = static_cast<IntType>(Value);
		}
		return true;
	}

	// Same whitespace and trailing-text rules as the integer version. The syntax is that of
	// strtod, so exponents and the words "inf" and "nan" are accepted as well.
	template <typename FloatType>
	bool TryParseFloat(FloatType& OutValue, const TCHAR* Buffer)
	{
		if (!Buffer)
		{
			return false;
		}
		const TCHAR* Start = SkipWhitespace(Buffer);
		if (*Start == '\0')
		{
			return false;
		}
		char* End = nullptr;
		const double Value = std::strtod(Start, &End);
		if (End == Start || !OnlyWhitespaceLeft(End))
		{
			return false;
		}
		OutValue = static_cast<FloatType>(Value);
		return true;
	}

	// Clamps instead of failing: for uint8, "300" gives 255, "-5" gives 0 and "12abc" gives 12.
	// IntType's limits must fit in int64, which is why uint64 does not come through here.
	template <typename IntType>
	void LenientInteger(IntType& OutValue, const TCHAR* Buffer)
	{
		const int64 Value = FCString::Atoi64(Buffer);
		OutValue = static_cast<IntType>(std::clamp<int64>(Value, static_cast<int64>(std::numeric_limits<IntType>::min()),
			static_cast<int64>(std::numeric_limits<IntType>::max())));
	}
}

// --- Appending ---------------------------------------------------------------------------------

void FString::AppendInt(int32 Value)
{
	Data += std::to_string(Value);
}

FString& FString::Appendf(const TCHAR* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	AppendFormatted(Data, Format, Args);
	va_end(Args);
	return *this;
}

FString FString::Printf(const TCHAR* Format, ...)
{
	FString Result;
	va_list Args;
	va_start(Args, Format);
	AppendFormatted(Result.Data, Format, Args);
	va_end(Args);
	return Result;
}

// Joins two path parts so that the seam gets one slash: "a" and "b", "a/" and "b", or "a/" and
// "/b" all give "a/b". An empty side adds no slash, so a relative path stays relative.
FString& FString::operator/=(const FString& Other)
{
	if (Other.IsEmpty())
	{
		return *this;
	}
	if (!Data.empty())
	{
		const bool bEndsWithSlash = Data.back() == '/';
		const bool bStartsWithSlash = Other.Data.front() == '/';
		if (bEndsWithSlash && bStartsWithSlash)
		{
			// Copies from offset 1, leaving out the second of the two slashes that meet.
			Data.append(Other.Data, 1);
			return *this;
		}
		if (!bEndsWithSlash && !bStartsWithSlash)
		{
			Data.push_back('/');
		}
	}
	Data += Other.Data;
	return *this;
}

void FString::InsertAt(int32 Index, TCHAR Character)
{
	// Index may equal Len(), which appends.
	if (Index < 0 || Index > Len())
	{
		Kestrune::ContainerPrivate::IndexOutOfRange("FString insert", Index, Len());
	}
	Data.insert(Data.begin() + Index, Character);
}

void FString::InsertAt(int32 Index, const FString& Characters)
{
	if (Index < 0 || Index > Len())
	{
		Kestrune::ContainerPrivate::IndexOutOfRange("FString insert", Index, Len());
	}
	Data.insert(static_cast<SIZE_T>(Index), Characters.Data);
}

void FString::RemoveAt(int32 Index, int32 Count)
{
	// Count is known to be non-negative before it is subtracted. Writing the test as Index + Count
	// > Len() could overflow for a large Count.
	if (Index < 0 || Count < 0 || Index > Len() - Count)
	{
		Kestrune::ContainerPrivate::IndexOutOfRange("FString remove", Index, Len());
	}
	Data.erase(static_cast<SIZE_T>(Index), static_cast<SIZE_T>(Count));
}

bool FString::RemoveFromStart(const FString& Prefix, ESearchCase::Type SearchCase)
{
	// StartsWith is true for an empty prefix, so that case is excluded here: true means that
	// something was really removed.
	if (Prefix.IsEmpty() || !StartsWith(Prefix, SearchCase))
	{
		return false;
	}
	Data.erase(0, Prefix.Data.size());
	return true;
}

bool FString::RemoveFromEnd(const FString& Suffix, ESearchCase::Type SearchCase)
{
	if (Suffix.IsEmpty() || !EndsWith(Suffix, SearchCase))
	{
		return false;
	}
	Data.resize(Data.size() - Suffix.Data.size());
	return true;
}

// --- Comparison and search -----------------------------------------------------------------------

bool FString::Equals(const FString& Other, ESearchCase::Type SearchCase) const
{
	// The size test comes first, so EqualBytes cannot run past the shorter string.
	return Data.size() == Other.Data.size() && EqualBytes(Data.data(), Other.Data.data(), Data.size(), SearchCase);
}

int32 FString::Compare(const FString& Other, ESearchCase::Type SearchCase) const
{
	const SIZE_T Common = std::min(Data.size(), Other.Data.size());
	for (SIZE_T Index = 0; Index < Common; ++Index)
	{
		TCHAR A = Data[Index];
		TCHAR B = Other.Data[Index];
		if (SearchCase == ESearchCase::IgnoreCase)
		{
			A = FChar::ToLower(A);
			B = FChar::ToLower(B);
		}
		if (A != B)
		{
			// The unsigned difference gives the same order for bytes above 127 as
			// FCString::Stricmp.
			return static_cast<int32>(static_cast<unsigned char>(A)) - static_cast<int32>(static_cast<unsigned char>(B));
		}
	}
	if (Data.size() == Other.Data.size())
	{
		return 0;
	}
	// All common bytes are equal, so the shorter string comes first: "abc" before "abcd".
	return Data.size() < Other.Data.size() ? -1 : 1;
}

int32 FString::Find(const FString& SubStr, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir, int32 StartPosition) const
{
	const int32 Length = Len();
	const int32 SubLength = SubStr.Len();
	if (SearchDir == ESearchDir::FromStart)
	{
		// A start outside the string is pulled to its nearest end. With an empty SubStr, the
		// result is this start position itself.
		const int32 First = StartPosition == INDEX_NONE ? 0 : std::clamp(StartPosition, 0, Length);
		for (int32 Index = First; Index + SubLength <= Length; ++Index)
		{
			if (EqualBytes(Data.data() + Index, SubStr.Data.data(), static_cast<SIZE_T>(SubLength), SearchCase))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	// Searching backwards, StartPosition is where a match must end at the latest, not where it
	// begins. Looking for "abc" in "abcabc" with StartPosition 5 tries 2, 1 and 0 and returns 0,
	// since the match at 3 would end at 6.
	const int32 EndLimit = (StartPosition == INDEX_NONE || StartPosition > Length) ? Length : std::max(StartPosition, 0);
	// If SubStr is longer than the allowed range, Index starts negative and the loop is skipped.
	for (int32 Index = EndLimit - SubLength; Index >= 0; --Index)
	{
		if (EqualBytes(Data.data() + Index, SubStr.Data.data(), static_cast<SIZE_T>(SubLength), SearchCase))
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

bool FString::FindChar(TCHAR Character, int32& OutIndex) const
{
	const SIZE_T Position = Data.find(Character);
	// OutIndex is written on failure too, as INDEX_NONE, and does not keep its earlier value.
	OutIndex = Position == std::string::npos ? INDEX_NONE : static_cast<int32>(Position);
	return OutIndex != INDEX_NONE;
}

bool FString::FindLastChar(TCHAR Character, int32& OutIndex) const
{
	const SIZE_T Position = Data.rfind(Character);
	OutIndex = Position == std::string::npos ? INDEX_NONE : static_cast<int32>(Position);
	return OutIndex != INDEX_NONE;
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type SearchCase) const
{
	return Prefix.Data.size() <= Data.size() && EqualBytes(Data.data(), Prefix.Data.data(), Prefix.Data.size(), SearchCase);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type SearchCase) const
{
	return Suffix.Data.size() <= Data.size() &&
		EqualBytes(Data.data() + (Data.size() - Suffix.Data.size()), Suffix.Data.data(), Suffix.Data.size(), SearchCase);
}

// --- Substrings and case -------------------------------------------------------------------------

FString FString::Left(int32 Count) const
{
	// A negative Count gives an empty string, and one beyond the length gives the whole string.
	return FString(Data.substr(0, static_cast<SIZE_T>(std::clamp(Count, 0, Len()))));
}

FString FString::Right(int32 Count) const
{
	const int32 Clamped = std::clamp(Count, 0, Len());
	return FString(Data.substr(static_cast<SIZE_T>(Len() - Clamped)));
}

FString FString::Mid(int32 Start, int32 Count) const
{
	if (Count <= 0)
	{
		return FString();
	}
	// The range is worked out in 64 bits, since Start + Count can exceed int32 when Count means
	// "to the end". A negative Start uses up part of Count: Mid(-2, 5) of "abcdef" covers -2 to 3
	// and gives "abc".
	int64 First = Start;
	int64 Last = static_cast<int64>(Start) + Count;
	First = std::clamp<int64>(First, 0, Len());
	// First is already within the string and serves as the lower bound, so a Start past the end
	// gives an empty piece instead of a negative length.
	Last = std::clamp<int64>(Last, First, Len());
	return FString(Data.substr(static_cast<SIZE_T>(First), static_cast<SIZE_T>(Last - First)));
}

FString FString::LeftChop(int32 Count) const
{
	// Drops Count characters from the end: LeftChop(2) of "abcdef" is "abcd". A negative Count
	// drops nothing.
	return Left(Len() - std::clamp(Count, 0, Len()));
}

FString FString::RightChop(int32 Count) const
{
	// Drops Count characters from the start: RightChop(2) of "abcdef" is "cdef".
	return Mid(std::clamp(Count, 0, Len()));
}

FString FString::ToUpper() const&
{
	FString Result(*this);
	Result.ToUpperInline();
	return Result;
}

FString FString::ToLower() const&
{
	FString Result(*this);
	Result.ToLowerInline();
	return Result;
}

// Chosen for temporaries: the text is changed in place and its storage handed on, which saves the
// copy made by the const& overload.
FString FString::ToUpper() &&
{
	ToUpperInline();
	// *this is an lvalue even in this overload, so without std::move the result would be copied.
	return std::move(*this);
}

FString FString::ToLower() &&
{
	ToLowerInline();
	return std::move(*this);
}

void FString::ToUpperInline()
{
	for (TCHAR& Character : Data)
	{
		Character = FChar::ToUpper(Character);
	}
}

void FString::ToLowerInline()
{
	for (TCHAR& Character : Data)
	{
		Character = FChar::ToLower(Character);
	}
}

FString FString::TrimStart() const
{
	FString Result(*this);
	Result.TrimStartInline();
	return Result;
}

FString FString::TrimEnd() const
{
	FString Result(*this);
	Result.TrimEndInline();
	return Result;
}

FString FString::TrimStartAndEnd() const
{
	FString Result(*this);
	Result.TrimStartAndEndInline();
	return Result;
}

void FString::TrimStartInline()
{
	SIZE_T First = 0;
	while (First < Data.size() && FChar::IsWhitespace(Data[First]))
	{
		++First;
	}
	// The whitespace is counted first and erased in one go, so the remaining text is moved only
	// once.
	Data.erase(0, First);
}

void FString::TrimEndInline()
{
	SIZE_T End = Data.size();
	while (End > 0 && FChar::IsWhitespace(Data[End - 1]))
	{
		--End;
	}
	Data.resize(End);
}

void FString::TrimStartAndEndInline()
{
	// With the end cut first, the erase at the front has fewer bytes to move. The result would be
	// the same in either order.
	TrimEndInline();
	TrimStartInline();
}

FString FString::TrimQuotes(bool* bQuotesRemoved) const
{
	// The length test keeps a lone quote from counting as both the opening and the closing one.
	// Only the outermost pair is removed.
	const bool bQuoted = Data.size() >= 2 && Data.front() == '"' && Data.back() == '"';
	if (bQuotesRemoved)
	{
		*bQuotesRemoved = bQuoted;
	}
	return bQuoted ? FString(Data.substr(1, Data.size() - 2)) : *this;
}

// --- Splitting and replacing ---------------------------------------------------------------------

bool FString::Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir) const
{
	// The direction decides which occurrence splits: "a=b=c" at "=" gives "a" and "b=c" from the
	// start, "a=b" and "c" from the end. Without a match both outputs stay as they were.
	const int32 Position = Find(InS, SearchCase, SearchDir);
	if (Position == INDEX_NONE)
	{
		return false;
	}
	// Copy before writing: an output may be this string itself.
	FString LeftPart = Left(Position);
	FString RightPart = Mid(Position + InS.Len());
	if (LeftS)
	{
		*LeftS = std::move(LeftPart);
	}
	if (RightS)
	{
		*RightS = std::move(RightPart);
	}
	return true;
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty) const
{
	// A single delimiter is passed on as an array of one, the address of the parameter.
	return ParseIntoArray(OutArray, &Delimiter, 1, bCullEmpty);
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* Delimiters, int32 NumDelimiters, bool bCullEmpty) const
{
	// Work on a copy: OutArray may hold this string.
	const std::string Source = Data;
	// Emptied before the early return, so an empty source gives no pieces, even with bCullEmpty
	// off.
	OutArray.Reset();
	if (Source.empty())
	{
		return 0;
	}
	TArray<SIZE_T> Lengths;
	for (int32 Index = 0; Index < NumDelimiters; ++Index)
	{
		// A null delimiter gets length 0, which the matching loop skips just like an empty one.
		Lengths.Add(Delimiters[Index] ? std::strlen(Delimiters[Index]) : 0);
	}
	SIZE_T PieceStart = 0;
	SIZE_T Position = 0;
	while (Position < Source.size())
	{
		SIZE_T Matched = 0;
		for (int32 Index = 0; Index < NumDelimiters; ++Index)
		{
			const SIZE_T Length = Lengths[Index];
			// The first delimiter that matches wins, so a longer one must stand before its own
			// prefix in the array. Without the Length test, an empty delimiter would match
			// everywhere and hide those after it.
			if (Length > 0 && Source.compare(Position, Length, Delimiters[Index]) == 0)
			{
				Matched = Length;
				break;
			}
		}
		if (Matched == 0)
		{
			++Position;
			continue;
		}
		// Position == PieceStart means two delimiters in a row or one at the very start. "a,,b"
		// gives "a", "", "b", or just "a", "b" when culling.
		if (!bCullEmpty || Position > PieceStart)
		{
			OutArray.Emplace(Source.substr(PieceStart, Position - PieceStart));
		}
		Position += Matched;
		PieceStart = Position;
	}
	// The text behind the last delimiter has not been added yet. Without culling, "a," therefore
	// ends with an empty piece.
	if (!bCullEmpty || PieceStart < Source.size())
	{
		OutArray.Emplace(Source.substr(PieceStart));
	}
	return OutArray.Num();
}

int32 FString::ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelimiter, bool bCullEmpty) const
{
	const TCHAR* Delimiters[] = {" ", "\t", "\r", "\n", ExtraDelimiter};
	// The extra delimiter is last in the array, so a count of 4 leaves it out when it is null or
	// empty.
	const int32 NumDelimiters = (ExtraDelimiter && *ExtraDelimiter) ? 5 : 4;
	return ParseIntoArray(OutArray, Delimiters, NumDelimiters, bCullEmpty);
}

int32 FString::ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty) const
{
	// "\r\n" has to come first: if "\r" matched before it, each Windows line end would count as
	// two breaks and add an empty line.
	const TCHAR* Delimiters[] = {"\r\n", "\r", "\n"};
	return ParseIntoArray(OutArray, Delimiters, 3, bCullEmpty);
}

FString FString::Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase) const
{
	FString Result(*this);
	Result.ReplaceInline(From, To, SearchCase);
	return Result;
}

// Replaces matches from left to right without overlap and returns their number: "aaa" with "aa" to
// "b" becomes "ba", count 1. A null To deletes the matches.
int32 FString::ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase)
{
	if (!From || !*From || Data.empty())
	{
		return 0;
	}
	const FString FromStr(From);
	const std::string ToStr = To ? To : "";
	std::string Result;
	int32 Count = 0;
	int32 Position = 0;
	for (;;)
	{
		// Data stays unchanged during the loop, so positions remain valid. Inserted text goes to
		// Result and is not searched again, so replacing "a" with "aa" still ends.
		const int32 Found = Find(FromStr, SearchCase, ESearchDir::FromStart, Position);
		if (Found == INDEX_NONE)
		{
			break;
		}
		Result.append(Data, static_cast<SIZE_T>(Position), static_cast<SIZE_T>(Found - Position));
		Result += ToStr;
		Position = Found + FromStr.Len();
		++Count;
	}
	// Without a match, Data keeps its buffer and nothing is rebuilt.
	if (Count > 0)
	{
		Result.append(Data, static_cast<SIZE_T>(Position));
		Data = std::move(Result);
	}
	return Count;
}

void FString::ReplaceCharInline(TCHAR From, TCHAR To)
{
	std::replace(Data.begin(), Data.end(), From, To);
}

FString FString::Reverse() const
{
	return FString(std::string(Data.rbegin(), Data.rend()));
}

// --- Numbers -------------------------------------------------------------------------------------

FString FString::FromInt(int32 Value)
{
	return FString(std::to_string(Value));
}

// Prints up to six decimals and strips trailing zeros down to MinFractionalDigits: 3.0 gives "3"
// for 0 and "3.0" for 1, and 1.25 gives "1.25" for both.
FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
	if (!std::isfinite(Value))
	{
		return FString(std::isnan(Value) ? "nan" : (Value < 0 ? "-inf" : "inf"));
	}
	FString Result = Printf("%f", Value);
	const int32 Dot = Result.Find(TEXT("."), ESearchCase::CaseSensitive);
	// Printf follows the C locale. If that uses another decimal mark there is no '.', and the text
	// is returned untrimmed.
	if (Dot == INDEX_NONE)
	{
		return Result;
	}
	const int32 MinDigits = std::max(MinFractionalDigits, 0);
	int32 End = Result.Len();
	// The bound keeps the dot and MinDigits digits, so zeros before the decimal point are out of
	// reach: 100.0 becomes "100", not "1".
	while (End > Dot + 1 + MinDigits && Result.Data[static_cast<SIZE_T>(End - 1)] == '0')
	{
		--End;
	}
	if (End == Dot + 1)
	{
		End = Dot;
	}
	Result.Data.resize(static_cast<SIZE_T>(End));
	// Printf gives at most six decimals; pad when more were asked for.
	const int32 Have = End > Dot ? End - Dot - 1 : 0;
	// For 1.25 with 8 digits asked, all six printed decimals are kept and two zeros are added:
	// "1.25000000".
	if (MinDigits > Have)
	{
		if (Have == 0)
		{
			Result.Data.push_back('.');
		}
		Result.Data.append(static_cast<SIZE_T>(MinDigits - Have), '0');
	}
	return Result;
}

uint32 GetTypeHash(const FString& Str)
{
	// FNV-1a over the ASCII-lowercased bytes.
	uint32 Hash = 2166136261u;
	for (const TCHAR Character : Str.Data)
	{
		// Lowercasing gives strings that differ only in ASCII case the same hash. The unsigned
		// cast keeps bytes above 127 from being sign-extended into the upper bits.
		Hash ^= static_cast<unsigned char>(FChar::ToLower(Character));
		Hash *= 16777619u;
	}
	return Hash;
}

// --- Lex -----------------------------------------------------------------------------------------

FString LexToString(bool Value) { return FString(Value ? "true" : "false"); }
// std::to_string has no 8-bit overload, so the value is promoted to int and printed as a number,
// not as a character.
FString LexToString(int8 Value) { return FString(std::to_string(Value)); }
FString LexToString(uint8 Value) { return FString(std::to_string(Value)); }
FString LexToString(int16 Value) { return FString(std::to_string(Value)); }
FString LexToString(uint16 Value) { return FString(std::to_string(Value)); }
FString LexToString(int32 Value) { return FString(std::to_string(Value)); }
FString LexToString(uint32 Value) { return FString(std::to_string(Value)); }
// long and long long are separate types even where they have the same size. With an overload for
// each, a 64-bit value converts without ambiguity whichever of them int64 is.
FString LexToString(long Value) { return FString(std::to_string(Value)); }
FString LexToString(unsigned long Value) { return FString(std::to_string(Value)); }
FString LexToString(long long Value) { return FString(std::to_string(Value)); }
FString LexToString(unsigned long long Value) { return FString(std::to_string(Value)); }
// Fixed notation with six decimals and no trimming: 0.5f gives "0.500000".
FString LexToString(float Value) { return FString::Printf("%f", static_cast<double>(Value)); }
FString LexToString(double Value) { return FString::Printf("%f", Value); }

void LexFromString(bool& OutValue, const TCHAR* Buffer) { OutValue = FCString::ToBool(Buffer); }
void LexFromString(int8& OutValue, const TCHAR* Buffer) { LenientInteger(OutValue, Buffer); }
void LexFromString(uint8& OutValue, const TCHAR* Buffer) { LenientInteger(OutValue, Buffer); }
void LexFromString(int16& OutValue, const TCHAR* Buffer) { LenientInteger(OutValue, Buffer); }
void LexFromString(uint16& OutValue, const TCHAR* Buffer) { LenientInteger(OutValue, Buffer); }
// Atoi already clamps to the int32 range, so LenientInteger is not needed.
void LexFromString(int32& OutValue, const TCHAR* Buffer) { OutValue = FCString::Atoi(Buffer); }
void LexFromString(uint32& OutValue, const TCHAR* Buffer) { LenientInteger(OutValue, Buffer); }
void LexFromString(int64& OutValue, const TCHAR* Buffer) { OutValue = FCString::Atoi64(Buffer); }
void LexFromString(uint64& OutValue, const TCHAR* Buffer)
{
	// Parsed as unsigned, because values above INT64_MAX would be clamped on the way through
	// Atoi64.
	OutValue = Buffer ? static_cast<uint64>(std::strtoull(Buffer, nullptr, 10)) : 0;
}
void LexFromString(float& OutValue, const TCHAR* Buffer) { OutValue = FCString::Atof(Buffer); }
void LexFromString(double& OutValue, const TCHAR* Buffer) { OutValue = FCString::Atod(Buffer); }
void LexFromString(FString& OutValue, const TCHAR* Buffer) { OutValue = Buffer; }

// Takes only the listed words, with whitespace around them allowed. "2" is refused here, though
// LexFromString reads it as true.
bool LexTryParseString(bool& OutValue, const TCHAR* Buffer)
{
	if (!Buffer)
	{
		return false;
	}
	const FString Text = FString(Buffer).TrimStartAndEnd();
	if (Text == TEXT("true") || Text == TEXT("yes") || Text == TEXT("on") || Text == TEXT("1"))
	{
		OutValue = true;
		return true;
	}
	if (Text == TEXT("false") || Text == TEXT("no") || Text == TEXT("off") || Text == TEXT("0"))
	{
		OutValue = false;
		return true;
	}
	return false;
}
// The output's type selects the accepted range: "200" fails for int8 but succeeds for uint8.
bool LexTryParseString(int8& OutValue, const TCHAR* Buffer) { return TryParseInteger(OutValue, Buffer); }
bool LexTryParseString(uint8& OutValue, const TCHAR* Buffer) { return TryParseInteger(OutValue, Buffer); }
bool LexTryParseString(int16& OutValue, const TCHAR* Buffer) { return TryParseInteger(OutValue, Buffer); }
bool LexTryParseString(uint16& OutValue, const TCHAR* Buffer) { return TryParseInteger(OutValue, Buffer); }
bool LexTryParseString(int32& OutValue, const TCHAR* Buffer) { return TryParseInteger(OutValue, Buffer); }
bool LexTryParseString(uint32& OutValue, const TCHAR* Buffer) { return TryParseInteger(OutValue, Buffer); }
bool LexTryParseString(int64& OutValue, const TCHAR* Buffer) { return TryParseInteger(OutValue, Buffer); }
bool LexTryParseString(uint64& OutValue, const TCHAR* Buffer) { return TryParseInteger(OutValue, Buffer); }
bool LexTryParseString(float& OutValue, const TCHAR* Buffer) { return TryParseFloat(OutValue, Buffer); }
bool LexTryParseString(double& OutValue, const TCHAR* Buffer) { return TryParseFloat(OutValue, Buffer); }
// Any text is a valid string, so only null fails. Whitespace is kept, unlike in the number and
// bool versions.
bool LexTryParseString(FString& OutValue, const TCHAR* Buffer)
{
	if (!Buffer)
	{
		return false;
	}
	OutValue = Buffer;
	return true;
}
