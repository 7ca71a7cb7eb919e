/*
 * Registers the component as a debug menu provider in BeginPlay and removes it in EndPlay; the
 * page itself comes from a script event.
 */
#include "KestruneGame/Core/KestruneLevelComponent.h"

#include "KestruneGame/DebugSystem/KestruneDebugMenuFunctionLibrary.h"
#include "Object/UObject/ScriptInterface.h"

UKestruneLevelComponent::UKestruneLevelComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
}

void UKestruneLevelComponent::BeginPlay()
{
	Super::BeginPlay();
	UKestruneDebugMenuFunctionLibrary::AddDebugContext(TScriptInterface<IKestruneDebugMenu>(this), this);
}

void UKestruneLevelComponent::EndPlay(const EEndPlayReason::Type Reason)
{
	// Unregisters before the base ends play, so the menu drops the component first.
	UKestruneDebugMenuFunctionLibrary::RemoveDebugContext(TScriptInterface<IKestruneDebugMenu>(this), this);
	Super::EndPlay(Reason);
}

FDebugData UKestruneLevelComponent::GetDebugData()
{
	FDebugData DebugData;
	ReceiveGetDebugData(DebugData);
	return DebugData;
}
