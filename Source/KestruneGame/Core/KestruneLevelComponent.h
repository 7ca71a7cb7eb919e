// UKestruneLevelComponent: a game-state component through which a script provides a page of the
// debug menu for as long as the component plays.
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenu.h"

class UKestruneLevelComponent : public UActorComponent, public IKestruneDebugMenu
{
	KCLASS(UKestruneLevelComponent, UActorComponent)

public:
	UKestruneLevelComponent();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;

	FDebugData GetDebugData() override;
	void OnDebugMenuButtonPressed(FDebugButtonData& Button) override { ReceiveOnDebugMenuButtonPressed(Button); }

protected:
	// Script events; a script that leaves the page alone gives an empty page.
	virtual void ReceiveGetDebugData(FDebugData& DebugData) {}
	virtual void ReceiveOnDebugMenuButtonPressed(FDebugButtonData& Button) {}
};
