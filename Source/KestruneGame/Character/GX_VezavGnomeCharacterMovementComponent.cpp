/*
 * Adds sliding, climbing, flight and externally driven movement to the character's walking,
 * swimming and falling. Input sets wish flags, which the owning client applies at once and, for
 * sprint, slow walk and crouch, also sends to the server; GetMaxSpeed and GetMaxAcceleration turn
 * the flags and the current mode into limits. A mode change passes through OnMovementModeChanged,
 * which swaps input mapping contexts and stands the body upright, and PhysCustom then hands each
 * step of a custom mode to the listeners of its delegate. OnSetupInput has to load the data asset
 * before it adds contexts, since the context pointers come from there.
 */
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/Curves/CurveFloat.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Collision/ShapeComponent.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayAbilities/GameplayEffectTypes.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Character/GnomeMovementComponentDataAsset.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Net/RemoteCall.h"
#include "Net/UnrealNetwork.h"

// No value can be edited on an instance. The two high-velocity values and GroundFrictionNoControl
// also lack the Blueprint flags, so they can be set in the asset but not read from scripts.
KCLASS_DEFINE(UGnomeMovementComponentDataAsset,
	KPROPERTY(InputMappingContextCamera, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextWalking, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextClimbing, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextFlight, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextSlide, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextExternal, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(MaxStepHeight, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(WalkableFloorAngle, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(MaxWalkSpeed, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(MaxWalkSpeedCrouched, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CrouchedHalfHeight, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(AirControl, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(MaxSwimSpeed, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(Buoyancy, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(RotationRate, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(OrientRotationToMovement, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(HighVelocityNormalizedWalkingControl, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(HighVelocityThreshold, CPF_Edit | CPF_DisableEditOnInstance), KPROPERTY(GroundFrictionNoControl, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(NormalLanding_RequiredTimeInAir, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(HardLanding_RequiredTimeInAir, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CriticalLanding_RequiredTimeInAir, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

KCLASS_DEFINE(UGX_VezavGnomeCharacterMovementComponent, KCLASS_META("ClassGroupNames", "Custom"),
	KCLASS_META("BlueprintSpawnableComponent", "true"), KPROPERTY(WaterNormal, CPF_BlueprintVisible),
	KPROPERTY(SwimStreamVelocity, CPF_BlueprintVisible),
	KPROPERTY(KestruneAbilitySystemComponent, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextCamera, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextWalking, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextClimbing, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextFlight, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextSlide, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputMappingContextExternal, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(WantsToSlowWalk, CPF_Net), KPROPERTY(WantsToSprint, CPF_Net), KPROPERTY(WantsToClimb, CPF_Net),
	KPROPERTY(WantsToClimbDash, CPF_Net), KPROPERTY(WantsToFly, CPF_Net))

KNET_RPC(UGX_VezavGnomeCharacterMovementComponent, ServerSetSprint, Server, Reliable, (bool WantTo), (WantTo))
KNET_RPC(UGX_VezavGnomeCharacterMovementComponent, ServerSetWalk, Server, Reliable, (bool WantTo), (WantTo))
KNET_RPC(UGX_VezavGnomeCharacterMovementComponent, ServerSetCrouch, Server, Reliable, (bool WantTo), (WantTo))

UGX_VezavGnomeCharacterMovementComponent::UGX_VezavGnomeCharacterMovementComponent()
{
	// Needed for the replicated wishes below and for the Server calls, which a component can't
	// route unless it is replicated itself.
	SetIsReplicated(true);
}

void UGX_VezavGnomeCharacterMovementComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// The base list comes first so its own properties keep replicating. A property marked CPF_Net
	// also needs its line here; bWantsToCrouch isn't among them and reaches the server through
	// ServerSetCrouch.
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UGX_VezavGnomeCharacterMovementComponent, WantsToSprint);
	DOREPLIFETIME(UGX_VezavGnomeCharacterMovementComponent, WantsToClimb);
	DOREPLIFETIME(UGX_VezavGnomeCharacterMovementComponent, WantsToClimbDash);
	DOREPLIFETIME(UGX_VezavGnomeCharacterMovementComponent, WantsToFly);
	DOREPLIFETIME(UGX_VezavGnomeCharacterMovementComponent, WantsToSlowWalk);
}

// ---- Queries ---------------------------------------------------------------------------------------------

bool UGX_VezavGnomeCharacterMovementComponent::IsMovingOnGround() const
{
	// Sliding counts as ground, which lets the sprint limit in GetMaxSpeed and the crouch check
	// apply during a slide.
	return UpdatedComponent && (MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking || IsSliding());
}

bool UGX_VezavGnomeCharacterMovementComponent::IsClimbingFaster() const
{
	if (!IsClimbing() || !IsValid(KestruneAbilitySystemComponent))
	{
		return false;
	}
	// The effect class is a soft reference, so the first call may block while it loads.
	// GetMaxSpeed comes through here whenever the climb wish is set and sprint or slow walk hasn't
	// already decided the speed.
	UClass* EffectClass = UKestruneGameplayEffectsSettings::Get()->GEClimbingFaster.LoadSynchronous();
	// An unset class or one that isn't a gameplay effect counts as no boost, instead of reaching
	// the typed query below.
	if (!EffectClass || !EffectClass->IsChildOf(UGameplayEffect::StaticClass()))
	{
		return false;
	}
	return KestruneAbilitySystemComponent->GetGameplayEffectCount(TSubclassOf<UGameplayEffect>(EffectClass)) > 0;
}

bool UGX_VezavGnomeCharacterMovementComponent::IsOwnerLocallyControlled() const
{
	// Gate for the Server calls: only the machine that controls the character reports its wishes,
	// so copies on other machines stay silent.
	const ACharacter* Character = GetCharacterOwner();
	return Character && Character->IsLocallyControlled();
}

void UGX_VezavGnomeCharacterMovementComponent::TakeOwnerAbilitySystem()
{
	const AActor* Owner = GetOwner();
	// Looked up afresh on input setup and on restart; without an owner or such a component it
	// becomes null, which IsClimbingFaster reads as no boost.
	KestruneAbilitySystemComponent = Owner ? Owner->FindComponentByClass<UKestruneAbilitySystemComponent>() : nullptr;
}

// ---- Setters and wishes -----------------------------------------------------------------------------------

void UGX_VezavGnomeCharacterMovementComponent::SetMaxWalkSpeedAndAcceleration(float NewSpeed, float NewAcceleration)
{
	// These are the slow-walk limits, which apply while WantsToSlowWalk is set. Normal walking
	// speed, MaxWalkSpeed, isn't touched.
	MaxSlowWalkSpeed = NewSpeed;
	MaxSlowWalkAcceleration = NewAcceleration;
}

void UGX_VezavGnomeCharacterMovementComponent::SetMaxSprintSpeedAndAcceleration(float NewMaxSpeed, float NewMaxAcceleration)
{
	MaxSprintSpeed = NewMaxSpeed;
	MaxSprintAcceleration = NewMaxAcceleration;
}

void UGX_VezavGnomeCharacterMovementComponent::SetMaxClimbingSpeedAndAcceleration(float NewMaxSpeed, float NewMaxAcceleration)
{
	MaxClimbingSpeed = NewMaxSpeed;
	MaxClimbingAcceleration = NewMaxAcceleration;
}

void UGX_VezavGnomeCharacterMovementComponent::SetMaxSlideSpeedAndAcceleration(float NewMaxSpeed, float NewMaxAcceleration)
{
	MaxSlideSpeed = NewMaxSpeed;
	MaxSlideAcceleration = NewMaxAcceleration;
}

void UGX_VezavGnomeCharacterMovementComponent::SetSwimImmersionDepth(float NewDepth)
{
	SwimImmersionDepth = NewDepth;
	// Fires on each call, even if the depth is the same as before. CanAttemptJump reads the stored
	// value and allows a jump out of water below 1.
	OnSwimImmersionUpdated.Broadcast(NewDepth);
}

void UGX_VezavGnomeCharacterMovementComponent::SetWantToSprint(bool WantTo)
{
	if (WantTo)
	{
		// Sprint and crouch exclude each other, as GetMaxSpeed grants sprint speed only to a
		// character that isn't crouching. On the controlling machine StopCrouch also sends its own
		// call, ahead of the sprint call.
		StopCrouch();
	}
	// Set locally before the server hears of it, so the owner's speed changes without waiting for
	// a round trip.
	WantsToSprint = WantTo;
	if (IsOwnerLocallyControlled())
	{
		ServerSetSprint(WantsToSprint);
	}
}

void UGX_VezavGnomeCharacterMovementComponent::SetWantToWalk(bool WantTo)
{
	WantsToSlowWalk = WantTo;
	if (IsOwnerLocallyControlled())
	{
		ServerSetWalk(WantsToSlowWalk);
	}
}

void UGX_VezavGnomeCharacterMovementComponent::StartCrouch()
{
	// Sets the wish only; the base movement code does the actual crouch once
	// CanCrouchInCurrentState allows it.
	bWantsToCrouch = true;
	if (IsOwnerLocallyControlled())
	{
		ServerSetCrouch(bWantsToCrouch);
	}
}

void UGX_VezavGnomeCharacterMovementComponent::StopCrouch()
{
	bWantsToCrouch = false;
	if (IsOwnerLocallyControlled())
	{
		ServerSetCrouch(bWantsToCrouch);
	}
}

void UGX_VezavGnomeCharacterMovementComponent::SetWantToFlyFalse(bool ResetRotation)
{
	// Sends no Server call, unlike the sprint and walk wishes: on a client only the local copy
	// changes, while on the server the new value goes out by replication.
	WantsToFly = false;
	if (ResetRotation)
	{
		SetRotationToStand();
	}
}

void UGX_VezavGnomeCharacterMovementComponent::ServerSetSprint_Implementation(bool WantTo)
{
	// The rule from SetWantToSprint is repeated on the server, so a sprint request is enough to
	// end a crouch there. For a remote player StopCrouch just clears the flag, since the server
	// doesn't control that character locally.
	if (WantTo)
	{
		StopCrouch();
	}
	WantsToSprint = WantTo;
}

void UGX_VezavGnomeCharacterMovementComponent::ServerSetWalk_Implementation(bool WantTo)
{
	WantsToSlowWalk = WantTo;
}

void UGX_VezavGnomeCharacterMovementComponent::ServerSetCrouch_Implementation(bool WantTo)
{
	bWantsToCrouch = WantTo;
}

// ---- Mode switches ------------------------------------------------------------------------------------------

void UGX_VezavGnomeCharacterMovementComponent::StartSlide()
{
	SetMovementMode(MOVE_Custom, CMOVE_Sliding);
	// Has to follow the mode switch: the base reaction to a mode other than walking clears this
	// flag. With it set, a crouch during the slide keeps the feet in place and lowers the
	// capsule's top.
	bCrouchMaintainsBaseLocation = true;
}

void UGX_VezavGnomeCharacterMovementComponent::EndSlide()
{
	// If another mode has already replaced the slide, this call does nothing, so a late EndSlide
	// can't drop a climb or a flight into falling.
	if (!IsSliding())
	{
		return;
	}
	// The floor has to be looked up now, because the slide may have left the one that was last
	// stored. A blocking hit is enough for walking; whether the surface is walkable isn't asked
	// here.
	UpdateCurrentFloor(false);
	SetMovementMode(CurrentFloor.bBlockingHit ? MOVE_Walking : MOVE_Falling);
}

void UGX_VezavGnomeCharacterMovementComponent::StartExternalMovement()
{
	SetMovementMode(MOVE_Custom, CMOVE_External);
	// Clears the momentum of the earlier mode, so that it neither mixes with the external motion
	// nor returns when that ends.
	Velocity = FVector::ZeroVector;
	Acceleration = FVector::ZeroVector;
}

void UGX_VezavGnomeCharacterMovementComponent::EndExternalMovement()
{
	// There is no mode check as in EndSlide: called in another mode, this still switches to
	// walking or falling.
	UpdateCurrentFloor(false);
	SetMovementMode(CurrentFloor.bBlockingHit ? MOVE_Walking : MOVE_Falling);
}

void UGX_VezavGnomeCharacterMovementComponent::SetRotationToStand()
{
	if (!UpdatedComponent)
	{
		return;
	}
	const FRotator Current = UpdatedComponent->GetComponentRotation();
	// Keeps the heading and drops pitch and roll: pitch 30, yaw 90, roll 10 becomes 0, 90, 0.
	UpdatedComponent->SetWorldRotation(FRotator(0.0, Current.Yaw, 0.0));
}

// ---- Mapping contexts --------------------------------------------------------------------------------------

void UGX_VezavGnomeCharacterMovementComponent::AddMappingContextNoOptions(const UInputMappingContext* Context, int32 Priority)
{
	AddMappingContext(Context, Priority, FModifyContextOptions());
}

void UGX_VezavGnomeCharacterMovementComponent::AddMappingContext(const UInputMappingContext* Context, int32 Priority,
	const FModifyContextOptions& Options)
{
	const TCHAR* const Function = TEXT("UGX_VezavGnomeCharacterMovementComponent::AddMappingContext");
	const AActor* Owner = GetOwner();
	const FString OwnerName = Owner ? Owner->GetName() : FString(TEXT("None"));
	// The check only selects the log text; both cases go on to the same steps.
	if (!IsValid(Context))
	{
		UE_LOG(LogCharacterMovement, Verbose, TEXT("%s Trying to add an InputMappingContext that is nullptr to player %s"), Function, *OwnerName);
	}
	else
	{
		UE_LOG(LogCharacterMovement, Verbose, TEXT("%s Trying to add InputMappingContext %s to player %s"), Function, *Context->GetName(), *OwnerName);
	}
	const APawn* Pawn = GetPawnOwner();
	const APlayerController* PC = Pawn ? Cast<APlayerController>(Pawn->GetController()) : nullptr;
	// A character without a player controller, such as one run by AI, has no input to map, so this
	// ends without a message.
	if (!IsValid(PC))
	{
		return;
	}
	const ULocalPlayer* LocalPlayer = PC->GetLocalPlayer();
	// On a server the controllers of remote players have no local player; mapping contexts exist
	// only on the machine where the player sits.
	if (!IsValid(LocalPlayer))
	{
		UE_LOG(LogCharacterMovement, Verbose, TEXT("%s Trying to apply InputMappingContext to a PlayerController that isn't a local player controller"),
			Function);
		return;
	}
	if (UEnhancedInputLocalPlayerSubsystem* Subsystem = LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>())
	{
		Subsystem->AddMappingContext(Context, Priority, Options);
	}
}

void UGX_VezavGnomeCharacterMovementComponent::RemoveMappingContext(const UInputMappingContext* Context)
{
	// Follows the same path from pawn to local player as AddMappingContext, but quietly, as mode
	// changes also run on machines without a local player.
	const APawn* Pawn = GetPawnOwner();
	const APlayerController* PC = Pawn ? Cast<APlayerController>(Pawn->GetController()) : nullptr;
	const ULocalPlayer* LocalPlayer = IsValid(PC) ? PC->GetLocalPlayer() : nullptr;
	if (!IsValid(LocalPlayer))
	{
		return;
	}
	if (UEnhancedInputLocalPlayerSubsystem* Subsystem = LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>())
	{
		Subsystem->RemoveMappingContext(Context);
	}
}

void UGX_VezavGnomeCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
	// Both values are compared because a custom mode number means something only if the earlier
	// mode was MOVE_Custom.
	const auto WasCustom = [&](uint8 Mode) { return PreviousMovementMode == MOVE_Custom && PreviousCustomMode == Mode; };
	// Each of the four blocks adds a context while its mode is on and removes it once that mode
	// was the previous one. Going from sliding to flight, the first block removes the slide
	// context and the third adds the flight context. Priority 1 puts these above the walking
	// context at -1, which stays in place except in external movement.
	if (IsSliding())
	{
		AddMappingContextNoOptions(InputMappingContextSlide, 1);
	}
	else if (WasCustom(CMOVE_Sliding))
	{
		RemoveMappingContext(InputMappingContextSlide);
	}

	if (IsClimbing())
	{
		AddMappingContextNoOptions(InputMappingContextClimbing, 1);
	}
	else if (WasCustom(CMOVE_Climbing))
	{
		// The body may be tilted against the wall, so leaving a climb stands it upright again.
		SetRotationToStand();
		RemoveMappingContext(InputMappingContextClimbing);
	}

	if (IsInFlight())
	{
		// Flight ends a sprint. The server is told as well, or its copy of WantsToSprint would
		// stay set and the sprint would be back on landing.
		WantsToSprint = false;
		if (IsOwnerLocallyControlled())
		{
			ServerSetSprint(false);
		}
		AddMappingContextNoOptions(InputMappingContextFlight, 1);
	}
	else if (WasCustom(CMOVE_Flight))
	{
		RemoveMappingContext(InputMappingContextFlight);
		// Going from flight straight into climbing keeps the current tilt; the climbing block
		// above stands the body up when that climb ends.
		if (!IsClimbing())
		{
			SetRotationToStand();
		}
	}

	if (IsExternalMovement())
	{
		// Here the walking context is taken out instead of being outranked, so walking keys do
		// nothing while something else drives the character.
		RemoveMappingContext(InputMappingContextWalking);
		AddMappingContextNoOptions(InputMappingContextExternal, 1);
	}
	else if (WasCustom(CMOVE_External))
	{
		RemoveMappingContext(InputMappingContextExternal);
		// Restores the priority OnSetupInput used, keeping walking below the mode contexts.
		AddMappingContextNoOptions(InputMappingContextWalking, -1);
	}

	// Runs last, so contexts, wishes and rotation are settled before the base code reacts to the
	// new mode.
	Super::OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
}

// ---- Speed, acceleration, jumping and crouching --------------------------------------------------------------

float UGX_VezavGnomeCharacterMovementComponent::GetMaxSpeed() const
{
	// The tests below are in order of precedence: the fly wish wins over all others, then sprint,
	// slow walk and climb, and only then does the mode decide. The multiplier applies to sprint,
	// slow walk, climbing and falling, and is passed on for walking; flight, swimming and sliding
	// ignore it. With a multiplier of 0.5, a sprint speed of 600 becomes 300.
	const float M = GetMoveSpeedMultiplier();
	if (WantsToFly)
	{
		return MaxFlightSpeed;
	}
	// In the air or while crouched a sprint wish is skipped, so a sprinter who jumps is limited by
	// the falling case unless a slow-walk or climb wish is set.
	if (WantsToSprint && IsMovingOnGround() && !IsCrouching())
	{
		return M * MaxSprintSpeed;
	}
	if (WantsToSlowWalk)
	{
		return M * MaxSlowWalkSpeed;
	}
	if (WantsToClimb)
	{
		// The climbing effect lifts the multiplier: with 0.5 and a climbing speed of 200 the limit
		// is 200 with the effect and 100 without.
		return IsClimbingFaster() ? MaxClimbingSpeed : M * MaxClimbingSpeed;
	}
	switch (MovementMode)
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		return GetMaxWalkingSpeed(M);
	case MOVE_Falling:
		return M * MaxWalkSpeed;
	case MOVE_Swimming:
		return MaxSwimSpeed;
	case MOVE_Flying:
		return MaxFlySpeed;
	case MOVE_Custom:
		// Reached by custom modes with no fly or climb wish set; all but sliding share
		// MaxCustomMovementSpeed.
		return IsSliding() ? MaxSlideSpeed : MaxCustomMovementSpeed;
	default:
		return 0.f;
	}
}

float UGX_VezavGnomeCharacterMovementComponent::GetMaxAcceleration() const
{
	// The order differs from GetMaxSpeed, where flight comes first: with slow walk and flight both
	// wished, the speed limit is that of flight and the acceleration that of slow walking. None of
	// these values is scaled by the multiplier.
	if (GetShouldSprint())
	{
		return MaxSprintAcceleration;
	}
	if (WantsToSlowWalk)
	{
		return MaxSlowWalkAcceleration;
	}
	if (WantsToClimb)
	{
		return MaxClimbingAcceleration;
	}
	if (WantsToFly)
	{
		return MaxFlightAcceleration;
	}
	if (IsSliding())
	{
		return MaxSlideAcceleration;
	}
	return Super::GetMaxAcceleration();
}

bool UGX_VezavGnomeCharacterMovementComponent::CanAttemptJump() const
{
	// A slide may always be jumped out of, even where CanEverJump would say no.
	if (IsSliding())
	{
		return true;
	}
	// Only a swimmer partly above the surface may jump: a depth of 0.8 passes, while 1.0 goes on
	// to the last test and fails there, as swimming is neither ground nor falling.
	if (IsSwimming() && SwimImmersionDepth < 1.f)
	{
		return true;
	}
	return CanEverJump() && (IsMovingOnGround() || IsFalling());
}

bool UGX_VezavGnomeCharacterMovementComponent::CanCrouchInCurrentState() const
{
	// Falling is allowed, so a crouch can begin in mid-air; without an updated component there is
	// no capsule to resize.
	return CanEverCrouch() && (IsFalling() || IsMovingOnGround() || IsSliding()) && UpdatedComponent != nullptr;
}

// ---- Physics -------------------------------------------------------------------------------------------------

void UGX_VezavGnomeCharacterMovementComponent::PhysCustom(float DeltaTime, int32 Iterations)
{
	// The movement itself is left to the delegates' listeners; with none bound, a custom mode does
	// no more than the base call below. Climbing is tested first, ahead of the switch, which
	// therefore has no case for it.
	if (IsClimbing())
	{
		PhysClimbingDelegate.Broadcast(DeltaTime, Iterations);
	}
	else if (MovementMode == MOVE_Custom)
	{
		switch (CustomMovementMode)
		{
		case CMOVE_Flight:
			PhysFlightDelegate.Broadcast(DeltaTime, Iterations);
			break;
		case CMOVE_Sliding:
			PhysSlideDelegate.Broadcast(DeltaTime, Iterations);
			break;
		case CMOVE_External:
			PhysExternalDelegate.Broadcast(DeltaTime, Iterations);
			break;
		default:
			break;
		}
	}
	Super::PhysCustom(DeltaTime, Iterations);
}

void UGX_VezavGnomeCharacterMovementComponent::OnPreSwimmingMove(float DeltaTime)
{
	if (!UpdatedComponent || SwimStreamVelocity.IsZero())
	{
		return;
	}
	FHitResult Hit;
	// The current is applied as an extra shift and not through Velocity, so the swim speed limit
	// doesn't cut it: 100 units per second over 0.02 s moves the body 2 units. The sweep stops it
	// at obstacles.
	SafeMoveUpdatedComponent(SwimStreamVelocity * double(DeltaTime), UpdatedComponent->GetComponentQuat(), true, Hit);
}

void UGX_VezavGnomeCharacterMovementComponent::DoMoveAlongFloor(const FVector& InVelocity, float DeltaSeconds)
{
	// Each axis is tested by itself: 0.00005 on X alone counts as still, 0.001 doesn't.
	const bool bStill = FMath::Abs(InVelocity.X) <= 0.0001 && FMath::Abs(InVelocity.Y) <= 0.0001 && FMath::Abs(InVelocity.Z) <= 0.0001;
	// Has to come before MoveAlongFloor, which follows the slope of the stored floor; an old one
	// would send the move along the wrong surface.
	UpdateCurrentFloor(bStill);
	FStepDownResult StepDownResult;
	MoveAlongFloor(InVelocity, DeltaSeconds, &StepDownResult);
}

void UGX_VezavGnomeCharacterMovementComponent::DoMoveComponent(USceneComponent* SceneComponent, const FVector& Delta, const FRotator& NewRotation,
	bool Sweep)
{
	if (!SceneComponent)
	{
		return;
	}
	if (SceneComponent == UpdatedComponent)
	{
		// The updated component goes through the movement component's own path, so that its plane
		// constraint applies. Delta is an offset in both paths, while NewRotation is the absolute
		// result.
		MoveUpdatedComponent(Delta, NewRotation.Quaternion(), Sweep, nullptr);
		return;
	}
	SceneComponent->SetWorldLocationAndRotation(SceneComponent->GetComponentLocation() + Delta, NewRotation, Sweep);
}

void UGX_VezavGnomeCharacterMovementComponent::DoSafeMoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool Sweep,
	FHitResult& OutHit)
{
	// Unlike a plain move, this one tries to push the body out if it starts inside geometry, and
	// then repeats the move.
	SafeMoveUpdatedComponent(Delta, NewRotation.Quaternion(), Sweep, OutHit);
}

void UGX_VezavGnomeCharacterMovementComponent::OnWalkableFloorAngleChanged(const FOnAttributeChangeData& Data)
{
	// The setter also recomputes the matching floor normal limit, so the attribute mustn't be
	// written straight into the angle: 60 degrees means a minimum normal Z of 0.5.
	SetWalkableFloorAngle(Data.NewValue);
}

// ---- Proxies -------------------------------------------------------------------------------------------------

void UGX_VezavGnomeCharacterMovementComponent::SimulateMovement(float DeltaTime)
{
	// The base simulation looks for floors and may start a fall, which a proxy in a slide mustn't
	// decide for itself.
	if (!IsSliding())
	{
		Super::SimulateMovement(DeltaTime);
		return;
	}
	SimulateSlidingMovement(DeltaTime);
}

void UGX_VezavGnomeCharacterMovementComponent::SimulateSlidingMovement(float DeltaTime)
{
	const AActor* Owner = GetOwner();
	const FString OwnerName = Owner ? Owner->GetName() : FString(TEXT("None"));
	// Very short steps are skipped, and nothing is extrapolated until bHasServerState is set.
	if (!UpdatedComponent || DeltaTime < MIN_TICK_TIME || !bHasServerState)
	{
		return;
	}
	if (bNetworkUpdateReceived)
	{
		// Cleared on use, so one network update can skip no more than one simulation step.
		bNetworkUpdateReceived = false;
		UE_LOG(LogCharacterMovement, Verbose, TEXT("Proxy %s received net update"), *OwnerName);
		// If set, the step right after an update adds no motion of its own, leaving the body where
		// the server has just put it.
		if (bNetworkSkipProxyPredictionOnNetUpdate)
		{
			UE_LOG(LogCharacterMovement, Verbose, TEXT("Proxy %s SKIPPING simulate movement"), *OwnerName);
			return;
		}
	}
	UE_LOG(LogCharacterMovement, Verbose, TEXT("Proxy %s simulating movement"), *OwnerName);
	// A slide carries on along its velocity; the floor and falling are the server's to decide.
	MoveByVelocityAndSlide(DeltaTime);
}

// ---- Movement trail --------------------------------------------------------------------------------------------

void UGX_VezavGnomeCharacterMovementComponent::OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity)
{
	Super::OnMovementUpdated(DeltaSeconds, OldLocation, OldVelocity);
	// One value serves as switch and lifetime: 0 or less draws nothing, while 5 keeps each piece
	// on screen for 5 seconds.
	const float TrailLength = KestruneConsoleVariables::CVarDebugMovementTrailLength.GetValueOnGameThread();
	const UWorld* World = GetWorld();
	if (TrailLength <= 0.f || !World || !UpdatedComponent)
	{
		return;
	}
	// Blue stays for walking and for any mode without a case below.
	FColor Color = FColor::Blue;
	if (MovementMode == MOVE_Custom)
	{
		switch (CustomMovementMode)
		{
		case CMOVE_Climbing:
			Color = FColor::Green;
			break;
		case CMOVE_Sliding:
			Color = FColor::Emerald;
			break;
		case CMOVE_Flight:
			Color = FColor::Yellow;
			break;
		case CMOVE_External:
			Color = FColor::Silver;
			break;
		default:
			break;
		}
	}
	else if (MovementMode == MOVE_Falling)
	{
		Color = FColor::Red;
	}
	else if (MovementMode == MOVE_Swimming)
	{
		Color = FColor::Magenta;
	}
	const ACharacter* Character = GetCharacterOwner();
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	if (KestruneConsoleVariables::CVarDebugMovementTrailCapsule.GetValueOnGameThread() && Capsule)
	{
		const FVector Scale = Capsule->GetComponentScale();
		// The drawing call takes world sizes, so the scale is applied by hand. The smaller of X
		// and Y sets the radius: 40 with scales of 1.0 and 0.5 is drawn as 20, and a half height
		// of 90 at a Z scale of 1.5 as 135.
		const float HalfHeight = Capsule->GetUnscaledCapsuleHalfHeight() * float(Scale.Z);
		const float Radius = Capsule->GetUnscaledCapsuleRadius() * float(FMath::Min(Scale.X, Scale.Y));
		DrawDebugCapsule(World, OldLocation, HalfHeight, Radius, Capsule->GetComponentQuat(), Color, false, TrailLength, 0, 0.f);
	}
	else
	{
		// Each segment runs from the old to the new location, so successive updates join into one
		// unbroken trail.
		DrawDebugLine(World, OldLocation, UpdatedComponent->GetComponentLocation(), Color, false, TrailLength, 0, 0.f);
	}
}

// ---- Input setup and restart -----------------------------------------------------------------------------------

void UGX_VezavGnomeCharacterMovementComponent::InitializeFromDataAsset()
{
	const AActor* Owner = GetOwner();
	const UGnomeMovementComponentDataAsset* Data = Cast<UGnomeMovementComponentDataAsset>(
		UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(Owner, UGnomeMovementComponentDataAsset::StaticClass()));
	// Without the asset, contexts and tuning values keep what they held before, and OnSetupInput
	// carries on with those.
	if (!IsValid(Data))
	{
		UE_LOG(LogCharacterMovement, Error, TEXT("%s No VezavGnomeCharacterMovementComponent found for %s"),
			TEXT("UGX_VezavGnomeCharacterMovementComponent::InitializeFromDataAsset"), Owner ? *Owner->GetName() : TEXT("None"));
		return;
	}
	InputMappingContextCamera = Data->InputMappingContextCamera;
	InputMappingContextWalking = Data->InputMappingContextWalking;
	InputMappingContextClimbing = Data->InputMappingContextClimbing;
	InputMappingContextFlight = Data->InputMappingContextFlight;
	InputMappingContextSlide = Data->InputMappingContextSlide;
	InputMappingContextExternal = Data->InputMappingContextExternal;
	MaxStepHeight = Data->MaxStepHeight;
	// This and the crouched half height go through setters because the base class derives other
	// values from them; the rest are plain fields.
	SetWalkableFloorAngle(Data->WalkableFloorAngle);
	MaxWalkSpeed = Data->MaxWalkSpeed;
	MaxWalkSpeedCrouched = Data->MaxWalkSpeedCrouched;
	SetCrouchedHalfHeight(Data->CrouchedHalfHeight);
	AirControl = Data->AirControl;
	MaxSwimSpeed = Data->MaxSwimSpeed;
	Buoyancy = Data->Buoyancy;
	RotationRate = Data->RotationRate;
	bOrientRotationToMovement = Data->OrientRotationToMovement;
	HighVelocityNormalizedWalkingControl = Data->HighVelocityNormalizedWalkingControl;
	HighVelocityThreshold = Data->HighVelocityThreshold;
	GroundFrictionNoControl = Data->GroundFrictionNoControl;
	NormalLanding_RequiredTimeInAir = Data->NormalLanding_RequiredTimeInAir;
	HardLanding_RequiredTimeInAir = Data->HardLanding_RequiredTimeInAir;
	CriticalLanding_RequiredTimeInAir = Data->CriticalLanding_RequiredTimeInAir;
}

void UGX_VezavGnomeCharacterMovementComponent::OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
	// Both calls come before the contexts and the script event, which use what they fill in.
	TakeOwnerAbilitySystem();
	InitializeFromDataAsset();
	// Walking and camera sit at -1, leaving room for the mode contexts at 1 to take over shared
	// keys.
	AddMappingContextNoOptions(InputMappingContextWalking, -1);
	AddMappingContextNoOptions(InputMappingContextCamera, -1);
	// The script event comes last, so it finds tuning, contexts and the ability system already in
	// place.
	ReceiveSetupInput(EnhancedInputComponent);
}

void UGX_VezavGnomeCharacterMovementComponent::OnRestart()
{
	// Done before the base restart, so code run from there no longer meets a pointer from before
	// it.
	TakeOwnerAbilitySystem();
	Super::OnRestart();
}
