// FSceneViewFrustum: the volume a player's view sees, made from a point of view (location, rotation,
// horizontal field of view) and an aspect ratio (width over height): the four side planes through the
// eye and the plane through the eye facing forward, with no far plane. A box meets the frustum unless it
// lies wholly outside one plane (a conservative test: a box near an edge may count as seen).
// Leaves out: near-plane distance, off-centre and orthographic projections, occlusion.
//
// Pure value type; safe on any thread.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/Camera/CameraTypes.h"

struct FSceneViewFrustum
{
	FSceneViewFrustum(const FMinimalViewInfo& View, float AspectRatio);

	// Whether the box (centre, half extent) meets the frustum.
	bool IntersectBox(const FVector& Origin, const FVector& Extent) const;

	FVector Eye;
	// Inward normals of the near, left, right, top and bottom planes, all through Eye.
	FVector Normals[5];
};
