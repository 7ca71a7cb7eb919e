// Descriptors of the Core math structs, so that they can be reflected members: FVector, FVector3f,
// FVector2D, FRotator, FQuat, FIntVector, FIntPoint, FColor, FLinearColor, FBox, FTransform, and the float
// range with its bounds (LowerBound/UpperBound, each {Type, Value}; Type by name: Exclusive, Inclusive, Open).
// Their members are described by name (X/Y/Z, Pitch/Yaw/Roll, R/G/B/A, Min/Max/IsValid,
// Rotation/Translation/Scale3D), so JSON writes {"X":1,"Y":2,"Z":3} and config text (X=1,Y=2,Z=3).
#pragma once

#include "Core/Math/Box.h"
#include "Core/Math/Color.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Range.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"

class UScriptStruct;

template <typename T>
struct TBaseStructure;

#define KESTRUNE_DECLARE_BASE_STRUCTURE(Type) \
	template <>                               \
	struct TBaseStructure<Type>               \
	{                                         \
		static UScriptStruct* Get();          \
	};

KESTRUNE_DECLARE_BASE_STRUCTURE(FVector)
KESTRUNE_DECLARE_BASE_STRUCTURE(FVector3f)
KESTRUNE_DECLARE_BASE_STRUCTURE(FVector2D)
KESTRUNE_DECLARE_BASE_STRUCTURE(FRotator)
KESTRUNE_DECLARE_BASE_STRUCTURE(FQuat)
KESTRUNE_DECLARE_BASE_STRUCTURE(FIntVector)
KESTRUNE_DECLARE_BASE_STRUCTURE(FIntPoint)
KESTRUNE_DECLARE_BASE_STRUCTURE(FColor)
KESTRUNE_DECLARE_BASE_STRUCTURE(FLinearColor)
KESTRUNE_DECLARE_BASE_STRUCTURE(FBox)
KESTRUNE_DECLARE_BASE_STRUCTURE(FTransform)
KESTRUNE_DECLARE_BASE_STRUCTURE(FFloatRangeBound)
KESTRUNE_DECLARE_BASE_STRUCTURE(FFloatRange)

#undef KESTRUNE_DECLARE_BASE_STRUCTURE
