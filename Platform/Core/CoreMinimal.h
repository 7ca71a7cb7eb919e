// The common core headers in one include: basic types, containers, strings, math, logging,
// checks and delegates. Threading, config, console and profiling headers are included where used.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates/TypeHash.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/SharedPointer.h"
#include "Core/Templates/UniquePtr.h"
#include "Core/Templates/Utility.h"
#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/Containers/Optional.h"
#include "Core/String/String.h"
#include "Core/String/Name.h"
#include "Core/String/Text.h"
#include "Core/Math/Math.h"
#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Delegates/Delegate.h"
