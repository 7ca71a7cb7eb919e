/*
 * Pairs the profile's shape with the caller's sizes; radius 30 with extent -1 yields 30 for both.
 */
#include "KestruneGame/AISystem/NavigationSystem/Data/TraceProfile.h"

FTraceShapeArgs FTraceProfile::GetShapeArgs(float Radius, float Extent) const
{
	FTraceShapeArgs ShapeArgs;
	ShapeArgs.CollisionShapeType = ShapeType;
	ShapeArgs.Radius = Radius;
	ShapeArgs.Extent = Extent == -1.f ? Radius : Extent;
	return ShapeArgs;
}
