// AGX_FollowCamera: an actor that carries one camera component ("CameraComponent", its root). What it
// follows and how is up to the content class that derives from it.
// Game thread only.
#pragma once

#include "Engine/Camera/CameraComponent.h"
#include "Engine/GameFramework/Actor.h"

class AGX_FollowCamera : public AActor
{
	KCLASS(AGX_FollowCamera, AActor, KPROPERTY(CameraComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference))

public:
	AGX_FollowCamera()
	{
		PrimaryActorTick.bCanEverTick = true;
		CameraComponent = CreateDefaultSubobject<UCameraComponent>(FName(TEXT("CameraComponent")));
		SetRootComponent(CameraComponent);
	}

	UCameraComponent* CameraComponent = nullptr;
};
