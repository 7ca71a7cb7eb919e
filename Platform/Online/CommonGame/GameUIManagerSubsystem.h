// UGameUIManagerSubsystem and UGameUIPolicy: who owns the UI of each local player. The manager holds
// the policy; the policy makes a primary game layout (LayoutClass) for every local player that is
// added and drops it when the player goes. Games derive a manager to add their own calls (the
// manager's class is created unless a game class derives from it).
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Object/UObject/SubclassOf.h"

class UCommonLocalPlayer;
class UPrimaryGameLayout;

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

protected:
	void SwitchToPolicy(UGameUIPolicy* InPolicy) { CurrentPolicy = InPolicy; }

private:
	UGameUIPolicy* CurrentPolicy = nullptr;
};
