// FNavDebugData_Values: how one kind of navigation debug view is drawn: colour, line thickness and a size
// multiplier. The navigation developer settings hold the defaults that the navigation debug data asset copies.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Object/UObject/Object.h"

struct FNavDebugData_Values
{
	KSTRUCT(FNavDebugData_Values,
		KPROPERTY(Color, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(Thickness, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(SizeMultiplier, CPF_Edit | CPF_BlueprintVisible))

	FColor Color = FColor(0, 0, 0, 0);
	float Thickness = 0.25f;
	float SizeMultiplier = 0.98f;

	bool operator==(const FNavDebugData_Values& Other) const = default;
};
