// Private to the tile code: offsets spelled as letters (F/B = +-X, R/L = +-Y, U/D = +-Z), the offset
// table of ETileDirection and the anchor table of ETileAnchor, all built at compile time.
#pragma once

#include "Core/CoreTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"

namespace SkarnNavGrid::Private
{
	// "FLU" is Forward + Left + Up.
	constexpr FKestruneTile TileOffset(const char* Code)
	{
		FKestruneTile Offset;
		for (const char* C = Code; *C != '\0'; ++C)
		{
			switch (*C)
			{
			case 'F': Offset.X += 1; break;
			case 'B': Offset.X -= 1; break;
			case 'R': Offset.Y += 1; break;
			case 'L': Offset.Y -= 1; break;
			case 'U': Offset.Z += 1; break;
			case 'D': Offset.Z -= 1; break;
			default: break;
			}
		}
		return Offset;
	}

	// Indexed by the value of ETileDirection.
	inline constexpr FKestruneTile DirectionOffsets[NumTileDirections] = {
		TileOffset("L"), TileOffset("R"), TileOffset("B"), TileOffset("F"), TileOffset("D"), TileOffset("U"),
		TileOffset("UL"), TileOffset("UR"), TileOffset("DL"), TileOffset("DR"),
		TileOffset("FL"), TileOffset("FR"), TileOffset("FD"), TileOffset("FU"),
		TileOffset("BL"), TileOffset("BR"), TileOffset("BD"), TileOffset("BU"),
		TileOffset("FUL"), TileOffset("FUR"), TileOffset("FDL"), TileOffset("FDR"),
		TileOffset("BUL"), TileOffset("BUR"), TileOffset("BDL"), TileOffset("BDR"),
	};

	// Slot of a unit offset (each axis -1, 0 or +1) in a 3 x 3 x 3 table.
	constexpr int32 UnitOffsetSlot(int32 X, int32 Y, int32 Z) { return (X + 1) * 9 + (Y + 1) * 3 + (Z + 1); }

	struct FDirectionLookup
	{
		// -1 marks the centre slot (the zero offset).
		int8 Directions[27] = {};

		constexpr FDirectionLookup()
		{
			for (int8& Direction : Directions)
			{
				Direction = -1;
			}
			for (int32 Index = 0; Index < NumTileDirections; ++Index)
			{
				const FKestruneTile& Offset = DirectionOffsets[Index];
				Directions[UnitOffsetSlot(Offset.X, Offset.Y, Offset.Z)] = static_cast<int8>(Index);
			}
		}
	};
	// Read-only after constant initialisation, so every thread may use it without a lock.
	inline constexpr FDirectionLookup DirectionLookup;

	// Indexed by the value of ETileAnchor; offsets in half edges.
	inline constexpr FKestruneTile AnchorOffsets[27] = {
		TileOffset("UFL"), TileOffset("UFR"), TileOffset("UBL"), TileOffset("UBR"),
		TileOffset("DFL"), TileOffset("DFR"), TileOffset("DBL"), TileOffset("DBR"),
		TileOffset("UF"), TileOffset("UB"), TileOffset("UL"), TileOffset("UR"),
		TileOffset("DF"), TileOffset("DB"), TileOffset("DL"), TileOffset("DR"),
		TileOffset("FL"), TileOffset("FR"), TileOffset("BL"), TileOffset("BR"),
		TileOffset("U"), TileOffset("D"), TileOffset("F"), TileOffset("B"), TileOffset("L"), TileOffset("R"),
		TileOffset(""),
	};
}
