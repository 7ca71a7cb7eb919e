// Strict text-to-value parsing shared by the console variables, the ini configuration and the command
// line: a value either parses completely or is refused, so that a typo is reported instead of read as 0.
#pragma once

#include "Core/CoreTypes.h"

#include <string_view>

namespace KestruneParse
{
	std::string_view Trim(std::string_view Text);
	bool EqualsIgnoreCase(std::string_view A, std::string_view B);

	// A finite decimal (or hexadecimal) number, surrounding white space allowed.
	bool TryParseNumber(std::string_view Text, double& OutValue);

	// "true"/"false", "yes"/"no", "on"/"off", ignoring case.
	bool TryParseBoolWord(std::string_view Text, bool& OutValue);

	// A bool word, or a number (non-zero is true).
	bool TryParseBool(std::string_view Text, bool& OutValue);
}
