// FString: a UTF-8 string over std::string, with the gameplay-code interface.
//
// Like the engine's string, == and < ignore case (ASCII), and GetTypeHash agrees with ==, so TMap and
// TSet keyed by FString are case-insensitive; Equals/Compare take the case rule explicitly. Lengths and
// positions count bytes. Printf is printf-style: %s takes a const TCHAR*, so pass *Str. Also here:
// LexToString / LexFromString / LexTryParseString for the basic types, and fmt support for FString.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/String/CString.h"
#include "Core/Templates/TypeHash.h"

#include <fmt/core.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ESearchCase
{
	enum Type
	{
		CaseSensitive,
		IgnoreCase,
	};
}

namespace ESearchDir
{
	enum Type
	{
		FromStart,
		FromEnd,
	};
}

class FString
{
public:
	using ElementType = TCHAR;

	FString() = default;
	FString(const FString&) = default;
	FString(FString&&) noexcept = default;
	FString& operator=(const FString&) = default;
	FString& operator=(FString&&) noexcept = default;

	FString(const TCHAR* Str) : Data(Str ? Str : "") {}
	FString(const std::string& Str) : Data(Str) {}
	FString(std::string&& Str) noexcept : Data(std::move(Str)) {}
	explicit FString(std::string_view Str) : Data(Str) {}
	// The first Count bytes of Str.
	FString(int32 Count, const TCHAR* Str) : Data(Str ? std::string(Str, Count > 0 ? static_cast<SIZE_T>(Count) : 0) : std::string()) {}

	FString& operator=(const TCHAR* Str)
	{
		Data = Str ? Str : "";
		return *this;
	}

	// The characters, NUL-terminated; valid until the string changes.
	[[nodiscard]] FORCEINLINE const TCHAR* operator*() const { return Data.c_str(); }
	[[nodiscard]] FORCEINLINE const std::string& ToStdString() const& { return Data; }
	[[nodiscard]] FORCEINLINE std::string ToStdString() && { return std::move(Data); }
	[[nodiscard]] FORCEINLINE std::string_view ToView() const { return Data; }

	[[nodiscard]] FORCEINLINE int32 Len() const { return static_cast<int32>(Data.size()); }
	[[nodiscard]] FORCEINLINE bool IsEmpty() const { return Data.empty(); }
	[[nodiscard]] FORCEINLINE bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Len(); }

	TCHAR& operator[](int32 Index)
	{
		CheckIndex(Index);
		return Data[static_cast<SIZE_T>(Index)];
	}
	const TCHAR& operator[](int32 Index) const
	{
		CheckIndex(Index);
		return Data[static_cast<SIZE_T>(Index)];
	}

	void Empty(int32 Slack = 0)
	{
		std::string().swap(Data);
		Reserve(Slack);
	}
	void Reset(int32 Slack = 0)
	{
		Data.clear();
		Reserve(Slack);
	}
	void Reserve(int32 CharacterCount)
	{
		if (CharacterCount > 0)
		{
			Data.reserve(static_cast<SIZE_T>(CharacterCount));
		}
	}
	void Shrink() { Data.shrink_to_fit(); }

	FString& Append(const FString& Text)
	{
		Data += Text.Data;
		return *this;
	}
	FString& Append(const TCHAR* Text)
	{
		if (Text)
		{
			Data += Text;
		}
		return *this;
	}
	FString& Append(const TCHAR* Text, int32 Count)
	{
		if (Text && Count > 0)
		{
			Data.append(Text, static_cast<SIZE_T>(Count));
		}
		return *this;
	}
	FString& AppendChar(TCHAR Character)
	{
		Data.push_back(Character);
		return *this;
	}
	FString& AppendChars(const TCHAR* Text, int32 Count) { return Append(Text, Count); }
	void AppendInt(int32 Value);
	// printf-style, appended to this string.
	FString& Appendf(const TCHAR* Format, ...) __attribute__((format(printf, 2, 3)));

	FString& operator+=(const FString& Text) { return Append(Text); }
	FString& operator+=(const TCHAR* Text) { return Append(Text); }
	FString& operator+=(TCHAR Character) { return AppendChar(Character); }
	FString& operator+=(std::string_view Text)
	{
		Data += Text;
		return *this;
	}

	// Path concatenation with exactly one '/' between the parts.
	FString& operator/=(const FString& Other);
	FString& operator/=(const TCHAR* Other) { return *this /= FString(Other); }

	void InsertAt(int32 Index, TCHAR Character);
	void InsertAt(int32 Index, const FString& Characters);
	void RemoveAt(int32 Index, int32 Count = 1);
	// Remove Prefix/Suffix when present; return whether they were.
	bool RemoveFromStart(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	bool RemoveFromEnd(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);

	// Comparison. Equals and Compare default to case-sensitive; ==, != and < ignore case.
	[[nodiscard]] bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	[[nodiscard]] int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;

	// Position of SubStr, or INDEX_NONE. From the start, the search begins at StartPosition; from the
	// end, a match must end at or before StartPosition (INDEX_NONE: the whole string).
	[[nodiscard]] int32 Find(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
	[[nodiscard]] int32 Find(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const
	{
		return Find(FString(SubStr), SearchCase, SearchDir, StartPosition);
	}
	[[nodiscard]] bool Contains(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Find(SubStr, SearchCase, SearchDir) != INDEX_NONE;
	}
	[[nodiscard]] bool Contains(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Find(SubStr, SearchCase, SearchDir) != INDEX_NONE;
	}
	bool FindChar(TCHAR Character, int32& OutIndex) const;
	bool FindLastChar(TCHAR Character, int32& OutIndex) const;
	template <typename PredicateType>
	[[nodiscard]] int32 FindLastCharByPredicate(PredicateType Predicate, int32 Count = MAX_int32) const
	{
		for (int32 Index = std::min(Count, Len()) - 1; Index >= 0; --Index)
		{
			if (Predicate(Data[static_cast<SIZE_T>(Index)]))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	[[nodiscard]] bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	[[nodiscard]] bool StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return StartsWith(FString(Prefix), SearchCase);
	}
	[[nodiscard]] bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	[[nodiscard]] bool EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const
	{
		return EndsWith(FString(Suffix), SearchCase);
	}

	// Substrings; counts and positions are clamped to the string.
	[[nodiscard]] FString Left(int32 Count) const;
	[[nodiscard]] FString Right(int32 Count) const;
	[[nodiscard]] FString Mid(int32 Start, int32 Count = MAX_int32) const;
	[[nodiscard]] FString LeftChop(int32 Count) const;
	[[nodiscard]] FString RightChop(int32 Count) const;
	void LeftInline(int32 Count) { *this = Left(Count); }
	void RightInline(int32 Count) { *this = Right(Count); }
	void MidInline(int32 Start, int32 Count = MAX_int32) { *this = Mid(Start, Count); }
	void LeftChopInline(int32 Count) { *this = LeftChop(Count); }
	void RightChopInline(int32 Count) { *this = RightChop(Count); }

	[[nodiscard]] FString ToUpper() const&;
	[[nodiscard]] FString ToLower() const&;
	[[nodiscard]] FString ToUpper() &&;
	[[nodiscard]] FString ToLower() &&;
	void ToUpperInline();
	void ToLowerInline();

	[[nodiscard]] FString TrimStart() const;
	[[nodiscard]] FString TrimEnd() const;
	[[nodiscard]] FString TrimStartAndEnd() const;
	void TrimStartInline();
	void TrimEndInline();
	void TrimStartAndEndInline();
	// Removes one pair of surrounding double quotes, if there is one.
	[[nodiscard]] FString TrimQuotes(bool* bQuotesRemoved = nullptr) const;

	// Splits at the first (or last) InS: true and both halves when found; false, outputs untouched,
	// when not.
	bool Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const;

	// Splits at every Delimiter (matched case-sensitively) into OutArray, which is emptied first; with
	// bCullEmpty the empty pieces are left out. An empty string gives no pieces, an empty delimiter
	// gives the whole string. Returns the number of pieces.
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty = true) const;
	// As above with several delimiters; where more than one matches, the first listed wins.
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* Delimiters, int32 NumDelimiters, bool bCullEmpty = true) const;
	// Splits at whitespace (and ExtraDelimiter), dropping empty pieces.
	int32 ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelimiter = nullptr, bool bCullEmpty = true) const;
	// Splits at line ends (\r\n, \r or \n).
	int32 ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty = true) const;

	// Every occurrence of From becomes To. An empty From changes nothing.
	[[nodiscard]] FString Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	// As Replace, in place; returns the number of replacements.
	int32 ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	void ReplaceCharInline(TCHAR From, TCHAR To);

	[[nodiscard]] FString Reverse() const;
	[[nodiscard]] bool IsNumeric() const { return FCString::IsNumeric(Data.c_str()); }
	[[nodiscard]] bool ToBool() const { return FCString::ToBool(Data.c_str()); }

	[[nodiscard]] static FString Printf(const TCHAR* Format, ...) __attribute__((format(printf, 1, 2)));
	[[nodiscard]] static FString FromInt(int32 Value);
	// Shortest plain decimal form with at least MinFractionalDigits after the point ("1.0", "0.25").
	[[nodiscard]] static FString SanitizeFloat(double Value, int32 MinFractionalDigits = 1);
	[[nodiscard]] static FString Chr(TCHAR Character) { return FString(std::string(1, Character)); }
	[[nodiscard]] static FString ChrN(int32 Count, TCHAR Character) { return FString(std::string(Count > 0 ? static_cast<SIZE_T>(Count) : 0, Character)); }

	// Joins the elements (strings, names, anything with ToString(), numbers) with Separator.
	template <typename RangeType>
	[[nodiscard]] static FString Join(const RangeType& Range, const TCHAR* Separator);

	[[nodiscard]] FORCEINLINE TCHAR* begin() { return Data.data(); }
	[[nodiscard]] FORCEINLINE TCHAR* end() { return Data.data() + Data.size(); }
	[[nodiscard]] FORCEINLINE const TCHAR* begin() const { return Data.data(); }
	[[nodiscard]] FORCEINLINE const TCHAR* end() const { return Data.data() + Data.size(); }

	friend bool operator==(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::IgnoreCase); }
	friend bool operator==(const FString& A, const TCHAR* B) { return FCString::Stricmp(*A, B ? B : "") == 0; }
	friend bool operator<(const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; }
	friend bool operator>(const FString& A, const FString& B) { return B < A; }
	friend bool operator<=(const FString& A, const FString& B) { return !(B < A); }
	friend bool operator>=(const FString& A, const FString& B) { return !(A < B); }

	friend FString operator+(const FString& A, const FString& B)
	{
		FString Result;
		Result.Data.reserve(A.Data.size() + B.Data.size());
		Result.Data += A.Data;
		Result.Data += B.Data;
		return Result;
	}
	friend FString operator+(FString&& A, const FString& B)
	{
		A.Data += B.Data;
		return std::move(A);
	}
	friend FString operator+(const FString& A, const TCHAR* B) { return A + FString(B); }
	friend FString operator+(FString&& A, const TCHAR* B)
	{
		A.Append(B);
		return std::move(A);
	}
	friend FString operator+(const TCHAR* A, const FString& B) { return FString(A) + B; }
	friend FString operator+(const FString& A, TCHAR B)
	{
		FString Result(A);
		Result.Data.push_back(B);
		return Result;
	}
	friend FString operator/(const FString& A, const FString& B)
	{
		FString Result(A);
		Result /= B;
		return Result;
	}
	friend FString operator/(const FString& A, const TCHAR* B) { return A / FString(B); }
	friend FString operator/(const TCHAR* A, const FString& B) { return FString(A) / B; }

	// Case-insensitive, consistent with ==.
	friend uint32 GetTypeHash(const FString& Str);

private:
	void CheckIndex(int32 Index) const
	{
		if (UNLIKELY(static_cast<uint32>(Index) >= static_cast<uint32>(Data.size())))
		{
			Kestrune::ContainerPrivate::IndexOutOfRange("FString", Index, static_cast<long long>(Data.size()));
		}
	}

	std::string Data;
};

// Conversions of the basic types to and from text.
[[nodiscard]] inline FString LexToString(const FString& Value) { return Value; }
[[nodiscard]] inline FString LexToString(const TCHAR* Value) { return FString(Value); }
[[nodiscard]] FString LexToString(bool Value);
[[nodiscard]] FString LexToString(int8 Value);
[[nodiscard]] FString LexToString(uint8 Value);
[[nodiscard]] FString LexToString(int16 Value);
[[nodiscard]] FString LexToString(uint16 Value);
[[nodiscard]] FString LexToString(int32 Value);
[[nodiscard]] FString LexToString(uint32 Value);
[[nodiscard]] FString LexToString(long Value);
[[nodiscard]] FString LexToString(unsigned long Value);
[[nodiscard]] FString LexToString(long long Value);
[[nodiscard]] FString LexToString(unsigned long long Value);
// Six decimals, as "%f" gives; LexToSanitizedString gives the short form.
[[nodiscard]] FString LexToString(float Value);
[[nodiscard]] FString LexToString(double Value);
[[nodiscard]] inline FString LexToSanitizedString(float Value) { return FString::SanitizeFloat(Value); }
[[nodiscard]] inline FString LexToSanitizedString(double Value) { return FString::SanitizeFloat(Value); }
[[nodiscard]] FString LexToString(char Value) = delete;

// Lenient parses (as Atoi/Atof/ToBool: text that is not a number gives 0).
void LexFromString(bool& OutValue, const TCHAR* Buffer);
void LexFromString(int8& OutValue, const TCHAR* Buffer);
void LexFromString(uint8& OutValue, const TCHAR* Buffer);
void LexFromString(int16& OutValue, const TCHAR* Buffer);
void LexFromString(uint16& OutValue, const TCHAR* Buffer);
void LexFromString(int32& OutValue, const TCHAR* Buffer);
void LexFromString(uint32& OutValue, const TCHAR* Buffer);
void LexFromString(int64& OutValue, const TCHAR* Buffer);
void LexFromString(uint64& OutValue, const TCHAR* Buffer);
void LexFromString(float& OutValue, const TCHAR* Buffer);
void LexFromString(double& OutValue, const TCHAR* Buffer);
void LexFromString(FString& OutValue, const TCHAR* Buffer);

// Strict parses: the whole text (surrounding whitespace allowed) must be a value in range; on failure
// OutValue is left unchanged and false is returned.
bool LexTryParseString(bool& OutValue, const TCHAR* Buffer);
bool LexTryParseString(int8& OutValue, const TCHAR* Buffer);
bool LexTryParseString(uint8& OutValue, const TCHAR* Buffer);
bool LexTryParseString(int16& OutValue, const TCHAR* Buffer);
bool LexTryParseString(uint16& OutValue, const TCHAR* Buffer);
bool LexTryParseString(int32& OutValue, const TCHAR* Buffer);
bool LexTryParseString(uint32& OutValue, const TCHAR* Buffer);
bool LexTryParseString(int64& OutValue, const TCHAR* Buffer);
bool LexTryParseString(uint64& OutValue, const TCHAR* Buffer);
bool LexTryParseString(float& OutValue, const TCHAR* Buffer);
bool LexTryParseString(double& OutValue, const TCHAR* Buffer);
bool LexTryParseString(FString& OutValue, const TCHAR* Buffer);

template <typename RangeType>
FString FString::Join(const RangeType& Range, const TCHAR* Separator)
{
	FString Result;
	bool bFirst = true;
	for (const auto& Element : Range)
	{
		if (!bFirst)
		{
			Result.Append(Separator);
		}
		bFirst = false;
		using ElementT = std::decay_t<decltype(Element)>;
		if constexpr (std::is_same_v<ElementT, FString>)
		{
			Result.Append(Element);
		}
		else if constexpr (std::is_convertible_v<ElementT, const TCHAR*>)
		{
			Result.Append(static_cast<const TCHAR*>(Element));
		}
		else if constexpr (requires { Element.ToString(); })
		{
			Result.Append(FString(Element.ToString()));
		}
		else
		{
			Result.Append(LexToString(Element));
		}
	}
	return Result;
}

template <>
struct fmt::formatter<FString> : fmt::formatter<fmt::string_view>
{
	template <typename FormatContext>
	auto format(const FString& Str, FormatContext& Context) const
	{
		return fmt::formatter<fmt::string_view>::format(fmt::string_view(Str.ToStdString()), Context);
	}
};
