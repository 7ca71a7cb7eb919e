/*
 * Keeps one entry per module name, pairing a factory with the module object while it is loaded.
 * Registrants fill the table during static initialisation, LoadModule creates and starts objects
 * on demand, and the unload functions take them down again. One recursive mutex guards the table
 * and stays held during module callbacks, so a callback can call the manager again on the same
 * thread, while other threads wait.
 */
#include "Core/Modules/ModuleManager.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"

DEFINE_LOG_CATEGORY_STATIC(LogModuleManager, Log, All)

FModuleManager& FModuleManager::Get()
{
	// Never destroyed: module registrants run during static initialisation and modules may be
	// unloaded from static destructors of other files.
	static FModuleManager* const Manager = new FModuleManager();
	return *Manager;
}

FModuleManager::FModuleEntry* FModuleManager::FindEntry(FName Name)
{
	for (const std::unique_ptr<FModuleEntry>& Entry : Entries)
	{
		if (Entry->Name == Name)
		{
			return Entry.get();
		}
	}
	return nullptr;
}

const FModuleManager::FModuleEntry* FModuleManager::FindEntry(FName Name) const
{
	return const_cast<FModuleManager*>(this)->FindEntry(Name);
}

bool FModuleManager::RegisterStaticModule(FName Name, FInitializeModuleFunction Factory)
{
	if (Name.IsNone() || Factory == nullptr)
	{
		return false;
	}
	std::lock_guard Lock(Mutex);
	if (FModuleEntry* Existing = FindEntry(Name))
	{
		// The same factory again counts as success, since IMPLEMENT_MODULE and
		// KESTRUNE_LINK_MODULE both register a module, in either order.
		if (Existing->Factory != Factory)
		{
			UE_LOG(LogModuleManager, Error, TEXT("Module %s is registered twice with different factories; keeping the first."),
				*Name.ToString());
			return false;
		}
		return true;
	}
	auto Entry = std::make_unique<FModuleEntry>();
	Entry->Name = Name;
	Entry->Factory = Factory;
	// Entries are held by pointer, so an FModuleEntry* stays valid when the array grows.
	Entries.Add(std::move(Entry));
	return true;
}

IModuleInterface* FModuleManager::LoadModule(FName Name)
{
	std::lock_guard Lock(Mutex);
	FModuleEntry* Entry = FindEntry(Name);
	if (Entry == nullptr)
	{
		UE_LOG(LogModuleManager, Error, TEXT("LoadModule: no module named %s is linked into this program."), *Name.ToString());
		return nullptr;
	}
	if (Entry->Module)
	{
		return Entry->Module.get();
	}
	// Stored before StartupModule runs, so a nested LoadModule of the same name gets this object
	// instead of making a second one.
	Entry->Module.reset(Entry->Factory());
	if (!Entry->Module)
	{
		UE_LOG(LogModuleManager, Error, TEXT("LoadModule: the factory of module %s made no module object."), *Name.ToString());
		return nullptr;
	}
	// Numbered before start-up: if A gets 1 and loads B from its StartupModule, B gets 2 and is
	// shut down before A.
	Entry->LoadOrder = NextLoadOrder++;
	// Looked up through the entry again below: start-up may load other modules (and so grow Entries).
	IModuleInterface* Module = Entry->Module.get();
	Module->StartupModule();
	Module->PostLoadCallback();
	UE_LOG(LogModuleManager, Log, TEXT("Loaded module %s."), *Name.ToString());
	return Module;
}

IModuleInterface* FModuleManager::GetModule(FName Name) const
{
	std::lock_guard Lock(Mutex);
	const FModuleEntry* Entry = FindEntry(Name);
	return Entry ? Entry->Module.get() : nullptr;
}

bool FModuleManager::IsModuleLoaded(FName Name) const
{
	return GetModule(Name) != nullptr;
}

bool FModuleManager::ModuleExists(FName Name) const
{
	std::lock_guard Lock(Mutex);
	return FindEntry(Name) != nullptr;
}

bool FModuleManager::UnloadModule(FName Name)
{
	std::lock_guard Lock(Mutex);
	FModuleEntry* Entry = FindEntry(Name);
	if (Entry == nullptr || !Entry->Module)
	{
		return false;
	}
	// Taken out of the entry before the callbacks, so during them the module already counts as not
	// loaded and a nested UnloadModule returns false instead of shutting it down twice.
	std::unique_ptr<IModuleInterface> Module = std::move(Entry->Module);
	Entry->LoadOrder = 0;
	Module->PreUnloadCallback();
	Module->ShutdownModule();
	Module.reset();
	UE_LOG(LogModuleManager, Log, TEXT("Unloaded module %s."), *Name.ToString());
	return true;
}

void FModuleManager::UnloadModulesAtShutdown()
{
	for (;;)
	{
		// The search starts afresh on each pass because a module's shutdown may load or unload
		// others. The lock is released before UnloadModule takes it again.
		FName Latest;
		{
			std::lock_guard Lock(Mutex);
			// Load orders start at 1, so 0 is below that of any loaded module.
			uint64 LatestOrder = 0;
			for (const std::unique_ptr<FModuleEntry>& Entry : Entries)
			{
				if (Entry->Module && Entry->LoadOrder > LatestOrder && Entry->Module->SupportsAutomaticShutdown())
				{
					LatestOrder = Entry->LoadOrder;
					Latest = Entry->Name;
				}
			}
		}
		if (Latest.IsNone() || !UnloadModule(Latest))
		{
			return;
		}
	}
}

FName FModuleManager::GetPrimaryGameModuleName() const
{
	std::lock_guard Lock(Mutex);
	return PrimaryGameModuleName;
}

void FModuleManager::SetPrimaryGameModuleName(FName Name)
{
	std::lock_guard Lock(Mutex);
	PrimaryGameModuleName = Name;
}

TArray<FName> FModuleManager::GetLoadedModuleNames() const
{
	std::lock_guard Lock(Mutex);
	TArray<FName> Names;
	// Names come out in registration order, not load order.
	for (const std::unique_ptr<FModuleEntry>& Entry : Entries)
	{
		if (Entry->Module)
		{
			Names.Add(Entry->Name);
		}
	}
	return Names;
}

FStaticallyLinkedModuleRegistrant::FStaticallyLinkedModuleRegistrant(const TCHAR* ModuleName, FInitializeModuleFunction Factory,
	bool bPrimaryGameModule)
{
	FModuleManager& Manager = FModuleManager::Get();
	const FName Name(ModuleName);
	// A repeated registration also returns true, so the primary name is set even if a link
	// registrant ran first.
	if (Manager.RegisterStaticModule(Name, Factory) && bPrimaryGameModule)
	{
		Manager.SetPrimaryGameModuleName(Name);
	}
}
