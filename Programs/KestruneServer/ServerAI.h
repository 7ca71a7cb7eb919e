// The server's AI start-up: the engine AI settings from Config/ and the default behaviour and state
// trees. Game thread only; called once the game module is loaded.
#pragma once

#include "Core/CoreTypes.h"

namespace KestruneServer
{
	// Logs the engine AI settings and loads the trees listed in the server section of the game config
	// ("DefaultBehaviorTrees", "DefaultStateTrees", object paths). A tree that cannot be loaded or is
	// refused at load is reported with its path and reason and left out. Answers how many are ready.
	int32 LoadDefaultAITrees();
}
