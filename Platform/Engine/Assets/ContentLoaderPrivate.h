// What the content loader shares with the content classes: one lock for every read of Content/, since
// a class's values load assets and an asset's values load classes.
#pragma once

#include <mutex>

namespace ContentLoader
{
	std::recursive_mutex& GetLoadMutex();
}
