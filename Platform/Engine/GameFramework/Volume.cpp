/*
 * Builds the brush actor around its brush component, and answers a volume's point queries from
 * that component's distance to the brush.
 */
#include "Engine/GameFramework/Volume.h"

#include "Engine/Components/BrushComponent.h"

#include <algorithm>

KCLASS_DEFINE(ABrush)
KCLASS_DEFINE(AVolume)

ABrush::ABrush()
{
	BrushComponent = CreateDefaultSubobject<UBrushComponent>(FName(TEXT("BrushComponent0")));
	SetRootComponent(BrushComponent);
}

bool AVolume::EncompassesPoint(FVector Point, float SphereRadius, float* OutDistanceToPoint) const
{
	const UBrushComponent* Brush = GetBrushComponent();
	double Distance = -1.0;
	// Must return here: the -1 that stands for no shape would pass the distance test below.
	if (!Brush || !Brush->GetDistanceToBrush(Point, Distance))
	{
		if (OutDistanceToPoint)
		{
			*OutDistanceToPoint = -1.f;
		}
		return false;
	}
	if (OutDistanceToPoint)
	{
		*OutDistanceToPoint = static_cast<float>(Distance);
	}
	// A negative radius counts as 0, and a point exactly SphereRadius away is still encompassed.
	return Distance <= static_cast<double>(std::max(SphereRadius, 0.f));
}
