/*
 * Delivers each emitted tag and payload to the matching listeners of one world. ListenForCallback
 * stores listeners behind shared pointers, and EmitCallback works from a snapshot of those
 * pointers, so callbacks may change the list while it runs. Removal first sets bRemoved;
 * CompactListeners erases the marked entries only when EmitDepth, which counts nested emits, is
 * zero.
 */
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"

#include "Engine/World/World.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystemPayloadType.h"

DEFINE_LOG_CATEGORY(LogGXCallbackSystem);

namespace
{
	UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Callback_Debug, "Callback.Debug")
}

FGameplayTag UGX_CallbackSubsystem::GetDebugCallbackTag()
{
	return TAG_Callback_Debug;
}

UGX_CallbackSubsystem* UGX_CallbackSubsystem::Get(const UObject* WorldContextObject)
{
	if (!::IsValid(WorldContextObject))
	{
		return nullptr;
	}
	const UWorld* World = WorldContextObject->GetWorld();
	return World != nullptr ? World->GetSubsystem<UGX_CallbackSubsystem>() : nullptr;
}

void UGX_CallbackSubsystem::EmitCallback(FGameplayTag CallbackTag, const FInstancedStruct& Payload)
{
	if (!CallbackTag.IsValid())
	{
		UE_LOG(LogGXCallbackSystem, Warning, TEXT("UGX_CallbackSubsystem::EmitCallback: refused a callback without a tag (payload %s)."),
			Payload.GetScriptStruct() != nullptr ? *Payload.GetScriptStruct()->GetName() : TEXT("none"));
		// The return also skips OnAnyCallback, so a refused emit reaches nobody.
		return;
	}

	// The listeners of this emit are fixed now: one added while it runs waits for the next emit.
	TArray<TSharedPtr<FListener>> Matching;
	for (const TSharedPtr<FListener>& Listener : Listeners)
	{
		// The emitted tag is matched against the listener's, not the reverse, so a listener on a
		// child tag does not hear its parent.
		if (!Listener->bRemoved && CallbackTag.MatchesTag(Listener->Tag))
		{
			Matching.Add(Listener);
		}
	}

	++EmitDepth;
	for (const TSharedPtr<FListener>& Listener : Matching)
	{
		// Checked again because a listener called earlier in this loop, or an emit nested in it,
		// may have removed this one after the snapshot.
		if (!Listener->bRemoved)
		{
			Listener->Delegate.ExecuteIfBound(CallbackTag, Payload);
		}
	}
	OnAnyCallback.Broadcast(CallbackTag, Payload);
	// A nested emit takes the depth from 1 to 2 and back to 1, so it leaves the list alone; only
	// the outermost emit reaches 0 and compacts.
	if (--EmitDepth == 0)
	{
		CompactListeners();
	}
}

void UGX_CallbackSubsystem::EmitDebugCallback(const FString& Message)
{
	FInstancedStruct Payload;
	Payload.InitializeAs<FGX_CallbackSubsystemPayload_Debug>();
	Payload.GetMutable<FGX_CallbackSubsystemPayload_Debug>().Message = Message;
	EmitCallback(GetDebugCallbackTag(), Payload);
}

FDelegateHandle UGX_CallbackSubsystem::ListenForCallback(FGameplayTag CallbackTag, FGX_CallbackDelegate Delegate)
{
	if (!CallbackTag.IsValid() || !Delegate.IsBound())
	{
		UE_LOG(LogGXCallbackSystem, Warning, TEXT("UGX_CallbackSubsystem::ListenForCallback: a listener needs a tag and a bound delegate."));
		return FDelegateHandle();
	}
	TSharedPtr<FListener> Listener = MakeShared<FListener>();
	Listener->Tag = CallbackTag;
	// The handle is read before the delegate is moved away, since the moved-from delegate can no
	// longer be relied on to hold it.
	Listener->Handle = Delegate.GetHandle();
	Listener->Delegate = MoveTemp(Delegate);
	Listeners.Add(Listener);
	return Listener->Handle;
}

bool UGX_CallbackSubsystem::StopListeningForCallback(FDelegateHandle Handle)
{
	if (!Handle.IsValid())
	{
		return false;
	}
	bool bFound = false;
	for (const TSharedPtr<FListener>& Listener : Listeners)
	{
		// The scan does not stop at the first match, so entries sharing a handle are all removed.
		// One already marked does not count as found, which makes a second call with the same
		// handle answer false.
		if (!Listener->bRemoved && Listener->Handle == Handle)
		{
			Listener->bRemoved = true;
			bFound = true;
		}
	}
	if (EmitDepth == 0)
	{
		CompactListeners();
	}
	return bFound;
}

void UGX_CallbackSubsystem::StopListeningForCallbacks(const void* Object)
{
	if (Object == nullptr)
	{
		return;
	}
	for (const TSharedPtr<FListener>& Listener : Listeners)
	{
		if (Listener->Delegate.IsBoundToObject(Object))
		{
			Listener->bRemoved = true;
		}
	}
	OnAnyCallback.RemoveAll(Object);
	if (EmitDepth == 0)
	{
		CompactListeners();
	}
}

int32 UGX_CallbackSubsystem::GetNumListeners() const
{
	int32 Count = 0;
	for (const TSharedPtr<FListener>& Listener : Listeners)
	{
		Count += Listener->bRemoved ? 0 : 1;
	}
	return Count;
}

void UGX_CallbackSubsystem::Deinitialize()
{
	for (const TSharedPtr<FListener>& Listener : Listeners)
	{
		// Marking comes before the reset because an emit in progress still holds these listeners
		// in its snapshot and would otherwise go on calling them.
		Listener->bRemoved = true;
	}
	Listeners.Reset();
	OnAnyCallback.Clear();
	Super::Deinitialize();
}

void UGX_CallbackSubsystem::CompactListeners()
{
	Listeners.RemoveAll([](const TSharedPtr<FListener>& Listener) { return Listener->bRemoved; });
}
