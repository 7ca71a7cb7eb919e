/*
 * Keeps the process command line in one mutex-guarded string and reads keys and switches out of
 * any such text. The parsers hold no state and take the text as an argument, so callers pass them
 * the result of Get or a string of their own. The text form of Value does the searching and
 * unquoting, and the integer and float forms convert what it returns. BuildFromArgV produces the
 * quoting that Value undoes.
 */
#include "Core/Misc/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace
{
	std::mutex GCommandLineMutex;
	std::string GCommandLine;

	// The cast matters because isspace is undefined for negative values, which UTF-8 bytes become
	// where char is signed.
	bool IsSpace(TCHAR C) { return std::isspace(static_cast<unsigned char>(C)) != 0; }

	// Start of a token: beginning of the stream or after white space.
	const TCHAR* FindTokenStart(const TCHAR* Stream, const TCHAR* Match)
	{
		const size_t MatchLength = std::strlen(Match);
		// An empty Match would compare equal at the first character, so it is refused here.
		if (MatchLength == 0)
		{
			return nullptr;
		}
		for (const TCHAR* It = Stream; *It; ++It)
		{
			if ((It == Stream || IsSpace(It[-1])) && strncasecmp(It, Match, MatchLength) == 0)
			{
				return It;
			}
		}
		return nullptr;
	}
}

// The string is built under the lock, so a concurrent Set or Append cannot change it halfway.
FString FCommandLine::Get()
{
	std::lock_guard Lock(GCommandLineMutex);
	return FString(GCommandLine);
}

void FCommandLine::Set(const TCHAR* NewCommandLine)
{
	std::lock_guard Lock(GCommandLineMutex);
	GCommandLine = NewCommandLine ? NewCommandLine : "";
}

void FCommandLine::Append(const TCHAR* AppendString)
{
	std::lock_guard Lock(GCommandLineMutex);
	// No separator is added, so the caller supplies the leading space if the text starts a new
	// token.
	GCommandLine += AppendString ? AppendString : "";
}

FString FCommandLine::BuildFromArgV(const TCHAR* Prefix, int32 ArgC, const TCHAR* const* ArgV, const TCHAR* Suffix)
{
	std::string Result = Prefix ? Prefix : "";
	// Starts at index 0, so a caller that wants the program name left out must pass the arguments
	// after it.
	for (int32 Index = 0; Index < ArgC; ++Index)
	{
		const std::string Arg = ArgV[Index] ? ArgV[Index] : "";
		if (!Result.empty())
		{
			Result += ' ';
		}
		const bool bHasSpace = Arg.find_first_of(" \t") != std::string::npos;
		const size_t Equals = Arg.find('=');
		if (bHasSpace && Equals != std::string::npos)
		{
			// The quote goes after the equals sign so that the key still starts the token: -Key=a
			// b becomes -Key="a b", which Value reads back as a b.
			Result += Arg.substr(0, Equals + 1) + "\"" + Arg.substr(Equals + 1) + "\"";
		}
		else if (bHasSpace)
		{
			Result += "\"" + Arg + "\"";
		}
		else
		{
			Result += Arg;
		}
	}
	if (Suffix && *Suffix)
	{
		Result += ' ';
		Result += Suffix;
	}
	return FString(Result);
}

// The first matching token wins. A key with nothing after it succeeds with an empty string, and
// OutValue is left alone when no token matches.
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& OutValue)
{
	if (Stream == nullptr || Match == nullptr)
	{
		return false;
	}
	const TCHAR* Found = FindTokenStart(Stream, Match);
	if (Found == nullptr)
	{
		return false;
	}
	const TCHAR* It = Found + std::strlen(Match);
	std::string Result;
	if (*It == '"')
	{
		++It;
		// A missing closing quote is accepted, and the value then runs to the end of the stream.
		while (*It && *It != '"')
		{
			Result += *It++;
		}
	}
	else
	{
		while (*It && !IsSpace(*It))
		{
			Result += *It++;
		}
	}
	OutValue = FString(Result);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& OutValue)
{
	FString Text;
	if (!Value(Stream, Match, Text) || Text.IsEmpty())
	{
		return false;
	}
	char* End = nullptr;
	// strtoll reports overflow only by setting errno and never clears it, so a stale ERANGE would
	// reject a good number.
	errno = 0;
	const long long Parsed = std::strtoll(*Text, &End, 10);
	// The whole text must be a number: "12px" stops at 'p' and fails. The explicit range test
	// catches values such as 3000000000, which fit a long long but not an int32.
	if (*End != '\0' || errno == ERANGE || Parsed < MIN_int32 || Parsed > MAX_int32)
	{
		return false;
	}
	OutValue = static_cast<int32>(Parsed);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& OutValue)
{
	FString Text;
	if (!Value(Stream, Match, Text) || Text.IsEmpty())
	{
		return false;
	}
	char* End = nullptr;
	errno = 0;
	const double Parsed = std::strtod(*Text, &End);
	// strtod accepts "inf" and "nan", so the finite test is what turns them away.
	if (*End != '\0' || errno == ERANGE || !std::isfinite(Parsed))
	{
		return false;
	}
	OutValue = static_cast<float>(Parsed);
	return true;
}

bool FParse::Param(const TCHAR* Stream, const TCHAR* Param)
{
	if (Stream == nullptr || Param == nullptr || *Param == '\0')
	{
		return false;
	}
	const size_t ParamLength = std::strlen(Param);
	for (const TCHAR* It = Stream; *It; ++It)
	{
		if ((*It == '-' || *It == '/') && (It == Stream || IsSpace(It[-1])) && strncasecmp(It + 1, Param, ParamLength) == 0)
		{
			// The match just made covers ParamLength non-zero characters, so this index is at most
			// the terminator. Requiring an end or white space here stops "Log" from matching
			// -LogAssetLoads or -Log=1.
			const TCHAR After = It[1 + ParamLength];
			if (After == '\0' || IsSpace(After))
			{
				return true;
			}
		}
	}
	return false;
}
