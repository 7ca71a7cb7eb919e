// APlayerController: the controller of a human player. On the server there is one per player; on
// a client only its own. It holds its UPlayer (local player or connection), its HUD, its cheat
// manager and its view target.
//
// Client calls (ClientSetHUD, ClientRestart, ClientUpdateLevelStreamingStatus) are reliable calls to
// the machine that owns the controller: sent to a remote player's client, run here for a local one. They
// leave through FPlayerControllerClientCalls; where no net layer is linked they run here when the
// controller is local. Each runs its _Implementation on the owning machine.
//
// Its camera manager (of PlayerCameraManagerClass, spawned with the controller where this machine has
// authority and with the local player on a client) holds the view target and the view; the world updates
// it every frame after the actors ticked.
// Input: a controller of a local player gets its player input and its own input component when it
// gets the player (InitInputSystem). Each frame PlayerTick runs PreProcessInput, then the player
// input evaluates and runs the input stack (ProcessPlayerInput), then PostProcessInput, then the
// rotation input of the frame (AddYawInput, AddPitchInput, AddRollInput) turns the control rotation.
// The input stack, the component that sees input first last: the possessed pawn's input component,
// the controller's own, then the pushed components in push order (a higher Priority sits above a
// lower one); a component that blocks input hides it from those below.
// Headless: there is no widget; the mouse-cursor and input-mode switches are kept as state for the UI
// layer.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Core/String/Name.h"
#include "Engine/Camera/CameraTypes.h"
#include "Engine/GameFramework/Controller.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class ACameraActor;
class AHUD;
class APlayerCameraManager;
class APawn;
class ASpectatorPawn;
class UCheatManager;
class ULocalPlayer;
class UInputComponent;
class UPlayer;
class UPlayerInput;

enum class EMouseCaptureMode : uint8
{
	NoCapture,
	CapturePermanently,
	CaptureDuringMouseDown,
};

// What input reaches: the game only, or the game and the UI.
enum class EInputMode : uint8
{
	GameOnly,
	GameAndUI,
	UIOnly,
};

struct FInputModeGameOnly
{
	EInputMode GetMode() const { return EInputMode::GameOnly; }
};
struct FInputModeGameAndUI
{
	EInputMode GetMode() const { return EInputMode::GameAndUI; }
};
struct FInputModeUIOnly
{
	EInputMode GetMode() const { return EInputMode::UIOnly; }
};

class APlayerController;

// How the player controller's client calls leave this machine; filled in where the game links the net
// layer (the game mode's module). An empty entry runs the call here when the controller is local.
struct FPlayerControllerClientCalls
{
	void (*SetHUD)(APlayerController* Controller, TSubclassOf<AHUD> NewHUDClass) = nullptr;
	void (*Restart)(APlayerController* Controller, APawn* NewPawn) = nullptr;
	void (*UpdateLevelStreamingStatus)(APlayerController* Controller, FName PackageName, bool bNewShouldBeLoaded,
		bool bNewShouldBeVisible) = nullptr;

	static FPlayerControllerClientCalls& Get();
};

class APlayerController : public AController
{
	KCLASS_DECLARE(APlayerController, AController)

public:
	APlayerController();

	UPlayer* Player = nullptr;
	AHUD* MyHUD = nullptr;
	UCheatManager* CheatManager = nullptr;
	TSubclassOf<UCheatManager> CheatClass;
	bool bShowMouseCursor = false;
	// Automatic view-target management on possession (AutoManageActiveCameraTarget).
	bool bAutoManageActiveCameraTarget = true;

	UPlayer* GetPlayer() const { return Player; }
	ULocalPlayer* GetLocalPlayer() const;
	// Engine: ties the player to this controller, then ReceivedPlayer.
	virtual void SetPlayer(UPlayer* InPlayer);
	virtual void ReceivedPlayer() {}
	bool IsLocalController() const override;

	AHUD* GetHUD() const { return MyHUD; }
	template <class T>
	T* GetHUD() const
	{
		return Cast<T>(MyHUD);
	}
	// Client call: the owning machine replaces its HUD by one of NewHUDClass (AHUD when null), owned by
	// this controller.
	void ClientSetHUD(TSubclassOf<AHUD> NewHUDClass);
	virtual void ClientSetHUD_Implementation(TSubclassOf<AHUD> NewHUDClass);

	// Client call, sent by OnPossess for a controller that a player drives: the owning machine takes
	// NewPawn as its pawn and restarts it there (APawn::PawnClientRestart). A pawn that had not reached the client when the call
	// was sent arrives as null: the client restarts its replicated pawn as soon as it has it.
	void ClientRestart(APawn* NewPawn);
	virtual void ClientRestart_Implementation(APawn* NewPawn);
	// The pawn the owning machine last restarted (null before any).
	APawn* AcknowledgedPawn = nullptr;

	// Client call: the server's wishes for one streamed level. The client finds its streamed level of
	// that package (adding one when it has none) and sets its flags.
	void ClientUpdateLevelStreamingStatus(FName PackageName, bool bNewShouldBeLoaded, bool bNewShouldBeVisible);
	virtual void ClientUpdateLevelStreamingStatus_Implementation(FName PackageName, bool bNewShouldBeLoaded,
		bool bNewShouldBeVisible);

	// Creates the cheat manager when cheats are allowed (or bForce).
	virtual void AddCheats(bool bForce = false);
	virtual void EnableCheats();
	// Runs a console line as this player typed it: cheats first, then the console's commands and
	// variables. True when something ran.
	bool ConsoleCommand(const FString& Command, bool bWriteToLog = true);

	void SetShowMouseCursor(bool bShow) { bShowMouseCursor = bShow; }
	bool ShouldShowMouseCursor() const { return bShowMouseCursor; }
	void SetInputMode(const FInputModeGameOnly& Mode) { InputMode = Mode.GetMode(); }
	void SetInputMode(const FInputModeGameAndUI& Mode) { InputMode = Mode.GetMode(); }
	void SetInputMode(const FInputModeUIOnly& Mode) { InputMode = Mode.GetMode(); }
	EInputMode GetInputMode() const { return InputMode; }

	// The camera manager's class (APlayerCameraManager when null) and the manager itself.
	TSubclassOf<APlayerCameraManager> PlayerCameraManagerClass;
	APlayerCameraManager* PlayerCameraManager = nullptr;
	// Spawns the camera manager (once) and initialises it for this controller.
	virtual void SpawnPlayerCameraManager();
	// The frame's camera update (the world calls it after the actors ticked).
	virtual void UpdateCameraManager(float DeltaSeconds);
	// Where the player sees from: the camera manager's view, else the controller's eyes.
	virtual void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const;
	// The size of the viewport this player sees through (0 x 0 for a controller without local player).
	void GetViewportSize(int32& SizeX, int32& SizeY) const;

	// The target the view is on or blending to: the camera manager's; without a manager the latest one
	// set (this controller before any).
	AActor* GetViewTarget() const;
	// Through the camera manager, which blends to the new target as TransitionParams ask.
	virtual void SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams = FViewTargetTransitionParams());
	// The transition of the latest SetViewTarget (the default one before any).
	const FViewTargetTransitionParams& GetViewTargetTransitionParams() const { return ViewTargetTransition; }
	// On possession, when bAutoManageActiveCameraTarget: a camera set to auto-activate for this
	// controller's local player becomes the view target, else SuggestedTarget (this controller when null).
	virtual void AutoManageActiveCameraTarget(AActor* SuggestedTarget);
	bool GetAutoManageActiveCameraTarget() const { return bAutoManageActiveCameraTarget; }
	// The first camera of the world set to auto-activate for this controller's local player (by the
	// player's index in the game instance); null for a controller without local player.
	ACameraActor* GetAutoActivateCameraForPlayer() const;

	// Spectating (a player without a pawn).
	virtual ASpectatorPawn* SpawnSpectatorPawn();
	virtual void DestroySpectatorPawn();
	ASpectatorPawn* GetSpectatorPawn() const { return SpectatorPawn; }

	// Per-frame input processing of a local controller; subclasses add their own before or after.
	virtual void PlayerTick(float DeltaTime);
	virtual void PreProcessInput(float DeltaTime, bool bGamePaused) {}
	virtual void PostProcessInput(float DeltaTime, bool bGamePaused) {}

	// The player's input state (local players only; null before InitInputSystem).
	UPlayerInput* PlayerInput = nullptr;
	// Creates the player input (of UPlayerInput::GetDefaultPlayerInputClass) and this controller's own
	// input component; called when a local player is set. Calling it again does nothing.
	virtual void InitInputSystem();
	// Binds this controller's own input component (after InitInputSystem created it).
	virtual void SetupInputComponent() {}

	// The input stack's pushed components: Push places the component above those of a lower or equal
	// Priority; pushing one twice does nothing; popping one that is not there does nothing.
	void PushInputComponent(UInputComponent* Input);
	bool PopInputComponent(UInputComponent* Input);
	bool IsInputComponentInStack(const UInputComponent* Input) const;
	// The whole stack of this frame (see the top of this file).
	virtual void BuildInputStack(TArray<UInputComponent*>& InputStack);
	// PreProcessInput, the player input's evaluation of the stack, PostProcessInput.
	virtual void TickPlayerInput(float DeltaSeconds, bool bGamePaused);

	// Rotation input of this frame, in degrees; ignored while look input is ignored.
	virtual void AddYawInput(float Val);
	virtual void AddPitchInput(float Val);
	virtual void AddRollInput(float Val);
	FRotator RotationInput = FRotator(0.0, 0.0, 0.0);
	// Adds the frame's rotation input to the control rotation (pitch kept within ViewPitchMin/Max)
	// and lets the pawn face it.
	virtual void UpdateRotation(float DeltaTime);
	float ViewPitchMin = -89.9f;
	float ViewPitchMax = 89.9f;

	// The player leaves: its pawn goes with it (game mode Logout).
	virtual void PawnLeavingGame();

	void OnRep_Pawn() override;
	void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;
	void PostInitializeComponents() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Destroyed() override;

protected:
	void OnPossess(APawn* InPawn) override;
	void OnUnPossess() override;

	ASpectatorPawn* SpectatorPawn = nullptr;
	TWeakObjectPtr<AActor> ViewTarget;
	FViewTargetTransitionParams ViewTargetTransition;
	EInputMode InputMode = EInputMode::GameOnly;
	// Pushed input components, the one that sees input first last.
	TArray<TWeakObjectPtr<UInputComponent>> CurrentInputStack;

private:
	// Restarts NewPawn as this machine's pawn (the body of ClientRestart once the pawn is known).
	void RestartOwnPawn(APawn* NewPawn);
	// A ClientRestart arrived before its pawn did.
	bool bClientRestartPending = false;
};
