/*
 * Drives the start of a match through four queued steps, each of which holds the flow until
 * ContinueFlow is called on its node. bPending keeps the loading screen up and falls once the
 * ready screen is pushed or cancelled, or in the ready step of a dedicated server. A client
 * without a layout parks its node in WaitingNode while a timer polls. EndPlay drops timer, node
 * and flow together, so that the poll cannot resume a flow after play has ended.
 */
#include "KestruneGame/Core/GameState/Components/KestruneGameFlowStateComponent.h"

#include "Online/CommonGame/PrimaryGameLayout.h"
#include "Core/Logging/Log.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/Settings/ConfigProperties.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"
#include "KestruneGame/System/KestruneLogChannels.h"

UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_UI_Layer_GameMenu, "UI.Layer.GameMenu")

namespace
{
	UPrimaryGameLayout* GetPrimaryLayout(const UObject* Context)
	{
		return UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Context);
	}
}

// The config values are read here so that MapToTravel is already filled when BeginPlay tests it.
// An entry reported as an error costs only that value, which keeps its default.
void UKestruneGameFlowStateComponent::PostInitProperties()
{
	Super::PostInitProperties();
	TArray<FString> Errors;
	ConfigProperties::LoadConfigProperties(*this, GetClass()->GetPathName(), ConfigProperties::GetConfigFileName(*this), &Errors);
	for (const FString& Error : Errors)
	{
		UE_LOG(LogKestrune, Warning, TEXT("UKestruneGameFlowStateComponent: %s; keeping the default."), *Error);
	}
}

bool UKestruneGameFlowStateComponent::IsMapPlaying(const FPrimaryAssetId& Map) const
{
	// Only the asset names are compared, not the asset types; without a world the answer is no.
	const UWorld* World = GetWorld();
	return World && UGX_GameSaveLoadObject::MakeMapAssetId(World).PrimaryAssetName == Map.PrimaryAssetName;
}

void UKestruneGameFlowStateComponent::BeginPlay()
{
	Super::BeginPlay();
	const AActor* Owner = GetOwner();
	const UWorld* World = GetWorld();
	// Example: a session hosted for "Forest" opens in the lobby map. The current map "Forest" is
	// not the one playing, so MapToTravel becomes "Forest" and the intro step travels there. In
	// "Forest" the same test finds the current map playing, MapToTravel stays invalid and the new
	// flow does not travel again.
	if (!MapToTravel.IsValid() && Owner && Owner->HasAuthority() && World)
	{
		if (const UKestruneGameInstance* GameInstance = Cast<UKestruneGameInstance>(World->GetGameInstance());
			GameInstance && !IsMapPlaying(GameInstance->GetCurrentMap()))
		{
			MapToTravel = GameInstance->GetCurrentMap();
		}
	}
	TSharedRef<FControlFlow> NewFlow = FControlFlowStatics::Create(this, TEXT("GameFlow"));
	NewFlow->QueueStep(TEXT("Wait For Players"), this, &UKestruneGameFlowStateComponent::WaitForPlayers)
		.QueueStep(TEXT("Wait For Ready"), this, &UKestruneGameFlowStateComponent::WaitForReady)
		.QueueStep(TEXT("Wait For Game Intro"), this, &UKestruneGameFlowStateComponent::WaitForGameIntro)
		.QueueStep(TEXT("Finalize Experience"), this, &UKestruneGameFlowStateComponent::FinalizeExperience);
	// Stored before it is executed, so that Flow is already set when a step runs and the loading
	// screen asks for its name.
	Flow = NewFlow;
	Flow->ExecuteFlow();
}

void UKestruneGameFlowStateComponent::EndPlay(const EEndPlayReason::Type Reason)
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(PollTimerHandle);
	}
	WaitingNode.Reset();
	Flow.Reset();
	Super::EndPlay(Reason);
}

bool UKestruneGameFlowStateComponent::IsDedicatedServer() const
{
	const UWorld* World = GetWorld();
	return World && World->IsNetMode(NM_DedicatedServer);
}

bool UKestruneGameFlowStateComponent::IsPollingForLayout() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(PollTimerHandle);
}

void UKestruneGameFlowStateComponent::WaitForPlayers(FControlFlowNodeRef Node)
{
	UE_LOG(LogKestrune, Log, TEXT("GameFlow: Wait For Players"));
	bPending = true;
	UWorld* World = GetWorld();
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	const APlayerController* LocalController = GameInstance ? GameInstance->GetFirstLocalPlayerController() : nullptr;
	// Both are needed to go on: a local player to show something to, and the layout that the ready
	// step pushes its screen onto.
	if (LocalController && GetPrimaryLayout(this))
	{
		Node->ContinueFlow();
		return;
	}
	AActor* Owner = GetOwner();
	if (Owner && !Owner->HasAuthority())
	{
		// On a client the layout can appear later than this component, so the node is kept and the
		// layout is looked for every 0.1 s.
		WaitingNode = Node;
		World->GetTimerManager().SetTimer(PollTimerHandle, this, &UKestruneGameFlowStateComponent::OnPlayerControllerLayoutCheck,
			LayoutPollSeconds, true);
		return;
	}
	if (IsDedicatedServer())
	{
		// No local player will ever come: the server's flow goes on at once.
		Node->ContinueFlow();
	}
	// A listen server without its local player or layout yet waits here.
}

void UKestruneGameFlowStateComponent::OnPlayerControllerLayoutCheck()
{
	if (!GetPrimaryLayout(this))
	{
		return;
	}
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(PollTimerHandle);
	}
	PollTimerHandle.Invalidate();
	if (WaitingNode.IsValid())
	{
		// The member is cleared before the flow goes on, because ContinueFlow may run later steps
		// at once; the local copy keeps the node alive meanwhile.
		FControlFlowNodePtr Node = WaitingNode;
		WaitingNode.Reset();
		Node->ContinueFlow();
	}
}

void UKestruneGameFlowStateComponent::WaitForReady(FControlFlowNodeRef Node)
{
	UE_LOG(LogKestrune, Log, TEXT("GameFlow: Wait For Ready"));
	UPrimaryGameLayout* Layout = GetPrimaryLayout(this);
	if (!Layout)
	{
		if (IsDedicatedServer())
		{
			// Nobody to show a ready screen to.
			bPending = false;
			Node->ContinueFlow();
		}
		return;
	}
	// The push finishes later, when this component may be gone, so the callback holds it weakly;
	// the node is captured by shared reference and stays valid.
	TWeakObjectPtr<UKestruneGameFlowStateComponent> WeakThis(this);
	Layout->PushWidgetToLayerStackAsync(TAG_UI_Layer_GameMenu.GetTag(), true, ReadyScreen,
		[WeakThis, Node](EAsyncWidgetLayerState State, UCommonActivatableWidget* Screen)
		{
			UKestruneGameFlowStateComponent* Self = WeakThis.Get();
			if (!Self)
			{
				return;
			}
			switch (State)
			{
			// No screen will come after a cancel, so the loading screen is released and the flow
			// moves on instead of waiting for a deactivation.
			case EAsyncWidgetLayerState::Canceled:
				Self->bPending = false;
				Node->ContinueFlow();
				break;
			case EAsyncWidgetLayerState::Initialize:
				break;
			case EAsyncWidgetLayerState::AfterPush:
				Self->bPending = false;
				if (Screen)
				{
					// The step now ends when the screen is deactivated. The binding is tied to the
					// component, so it does nothing once the component has been destroyed.
					Screen->OnDeactivated().AddWeakLambda(Self, [Node]() { Node->ContinueFlow(); });
				}
				else
				{
					Node->ContinueFlow();
				}
				break;
			}
		});
}

void UKestruneGameFlowStateComponent::WaitForGameIntro(FControlFlowNodeRef Node)
{
	UE_LOG(LogKestrune, Log, TEXT("GameFlow: Wait For Game Intro"));
	AActor* Owner = GetOwner();
	UWorld* World = GetWorld();
	if (Owner && Owner->HasAuthority() && World)
	{
		// Without a map to travel to, or with the one that plays, the match stays on this map.
		if (UKestruneGameInstance* GameInstance = Cast<UKestruneGameInstance>(World->GetGameInstance());
			GameInstance && MapToTravel.IsValid() && !IsMapPlaying(MapToTravel))
		{
			GameInstance->ServerTravel(MapToTravel, NextGameMode);
		}
	}
	// Reached whether or not a travel was requested; without authority nothing is requested here,
	// since changing the map is the server's decision.
	Node->ContinueFlow();
}

void UKestruneGameFlowStateComponent::FinalizeExperience(FControlFlowNodeRef Node)
{
	UE_LOG(LogKestrune, Log, TEXT("GameFlow: Finalize Experience"));
	Node->ContinueFlow();
}

bool UKestruneGameFlowStateComponent::ShouldShowLoadingScreen(FString& OutReason) const
{
	if (!bPending)
	{
		return false;
	}
	OutReason = TEXT("Game Flow Pending...");
	// The general reason stands while there is no flow, as before BeginPlay, or when the step has
	// no name.
	if (Flow)
	{
		const FString StepName = Flow->GetCurrentStepDebugName();
		if (!StepName.IsEmpty())
		{
			OutReason = StepName;
		}
	}
	return true;
}
