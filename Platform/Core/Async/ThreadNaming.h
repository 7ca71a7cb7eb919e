// Private helpers of the threading layer: naming the calling thread.
#pragma once

#include <string>

namespace Kestrune::Threading
{
// Linux keeps 15 bytes of a thread name; the cut never splits a UTF-8 sequence.
std::string MakeSystemThreadName(const std::string& Name);

void SetCurrentThreadName(const std::string& Name);
}
