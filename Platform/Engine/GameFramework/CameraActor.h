// ACameraActor: a placed camera. A camera set to activate for a local player (AutoActivateForPlayer)
// becomes that player's view target when the player's controller manages its camera automatically.
// Its camera component ("CameraComponent") is its root: the view through the actor.
#pragma once

#include "Engine/Camera/CameraComponent.h"
#include "Engine/GameFramework/Actor.h"

namespace EAutoReceiveInput
{
	enum Type : uint8
	{
		Disabled,
		Player0,
		Player1,
		Player2,
		Player3,
		Player4,
		Player5,
		Player6,
		Player7,
	};
}

class ACameraActor : public AActor
{
	KCLASS(ACameraActor, AActor)

public:
	ACameraActor()
	{
		CameraComponent = CreateDefaultSubobject<UCameraComponent>(FName(TEXT("CameraComponent")));
		SetRootComponent(CameraComponent);
	}

	UCameraComponent* GetCameraComponent() const { return CameraComponent; }

	// The local player (by index among the game instance's local players) this camera activates for.
	EAutoReceiveInput::Type AutoActivateForPlayer = EAutoReceiveInput::Disabled;

	// The index of that player, or INDEX_NONE when the camera does not auto-activate.
	int32 GetAutoActivatePlayerIndex() const
	{
		return AutoActivateForPlayer == EAutoReceiveInput::Disabled ? INDEX_NONE : int32(AutoActivateForPlayer) - int32(EAutoReceiveInput::Player0);
	}

private:
	UCameraComponent* CameraComponent = nullptr;
};
