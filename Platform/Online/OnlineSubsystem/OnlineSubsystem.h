// IOnlineSubsystem: the door to a platform's online services, found by the platform service's name.
//
// A platform service makes itself known with RegisterPlatformService (a name and a factory); its
// subsystem is made on first use and lives until the service is unregistered. The default service is
// the one the engine configuration names ("DefaultPlatformService" in the section "OnlineSubsystem");
// without that setting, or when no such service is registered, there is no online subsystem and
// IOnlineSubsystem::Get / Online::GetSubsystem answer null.
//
// Of a subsystem's interfaces only the external user interface (the platform's overlay) is offered.
// Messages go to LogOnline with the prefix "OSS: " (UE_LOG_ONLINE).
//
// Game thread only. Leaves out: every concrete platform service (this program has none of its own),
// identity, sessions over a platform, friends, presence, achievements, voice, per-world instances (all
// worlds of the program share one subsystem per service).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/String/Name.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/SharedPointer.h"

class UWorld;

DECLARE_LOG_CATEGORY_EXTERN(LogOnline, Log, All);

#define UE_LOG_ONLINE(Verbosity, Format, ...) UE_LOG(LogOnline, Verbosity, TEXT("OSS: ") Format __VA_OPT__(, ) __VA_ARGS__)

// The session name of the game's own session.
#define NAME_GameSession FName(TEXT("GameSession"))

// The platform's own user interface (overlays for invites, friends, ...).
class IOnlineExternalUI
{
public:
	virtual ~IOnlineExternalUI() = default;

	// Shows the platform's invite interface for the local user to invite friends to SessionName.
	// True when it is shown.
	virtual bool ShowInviteUI(int32 LocalUserNum, FName SessionName = NAME_GameSession) = 0;
};
using IOnlineExternalUIPtr = TSharedPtr<IOnlineExternalUI>;

class IOnlineSubsystem
{
public:
	using FFactory = TFunction<TSharedPtr<IOnlineSubsystem>()>;

	virtual ~IOnlineSubsystem() = default;

	// The platform service's name.
	virtual FName GetSubsystemName() const = 0;
	// Null when the platform has no external user interface.
	virtual IOnlineExternalUIPtr GetExternalUIInterface() const = 0;

	// The subsystem of the named service (the default service for None); null when there is none.
	static IOnlineSubsystem* Get(FName SubsystemName = NAME_None);
	// The configured default service; None when the configuration names none.
	static FName GetDefaultPlatformServiceName();

	// Makes a service known; a second registration of the name replaces the first (and its subsystem).
	// An unnamed service or an unset factory is refused with a warning.
	static bool RegisterPlatformService(FName ServiceName, FFactory Factory);
	// Forgets the service and destroys its subsystem. False when it was not registered.
	static bool UnregisterPlatformService(FName ServiceName);
};

namespace Online
{
	// The online subsystem serving World (the default service unless one is named); null when there is
	// none. World may be null: every world shares the program's subsystems.
	IOnlineSubsystem* GetSubsystem(const UWorld* World, FName SubsystemName = NAME_None);
}
