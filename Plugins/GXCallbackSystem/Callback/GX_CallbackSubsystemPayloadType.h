// The base of every callback payload. Payloads are polymorphic structs: a listener that knows the
// payload type reads it through FInstancedStruct::GetPtr<T>, one that does not still sees the base.
#pragma once

#include "Core/String/String.h"
#include "Object/UObject/Class.h"

struct FGX_CallbackSubsystemPayloadType
{
	KSTRUCT(FGX_CallbackSubsystemPayloadType)

	FGX_CallbackSubsystemPayloadType() = default;
	FGX_CallbackSubsystemPayloadType(const FGX_CallbackSubsystemPayloadType&) = default;
	FGX_CallbackSubsystemPayloadType& operator=(const FGX_CallbackSubsystemPayloadType&) = default;
	virtual ~FGX_CallbackSubsystemPayloadType() = default;
};

// The plugin's own payload, sent by debug tools (the cheat manager's debug trigger) with the tag
// "Callback.Debug": a free text for whoever listens.
struct FGX_CallbackSubsystemPayload_Debug : public FGX_CallbackSubsystemPayloadType
{
	KSTRUCT_DERIVED(FGX_CallbackSubsystemPayload_Debug, FGX_CallbackSubsystemPayloadType, KPROPERTY(Message, CPF_Edit | CPF_BlueprintVisible))

	FString Message;
};
