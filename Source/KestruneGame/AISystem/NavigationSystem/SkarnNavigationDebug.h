// SkarnNavigationDebug: the process-wide navigation debug switches. The navigation debug page of
// UKestruneSkarnNavigation writes them; drawing, path following and the worker hand-off read them.
// Game thread only, no lock.
#pragma once

#include "GameplayTags/Tags/GameplayTagContainer.h"

namespace SkarnNavigationDebug
{
	// Character category whose grids the runtime drawing shows.
	extern FGameplayTag ShowNavForCharacterType;
	extern bool bShowPath;
	extern bool bShowGroundTile;
	extern bool bShowGridTileParts;
	extern bool bShowGoalGridTileParts;
	extern bool bShowLastSuccessfulPath;
	extern bool bDrawNavigationState;
	// Path following runs only while this is set.
	extern bool bAllowedToMove;
	// Finished workers are handed back only while this is set.
	extern bool bGenerate;
}
