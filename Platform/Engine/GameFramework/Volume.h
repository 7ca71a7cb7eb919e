// AVolume: a brush actor that marks a region of the world (spawn blocking, triggers, ...). Its brush
// component gives the region's shape; EncompassesPoint asks whether a point lies in it.
// Game thread only.
#pragma once

#include "Engine/GameFramework/Brush.h"

class AVolume : public ABrush
{
	KCLASS_DECLARE(AVolume, ABrush)

public:
	AVolume() = default;

	// Whether Point lies inside the brush, or within SphereRadius of it. OutDistanceToPoint (when given)
	// receives the distance from the point to the brush (0 inside), or -1 when the brush has no shape,
	// which encompasses nothing.
	bool EncompassesPoint(FVector Point, float SphereRadius = 0.f, float* OutDistanceToPoint = nullptr) const;
};
