// FKestrunePathConnection: one connection from a surface point of a path tile to a surface point of a
// neighbouring tile. FKestruneAirConnection: the same between two free air cells.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/NavTileTypes.h"
#include "Object/UObject/Object.h"

struct FKestrunePathConnection
{
	KSTRUCT(FKestrunePathConnection,
		KPROPERTY(FromPoint, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(ConnectingPoint, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(ConnectionNormal, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(NormalizedDirection, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(ConnectionDistance, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(ConnectionCost, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(PathConnection, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible))

	// Impact point the connection starts at.
	FVector FromPoint = FVector::ZeroVector;
	// Impact point in the other tile.
	FVector ConnectingPoint = FVector::ZeroVector;
	FVector ConnectionNormal = FVector::ZeroVector;
	// Unit direction from FromPoint to ConnectingPoint.
	FVector NormalizedDirection = FVector::ZeroVector;
	float ConnectionDistance = -1.f;
	// Set to the target tile's CostToEnter by the cost pass.
	float ConnectionCost = 999.f;
	EPathConnectionType PathConnection = EPathConnectionType::None;

	bool operator==(const FKestrunePathConnection& Other) const = default;
};

struct FKestruneAirConnection
{
	KSTRUCT(FKestruneAirConnection,
		KPROPERTY(FromPoint, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ConnectingPoint, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ConnectionDistance, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(PathConnection, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FVector FromPoint = FVector::ZeroVector;
	FVector ConnectingPoint = FVector::ZeroVector;
	float ConnectionDistance = 0.f;
	EPathConnectionType PathConnection = EPathConnectionType::None;

	bool operator==(const FKestruneAirConnection& Other) const = default;
};
