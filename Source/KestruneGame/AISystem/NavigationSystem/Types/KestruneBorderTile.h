// Border records of a partition: the tiles (and air cells) of the neighbouring partition that one of its
// border tiles connects to.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Object/UObject/Object.h"

struct FKestruneBorderTile
{
	KSTRUCT(FKestruneBorderTile, KPROPERTY(IslandId), KPROPERTY(ConnectedOuterBorderTiles))

	int32 IslandId = -1;
	TArray<FKestruneTile> ConnectedOuterBorderTiles;
};

struct FKestruneBorderAirTile
{
	KSTRUCT(FKestruneBorderAirTile, KPROPERTY(ConnectedOuterBorderTiles))

	TArray<FKestruneOctreeTile> ConnectedOuterBorderTiles;
};
