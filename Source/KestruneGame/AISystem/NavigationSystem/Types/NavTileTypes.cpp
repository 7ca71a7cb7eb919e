/*
 * Turns a surface type into display text by using its value as a table index.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/NavTileTypes.h"

const TCHAR* GetTileSurfaceTypeDisplayName(ETileSurfaceType SurfaceType)
{
	// Entries must follow the enum's values: NonNavigable is 8 and reads the ninth.
	static constexpr const TCHAR* DisplayNames[] = {
		TEXT("Unknown"), TEXT("Walkable"), TEXT("Crouchable"), TEXT("Climbable"), TEXT("Hangable"), TEXT("Swimmable"),
		TEXT("Slideable"), TEXT("Jumpable"), TEXT("Non-Navigable"), TEXT("Doorway"), TEXT("Teleportable"), TEXT("Droppable"),
		TEXT("Obstacle"),
	};
	const uint8 Index = static_cast<uint8>(SurfaceType);
	return Index < sizeof(DisplayNames) / sizeof(DisplayNames[0]) ? DisplayNames[Index] : TEXT("Unknown");
}
