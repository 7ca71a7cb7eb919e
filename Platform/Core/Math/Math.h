// The whole math library in one include: scalar helpers, vectors, integer vectors and points,
// rotators, quaternions, transforms, boxes, colours and random streams.
#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Vector2D.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Box.h"
#include "Core/Math/Color.h"
#include "Core/Math/RandomStream.h"
