/*
 * Runs the drone's flight on the player's own machine as a chain of steps that depend on each
 * other. InitializeDrone stores the controller first, because the restart that follows leads to
 * SetupPlayerInputComponent, which reads Controller to find the input subsystem. Setup binds the
 * four handlers, keeps their handles and raises bFlying last; EjectDrone uses the same handles and
 * mapping context to undo it and lowers the flag. In flight, Move and Scroll share
 * GlobalSpeedModifier, which scales the input as well as the top speed.
 */
#include "KestruneGame/Character/GX_DronePawn.h"

#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_DroneMovementComponent.h"
#include "KestruneGame/System/KestruneLogChannels.h"

KCLASS_DEFINE(AGX_DronePawn, KCLASS_CONFIG(Game), KCLASS_META("HideCategories", "Navigation"),
	KPROPERTY(AxisModifiers, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(MovementComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CollisionComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly), KPROPERTY(InputMappingContext, CPF_Edit),
	KPROPERTY(MovementInputAction, CPF_Edit), KPROPERTY(LookInputAction, CPF_Edit), KPROPERTY(EjectDroneAction, CPF_Edit),
	KPROPERTY(ScrollInputAction, CPF_Edit), KPROPERTY(BaseTurnRate, CPF_Edit), KPROPERTY(OriginalPawn, CPF_Transient),
	KPROPERTY(MovementHandle, CPF_Transient), KPROPERTY(LookHandle, CPF_Transient), KPROPERTY(EjectDroneHandle, CPF_Transient),
	KPROPERTY(ScrollHandle, CPF_Transient), KPROPERTY(GlobalSpeedModifier, CPF_Transient))

AGX_DronePawn::AGX_DronePawn()
{
	// The actor has no work of its own per frame; the movement component ticks by itself and uses
	// up the input that Move adds.
	PrimaryActorTick.bCanEverTick = false;
	// With no eye height the view point sits at the centre of the sphere instead of above it.
	BaseEyeHeight = 0.f;

	CollisionComponent = CreateDefaultSubobject<USphereComponent>(FName(TEXT("SphereComponent")));
	// The false here and in the profile call skips an overlap update, which has no use while the
	// object is still being constructed.
	CollisionComponent->SetSphereRadius(35.f, false);
	CollisionComponent->SetCollisionProfileName(FName(TEXT("NoCollision")), false);
	CollisionComponent->SetCanEverAffectNavigation(false);
	CollisionComponent->bDynamicObstacle = true;
	SetRootComponent(CollisionComponent);

	UGX_DroneMovementComponent* DroneMovement = CreateDefaultSubobject<UGX_DroneMovementComponent>(FName(TEXT("MovementComponent")));
	// The updated component has to be the root, or the movement would shift the sphere and leave
	// the actor behind.
	DroneMovement->SetUpdatedComponent(CollisionComponent);
	// Holds until the first scroll, which from then on derives MaxSpeed from GlobalSpeedModifier.
	DroneMovement->MaxSpeed = 10000.f;
	MovementComponent = DroneMovement;
}

UEnhancedInputLocalPlayerSubsystem* AGX_DronePawn::GetInputSubsystem(const APlayerController* PlayerController) const
{
	// Gives null without a controller and also for a controller with no local player, so callers
	// have to test the result.
	const ULocalPlayer* LocalPlayer = PlayerController ? PlayerController->GetLocalPlayer() : nullptr;
	return LocalPlayer ? LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
}

void AGX_DronePawn::InitializeDrone(APawn* InOriginalPawn, APlayerController* InPlayerController)
{
	if (bFlying)
	{
		// A second launch would push the input component and bind the actions again: every move would
		// count twice and one eject would leave a copy on the stack.
		UE_LOG(LogKestrune, Warning, TEXT("%s %s is already flying for %s; keeping its input as it is"), TEXT("AGX_DronePawn::InitializeDrone"),
			*GetName(), Controller ? *Controller->GetName() : TEXT("None"));
		return;
	}
	// Kept for EjectDrone, which hands the camera back to this pawn.
	OriginalPawn = InOriginalPawn;
	PossessedBy(InPlayerController);
	PawnClientRestart();
	if (IsValid(InPlayerController) && InPlayerController->PlayerCameraManager)
	{
		// Default transition parameters have no blend time, so the view cuts to the drone at once.
		InPlayerController->PlayerCameraManager->SetViewTarget(this, FViewTargetTransitionParams());
	}
}

void AGX_DronePawn::PossessedBy(AController* NewController)
{
	// Read before SetController overwrites it, so that the event fires on a real change and not
	// when the same controller is set again.
	AController* const OldController = Controller;
	SetController(NewController);
	if (OldController != NewController)
	{
		ReceivePossessed(NewController);
	}
}

void AGX_DronePawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	APlayerController* PlayerController = Cast<APlayerController>(Controller);
	// Both early returns leave bFlying false, so a failed setup doesn't block a later
	// InitializeDrone.
	if (!ensure(IsValid(PlayerController)))
	{
		return;
	}
	UEnhancedInputLocalPlayerSubsystem* InputSubsystem = GetInputSubsystem(PlayerController);
	if (!ensure(IsValid(InputSubsystem)))
	{
		return;
	}
	UEnhancedInputComponent* EnhancedInputComponent = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	check(EnhancedInputComponent);

	MovementHandle = EnhancedInputComponent->BindAction(MovementInputAction, ETriggerEvent::Triggered, this, &AGX_DronePawn::Move).GetHandle();
	LookHandle = EnhancedInputComponent->BindAction(LookInputAction, ETriggerEvent::Triggered, this, &AGX_DronePawn::Look).GetHandle();
	// Started fires once per press; Triggered could call EjectDrone again on each frame the key is
	// held.
	EjectDroneHandle = EnhancedInputComponent->BindAction(EjectDroneAction, ETriggerEvent::Started, this, &AGX_DronePawn::EjectDrone).GetHandle();
	ScrollHandle = EnhancedInputComponent->BindAction(ScrollInputAction, ETriggerEvent::Triggered, this, &AGX_DronePawn::Scroll).GetHandle();
	// Priority 10 ranks above the gnome's own contexts, which its movement component adds at -1
	// and 1, so a key mapped in both goes to the drone first.
	InputSubsystem->AddMappingContext(InputMappingContext, 10);
	PlayerController->PushInputComponent(PlayerInputComponent);
	bFlying = true;
}

void AGX_DronePawn::Move(const FInputActionValue& Value)
{
	if (!ensure(IsValid(MovementComponent)))
	{
		return;
	}
	const FVector Input = Value.Get<FVector>();
	// The full control rotation is used, pitch included, so forward input climbs when the view
	// points up. With a modifier of 1.2, an axis factor of 1 and an input of 0.5, the forward
	// vector is added at 0.6.
	const FQuat Rotation = GetControlRotation().Quaternion();
	const double Speed = double(GlobalSpeedModifier);
	AddMovementInput(Rotation.GetForwardVector() * (Input.X * Speed * AxisModifiers.X));
	AddMovementInput(Rotation.GetRightVector() * (Input.Y * Speed * AxisModifiers.Y));
	AddMovementInput(Rotation.GetUpVector() * (Input.Z * Speed * AxisModifiers.Z));
}

void AGX_DronePawn::Look(const FInputActionValue& Value)
{
	if (!ensure(IsValid(MovementComponent)))
	{
		return;
	}
	const FVector2D Input = Value.Get<FVector2D>();
	const UWorld* World = GetWorld();
	// Scaling by frame time keeps the turn rate independent of the frame rate: 50 at full input
	// over 0.02 s passes on 1.0. Without a world the factor is 0 and the view stays still.
	const double FrameTime = World ? double(World->GetDeltaSeconds()) : 0.0;
	AddControllerYawInput(float(Input.X * BaseTurnRate * FrameTime));
	AddControllerPitchInput(float(Input.Y * BaseTurnRate * FrameTime));
}

void AGX_DronePawn::Scroll(const FInputActionValue& Value)
{
	UGX_DroneMovementComponent* DroneMovement = Cast<UGX_DroneMovementComponent>(MovementComponent);
	if (!IsValid(DroneMovement))
	{
		return;
	}
	// Each unit of scroll changes the modifier by 0.1, and it can't drop below 0.1, so input never
	// reaches zero or flips sign. From 1.0, a scroll of 2 gives 1.2 and a MaxSpeed of 1320. At 0.3
	// the product is 330, so the floor of 500 applies, while Move still scales its input by 0.3.
	GlobalSpeedModifier = FMath::Max(GlobalSpeedModifier + Value.Get<float>() * 0.1f, 0.1f);
	DroneMovement->MaxSpeed = FMath::Max(GlobalSpeedModifier * 1100.f, 500.f);
}

void AGX_DronePawn::EjectDrone()
{
	APlayerController* PlayerController = Cast<APlayerController>(Controller);
	if (UEnhancedInputComponent* EnhancedInputComponent = Cast<UEnhancedInputComponent>(InputComponent); IsValid(EnhancedInputComponent))
	{
		EnhancedInputComponent->RemoveBindingByHandle(MovementHandle);
		EnhancedInputComponent->RemoveBindingByHandle(LookHandle);
		EnhancedInputComponent->RemoveBindingByHandle(EjectDroneHandle);
		EnhancedInputComponent->RemoveBindingByHandle(ScrollHandle);
	}
	if (IsValid(PlayerController))
	{
		// Has to come before Destroy, while the input component is still there to be taken off the
		// stack.
		PlayerController->PopInputComponent(InputComponent);
		if (UEnhancedInputLocalPlayerSubsystem* InputSubsystem = GetInputSubsystem(PlayerController))
		{
			InputSubsystem->RemoveMappingContext(InputMappingContext);
		}
	}
	bFlying = false;
	// A pawn of another class, or one that is gone by now, gets no camera reset; the rest of the
	// ejection still runs.
	if (AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(OriginalPawn); IsValid(Character))
	{
		Character->ResetCamera();
	}
	if (IsValid(PlayerController))
	{
		Destroy();
	}
	else
	{
		// Reached only without a valid controller, so the condition is false and the ensure
		// reports it; the drone stays in the world.
		ensure(IsValid(PlayerController));
	}
}
