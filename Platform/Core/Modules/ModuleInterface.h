// IModuleInterface: the object a loadable module hands to the module manager, and the default
// implementation a game module derives from.
//
// The manager creates the module object through the module's factory, calls StartupModule once, and
// ShutdownModule before the object is deleted. PreUnloadCallback and PostLoadCallback bracket the
// shutdown and the start-up as the engine's do.
//
// Leaves out: hot reload (SupportsDynamicReloading is answered, never acted on).
#pragma once

class IModuleInterface
{
public:
	virtual ~IModuleInterface() = default;

	virtual void StartupModule() {}
	virtual void PreUnloadCallback() {}
	virtual void PostLoadCallback() {}
	virtual void ShutdownModule() {}

	virtual bool SupportsDynamicReloading() { return true; }
	virtual bool SupportsAutomaticShutdown() { return true; }
	virtual bool IsGameModule() const { return false; }
};

// A module with no behaviour of its own.
class FDefaultModuleImpl : public IModuleInterface
{
};

// A game module: answers that it is one.
class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	bool IsGameModule() const override { return true; }
};
