// USmartObjectComponent: makes its owner a smart object. It registers with the world's smart-object
// subsystem when it is registered with a game world that has one (RegisterToSubsystem, virtual so that a
// game's component can add its own steps) and unregisters when its play ends or it is unregistered,
// whichever comes first: at the end of play the uses of its slots end (through their invalidation
// callbacks) while what the owner made for play is still there. The subsystem places the object at the
// component's transform. A definition set at run time (SetDefinition) is registered at once when the
// component is already registered.
// Game thread only.
#pragma once

#include "Engine/Components/SceneComponent.h"
#include "SmartObjects/SmartObjectDefinition.h"
#include "SmartObjects/SmartObjectTypes.h"


class USmartObjectComponent : public USceneComponent
{
	KCLASS(USmartObjectComponent, USceneComponent, KCLASS_PACKAGE("SmartObjects"), KPROPERTY(DefinitionAsset, CPF_Edit))

public:
	USmartObjectComponent() = default;

	const USmartObjectDefinition* GetDefinition() const { return DefinitionAsset; }
	// Sets the definition; registers at once when the component is registered and not yet with the
	// subsystem.
	void SetDefinition(USmartObjectDefinition* Definition);
	FSmartObjectHandle GetRegisteredHandle() const { return RegisteredHandle; }
	// The subsystem only.
	void SetRegisteredHandle(FSmartObjectHandle Handle) { RegisteredHandle = Handle; }

protected:
	void OnRegister() override;
	void OnUnregister() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	// Registers with the world's smart-object subsystem (a game world, a definition and a subsystem needed).
	virtual void RegisterToSubsystem();
	void UnregisterFromSubsystem();

	TObjectPtr<USmartObjectDefinition> DefinitionAsset;
	FSmartObjectHandle RegisteredHandle;
};
