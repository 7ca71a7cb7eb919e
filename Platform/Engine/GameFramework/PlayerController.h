// APlayerController: the controller of a human player. On the server there is one per player; on
// a client only its own. It holds its UPlayer (local player or connection), its HUD, its cheat
// manager and its view target.
//
// Headless: input arrives through code (movement input on the pawn), there is no camera manager or
// widget; the mouse-cursor and input-mode switches are kept as state for the UI layer.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/Controller.h"
#include "Object/UObject/SubclassOf.h"

class ACameraActor;
class AHUD;
class APawn;
class ASpectatorPawn;
class UCheatManager;
class ULocalPlayer;
class UPlayer;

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

enum EViewTargetBlendFunction : uint8
{
	VTBlend_Linear,
	VTBlend_Cubic,
	VTBlend_EaseIn,
	VTBlend_EaseOut,
	VTBlend_EaseInOut,
};

struct FViewTargetTransitionParams
{
	float BlendTime = 0.f;
	EViewTargetBlendFunction BlendFunction = VTBlend_Cubic;
	float BlendExp = 2.f;
	bool bLockOutgoing = false;
};

class APlayerController : public AController
{
	KCLASS(APlayerController, AController)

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
	// Replaces the HUD by one of NewHUDClass (owned by this controller); local controllers only.
	virtual void ClientSetHUD(TSubclassOf<AHUD> NewHUDClass);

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

	AActor* GetViewTarget() const;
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

	// The player leaves: its pawn goes with it (game mode Logout).
	virtual void PawnLeavingGame();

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
};
