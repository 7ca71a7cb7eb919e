// UKestruneGameFlowStateComponent: runs the start of a match as the control flow "GameFlow" with
// the steps "Wait For Players", "Wait For Ready", "Wait For Game Intro" and "Finalize Experience",
// on the server and on every client, each with its own flow. Until the ready screen is pushed it
// holds the loading screen up, with the current step as the reason.
//
// A dedicated server has no local player, layout or ready screen: its flow passes the two waiting
// steps at once, so that the game intro and the final step still run there.
//
// ReadyScreen, MapToTravel and NextGameMode are class defaults, read from the game config section
// of this class ([/Script/KestruneGame.KestruneGameFlowStateComponent]). When the defaults name no
// map, the server's flow takes the session's map (the game instance's current map) while another
// map plays: a hosted session opens the lobby map first, and "Wait For Game Intro" takes it to the
// map it was hosted for. The step never travels to the map that plays already.
// Game thread only.
#pragma once

#include "CommonLoadingScreen/LoadingProcessInterface.h"
#include "ControlFlows/ControlFlow.h"
#include "Core/String/String.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/GameFramework/GameFrameworkComponent.h"
#include "Engine/Timer/TimerHandle.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Online/CommonGame/PrimaryGameLayout.h"

class UKestruneGameFlowStateComponent : public UGameStateComponent, public ILoadingProcessInterface
{
	KCLASS(UKestruneGameFlowStateComponent, UGameStateComponent, KCLASS_CONFIG(Game),
		KPROPERTY(ReadyScreen, CPF_Edit | CPF_DisableEditOnInstance | CPF_Config),
		KPROPERTY(MapToTravel, CPF_Edit | CPF_DisableEditOnInstance | CPF_Config),
		KPROPERTY(NextGameMode, CPF_Edit | CPF_DisableEditOnInstance | CPF_Config))

public:
	UKestruneGameFlowStateComponent() = default;

	static constexpr float LayoutPollSeconds = 0.1f;

	void PostInitProperties() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;

	bool ShouldShowLoadingScreen(FString& OutReason) const override;

	TSoftClassPtr<UCommonActivatableWidget> ReadyScreen;
	FPrimaryAssetId MapToTravel;
	FString NextGameMode;

	bool IsPending() const { return bPending; }
	TSharedPtr<FControlFlow> GetFlow() const { return Flow; }
	bool IsPollingForLayout() const;

	void OnPlayerControllerLayoutCheck();

private:
	void WaitForPlayers(FControlFlowNodeRef Node);
	void WaitForReady(FControlFlowNodeRef Node);
	void WaitForGameIntro(FControlFlowNodeRef Node);
	void FinalizeExperience(FControlFlowNodeRef Node);
	bool IsDedicatedServer() const;
	// Whether Map is the map this component's world plays.
	bool IsMapPlaying(const FPrimaryAssetId& Map) const;

	bool bPending = true;
	TSharedPtr<FControlFlow> Flow;
	FControlFlowNodePtr WaitingNode;
	FTimerHandle PollTimerHandle;
};
