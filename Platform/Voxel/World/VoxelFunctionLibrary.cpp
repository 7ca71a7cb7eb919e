/*
 * Holds the seed functions in one map shared by the whole process, with each access under its
 * lock.
 */
#include "Voxel/World/VoxelFunctionLibrary.h"

#include "Core/Containers/Map.h"
#include "Core/HAL/CriticalSection.h"

namespace
{
	struct FSeedFunctions
	{
		FCriticalSection Lock;
		TMap<FName, FVoxelFunctionRegistry::FSeedFunction> Functions;
	};

	FSeedFunctions& GetSeedFunctions()
	{
		// Built on first use, so a registration made during static initialisation of another file
		// still finds it.
		static FSeedFunctions Instance;
		return Instance;
	}
}

void FVoxelFunctionRegistry::RegisterSeedFunction(FName Name, FSeedFunction Function)
{
	FSeedFunctions& Registry = GetSeedFunctions();
	FScopeLock Guard(&Registry.Lock);
	Registry.Functions.Add(Name, MoveTemp(Function));
}

bool FVoxelFunctionRegistry::UnregisterSeedFunction(FName Name)
{
	FSeedFunctions& Registry = GetSeedFunctions();
	FScopeLock Guard(&Registry.Lock);
	return Registry.Functions.Remove(Name) > 0;
}

bool FVoxelFunctionRegistry::IsSeedFunctionRegistered(FName Name)
{
	FSeedFunctions& Registry = GetSeedFunctions();
	FScopeLock Guard(&Registry.Lock);
	return Registry.Functions.Contains(Name);
}

TOptional<FVoxelSeed> FVoxelFunctionRegistry::CallSeedFunction(FName Name)
{
	FSeedFunction Function;
	{
		FSeedFunctions& Registry = GetSeedFunctions();
		FScopeLock Guard(&Registry.Lock);
		const FSeedFunction* Found = Registry.Functions.Find(Name);
		// A name registered with an empty function gives an unset result here, though
		// IsSeedFunctionRegistered reports true for it.
		if (Found == nullptr || !*Found)
		{
			return TOptional<FVoxelSeed>();
		}
		// The copy stays callable if another thread replaces or unregisters the entry after the
		// lock is released.
		Function = *Found;
	}
	// Called outside the lock: the function may itself look at the registry.
	return TOptional<FVoxelSeed>(Function());
}
