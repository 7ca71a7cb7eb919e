// The styles of the navigation debug views.
//
// FNavDebugData_Values: how one kind of primitive of a view is drawn: colour, line thickness (or point size)
// and a size multiplier (box extent, arrow head, line length, as each view uses it). The navigation developer
// settings hold the defaults that the navigation debug data asset copies.
// FNavDebugDataSimple_Values: a view with one style and its show flag.
// FNavDebugData_TileData: a view of tiles with their impact points, normals and traces: six show flags, each
// enabling the style behind it.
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

	FNavDebugData_Values() = default;
	FNavDebugData_Values(const FColor& InColor, float InThickness, float InSizeMultiplier)
		: Color(InColor), Thickness(InThickness), SizeMultiplier(InSizeMultiplier)
	{
	}

	FColor Color = FColor(0, 0, 0, 0);
	float Thickness = 0.25f;
	float SizeMultiplier = 0.98f;

	bool operator==(const FNavDebugData_Values& Other) const = default;
};

struct FNavDebugDataSimple_Values
{
	KSTRUCT(FNavDebugDataSimple_Values,
		KPROPERTY(Show, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(DebugData, CPF_Edit | CPF_BlueprintVisible))

	bool Show = false;
	FNavDebugData_Values DebugData;

	bool operator==(const FNavDebugDataSimple_Values& Other) const = default;
};

struct FNavDebugData_TileData
{
	KSTRUCT(FNavDebugData_TileData,
		KPROPERTY(ShowTiles, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(TileColor, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ShowImpactPoints, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ImpactPointsColor, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ShowImpactPointArrows, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ImpactPointArrowColor, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ShowNormals, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NormalColor, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ShowNormalArrows, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NormalArrowColor, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ShowTraces, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(TraceColor, CPF_Edit | CPF_BlueprintVisible))

	// The trace colour every view starts with.
	static FLinearColor DefaultTraceColor() { return FLinearColor(0.f, 1.f, 0.8f, 0.8f); }

	bool ShowTiles = false;
	FNavDebugData_Values TileColor{FColor::Emerald, 0.5f, 0.98f};
	bool ShowImpactPoints = false;
	FNavDebugData_Values ImpactPointsColor{FColor::Emerald, 8.f, 1.f};
	bool ShowImpactPointArrows = false;
	FNavDebugData_Values ImpactPointArrowColor{FColor::Emerald, 0.5f, 5.f};
	bool ShowNormals = false;
	FNavDebugData_Values NormalColor{FColor::Cyan, 0.2f, 10.f};
	bool ShowNormalArrows = false;
	FNavDebugData_Values NormalArrowColor{FColor::Cyan, 0.5f, 5.f};
	bool ShowTraces = false;
	FLinearColor TraceColor = DefaultTraceColor();

	bool operator==(const FNavDebugData_TileData& Other) const = default;
};
