// C-string helpers under their gameplay-code names: FChar (one character) and FCString (NUL-terminated
// strings). Case folding is ASCII only; bytes of multi-byte UTF-8 sequences pass through unchanged.
#pragma once

#include "Core/CoreTypes.h"

#include <cstdlib>
#include <cstring>

struct FChar
{
	[[nodiscard]] static constexpr TCHAR ToUpper(TCHAR C) { return (C >= 'a' && C <= 'z') ? static_cast<TCHAR>(C - 'a' + 'A') : C; }
	[[nodiscard]] static constexpr TCHAR ToLower(TCHAR C) { return (C >= 'A' && C <= 'Z') ? static_cast<TCHAR>(C - 'A' + 'a') : C; }
	[[nodiscard]] static constexpr bool IsUpper(TCHAR C) { return C >= 'A' && C <= 'Z'; }
	[[nodiscard]] static constexpr bool IsLower(TCHAR C) { return C >= 'a' && C <= 'z'; }
	[[nodiscard]] static constexpr bool IsAlpha(TCHAR C) { return IsUpper(C) || IsLower(C); }
	[[nodiscard]] static constexpr bool IsDigit(TCHAR C) { return C >= '0' && C <= '9'; }
	[[nodiscard]] static constexpr bool IsAlnum(TCHAR C) { return IsAlpha(C) || IsDigit(C); }
	[[nodiscard]] static constexpr bool IsHexDigit(TCHAR C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
	[[nodiscard]] static constexpr bool IsWhitespace(TCHAR C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f'; }
	[[nodiscard]] static constexpr bool IsLinebreak(TCHAR C) { return C == '\n' || C == '\r' || C == '\v' || C == '\f'; }
	[[nodiscard]] static constexpr bool IsPunct(TCHAR C) { return (C >= 33 && C <= 47) || (C >= 58 && C <= 64) || (C >= 91 && C <= 96) || (C >= 123 && C <= 126); }
	[[nodiscard]] static constexpr int32 ConvertCharDigitToInt(TCHAR C) { return static_cast<int32>(C - '0'); }
};

struct FCString
{
	[[nodiscard]] static int32 Strlen(const TCHAR* String) { return String ? static_cast<int32>(std::strlen(String)) : 0; }
	[[nodiscard]] static int32 Strcmp(const TCHAR* A, const TCHAR* B) { return std::strcmp(A, B); }
	[[nodiscard]] static int32 Strncmp(const TCHAR* A, const TCHAR* B, SIZE_T Count) { return std::strncmp(A, B, Count); }
	[[nodiscard]] static int32 Stricmp(const TCHAR* A, const TCHAR* B);
	[[nodiscard]] static int32 Strnicmp(const TCHAR* A, const TCHAR* B, SIZE_T Count);
	[[nodiscard]] static const TCHAR* Strstr(const TCHAR* Haystack, const TCHAR* Needle) { return std::strstr(Haystack, Needle); }
	[[nodiscard]] static const TCHAR* Stristr(const TCHAR* Haystack, const TCHAR* Needle);
	[[nodiscard]] static const TCHAR* Strchr(const TCHAR* String, TCHAR C) { return std::strchr(String, C); }
	[[nodiscard]] static const TCHAR* Strrchr(const TCHAR* String, TCHAR C) { return std::strrchr(String, C); }

	// Lenient conversions in the C library's manner: leading whitespace is skipped, parsing stops at
	// the first character that does not fit, and text without a number gives 0.
	[[nodiscard]] static int32 Atoi(const TCHAR* String);
	[[nodiscard]] static int64 Atoi64(const TCHAR* String);
	[[nodiscard]] static float Atof(const TCHAR* String);
	[[nodiscard]] static double Atod(const TCHAR* String);
	[[nodiscard]] static int32 Strtoi(const TCHAR* String, TCHAR** End, int32 Base);
	[[nodiscard]] static int64 Strtoi64(const TCHAR* String, TCHAR** End, int32 Base);
	[[nodiscard]] static uint64 Strtoui64(const TCHAR* String, TCHAR** End, int32 Base);
	// "true", "yes", "on" (any case) or a non-zero number.
	[[nodiscard]] static bool ToBool(const TCHAR* String);

	// An optional sign, then digits with at most one '.', and at least one digit.
	[[nodiscard]] static bool IsNumeric(const TCHAR* String);
};
