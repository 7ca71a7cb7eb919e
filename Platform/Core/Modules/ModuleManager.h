// FModuleManager: loads modules by name, keeps their module objects, and shuts them down.
//
// A module makes itself known with IMPLEMENT_MODULE / IMPLEMENT_GAME_MODULE /
// IMPLEMENT_PRIMARY_GAME_MODULE in one .cpp file: that defines its factory
// InitializeModule_<Name>() and registers it under the module's name during static initialisation.
//
// Static libraries drop object files that nothing references, and with them the registration. A
// program (or test) that loads a statically linked module therefore names it once with
// KESTRUNE_LINK_MODULE(<Name>) at namespace scope in one of its own .cpp files: that references the
// factory, which keeps the module's translation unit (and every static registration in it) linked.
//
// LoadModule creates the module object on first call, calls StartupModule and then
// PostLoadCallback; later calls answer the same object. UnloadModule calls PreUnloadCallback and
// ShutdownModule and deletes the object. UnloadModulesAtShutdown unloads every module that
// supports automatic shutdown, last loaded first.
//
// Game thread only, except IsModuleLoaded and the factory registration (thread-safe).
// Leaves out: shared-library modules, module descriptors, dependencies between modules, hot reload.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Modules/ModuleInterface.h"

#include <memory>
#include <mutex>

using FInitializeModuleFunction = IModuleInterface* (*)();

class FModuleManager
{
public:
	static FModuleManager& Get();

	FModuleManager(const FModuleManager&) = delete;
	FModuleManager& operator=(const FModuleManager&) = delete;

	// Makes a module loadable under Name. A second registration of the same name with another factory
	// is refused (logged) and false.
	bool RegisterStaticModule(FName Name, FInitializeModuleFunction Factory);

	// The module object, loaded and started on first call. Null (logged) for an unknown name.
	IModuleInterface* LoadModule(FName Name);
	// Null when the module is not loaded.
	IModuleInterface* GetModule(FName Name) const;
	template <typename T>
	T& LoadModuleChecked(FName Name)
	{
		IModuleInterface* Module = LoadModule(Name);
		check(Module != nullptr);
		return static_cast<T&>(*Module);
	}
	template <typename T>
	T& GetModuleChecked(FName Name) const
	{
		IModuleInterface* Module = GetModule(Name);
		check(Module != nullptr);
		return static_cast<T&>(*Module);
	}

	bool IsModuleLoaded(FName Name) const;
	// Whether a factory is registered under Name.
	bool ModuleExists(FName Name) const;

	// Shuts the module down and deletes its object. False when it was not loaded.
	bool UnloadModule(FName Name);
	void UnloadModulesAtShutdown();

	// The name of the module registered as the primary game module, or None.
	FName GetPrimaryGameModuleName() const;
	void SetPrimaryGameModuleName(FName Name);

	TArray<FName> GetLoadedModuleNames() const;

private:
	FModuleManager() = default;

	struct FModuleEntry
	{
		FName Name;
		FInitializeModuleFunction Factory = nullptr;
		std::unique_ptr<IModuleInterface> Module;
		// Load order of loaded modules (0 when not loaded).
		uint64 LoadOrder = 0;
	};

	FModuleEntry* FindEntry(FName Name);
	const FModuleEntry* FindEntry(FName Name) const;

	mutable std::recursive_mutex Mutex;
	TArray<std::unique_ptr<FModuleEntry>> Entries;
	uint64 NextLoadOrder = 1;
	FName PrimaryGameModuleName;
};

// Registers a module factory during static initialisation.
struct FStaticallyLinkedModuleRegistrant
{
	FStaticallyLinkedModuleRegistrant(const TCHAR* ModuleName, FInitializeModuleFunction Factory, bool bPrimaryGameModule = false);
};

#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName)                                                     \
	IModuleInterface* InitializeModule_##ModuleName() { return new ModuleImplClass(); }                 \
	static FStaticallyLinkedModuleRegistrant ModuleRegistrant_##ModuleName(TEXT(#ModuleName), &InitializeModule_##ModuleName);

#define IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName) IMPLEMENT_MODULE(ModuleImplClass, ModuleName)

// GameName is accepted for the engine's signature; this program has one project.
#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleImplClass, ModuleName, GameName)                              \
	IModuleInterface* InitializeModule_##ModuleName() { return new ModuleImplClass(); }                 \
	static FStaticallyLinkedModuleRegistrant ModuleRegistrant_##ModuleName(TEXT(#ModuleName), &InitializeModule_##ModuleName, true);

// In a program or test: keeps the statically linked module ModuleName in the link (see above).
#define KESTRUNE_LINK_MODULE(ModuleName)                                                                  \
	IModuleInterface* InitializeModule_##ModuleName();                                                  \
	static FStaticallyLinkedModuleRegistrant LinkedModuleRegistrant_##ModuleName(TEXT(#ModuleName), &InitializeModule_##ModuleName);
