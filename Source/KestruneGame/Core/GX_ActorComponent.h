// IGX_ActorComponentInterface and UGX_ActorComponent: the base of the game's actor components, with
// two initialisation hooks that the owning character calls before begin-play (PreInitialize while
// it pre-initialises its components, PostInitialize after the engine's own post-initialisation).
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"
#include "Object/UObject/Interface.h"

class UGX_ActorComponentInterface : public UInterface
{
	KINTERFACE(UGX_ActorComponentInterface, IGX_ActorComponentInterface)
};

class IGX_ActorComponentInterface
{
	KINTERFACE_BODY(IGX_ActorComponentInterface, UGX_ActorComponentInterface)

public:
	virtual void PreInitialize() {}
	virtual void PostInitialize() {}
};

class UGX_ActorComponent : public UActorComponent, public IGX_ActorComponentInterface
{
	KCLASS(UGX_ActorComponent, UActorComponent)

public:
	UGX_ActorComponent();

	void PreInitialize() override { ReceivePreInitialize(); }
	void PostInitialize() override { ReceivePostInitialize(); }

protected:
	// Script events "PreInitialize" and "PostInitialize": called before begin play; use them to
	// cache references for example.
	virtual void ReceivePreInitialize() {}
	virtual void ReceivePostInitialize() {}
};
