/*
 * Compares, searches and parses NUL-terminated strings without allocating. Stristr rests on
 * Strnicmp, and ToBool on Stricmp and Atoi. The searching and Ato-style functions, ToBool and
 * IsNumeric accept null, while the two comparisons and the Strto functions need real strings.
 */
#include "Core/String/CString.h"

#include <cerrno>
#include <climits>

int32 FCString::Stricmp(const TCHAR* A, const TCHAR* B)
{
	for (;; ++A, ++B)
	{
		// Compared as unsigned bytes, so UTF-8 bytes above 127 sort after ASCII even where char is
		// signed.
		const unsigned char CA = static_cast<unsigned char>(FChar::ToLower(*A));
		const unsigned char CB = static_cast<unsigned char>(FChar::ToLower(*B));
		// If just one string ends here the bytes differ, so testing CA alone for NUL is enough to
		// stop when both end.
		if (CA != CB || CA == 0)
		{
			return static_cast<int32>(CA) - static_cast<int32>(CB);
		}
	}
}

int32 FCString::Strnicmp(const TCHAR* A, const TCHAR* B, SIZE_T Count)
{
	for (; Count > 0; ++A, ++B, --Count)
	{
		const unsigned char CA = static_cast<unsigned char>(FChar::ToLower(*A));
		const unsigned char CB = static_cast<unsigned char>(FChar::ToLower(*B));
		if (CA != CB || CA == 0)
		{
			return static_cast<int32>(CA) - static_cast<int32>(CB);
		}
	}
	return 0;
}

const TCHAR* FCString::Stristr(const TCHAR* Haystack, const TCHAR* Needle)
{
	if (!Haystack || !Needle)
	{
		return nullptr;
	}
	const SIZE_T NeedleLen = std::strlen(Needle);
	if (NeedleLen == 0)
	{
		return Haystack;
	}
	for (; *Haystack; ++Haystack)
	{
		// Strnicmp stops at the haystack's NUL, so a needle longer than the remaining text does
		// not read past the end.
		if (Strnicmp(Haystack, Needle, NeedleLen) == 0)
		{
			return Haystack;
		}
	}
	return nullptr;
}

int32 FCString::Atoi(const TCHAR* String)
{
	// Through the 64-bit parse, then clamped: atoi's overflow is undefined behaviour.
	const int64 Value = Atoi64(String);
	if (Value > INT32_MAX)
	{
		return INT32_MAX;
	}
	if (Value < INT32_MIN)
	{
		return INT32_MIN;
	}
	return static_cast<int32>(Value);
}

int64 FCString::Atoi64(const TCHAR* String)
{
	if (!String)
	{
		return 0;
	}
	return static_cast<int64>(std::strtoll(String, nullptr, 10));
}

float FCString::Atof(const TCHAR* String)
{
	return String ? std::strtof(String, nullptr) : 0.0f;
}

double FCString::Atod(const TCHAR* String)
{
	return String ? std::strtod(String, nullptr) : 0.0;
}

int32 FCString::Strtoi(const TCHAR* String, TCHAR** End, int32 Base)
{
	// Parsing in 64 bits and clamping makes "99999999999" give INT32_MAX. End still points behind
	// all the digits.
	const long long Value = std::strtoll(String, End, Base);
	if (Value > INT32_MAX)
	{
		return INT32_MAX;
	}
	if (Value < INT32_MIN)
	{
		return INT32_MIN;
	}
	return static_cast<int32>(Value);
}

int64 FCString::Strtoi64(const TCHAR* String, TCHAR** End, int32 Base)
{
	return static_cast<int64>(std::strtoll(String, End, Base));
}

uint64 FCString::Strtoui64(const TCHAR* String, TCHAR** End, int32 Base)
{
	return static_cast<uint64>(std::strtoull(String, End, Base));
}

bool FCString::ToBool(const TCHAR* String)
{
	if (!String)
	{
		return false;
	}
	if (Stricmp(String, "true") == 0 || Stricmp(String, "yes") == 0 || Stricmp(String, "on") == 0)
	{
		return true;
	}
	if (Stricmp(String, "false") == 0 || Stricmp(String, "no") == 0 || Stricmp(String, "off") == 0)
	{
		return false;
	}
	// Other text counts as a number: "2" is true, while "maybe" parses as 0 and is false.
	return Atoi(String) != 0;
}

bool FCString::IsNumeric(const TCHAR* String)
{
	if (!String)
	{
		return false;
	}
	if (*String == '-' || *String == '+')
	{
		++String;
	}
	// "-.5" and "5." pass. "-" and "." fail for lack of a digit, and "1e5" fails at the 'e'.
	bool bHasDot = false;
	bool bHasDigit = false;
	for (; *String; ++String)
	{
		if (*String == '.')
		{
			if (bHasDot)
			{
				return false;
			}
			bHasDot = true;
		}
		else if (FChar::IsDigit(*String))
		{
			bHasDigit = true;
		}
		else
		{
			return false;
		}
	}
	return bHasDigit;
}
