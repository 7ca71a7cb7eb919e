/*
 * Runs the player's side of a controller: it ties a UPlayer to the controller, restarts possessed
 * pawns on the owning machine, and turns input into control rotation and the view target.
 * SetPlayer comes first for a local player, because the input objects, and on a client the camera
 * manager, are created there. Calls meant for the owning machine go through a shared table of
 * function pointers, or straight to their _Implementation when the entry is empty and the
 * controller is local. Possession then leads through ClientRestart to RestartOwnPawn, which may
 * have to wait on a client until the pawn has replicated. Each tick of a local controller gathers
 * input first and applies the resulting rotation afterwards.
 */
#include "Engine/GameFramework/PlayerController.h"

#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/Components/InputComponent.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/GameFramework/PlayerInput.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/CameraActor.h"
#include "Engine/GameFramework/CheatManager.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/LevelStreaming.h"
#include "Engine/World/World.h"

KCLASS_DEFINE(APlayerController, KPROPERTY(PlayerCameraManagerClass, CPF_Edit))

APlayerController::APlayerController()
{
	bWantsPlayerState = true;
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bTickEvenWhenPaused = true;
	CheatClass = UCheatManager::StaticClass();
}

ULocalPlayer* APlayerController::GetLocalPlayer() const
{
	return Cast<ULocalPlayer>(Player);
}

// A null player is ignored, so this cannot detach the current one. Player is stored before the
// rest because GetLocalPlayer and IsLocalController read it, and ReceivedPlayer comes last so that
// overrides find input and camera already set up.
void APlayerController::SetPlayer(UPlayer* InPlayer)
{
	if (!InPlayer)
	{
		return;
	}
	Player = InPlayer;
	InPlayer->SwitchController(this);
	if (ULocalPlayer* LocalPlayer = Cast<ULocalPlayer>(InPlayer))
	{
		InitInputSystem();
		LocalPlayer->ReceivedPlayerController(this);
		if (!PlayerCameraManager)
		{
			SpawnPlayerCameraManager();
		}
	}
	ReceivedPlayer();
}

// Once a player is attached its type decides: a local player means local, another kind such as a
// connection does not. The base class answers only while there is no player.
bool APlayerController::IsLocalController() const
{
	if (Player)
	{
		return Player->IsA<ULocalPlayer>();
	}
	return Super::IsLocalController();
}

FPlayerControllerClientCalls& FPlayerControllerClientCalls::Get()
{
	// One table for the whole process, created empty on first use; the entries filled in here
	// apply to all player controllers.
	static FPlayerControllerClientCalls Calls;
	return Calls;
}

// A filled table entry takes the call even for a local controller, so the sender must handle that
// case too. With no entry and a controller that is not local, the call does nothing. The other
// client calls follow the same pattern.
void APlayerController::ClientSetHUD(TSubclassOf<AHUD> NewHUDClass)
{
	if (auto* Send = FPlayerControllerClientCalls::Get().SetHUD)
	{
		Send(this, NewHUDClass);
	}
	else if (IsLocalController())
	{
		ClientSetHUD_Implementation(NewHUDClass);
	}
}

void APlayerController::ClientSetHUD_Implementation(TSubclassOf<AHUD> NewHUDClass)
{
	// The old HUD goes before the checks below, so it is removed even when no new one can be
	// spawned.
	if (MyHUD)
	{
		MyHUD->Destroy();
		MyHUD = nullptr;
	}
	UWorld* World = GetWorld();
	if (!World || !IsLocalController())
	{
		return;
	}
	FActorSpawnParameters Params;
	Params.Owner = this;
	const FTransform Identity;
	UClass* HUDClass = NewHUDClass ? NewHUDClass.Get() : AHUD::StaticClass();
	MyHUD = Cast<AHUD>(World->SpawnActor(HUDClass, &Identity, Params));
}

void APlayerController::ClientRestart(APawn* NewPawn)
{
	if (auto* Send = FPlayerControllerClientCalls::Get().Restart)
	{
		Send(this, NewPawn);
	}
	else if (IsLocalController())
	{
		ClientRestart_Implementation(NewPawn);
	}
}

// A null pawn means different things by net mode. On a client it stands for a pawn that could not
// be resolved yet, so the restart is done with the replicated pawn or remembered; elsewhere it
// just ends the call.
void APlayerController::ClientRestart_Implementation(APawn* NewPawn)
{
	if (!NewPawn && GetNetMode() == NM_Client)
	{
		// The pawn was not on this client yet when the server sent the call. Its replication normally
		// comes first in the same packet: then it is our pawn already.
		if (Pawn && Pawn->GetController() == this && AcknowledgedPawn != Pawn)
		{
			RestartOwnPawn(Pawn);
		}
		else
		{
			// OnRep_Pawn picks this up once the controller and its pawn point at each other.
			bClientRestartPending = true;
		}
		return;
	}
	// A call that gets this far replaces any earlier one still waiting, even if its own pawn turns
	// out to be invalid.
	bClientRestartPending = false;
	if (!IsValid(NewPawn))
	{
		return;
	}
	RestartOwnPawn(NewPawn);
}

// Expects a non-null pawn. The links are set directly with SetPawn and SetController, so the
// possession hooks do not run on this path.
void APlayerController::RestartOwnPawn(APawn* NewPawn)
{
	bClientRestartPending = false;
	APawn* const OldPawn = Pawn;
	SetPawn(NewPawn);
	if (NewPawn->GetController() != this)
	{
		NewPawn->SetController(this);
	}
	// When APawn::HandleReplicatedController led here, it has already called SetPawn, so the two
	// pointers are equal and the broadcast is left to that method.
	if (OldPawn != NewPawn)
	{
		OnPossessedPawnChanged.Broadcast(OldPawn, NewPawn);
	}
	// Recorded before the restart, so code run by PawnClientRestart already sees this pawn as
	// acknowledged.
	AcknowledgedPawn = NewPawn;
	NewPawn->PawnClientRestart();
}

void APlayerController::OnRep_Pawn()
{
	Super::OnRep_Pawn();
	// The pawn must also name this controller, because PawnClientRestart works through the pawn's
	// Controller to set up camera and input.
	if (bClientRestartPending && IsValid(Pawn) && Pawn->GetController() == this)
	{
		RestartOwnPawn(Pawn);
	}
}

void APlayerController::ClientUpdateLevelStreamingStatus(FName PackageName, bool bNewShouldBeLoaded, bool bNewShouldBeVisible)
{
	if (auto* Send = FPlayerControllerClientCalls::Get().UpdateLevelStreamingStatus)
	{
		Send(this, PackageName, bNewShouldBeLoaded, bNewShouldBeVisible);
	}
	else if (IsLocalController())
	{
		ClientUpdateLevelStreamingStatus_Implementation(PackageName, bNewShouldBeLoaded, bNewShouldBeVisible);
	}
}

void APlayerController::ClientUpdateLevelStreamingStatus_Implementation(FName PackageName, bool bNewShouldBeLoaded,
	bool bNewShouldBeVisible)
{
	UWorld* World = GetWorld();
	if (!World || PackageName.IsNone())
	{
		return;
	}
	ULevelStreaming* StreamingLevel = World->FindStreamingLevel(PackageName);
	// An unknown package gets a new streaming entry in the world, even if both flags are false.
	// Later calls for the same package then find that entry and only change its flags.
	if (!StreamingLevel)
	{
		StreamingLevel = NewObject<ULevelStreaming>(World);
		StreamingLevel->SetWorldAssetPackageName(PackageName);
		World->AddStreamingLevel(StreamingLevel);
	}
	StreamingLevel->SetShouldBeLoaded(bNewShouldBeLoaded);
	StreamingLevel->SetShouldBeVisible(bNewShouldBeVisible);
}

// This is where permission is decided: bForce, a standalone game, or the game mode's consent.
// EnableCheats checks no permission, so a direct call to it bypasses this decision.
void APlayerController::AddCheats(bool bForce)
{
	UWorld* World = GetWorld();
	if (CheatManager || !CheatClass)
	{
		return;
	}
	AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	const bool bAllowed = bForce || GetNetMode() == NM_Standalone || (GameMode && GameMode->AllowCheats(this));
	if (bAllowed)
	{
		EnableCheats();
	}
}

void APlayerController::EnableCheats()
{
	if (CheatManager || !CheatClass)
	{
		return;
	}
	CheatManager = NewObject<UCheatManager>(this, CheatClass.Get());
	if (CheatManager)
	{
		CheatManager->InitCheatManager();
	}
}

bool APlayerController::ConsoleCommand(const FString& Command, bool bWriteToLog)
{
	return ExecPlayerConsoleCommand(this, Command, bWriteToLog);
}

// Tries the camera manager's target, then the stored one, then the controller itself, so the
// result is not null. ViewTarget is a weak pointer: a destroyed target reads as null and falls
// through to the controller.
AActor* APlayerController::GetViewTarget() const
{
	if (PlayerCameraManager)
	{
		if (AActor* CameraTarget = PlayerCameraManager->GetViewTarget())
		{
			return CameraTarget;
		}
	}
	AActor* Target = ViewTarget.Get();
	return Target ? Target : const_cast<APlayerController*>(this);
}

void APlayerController::SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams)
{
	// Stored even when a manager exists. Without one, this pair is what GetViewTarget reads and
	// what SpawnPlayerCameraManager passes on later.
	ViewTarget = NewViewTarget;
	ViewTargetTransition = TransitionParams;
	if (PlayerCameraManager)
	{
		PlayerCameraManager->SetViewTarget(NewViewTarget, TransitionParams);
	}
}

// Reached both from PostInitializeComponents and from SetPlayer; the check for an existing manager
// makes the second call harmless. Nothing is spawned into a world that is being torn down.
void APlayerController::SpawnPlayerCameraManager()
{
	UWorld* World = GetWorld();
	if (PlayerCameraManager || !World || World->bIsTearingDown)
	{
		return;
	}
	FActorSpawnParameters Params;
	Params.Owner = this;
	UClass* Class = PlayerCameraManagerClass ? PlayerCameraManagerClass.Get() : APlayerCameraManager::StaticClass();
	PlayerCameraManager = Cast<APlayerCameraManager>(World->SpawnActor(Class, nullptr, Params));
	if (!PlayerCameraManager)
	{
		return;
	}
	PlayerCameraManager->InitializeFor(this);
	// A view target chosen before the manager existed carries over.
	if (AActor* Earlier = ViewTarget.Get())
	{
		PlayerCameraManager->SetViewTarget(Earlier, ViewTargetTransition);
	}
}

void APlayerController::UpdateCameraManager(float DeltaSeconds)
{
	if (IsValid(PlayerCameraManager))
	{
		PlayerCameraManager->UpdateCamera(DeltaSeconds);
	}
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	if (IsValid(PlayerCameraManager))
	{
		PlayerCameraManager->GetCameraViewPoint(OutLocation, OutRotation);
		return;
	}
	GetActorEyesViewPoint(OutLocation, OutRotation);
}

void APlayerController::GetViewportSize(int32& SizeX, int32& SizeY) const
{
	SizeX = 0;
	SizeY = 0;
	if (!GetLocalPlayer())
	{
		return;
	}
	// Size used for a local player while the engine has no game viewport; otherwise the viewport
	// is asked. Fractions are cut off in the conversion below, so 1279.9 becomes 1279.
	FVector2D Size(1280.0, 720.0);
	if (GEngine && GEngine->GameViewport)
	{
		GEngine->GameViewport->GetViewportSize(Size);
	}
	SizeX = int32(Size.X);
	SizeY = int32(Size.Y);
}

void APlayerController::AutoManageActiveCameraTarget(AActor* SuggestedTarget)
{
	if (!bAutoManageActiveCameraTarget)
	{
		return;
	}
	// An auto-activating camera wins over the suggested target, so possessing a pawn does not pull
	// the view away from it.
	if (ACameraActor* Camera = GetAutoActivateCameraForPlayer())
	{
		SetViewTarget(Camera);
		return;
	}
	SetViewTarget(SuggestedTarget ? SuggestedTarget : this);
}

ACameraActor* APlayerController::GetAutoActivateCameraForPlayer() const
{
	UWorld* World = GetWorld();
	const ULocalPlayer* LocalPlayer = GetLocalPlayer();
	const UGameInstance* GameInstance = LocalPlayer ? LocalPlayer->GetGameInstance() : nullptr;
	if (!World || !GameInstance)
	{
		return nullptr;
	}
	// The player's position in the game instance's list is the number cameras are matched against:
	// the second local player has index 1 and gets a camera whose auto-activate index is 1. If
	// several cameras match, the first one the iterator meets is used.
	const int32 PlayerIndex = GameInstance->GetLocalPlayers().Find(const_cast<ULocalPlayer*>(LocalPlayer));
	if (PlayerIndex == INDEX_NONE)
	{
		return nullptr;
	}
	for (TActorIterator<ACameraActor> It(World); It; ++It)
	{
		ACameraActor* Camera = *It;
		if (IsValid(Camera) && Camera->GetAutoActivatePlayerIndex() == PlayerIndex)
		{
			return Camera;
		}
	}
	return nullptr;
}

// The spectator starts at the current pawn's location, or at the world origin without a pawn,
// facing along the control rotation. The game mode may choose the class; where there is no game
// mode, or it names none, ASpectatorPawn is used.
ASpectatorPawn* APlayerController::SpawnSpectatorPawn()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	const AGameModeBase* GameMode = World->GetAuthGameMode();
	UClass* Class = GameMode && GameMode->SpectatorClass ? GameMode->SpectatorClass.Get() : ASpectatorPawn::StaticClass();
	FActorSpawnParameters Params;
	Params.Owner = this;
	const FTransform SpawnTransform(GetControlRotation(), Pawn ? Pawn->GetActorLocation() : FVector::ZeroVector);
	SpectatorPawn = Cast<ASpectatorPawn>(World->SpawnActor(Class, &SpawnTransform, Params));
	if (SpectatorPawn)
	{
		// Links the spectator to this controller without possessing it: the controller's own Pawn
		// stays as it is and the possession hooks do not run.
		SpectatorPawn->SetController(this);
	}
	return SpectatorPawn;
}

void APlayerController::DestroySpectatorPawn()
{
	if (SpectatorPawn)
	{
		SpectatorPawn->Destroy();
		SpectatorPawn = nullptr;
	}
}

// Each object is created only when missing, so SetupInputComponent binds once however often a
// player is set. It runs before the component is registered.
void APlayerController::InitInputSystem()
{
	if (!PlayerInput)
	{
		PlayerInput = NewObject<UPlayerInput>(this, UPlayerInput::GetDefaultPlayerInputClass(), FName(TEXT("PlayerInput")));
	}
	if (!InputComponent)
	{
		InputComponent = NewObject<UInputComponent>(this, UInputComponent::GetDefaultInputComponentClass(), FName(TEXT("PC_InputComponent0")));
		if (InputComponent)
		{
			SetupInputComponent();
			InputComponent->RegisterComponent();
		}
	}
}

void APlayerController::PushInputComponent(UInputComponent* Input)
{
	if (!Input || IsInputComponentInStack(Input))
	{
		return;
	}
	// Entries whose component is gone must be dropped first, because the loop below reads Priority
	// through each weak pointer without checking it.
	CurrentInputStack.RemoveAll([](const TWeakObjectPtr<UInputComponent>& Entry) { return !Entry.IsValid(); });
	int32 Index = CurrentInputStack.Num();
	// Walks down from the top past entries of strictly higher priority, so equal priorities keep
	// push order. Pushing priority 5 onto 0, 5, 10 starts at index 3, passes the 10 and inserts at
	// index 2, giving 0, 5, new 5, 10.
	while (Index > 0 && CurrentInputStack[Index - 1]->Priority > Input->Priority)
	{
		--Index;
	}
	CurrentInputStack.Insert(TWeakObjectPtr<UInputComponent>(Input), Index);
}

bool APlayerController::PopInputComponent(UInputComponent* Input)
{
	if (!Input)
	{
		return false;
	}
	return CurrentInputStack.RemoveAll([Input](const TWeakObjectPtr<UInputComponent>& Entry) { return Entry.Get() == Input; }) > 0;
}

bool APlayerController::IsInputComponentInStack(const UInputComponent* Input) const
{
	return Input && CurrentInputStack.ContainsByPredicate([Input](const TWeakObjectPtr<UInputComponent>& Entry) { return Entry.Get() == Input; });
}

// Priority is compared only among pushed components, so those sit above the pawn's and the
// controller's own whatever their values. If one of these two has also been pushed, the Contains
// check keeps it once, at its lower place.
void APlayerController::BuildInputStack(TArray<UInputComponent*>& InputStack)
{
	InputStack.Reset();
	if (Pawn && IsValid(Pawn) && Pawn->InputComponent && IsValid(Pawn->InputComponent))
	{
		InputStack.Add(Pawn->InputComponent);
	}
	if (InputComponent && IsValid(InputComponent))
	{
		InputStack.Add(InputComponent);
	}
	for (const TWeakObjectPtr<UInputComponent>& Entry : CurrentInputStack)
	{
		UInputComponent* Input = Entry.Get();
		if (Input && IsValid(Input) && !InputStack.Contains(Input))
		{
			InputStack.Add(Input);
		}
	}
}

// The two hooks run even when there is no PlayerInput yet. The stack is rebuilt on each call, so a
// change of pawn takes effect at the next one.
void APlayerController::TickPlayerInput(float DeltaSeconds, bool bGamePaused)
{
	PreProcessInput(DeltaSeconds, bGamePaused);
	if (PlayerInput)
	{
		TArray<UInputComponent*> InputStack;
		BuildInputStack(InputStack);
		PlayerInput->ProcessInputStack(InputStack, DeltaSeconds, bGamePaused);
	}
	PostProcessInput(DeltaSeconds, bGamePaused);
}

void APlayerController::AddYawInput(float Val)
{
	if (!IsLookInputIgnored())
	{
		RotationInput.Yaw += double(Val);
	}
}

void APlayerController::AddPitchInput(float Val)
{
	if (!IsLookInputIgnored())
	{
		RotationInput.Pitch += double(Val);
	}
}

void APlayerController::AddRollInput(float Val)
{
	if (!IsLookInputIgnored())
	{
		RotationInput.Roll += double(Val);
	}
}

void APlayerController::UpdateRotation(float DeltaTime)
{
	const FRotator Input = RotationInput;
	// Cleared before use, so each amount is applied once. With no input the method returns early
	// and the pawn is not asked to face the control rotation.
	RotationInput = FRotator(0.0, 0.0, 0.0);
	if (Input.IsZero())
	{
		return;
	}
	FRotator NewRotation = GetControlRotation() + Input;
	// Pitch is brought into the signed range before clamping. A stored 350 with input -5 gives
	// 345, which normalises to -15 and is kept; clamped directly it would jump to 89.9. Yaw wraps
	// instead of stopping: 350 plus 20 becomes 10.
	NewRotation.Pitch = FMath::Clamp(FRotator::NormalizeAxis(NewRotation.Pitch), double(ViewPitchMin), double(ViewPitchMax));
	NewRotation.Yaw = FRotator::ClampAxis(NewRotation.Yaw);
	NewRotation.Roll = FRotator::NormalizeAxis(NewRotation.Roll);
	SetControlRotation(NewRotation);
	if (Pawn && IsValid(Pawn))
	{
		Pawn->FaceRotation(NewRotation, DeltaTime);
	}
}

void APlayerController::PlayerTick(float DeltaTime)
{
	const bool bPaused = false;
	// Input has to come first: bindings run here may call AddYawInput and its siblings, and
	// UpdateRotation then applies the sum in the same tick.
	TickPlayerInput(DeltaTime, bPaused);
	UpdateRotation(DeltaTime);
}

void APlayerController::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	// A server's controller for a remote player skips this and runs just the base tick.
	if (IsLocalController())
	{
		PlayerTick(DeltaTime);
	}
	Super::TickActor(DeltaTime, TickType, ThisTickFunction);
}

void APlayerController::PawnLeavingGame()
{
	if (Pawn)
	{
		// Kept in a local because unpossessing clears Pawn, and the actor is still needed for
		// Destroy afterwards.
		APawn* const Leaving = Pawn;
		UnPossess();
		Leaving->Destroy();
	}
}

// The spectator pawn goes before the new pawn is taken. The restart is requested after the base
// class and the player state have been linked, so a local restart running inside this call finds
// both.
void APlayerController::OnPossess(APawn* InPawn)
{
	DestroySpectatorPawn();
	Super::OnPossess(InPawn);
	if (PlayerState)
	{
		PlayerState->SetPawnPrivate(InPawn);
	}
	// The player's own machine restarts the pawn: its client, or this machine for a local player. A
	// controller that no player drives has no such machine.
	if (Player)
	{
		ClientRestart(InPawn);
	}
	// Also runs on a server for remote players. They have no local player there, so no
	// auto-activating camera is found and the new pawn becomes the view target.
	AutoManageActiveCameraTarget(InPawn);
}

void APlayerController::OnUnPossess()
{
	Super::OnUnPossess();
	if (PlayerState)
	{
		PlayerState->SetPawnPrivate(nullptr);
	}
}

void APlayerController::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	// A client makes the camera of its own controller once its local player arrives (SetPlayer).
	if (GetNetMode() != NM_Client)
	{
		SpawnPlayerCameraManager();
	}
}

// The HUD and the camera manager are separate actors spawned for this controller, so they are
// destroyed here with it. Clearing the pointers stops later calls from reaching them.
void APlayerController::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (MyHUD)
	{
		MyHUD->Destroy();
		MyHUD = nullptr;
	}
	if (PlayerCameraManager)
	{
		PlayerCameraManager->Destroy();
		PlayerCameraManager = nullptr;
	}
	Super::EndPlay(EndPlayReason);
}

void APlayerController::Destroyed()
{
	// Only the side with authority takes the pawn along; a client's copy of the controller leaves
	// the pawn alone.
	if (Pawn && HasAuthority())
	{
		PawnLeavingGame();
	}
	DestroySpectatorPawn();
	// The player may already have switched to another controller, and that newer link must
	// survive.
	if (Player && Player->PlayerController == this)
	{
		Player->PlayerController = nullptr;
	}
	Super::Destroyed();
}
