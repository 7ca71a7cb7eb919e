// ABrush: an actor whose shape is its brush component (its root).
// Game thread only.
#pragma once

#include "Engine/GameFramework/Actor.h"

class UBrushComponent;

class ABrush : public AActor
{
	KCLASS_DECLARE(ABrush, AActor)

public:
	ABrush();

	UBrushComponent* GetBrushComponent() const { return BrushComponent; }

private:
	UBrushComponent* BrushComponent = nullptr;
};
