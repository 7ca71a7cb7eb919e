// USubsystem: an object that lives exactly as long as its owner (engine, game instance or world)
// and is created for it automatically. Which owner kind a subsystem belongs to is given by its base
// class (UEngineSubsystem, UGameInstanceSubsystem, UWorldSubsystem).
#pragma once

#include "Object/UObject/Object.h"

class FSubsystemCollectionBase;

class USubsystem : public UObject
{
	KCLASS(USubsystem, UObject, KCLASS_FLAGS(CLASS_Abstract))

public:
	USubsystem() = default;

	// Asked on the class default object, with the would-be owner: false keeps the collection from
	// creating this class (it can still be added by hand, see the owners' AddSubsystem).
	virtual bool ShouldCreateSubsystem(UObject* Outer) const { return true; }
	// Called once, right after creation. Use Collection.InitializeDependency for subsystems that must
	// be initialised first.
	virtual void Initialize(FSubsystemCollectionBase& Collection) {}
	// Called once, before the owner goes away.
	virtual void Deinitialize() {}

	bool IsInitialized() const { return bInitialized; }

private:
	friend class FSubsystemCollectionBase;
	bool bInitialized = false;
};
