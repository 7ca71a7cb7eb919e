/*
 * Picks the class for new input components from the input configuration, falling back to
 * UInputComponent whenever the setting cannot be used.
 */
#include "Engine/Components/InputComponent.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Engine/Engine/EngineLog.h"
#include "Object/UObject/Class.h"

UClass* UInputComponent::GetDefaultInputComponentClass()
{
	UClass* const EngineClass = UInputComponent::StaticClass();
	FString ClassName;
	// A missing config or a blank value counts as unset and falls back without a warning.
	if (!GConfig || !GConfig->GetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"), ClassName, GInputIni)
		|| ClassName.TrimStartAndEnd().IsEmpty())
	{
		return EngineClass;
	}
	ClassName = ClassName.TrimStartAndEnd();
	UClass* Class = FindClass(ClassName);
	// An abstract class is refused too, since it cannot be instantiated.
	if (!Class || !Class->IsChildOf(EngineClass) || Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogEngine, Warning, TEXT("DefaultInputComponentClass '%s' is not an input component class; using InputComponent."), *ClassName);
		return EngineClass;
	}
	return Class;
}
