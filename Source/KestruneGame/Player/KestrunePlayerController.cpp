/*
 * Ties a human player's controller to its pawn, UI, cheats, save data and view. The ability system
 * component is found through the pawn and cached weakly by both OnPossess and OnRep_Pawn, so that
 * PostProcessInput can feed it input without a new lookup. Initialisation and welcome messages
 * reach the owning client through remote calls. When the pawn leaves, the player's data is saved
 * before the base takes over.
 */
#include "KestruneGame/Player/KestrunePlayerController.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/CameraActor.h"
#include "Engine/GameFramework/CheatManager.h"
#include "KestruneGame/Cheats/KestruneCheatManager.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AbilitySystemGlobals.h"
#include "GXPlayerStart/GX_PlayerStartSubsystem.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Settings/KestruneDeveloperSettings.h"
#include "KestruneGame/UI/Dialogue/GX_PlayerDialogueComponent.h"
#include "Net/RemoteCall.h"
#include "Online/CommonGame/GameUIManagerSubsystem.h"
#include "ZAVorovazov/GX_LocationGenSource.h"
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

KCLASS_DEFINE(AKestrunePlayerController, KCLASS_CONFIG(Game),
	KPROPERTY(LocationGenSource, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(DialogueComponent, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

KNET_RPC(AKestrunePlayerController, ClientGenericPlayerInitialization, Client, Reliable, (), ())
KNET_RPC(AKestrunePlayerController, ClientReceiveWelcomeMessage, Client, Reliable, (const FString& PlayerName), (PlayerName))

AKestrunePlayerController::AKestrunePlayerController()
{
	bAlwaysRelevant = true;
	bCanPossessWithoutAuthority = true;
	CheatClass = UKestruneCheatManager::StaticClass();
	// CreateDefaultSubobject works only while the owner is being constructed, so both components
	// are made here and not in BeginPlay.
	LocationGenSource = CreateDefaultSubobject<UGX_LocationGenSource>(FName(TEXT("LocationGenSourceComponent")));
	DialogueComponent = CreateDefaultSubobject<UGX_PlayerDialogueComponent>(FName(TEXT("DialogueComponent")));
}

// For a remote player the server's copy is not local, so the call goes to the owning client, whose
// implementation runs this method again and takes the local branch. The return there ends the
// chain; without it the local side would ask for the remote call once more.
void AKestrunePlayerController::GenericPlayerInitialization()
{
	if (IsLocalPlayerController())
	{
		UGameInstance* GameInstance = GetGameInstance();
		if (UGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr)
		{
			UIManager->PlayerControllerInitialized(this);
		}
		return;
	}
	ClientGenericPlayerInitialization();
}

void AKestrunePlayerController::ClientGenericPlayerInitialization_Implementation()
{
	GenericPlayerInitialization();
}

void AKestrunePlayerController::ClientReceiveWelcomeMessage_Implementation(const FString& PlayerName)
{
	ReceiveHandleWelcomeMessage(PlayerName);
}

UKestruneAbilitySystemComponent* AKestrunePlayerController::GetKestruneAbilitySystemComponent() const
{
	return Cast<UKestruneAbilitySystemComponent>(UAbilitySystemGlobals::GetAbilitySystemComponentFromActor(GetPawn()));
}

void AKestrunePlayerController::AssignAbilitySystemComponent()
{
	// A null result is stored too, so the previous pawn's component gets no more input from this
	// controller.
	CachedAbilitySystemComponent = GetKestruneAbilitySystemComponent();
}

void AKestrunePlayerController::ToggleShowMouseCursor(bool bNewShow)
{
	// Cursor and input mode change together, since a visible cursor is of little use while the UI
	// receives no input.
	SetShowMouseCursor(bNewShow);
	if (bNewShow)
	{
		SetInputMode(FInputModeGameAndUI());
	}
	else
	{
		SetInputMode(FInputModeGameOnly());
	}
}

void AKestrunePlayerController::AddCheats(bool bForce)
{
	Super::AddCheats(bForce || IsLocalController());
}

void AKestrunePlayerController::BeginPlay()
{
	Super::BeginPlay();
	if (DialogueComponent)
	{
		DialogueComponent->SetOwningController(this);
	}
}

void AKestrunePlayerController::OnPossess(APawn* InPawn)
{
	Super::OnPossess(InPawn);
	// Possession can fail inside the base, so the cheats run only once GetPawn confirms that the
	// controller really holds this pawn.
	if (InPawn && InPawn == GetPawn())
	{
		RunPossessionCheats();
	}
	// Runs after a null or failed possession as well, so the cache follows whatever pawn the
	// controller now has.
	AssignAbilitySystemComponent();
}

void AKestrunePlayerController::RunPossessionCheats()
{
	const UWorld* World = GetWorld();
	const UKestruneDeveloperSettings* Settings = UKestruneDeveloperSettings::Get();
	// A development convenience of editor play sessions; other games never run these lines.
	if (!World || !World->IsPlayInEditor() || !Settings)
	{
		return;
	}
	for (const FKestruneCheatToRun& CheatRow : Settings->GetCheatsToRun())
	{
		// Rows meant for another phase are skipped; the others run in the order the settings list
		// them.
		if (CheatRow.ShouldExecute(ECheatExecutionTime::OnPlayerPawnPossession))
		{
			ConsoleCommand(CheatRow.Cheat, true);
		}
	}
}

void AKestrunePlayerController::OnRep_Pawn()
{
	Super::OnRep_Pawn();
	AssignAbilitySystemComponent();
}

void AKestrunePlayerController::PostProcessInput(float DeltaTime, bool bGamePaused)
{
	// The weak pointer gives null once the component is destroyed, so a pawn that vanished since
	// the last assignment is passed over and the base still runs.
	if (UKestruneAbilitySystemComponent* AbilitySystem = CachedAbilitySystemComponent.Get(); IsValid(AbilitySystem))
	{
		AbilitySystem->ProcessAbilityInput(DeltaTime, bGamePaused);
	}
	Super::PostProcessInput(DeltaTime, bGamePaused);
}

void AKestrunePlayerController::PawnLeavingGame()
{
	// The save has to come first: in the engine, the base call destroys the pawn.
	SavePlayerDataOnExit();
	Super::PawnLeavingGame();
}

void AKestrunePlayerController::SavePlayerDataOnExit()
{
	UGX_SaveSubsystem* Saves = UGX_SaveSubsystem::Get(this);
	UGX_SaveLoadObject* Outermost = Saves ? Saves->GetOutermostSaveGameObject() : nullptr;
	APlayerState* State = GetPlayerState();
	// Without an outermost save object or a player state nothing is saved, and leaving carries on
	// as usual.
	if (!IsValid(Outermost) || !IsValid(State))
	{
		return;
	}
	if (UGX_PlayerSaveComponent* SaveComponent = Cast<UGX_PlayerSaveComponent>(State->FindComponentByClass(UGX_PlayerSaveComponent::StaticClass())))
	{
		SaveComponent->SaveServerPlayerData(Outermost);
	}
}

ASpectatorPawn* AKestrunePlayerController::SpawnSpectatorPawn()
{
	ASpectatorPawn* Spectator = Super::SpawnSpectatorPawn();
	// A failed spawn is handed back unchanged; without a player start, the spectator likewise
	// stays where the base put it.
	if (!IsValid(Spectator))
	{
		return Spectator;
	}
	if (const UGX_PlayerStartSubsystem* Starts = UGX_PlayerStartSubsystem::Get(this);
		const APlayerStart* Start = Starts ? Starts->GetRandomPlayerStart() : nullptr)
	{
		const USceneComponent* Root = Start->GetRootComponent();
		const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
		const FRotator Rotation = Root ? Root->GetComponentRotation() : FRotator(0.0, 0.0, 0.0);
		// The sweep is off, so geometry on the way cannot stop the spectator short of the start.
		Spectator->SetActorLocationAndRotation(Location, Rotation, false, nullptr, ETeleportType::None);
	}
	return Spectator;
}

void AKestrunePlayerController::AutoManageActiveCameraTarget(AActor* SuggestedTarget)
{
	if (!bAutoManageActiveCameraTarget || GetNetMode() == NM_Client)
	{
		return;
	}
	// When the level has no such camera, the current view target stays.
	if (ACameraActor* Camera = GetAutoActivateCameraForPlayer())
	{
		SetViewTarget(Camera, FViewTargetTransitionParams());
	}
}
