/*
 * Parses text into numbers and booleans, accepting only a complete match after trimming. The
 * out-parameter is written only on success, so a caller can preload it with a default.
 */
#include "Core/Misc/ValueParsing.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>

namespace KestruneParse
{
	std::string_view Trim(std::string_view Text)
	{
		// The cast matters: isspace is undefined for negative char values.
		while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front())))
		{
			Text.remove_prefix(1);
		}
		while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back())))
		{
			Text.remove_suffix(1);
		}
		return Text;
	}

	bool EqualsIgnoreCase(std::string_view A, std::string_view B)
	{
		// The size check comes first because views need not be null-terminated.
		return A.size() == B.size() && strncasecmp(A.data(), B.data(), A.size()) == 0;
	}

	bool TryParseNumber(std::string_view Text, double& OutValue)
	{
		// strtod needs a terminated string, which a view does not promise.
		const std::string Copy(Trim(Text));
		if (Copy.empty())
		{
			return false;
		}
		char* End = nullptr;
		errno = 0;
		const double Value = std::strtod(Copy.c_str(), &End);
		// Refuses trailing text ("12abc"), out-of-range values ("1e999") and the "inf" and "nan"
		// that strtod accepts. errno is cleared beforehand because strtod never resets it.
		if (End != Copy.c_str() + Copy.size() || errno == ERANGE || !std::isfinite(Value))
		{
			return false;
		}
		OutValue = Value;
		return true;
	}

	bool TryParseBoolWord(std::string_view Text, bool& OutValue)
	{
		const std::string_view Word = Trim(Text);
		if (EqualsIgnoreCase(Word, "true") || EqualsIgnoreCase(Word, "yes") || EqualsIgnoreCase(Word, "on"))
		{
			OutValue = true;
			return true;
		}
		if (EqualsIgnoreCase(Word, "false") || EqualsIgnoreCase(Word, "no") || EqualsIgnoreCase(Word, "off"))
		{
			OutValue = false;
			return true;
		}
		return false;
	}

	bool TryParseBool(std::string_view Text, bool& OutValue)
	{
		if (TryParseBoolWord(Text, OutValue))
		{
			return true;
		}
		double Number = 0.0;
		if (TryParseNumber(Text, Number))
		{
			OutValue = Number != 0.0;
			return true;
		}
		return false;
	}
}
