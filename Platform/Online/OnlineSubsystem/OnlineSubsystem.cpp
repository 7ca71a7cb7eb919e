/*
 * Keeps one registry for the whole program, from service name to factory and subsystem, with
 * access under its mutex. Get resolves the name and runs the factory on first use. The pointer it
 * returns is borrowed: registering the name again or unregistering it drops the registry's
 * reference, so callers should not keep it across either.
 */
#include "Online/OnlineSubsystem/OnlineSubsystem.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Containers/Map.h"

#include <mutex>

DEFINE_LOG_CATEGORY(LogOnline);

namespace
{
	struct FPlatformService
	{
		IOnlineSubsystem::FFactory Factory;
		TSharedPtr<IOnlineSubsystem> Instance;
	};

	struct FPlatformServices
	{
		// Recursive because Get runs a factory with the lock held, and that factory may itself ask
		// for another service.
		std::recursive_mutex Mutex;
		TMap<FName, FPlatformService> Services;

		static FPlatformServices& Get()
		{
			// Built on first use, so services can register even during static initialisation.
			static FPlatformServices Registry;
			return Registry;
		}
	};
}

FName IOnlineSubsystem::GetDefaultPlatformServiceName()
{
	FString ServiceName;
	if (!GConfig || !GConfig->GetString(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), ServiceName, GEngineIni))
	{
		return NAME_None;
	}
	ServiceName.TrimStartAndEndInline();
	// A setting of blanks only counts as unset.
	return ServiceName.IsEmpty() ? NAME_None : FName(*ServiceName);
}

IOnlineSubsystem* IOnlineSubsystem::Get(FName SubsystemName)
{
	const FName ServiceName = SubsystemName.IsNone() ? GetDefaultPlatformServiceName() : SubsystemName;
	if (ServiceName.IsNone())
	{
		return nullptr;
	}
	FPlatformServices& Registry = FPlatformServices::Get();
	std::lock_guard<std::recursive_mutex> Lock(Registry.Mutex);
	FPlatformService* Service = Registry.Services.Find(ServiceName);
	if (!Service)
	{
		return nullptr;
	}
	if (!Service->Instance)
	{
		// A factory that returns null leaves the entry empty, so the next Get tries again.
		Service->Instance = Service->Factory();
		if (!Service->Instance)
		{
			UE_LOG_ONLINE(Warning, TEXT("The platform service %s could not make its online subsystem."), *ServiceName.ToString());
			return nullptr;
		}
	}
	return Service->Instance.Get();
}

bool IOnlineSubsystem::RegisterPlatformService(FName ServiceName, FFactory Factory)
{
	if (ServiceName.IsNone() || !Factory)
	{
		UE_LOG_ONLINE(Warning, TEXT("A platform service needs a name and a factory; %s refused."), *ServiceName.ToString());
		return false;
	}
	FPlatformServices& Registry = FPlatformServices::Get();
	std::lock_guard<std::recursive_mutex> Lock(Registry.Mutex);
	FPlatformService& Service = Registry.Services.FindOrAdd(ServiceName);
	Service.Factory = MoveTemp(Factory);
	// Without this reset, Get would go on returning the subsystem made by the replaced factory.
	Service.Instance.Reset();
	return true;
}

bool IOnlineSubsystem::UnregisterPlatformService(FName ServiceName)
{
	FPlatformServices& Registry = FPlatformServices::Get();
	std::lock_guard<std::recursive_mutex> Lock(Registry.Mutex);
	return Registry.Services.Remove(ServiceName) > 0;
}

namespace Online
{
	IOnlineSubsystem* GetSubsystem(const UWorld* World, FName SubsystemName)
	{
		return IOnlineSubsystem::Get(SubsystemName);
	}
}
