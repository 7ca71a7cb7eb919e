// ETileDirection and ETileAnchor: the 26 neighbour directions of a tile and the 27 named points of a tile
// box. Values 0-5 of ETileDirection are the face directions; every neighbour list, side list and offset
// table of the grid is built from them (see KestruneTile.h and SkarnNavGridTiles.h).
#pragma once

#include "Core/CoreTypes.h"
#include "Object/UObject/Object.h"

enum class ETileDirection : uint8
{
	Left = 0,
	Right = 1,
	Backward = 2,
	Forward = 3,
	Down = 4,
	Up = 5,
	UpLeft = 6,
	UpRight = 7,
	DownLeft = 8,
	DownRight = 9,
	ForwardLeft = 10,
	ForwardRight = 11,
	ForwardDown = 12,
	ForwardUp = 13,
	BackwardLeft = 14,
	BackwardRight = 15,
	BackwardDown = 16,
	BackwardUp = 17,
	ForwardUpLeft = 18,
	ForwardUpRight = 19,
	ForwardDownLeft = 20,
	ForwardDownRight = 21,
	BackwardUpLeft = 22,
	BackwardUpRight = 23,
	BackwardDownLeft = 24,
	BackwardDownRight = 25,
};
KENUM(ETileDirection, ETileDirection::Left, ETileDirection::Right, ETileDirection::Backward, ETileDirection::Forward,
	ETileDirection::Down, ETileDirection::Up, ETileDirection::UpLeft, ETileDirection::UpRight, ETileDirection::DownLeft,
	ETileDirection::DownRight, ETileDirection::ForwardLeft, ETileDirection::ForwardRight, ETileDirection::ForwardDown,
	ETileDirection::ForwardUp, ETileDirection::BackwardLeft, ETileDirection::BackwardRight, ETileDirection::BackwardDown,
	ETileDirection::BackwardUp, ETileDirection::ForwardUpLeft, ETileDirection::ForwardUpRight, ETileDirection::ForwardDownLeft,
	ETileDirection::ForwardDownRight, ETileDirection::BackwardUpLeft, ETileDirection::BackwardUpRight,
	ETileDirection::BackwardDownLeft, ETileDirection::BackwardDownRight)

inline constexpr int32 NumTileDirections = 26;

// A face direction: one of the six sides of a tile or of a grid partition.
[[nodiscard]] constexpr bool IsFaceTileDirection(ETileDirection Direction)
{
	return static_cast<uint8>(Direction) <= static_cast<uint8>(ETileDirection::Up);
}

// Points of a tile box relative to its centre: Front = +X, Back = -X, Right = +Y, Left = -Y,
// Top = +Z, Bottom = -Z. Any value outside the list stands for the centre.
enum class ETileAnchor : uint8
{
	TopFrontLeft = 0,
	TopFrontRight = 1,
	TopBackLeft = 2,
	TopBackRight = 3,
	BottomFrontLeft = 4,
	BottomFrontRight = 5,
	BottomBackLeft = 6,
	BottomBackRight = 7,
	MidTopFront = 8,
	MidTopBack = 9,
	MidTopLeft = 10,
	MidTopRight = 11,
	MidBottomFront = 12,
	MidBottomBack = 13,
	MidBottomLeft = 14,
	MidBottomRight = 15,
	MidFrontLeft = 16,
	MidFrontRight = 17,
	MidBackLeft = 18,
	MidBackRight = 19,
	CenterTop = 20,
	CenterBottom = 21,
	CenterFront = 22,
	CenterBack = 23,
	CenterLeft = 24,
	CenterRight = 25,
	Center = 26,
};
KENUM(ETileAnchor, ETileAnchor::TopFrontLeft, ETileAnchor::TopFrontRight, ETileAnchor::TopBackLeft, ETileAnchor::TopBackRight,
	ETileAnchor::BottomFrontLeft, ETileAnchor::BottomFrontRight, ETileAnchor::BottomBackLeft, ETileAnchor::BottomBackRight,
	ETileAnchor::MidTopFront, ETileAnchor::MidTopBack, ETileAnchor::MidTopLeft, ETileAnchor::MidTopRight,
	ETileAnchor::MidBottomFront, ETileAnchor::MidBottomBack, ETileAnchor::MidBottomLeft, ETileAnchor::MidBottomRight,
	ETileAnchor::MidFrontLeft, ETileAnchor::MidFrontRight, ETileAnchor::MidBackLeft, ETileAnchor::MidBackRight,
	ETileAnchor::CenterTop, ETileAnchor::CenterBottom, ETileAnchor::CenterFront, ETileAnchor::CenterBack,
	ETileAnchor::CenterLeft, ETileAnchor::CenterRight, ETileAnchor::Center)

// The display name of an anchor ("Top Front Left", ..., "Center"); "Center" for values outside the list.
const TCHAR* GetTileAnchorDisplayName(ETileAnchor Anchor);
