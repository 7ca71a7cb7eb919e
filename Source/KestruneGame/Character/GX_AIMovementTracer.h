// UGX_AIMovementTracer: a light component for AI characters that ticks ten times a second and caches its
// owner character at begin play; what it traces is script content.
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"
#include "Object/UObject/WeakObjectPtr.h"

class ACharacter;

class UGX_AIMovementTracer : public UActorComponent
{
	KCLASS(UGX_AIMovementTracer, UActorComponent, KCLASS_META("ClassGroupNames", "Custom"), KCLASS_META("BlueprintSpawnableComponent", "true"),
		KPROPERTY(OwnerPawn, CPF_BlueprintVisible))

public:
	UGX_AIMovementTracer();

	// The owner when it is a character; empty otherwise.
	TWeakObjectPtr<ACharacter> OwnerPawn;

	void BeginPlay() override;
};
