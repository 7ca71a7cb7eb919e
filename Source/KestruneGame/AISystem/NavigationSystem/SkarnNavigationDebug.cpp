/*
 * Gives the debug switches their storage and start values: the drawing flags start off, movement
 * and worker hand-off start on.
 */
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"

namespace SkarnNavigationDebug
{
	FGameplayTag ShowNavForCharacterType;
	bool bShowPath = false;
	bool bShowGroundTile = false;
	bool bShowGridTileParts = false;
	bool bShowGoalGridTileParts = false;
	bool bShowLastSuccessfulPath = false;
	bool bDrawNavigationState = false;
	bool bAllowedToMove = true;
	bool bGenerate = true;
}
