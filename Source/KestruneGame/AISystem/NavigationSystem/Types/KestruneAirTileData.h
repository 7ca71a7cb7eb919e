// FKestruneAirTileData: one free air cell of a partition: its air connections to touching free cells, the
// path tiles below that touch it, and its step of the flow field toward the ground.
// Plain value type, no lock.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathConnection.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Object/UObject/Object.h"

#include <limits>

// One cell's step of the flow field toward the ground.
struct FFlowFieldRecord
{
	FVector Direction = FVector::ZeroVector;
	FVector Location = FVector::ZeroVector;
	// Set once the flow field reaches the ground.
	TOptional<FKestruneTile> GroundTile;
	FKestruneOctreeTile NextOctreeTile;
	// The largest finite float marks a cell the flow field has not reached.
	float Cost = std::numeric_limits<float>::max();
};

struct FKestruneAirTileData
{
	KSTRUCT(FKestruneAirTileData, KPROPERTY(OctreeTile, CPF_EditConst))

	// For each touching free cell, the connections toward it.
	TMap<FKestruneOctreeTile, TArray<FKestruneAirConnection>> AirConnections;
	// Path tiles below the cell that touch it.
	TSet<FKestruneTile> GroundTiles;
	FKestruneOctreeTile OctreeTile;
	FFlowFieldRecord FlowField;

	// The cell's flow-field record, and the accumulated cost to the ground it holds.
	FFlowFieldRecord& GetGroundFlowField() { return FlowField; }
	const FFlowFieldRecord& GetGroundFlowField() const { return FlowField; }
	float GetGroundFlowFieldCost() const { return FlowField.Cost; }
};
