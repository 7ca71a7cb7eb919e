// UGameUIManagerSubsystem and UGameUIPolicy: who owns the UI of each local player. The manager holds
// the policy; the policy makes a primary game layout (LayoutClass) for every local player that is
// added and drops it when the player goes. Games derive a manager to add their own calls (the
// manager's class is created unless a game class derives from it).
// The game tells the manager, on the machine that owns a player, when that player's controller is
// initialised (PlayerControllerInitialized): the policy then makes sure the player has its layout,
// and listeners of OnPlayerControllerInitialized build the player's UI on it.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class UCommonLocalPlayer;
class UPrimaryGameLayout;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnGameUIPlayerControllerInitialized, APlayerController* /*PlayerController*/);

class UGameUIPolicy : public UObject
{
	KCLASS(UGameUIPolicy, UObject)

public:
	UGameUIPolicy();

	TSubclassOf<UPrimaryGameLayout> LayoutClass;

	UPrimaryGameLayout* GetRootLayout(const UCommonLocalPlayer* LocalPlayer) const;
	virtual void NotifyPlayerAdded(UCommonLocalPlayer* LocalPlayer);
	virtual void NotifyPlayerRemoved(UCommonLocalPlayer* LocalPlayer);

private:
	TMap<const UCommonLocalPlayer*, UPrimaryGameLayout*> RootLayouts;
};

class UGameUIManagerSubsystem : public UGameInstanceSubsystem
{
	KCLASS(UGameUIManagerSubsystem, UGameInstanceSubsystem)

public:
	UGameUIManagerSubsystem() = default;

	TSubclassOf<UGameUIPolicy> DefaultUIPolicyClass;

	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	UGameUIPolicy* GetCurrentUIPolicy() const { return CurrentPolicy; }
	virtual void NotifyPlayerAdded(UCommonLocalPlayer* LocalPlayer);
	virtual void NotifyPlayerRemoved(UCommonLocalPlayer* LocalPlayer);

	// A controller of this machine's player is initialised. Remote players' controllers (a server's
	// copies of other machines' players) are refused: their own machine initialises them.
	virtual void PlayerControllerInitialized(APlayerController* PlayerController);
	// Whether PlayerControllerInitialized accepted the controller (while it lives).
	bool IsPlayerControllerInitialized(const APlayerController* PlayerController) const;

	FOnGameUIPlayerControllerInitialized OnPlayerControllerInitialized;

protected:
	void SwitchToPolicy(UGameUIPolicy* InPolicy) { CurrentPolicy = InPolicy; }

private:
	UGameUIPolicy* CurrentPolicy = nullptr;
	TArray<TWeakObjectPtr<APlayerController>> InitializedControllers;
};
