// Functions that the game registers for voxel generators to call, and the base class of the game's
// function libraries.
//
// Provides: a registry of seed functions by name. A voxel world whose SeedFunction names a registered
// function asks it for the seed each time its runtime is created, so a game can hand its world seed to
// the generator. Registration happens at module start-up, lookups when a runtime is created; both are
// thread-safe.
// Leaves out: functions of other signatures and a graph language: the generator's layers are data
// (FVoxelTerrainSettings), and the seed is the only value it takes from outside.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/Templates/Function.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"
#include "Voxel/World/VoxelSeed.h"

// Base of the game's libraries of voxel generator functions (stateless; only its class matters).
class UVoxelFunctionLibrary : public UObject
{
	KCLASS(UVoxelFunctionLibrary, UObject, KCLASS_FLAGS(CLASS_Abstract))
};

class FVoxelFunctionRegistry
{
public:
	using FSeedFunction = TFunction<FVoxelSeed()>;

	// Replaces a function registered before under the same name (names compare ignoring case).
	static void RegisterSeedFunction(FName Name, FSeedFunction Function);
	// False when nothing was registered under the name.
	static bool UnregisterSeedFunction(FName Name);
	static bool IsSeedFunctionRegistered(FName Name);

	// The function's current value; unset when no function has that name.
	static TOptional<FVoxelSeed> CallSeedFunction(FName Name);
};
