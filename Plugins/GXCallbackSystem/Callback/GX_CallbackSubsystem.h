// UGX_CallbackSubsystem: the world's event switchboard. A sender emits a gameplay tag that names the
// event together with an instanced payload struct; every listener registered for that tag or for one of
// its parent tags ("Triggers" hears "Triggers.Gather") is called with both, in the order the listeners
// were added, and the any-callback listeners after them.
//
// Listeners may add or remove listeners and emit further callbacks while being called: a listener
// removed during an emit is not called afterwards in it, one added is first called by the next emit.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Logging/Log.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/InstancedStruct.h"

DECLARE_LOG_CATEGORY_EXTERN(LogGXCallbackSystem, Log, All);

DECLARE_DELEGATE_TwoParams(FGX_CallbackDelegate, FGameplayTag /*CallbackTag*/, const FInstancedStruct& /*Payload*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FGX_OnAnyCallback, FGameplayTag /*CallbackTag*/, const FInstancedStruct& /*Payload*/);

class UGX_CallbackSubsystem : public UWorldSubsystem
{
	KCLASS(UGX_CallbackSubsystem, UWorldSubsystem)

public:
	// The tag of the plugin's own debug payload.
	static FGameplayTag GetDebugCallbackTag();

	// The callback subsystem of the context object's world; null without a world.
	static UGX_CallbackSubsystem* Get(const UObject* WorldContextObject);

	// Calls the listeners of CallbackTag and of its parent tags with the payload. An invalid tag is
	// refused with a warning (no listener is called); an empty payload is delivered as it is.
	void EmitCallback(FGameplayTag CallbackTag, const FInstancedStruct& Payload);

	// Emits the plugin's debug payload carrying Message under GetDebugCallbackTag().
	void EmitDebugCallback(const FString& Message);

	// Registers a listener for CallbackTag and its child tags. Invalid handle for an invalid tag or an
	// unbound delegate.
	FDelegateHandle ListenForCallback(FGameplayTag CallbackTag, FGX_CallbackDelegate Delegate);
	// True when the listener was registered (and is now removed).
	bool StopListeningForCallback(FDelegateHandle Handle);
	// Removes every listener bound to Object (raw, shared-pointer or object bindings).
	void StopListeningForCallbacks(const void* Object);

	// Every emitted callback, after the tag listeners.
	FGX_OnAnyCallback OnAnyCallback;

	int32 GetNumListeners() const;

	void Deinitialize() override;

private:
	struct FListener
	{
		FGameplayTag Tag;
		FGX_CallbackDelegate Delegate;
		FDelegateHandle Handle;
		bool bRemoved = false;
	};

	TArray<TSharedPtr<FListener>> Listeners;
	// Emits in progress; removal then only marks listeners and the list is compacted when the last ends.
	int32 EmitDepth = 0;
	void CompactListeners();
};
