// The vocabulary of smart-object activities: the state of an activity context, what the can-perform,
// can-continue and effort questions are asked with, and the debug lines a context gives the smart-object
// component's debug drawing.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/InstancedStruct.h"
#include "Object/UObject/ObjectPtr.h"


// Ready after creation and release, Continue while a performer holds the context, End only when a script
// sets it.
enum class EActivityContextState : uint8
{
	Ready = 0,
	Continue = 1,
	End = 2,
};
KENUM(EActivityContextState, EActivityContextState::Ready, EActivityContextState::Continue, EActivityContextState::End)

// The registered name of a state: "EActivityContextState::Ready".
FString LexToString(EActivityContextState State);

struct FActivityRequestContext
{
	KSTRUCT(FActivityRequestContext, KPROPERTY(Station, CPF_BlueprintVisible), KPROPERTY(Performer, CPF_BlueprintVisible))

	TObjectPtr<AActor> Station;
	TObjectPtr<AActor> Performer;
	FInstancedStruct OptionalPayload;
};

struct FActivityContextDebugData
{
	KSTRUCT(FActivityContextDebugData, KPROPERTY(DebugStrings, CPF_BlueprintVisible), KPROPERTY(DrawLocation, CPF_BlueprintVisible))

	TArray<FString> DebugStrings;
	FVector DrawLocation = FVector::ZeroVector;
};
