/*
 * Turns a tile anchor into display text by using its numeric value as an index into a constant
 * table.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"

const TCHAR* GetTileAnchorDisplayName(ETileAnchor Anchor)
{
	// The order must match the values of ETileAnchor: MidTopFront is 8 and reads the ninth entry,
	// "Middle Top Front".
	static constexpr const TCHAR* DisplayNames[] = {
		TEXT("Top Front Left"), TEXT("Top Front Right"), TEXT("Top Back Left"), TEXT("Top Back Right"),
		TEXT("Bottom Front Left"), TEXT("Bottom Front Right"), TEXT("Bottom Back Left"), TEXT("Bottom Back Right"),
		TEXT("Middle Top Front"), TEXT("Middle Top Back"), TEXT("Middle Top Left"), TEXT("Middle Top Right"),
		TEXT("Middle Bottom Front"), TEXT("Middle Bottom Back"), TEXT("Middle Bottom Left"), TEXT("Middle Bottom Right"),
		TEXT("Middle Front Left"), TEXT("Middle Front Right"), TEXT("Middle Back Left"), TEXT("Middle Back Right"),
		TEXT("Center Top"), TEXT("Center Bottom"), TEXT("Center Front"), TEXT("Center Back"), TEXT("Center Left"),
		TEXT("Center Right"), TEXT("Center"),
	};
	const uint8 Index = static_cast<uint8>(Anchor);
	// The bound comes from the table's size, so 27 and above take the fallback.
	return Index < sizeof(DisplayNames) / sizeof(DisplayNames[0]) ? DisplayNames[Index] : TEXT("Center");
}
