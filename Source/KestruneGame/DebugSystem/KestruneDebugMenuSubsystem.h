// UKestruneDebugMenuSubsystem: the registry of debug-page providers of one game instance.
//
// Providers are kept in registration order, without duplicates. Every frame the subsystem drops the
// providers whose object has died (destroyed without unregistering) and tells the open debug page
// through OnDebugMenuInterfaceInvalid, once per dropped provider. Providers are held weakly: the
// registry never keeps an object alive and never touches a freed one. Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Engine/Engine/TickableGameObject.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenu.h"
#include "Object/UObject/ScriptInterface.h"
#include "Object/UObject/WeakObjectPtr.h"

DECLARE_DELEGATE(FOnDebugMenuInterfaceInvalid);

class UKestruneDebugMenuSubsystem : public UGameInstanceSubsystem, public FTickableGameObject
{
	KCLASS(UKestruneDebugMenuSubsystem, UGameInstanceSubsystem)

public:
	UKestruneDebugMenuSubsystem() = default;

	// Adds the provider when both its object and its interface are set and it is not registered yet.
	void AddDebugMenuInterface(const TScriptInterface<IKestruneDebugMenu>& DebugMenu);
	// Removes every entry of the provider.
	void RemoveDebugMenuInterface(const TScriptInterface<IKestruneDebugMenu>& DebugMenu);
	// The registered providers whose object still lives, in registration order.
	TArray<TScriptInterface<IKestruneDebugMenu>> GetDebugDataInterfaces() const;
	// Drops every provider whose object or interface is gone; runs OnDebugMenuInterfaceInvalid once per
	// dropped provider when it is bound.
	void RemoveInvalidInterfaces();

	// Bound by the open debug page while it is shown.
	FOnDebugMenuInterfaceInvalid OnDebugMenuInterfaceInvalid;

	// FTickableGameObject: once per engine frame.
	void Tick(float DeltaTime) override;
	ETickableTickType GetTickableTickType() const override;
	bool IsTickable() const override;

private:
	struct FRegisteredProvider
	{
		TWeakObjectPtr<UObject> Object;
		IKestruneDebugMenu* Interface = nullptr;
	};
	TArray<FRegisteredProvider> DebugDataInterfaces;
};
