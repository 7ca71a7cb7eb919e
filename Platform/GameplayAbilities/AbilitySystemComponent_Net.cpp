// The ability system component across the network: what replicates to the owning client (grants,
// replicated loose tags, the caught-up prediction key) and to the others (simulated tasks), the server
// and client calls of activation, ending and cancelling, and the replicated events and target data a
// client sends the server for a running ability. The server checks every call before it acts on it.
#include "GameplayAbilities/AbilitySystemComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayAbilities/AbilitySystemLog.h"
#include "GameplayAbilities/AbilityTask.h"
#include "GameplayAbilities/GameplayAbility.h"
#include "Net/RemoteCall.h"

DEFINE_LOG_CATEGORY(LogAbilitySystem);

// Each declaration lists the parameters twice, once typed for the signature and once as bare names
// for forwarding, so both lists must keep the same order. The call is made by the plain name and
// arrives in the matching _Implementation below. The two input calls are Unreliable and may be
// lost; the others are Reliable.
KNET_RPC(UAbilitySystemComponent, ServerTryActivateAbility, Server, Reliable,
	(FGameplayAbilitySpecHandle AbilityToActivate, bool InputPressed, FPredictionKey PredictionKey), (AbilityToActivate, InputPressed, PredictionKey))
KNET_RPC(UAbilitySystemComponent, ServerTryActivateAbilityWithEventData, Server, Reliable,
	(FGameplayAbilitySpecHandle AbilityToActivate, bool InputPressed, FPredictionKey PredictionKey, const FGameplayEventData& TriggerEventData),
	(AbilityToActivate, InputPressed, PredictionKey, TriggerEventData))
KNET_RPC(UAbilitySystemComponent, ServerEndAbility, Server, Reliable, (FGameplayAbilitySpecHandle AbilityToEnd, FPredictionKey PredictionKey),
	(AbilityToEnd, PredictionKey))
KNET_RPC(UAbilitySystemComponent, ServerCancelAbility, Server, Reliable, (FGameplayAbilitySpecHandle AbilityToCancel, FPredictionKey PredictionKey),
	(AbilityToCancel, PredictionKey))
KNET_RPC(UAbilitySystemComponent, ServerSetInputPressed, Server, Unreliable, (FGameplayAbilitySpecHandle AbilityHandle), (AbilityHandle))
KNET_RPC(UAbilitySystemComponent, ServerSetInputReleased, Server, Unreliable, (FGameplayAbilitySpecHandle AbilityHandle), (AbilityHandle))
KNET_RPC(UAbilitySystemComponent, ServerSetReplicatedEvent, Server, Reliable,
	(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey,
		FPredictionKey CurrentPredictionKey),
	(EventType, AbilityHandle, AbilityOriginalPredictionKey, CurrentPredictionKey))
KNET_RPC(UAbilitySystemComponent, ServerSetReplicatedTargetData, Server, Reliable,
	(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey, const FGameplayAbilityTargetDataHandle& ReplicatedTargetDataHandle,
		FGameplayTag ApplicationTag, FPredictionKey CurrentPredictionKey),
	(AbilityHandle, AbilityOriginalPredictionKey, ReplicatedTargetDataHandle, ApplicationTag, CurrentPredictionKey))
KNET_RPC(UAbilitySystemComponent, ServerSetReplicatedTargetDataCancelled, Server, Reliable,
	(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey),
	(AbilityHandle, AbilityOriginalPredictionKey, CurrentPredictionKey))
KNET_RPC(UAbilitySystemComponent, ClientActivateAbilitySucceed, Client, Reliable, (FGameplayAbilitySpecHandle AbilityToActivate, FPredictionKey PredictionKey),
	(AbilityToActivate, PredictionKey))
KNET_RPC(UAbilitySystemComponent, ClientActivateAbilityFailed, Client, Reliable, (FGameplayAbilitySpecHandle AbilityToActivate, int16 PredictionKey),
	(AbilityToActivate, PredictionKey))
KNET_RPC(UAbilitySystemComponent, ClientTryActivateAbility, Client, Reliable, (FGameplayAbilitySpecHandle AbilityToActivate), (AbilityToActivate))
KNET_RPC(UAbilitySystemComponent, ClientEndAbility, Client, Reliable, (FGameplayAbilitySpecHandle AbilityToEnd, FPredictionKey PredictionKey),
	(AbilityToEnd, PredictionKey))
KNET_RPC(UAbilitySystemComponent, ClientCancelAbility, Client, Reliable, (FGameplayAbilitySpecHandle AbilityToCancel, FPredictionKey PredictionKey),
	(AbilityToCancel, PredictionKey))
KNET_RPC(UAbilitySystemComponent, ClientSetReplicatedEvent, Client, Reliable,
	(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey),
	(EventType, AbilityHandle, AbilityOriginalPredictionKey))

void FAbilityReplicatedDataCache::Reset()
{
	// Clears what has arrived but leaves all the delegates bound, so listeners registered on this
	// cache still hear the next event or target data.
	for (FGenericEvent& Event : GenericEvents)
	{
		Event.bTriggered = false;
	}
	TargetData.Clear();
	ApplicationTag = FGameplayTag();
	bTargetConfirmed = false;
	bTargetCancelled = false;
	PredictionKey = FPredictionKey();
}

void UAbilitySystemComponent::GetAbilityLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// COND_OwnerOnly sends a property just to the connection that owns the actor and
	// COND_SkipOwner to the others. Grants, loose tags and the caught-up key therefore stay
	// unknown to other players.
	DOREPLIFETIME_CONDITION(UAbilitySystemComponent, ActivatableAbilities, COND_OwnerOnly);
	DOREPLIFETIME_CONDITION(UAbilitySystemComponent, ReplicatedLooseTags, COND_OwnerOnly);
	DOREPLIFETIME_CONDITION(UAbilitySystemComponent, ReplicatedPredictionKey, COND_OwnerOnly);
	DOREPLIFETIME_CONDITION(UAbilitySystemComponent, SimulatedTasks, COND_SkipOwner);
}

// ---- Prediction ------------------------------------------------------------------------------------

bool UAbilitySystemComponent::CanPredict() const
{
	// Both halves matter. The host of a listen server controls its pawn locally but has authority,
	// so it has nothing to predict; a client looking at someone else's pawn has neither authority
	// nor control.
	return !IsOwnerActorAuthoritative() && AbilityActorInfo.IsLocallyControlled();
}

bool UAbilitySystemComponent::IsNetSimulating() const
{
	// Wider than CanPredict: it is true on every machine without authority, the predicting client
	// included.
	return !IsOwnerActorAuthoritative();
}

FPredictionKey UAbilitySystemComponent::CreatePredictionKey()
{
	// One counter for the whole process, so that the keys of every predicting component (several
	// clients may share a process) are told apart by the listeners waiting for them.
	static FPredictionKey::KeyType LastKey = 0;
	FPredictionKey Key;
	// The static is advanced at once, so two keys made in a row differ even when different
	// components ask for them.
	Key.Current = FPredictionKey::NextKey(LastKey);
	LastKey = Key.Current;
	// Links the new key to the one whose window is open now. With 7 in ScopedPredictionKey the new
	// key carries Base 7, which marks it as made inside that earlier prediction.
	Key.Base = ScopedPredictionKey.Current;
	Key.bIsLocalClientKey = true;
	LastLocalPredictionKey = Key.Current;
	// The numbers are shared by the whole process, so the delegate table is told which component
	// made this one. OnRep_ReplicatedPredictionKey later passes the component together with the
	// number.
	FPredictionKeyDelegates::Get().SetOwner(Key.Current, this);
	return Key;
}

void UAbilitySystemComponent::OnRep_ReplicatedPredictionKey()
{
	// The server writes this property only after a successful activation, so its arrival means the
	// work done under that key has reached this client as well.
	FPredictionKeyDelegates::Get().CatchUpTo(this, ReplicatedPredictionKey.Current);
}

// ---- Server checks ----------------------------------------------------------------------------------

bool UAbilitySystemComponent::CheckClientSpec(FGameplayAbilitySpecHandle Handle, const TCHAR* Call) const
{
	// A handle sent by a client is just a number until it is found among the grants here. Callers
	// rely on true meaning that a lookup of the same handle, made straight afterwards, finds a
	// spec.
	if (FindAbilitySpecFromHandle(Handle))
	{
		return true;
	}
	UE_LOG(LogAbilitySystemComponent, Warning, TEXT("%s from the client of %s names ability spec %s, which is not granted on this component; call dropped"),
		Call, *GetPathName(), *Handle.ToString());
	return false;
}

bool UAbilitySystemComponent::AcceptClientPredictionKey(const FPredictionKey& Key, const TCHAR* Call)
{
	// A call without a key predicts nothing, so it passes and leaves the newest key as it was.
	if (!Key.IsValidKey())
	{
		return true;
	}
	// Keys must keep moving forward. Zero means that none has been seen yet, so the first valid
	// key passes whatever its number. After 12 was accepted, a second call with 12 is dropped,
	// which stops one prediction from being carried out twice.
	if (LastClientPredictionKey != 0 && !FPredictionKey::IsNewerKey(Key.Current, LastClientPredictionKey))
	{
		UE_LOG(LogAbilitySystemComponent, Warning, TEXT("%s from the client of %s reuses prediction key %d (newest so far %d); call dropped"), Call,
			*GetPathName(), int32(Key.Current), int32(LastClientPredictionKey));
		return false;
	}
	// Recorded before the caller acts, so a key is used up even if the activation it came with
	// fails afterwards. Activation and target data calls share this one record.
	LastClientPredictionKey = Key.Current;
	return true;
}

// ---- Activation across the network -------------------------------------------------------------

void UAbilitySystemComponent::CallServerTryActivateAbility(FGameplayAbilitySpecHandle Handle, bool bInputPressed, const FPredictionKey& PredictionKey,
	const FGameplayEventData* TriggerEventData)
{
	// Event data has its own call, so the common activation without it sends no empty payload. On
	// the server both calls meet again in InternalServerTryActivateAbility, where a null pointer
	// stands for no event data.
	if (TriggerEventData)
	{
		ServerTryActivateAbilityWithEventData(Handle, bInputPressed, PredictionKey, *TriggerEventData);
	}
	else
	{
		ServerTryActivateAbility(Handle, bInputPressed, PredictionKey);
	}
}

void UAbilitySystemComponent::ServerTryActivateAbility_Implementation(FGameplayAbilitySpecHandle AbilityToActivate, bool InputPressed, FPredictionKey PredictionKey)
{
	InternalServerTryActivateAbility(AbilityToActivate, InputPressed, PredictionKey, nullptr);
}

void UAbilitySystemComponent::ServerTryActivateAbilityWithEventData_Implementation(FGameplayAbilitySpecHandle AbilityToActivate, bool InputPressed,
	FPredictionKey PredictionKey, const FGameplayEventData& TriggerEventData)
{
	InternalServerTryActivateAbility(AbilityToActivate, InputPressed, PredictionKey, &TriggerEventData);
}

void UAbilitySystemComponent::InternalServerTryActivateAbility(FGameplayAbilitySpecHandle Handle, bool bInputPressed, const FPredictionKey& PredictionKey,
	const FGameplayEventData* TriggerEventData)
{
	// The handle is checked before the key, so a call naming an unknown grant does not use up its
	// key. The client still gets a failure with the key's number, which lets it undo what it
	// predicted.
	if (!CheckClientSpec(Handle, TEXT("ServerTryActivateAbility")))
	{
		ClientActivateAbilityFailed(Handle, PredictionKey.Current);
		return;
	}
	if (!AcceptClientPredictionKey(PredictionKey, TEXT("ServerTryActivateAbility")))
	{
		return;
	}
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
	// Copied out now because the activation below may change the list of grants, after which Spec
	// must not be used.
	const EGameplayAbilityNetExecutionPolicy Policy = Spec->Ability->GetNetExecutionPolicy();
	// A local-only ability has no server side to run, so a request for one is refused and the
	// client is told to roll back.
	if (Policy == EGameplayAbilityNetExecutionPolicy::LocalOnly)
	{
		UE_LOG(LogAbilitySystemComponent, Warning, TEXT("ServerTryActivateAbility from the client of %s for local-only ability %s; call dropped"),
			*GetPathName(), *Spec->GetDebugString());
		ClientActivateAbilityFailed(Handle, PredictionKey.Current);
		return;
	}
	// The key is replicated as caught up only when the activation succeeded: the owner must hear of a
	// rejection before it forgets the key (properties travel ahead of calls).
	bool bActivated = false;
	{
		FScopedPredictionWindow Window(this, PredictionKey, false);
		// Set before the attempt so that the ability can already see the input state while it
		// activates. The failure path below takes it back.
		Spec->InputPressed = bInputPressed;
		UGameplayAbility* Instance = nullptr;
		bActivated = InternalTryActivateAbility(Handle, PredictionKey, &Instance, TriggerEventData);
	}
	if (bActivated)
	{
		// The replicated key only moves forward. If 9 is already caught up and an activation with
		// an older key succeeds, the property keeps 9 instead of going back.
		if (PredictionKey.IsValidKey() && FPredictionKey::IsNewerKey(PredictionKey.Current, ReplicatedPredictionKey.Current))
		{
			ReplicatedPredictionKey = PredictionKey;
		}
		// A predicted ability is already running on the client and waits for this answer to turn
		// its activation into a confirmed one.
		if (Policy == EGameplayAbilityNetExecutionPolicy::LocalPredicted)
		{
			ClientActivateAbilitySucceed(Handle, PredictionKey);
		}
		return;
	}
	ClientActivateAbilityFailed(Handle, PredictionKey.Current);
	// Looked up again by handle, since the failed attempt may have removed the grant or moved it
	// in the list.
	if (FGameplayAbilitySpec* Still = FindAbilitySpecFromHandle(Handle))
	{
		Still->InputPressed = false;
	}
}

void UAbilitySystemComponent::ClientActivateAbilitySucceed_Implementation(FGameplayAbilitySpecHandle AbilityToActivate, FPredictionKey PredictionKey)
{
	// Takes one of two paths. For a predicted ability it only marks the running activation as
	// confirmed; for another policy the ability has not started here yet, so it is started now.
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(AbilityToActivate);
	if (!Spec || !Spec->Ability)
	{
		UE_LOG(LogAbilitySystemComponent, Warning, TEXT("ClientActivateAbilitySucceed for ability spec %s that %s does not know"),
			*AbilityToActivate.ToString(), *GetPathName());
		return;
	}
	if (PredictionKey.IsValidKey())
	{
		// Comes before the policy is looked at, so listeners waiting on the key are told on both
		// paths.
		FPredictionKeyDelegates::Get().BroadcastCaughtUpDelegate(PredictionKey.Current);
	}
	UGameplayAbility* Ability = Spec->Ability;
	if (Ability->GetNetExecutionPolicy() == EGameplayAbilityNetExecutionPolicy::LocalPredicted)
	{
		// Confirms the prediction made with this key.
		for (UGameplayAbility* Instance : Spec->GetAbilityInstances())
		{
			// Several instances of one spec may run under different keys, so only the one started
			// with this key is confirmed.
			if (Instance->CurrentActivationInfo.GetActivationPredictionKey() == PredictionKey)
			{
				Instance->CurrentActivationInfo.SetActivationConfirmed();
			}
		}
		// The spec keeps its own copy of the activation info. By now it may belong to a later
		// activation, hence the second comparison.
		if (Spec->ActivationInfo.GetActivationPredictionKey() == PredictionKey)
		{
			Spec->ActivationInfo.SetActivationConfirmed();
		}
		return;
	}
	// Started by the server: it runs here too, confirmed from the start.
	FGameplayAbilityActivationInfo ActivationInfo;
	ActivationInfo.ActivationMode = EGameplayAbilityActivationMode::Confirmed;
	ActivationInfo.PredictionKeyWhenActivated = PredictionKey;
	// A non-instanced ability matches neither branch below and runs on the shared ability object
	// itself.
	UGameplayAbility* Instance = Ability;
	if (Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerActor)
	{
		Instance = Spec->GetPrimaryInstance();
		// The single instance can still be busy with an earlier run that the client has not seen
		// end. That run is closed first so that the new one starts from an ended state.
		if (Instance && Instance->bIsActive)
		{
			Instance->EndAbilityLocally(true);
		}
	}
	else if (Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerExecution)
	{
		Instance = CreateInstanceForSpec(*Spec, false);
	}
	if (!Instance)
	{
		UE_LOG(LogAbilitySystemComponent, Warning, TEXT("ClientActivateAbilitySucceed: no instance of %s to run"), *Spec->GetDebugString());
		return;
	}
	// Ending the earlier run or creating an instance may have changed the list of grants, so the
	// pointer from the top of the method is not trusted and the handle is looked up again.
	Spec = FindAbilitySpecFromHandle(AbilityToActivate);
	if (!Spec)
	{
		return;
	}
	// Count and activation info are set before the ability runs, because it may ask whether it is
	// active, or even end, inside the call.
	++Spec->ActiveCount;
	Spec->ActivationInfo = ActivationInfo;
	// The lock must enclose the whole call and be released exactly once, since the ability may
	// give or remove grants while it runs.
	IncrementAbilityListLock();
	Instance->CallActivateAbility(AbilityToActivate, &AbilityActorInfo, ActivationInfo, nullptr);
	DecrementAbilityListLock();
}

void UAbilitySystemComponent::ClientActivateAbilityFailed_Implementation(FGameplayAbilitySpecHandle AbilityToActivate, int16 PredictionKey)
{
	// Sent before the checks, so listeners roll back even when the grant has already gone from
	// this client.
	FPredictionKeyDelegates::Get().BroadcastRejectedDelegate(PredictionKey);
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(AbilityToActivate);
	// A key of zero or less names no local prediction, so there is no running activation to end.
	if (!Spec || !Spec->Ability || PredictionKey <= 0)
	{
		return;
	}
	const FGameplayAbilitySpecHandle Handle = Spec->Handle;
	if (Spec->Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced)
	{
		if (Spec->IsActive() && Spec->ActivationInfo.GetActivationPredictionKey().Current == PredictionKey)
		{
			// The rejected mode has to be in place before the ability ends:
			// ReplicateEndOrCancelAbility sends the server nothing for a rejected activation,
			// which never ran there.
			Spec->ActivationInfo.SetActivationRejected();
			UGameplayAbility* Ability = Spec->Ability;
			// The object is the class default, shared by every grant of the class, so the flag is
			// raised for this one call and lowered straight after it.
			Ability->bEndWithoutReplication = true;
			Ability->EndAbility(Handle, &AbilityActorInfo, false);
			Ability->bEndWithoutReplication = false;
		}
		return;
	}
	for (UGameplayAbility* Instance : Spec->GetAbilityInstances())
	{
		// Only the run started with the rejected key is ended; another active instance with a
		// different key goes on.
		if (Instance->bIsActive && Instance->CurrentActivationInfo.GetActivationPredictionKey().Current == PredictionKey)
		{
			Instance->CurrentActivationInfo.SetActivationRejected();
			Instance->EndAbilityLocally(false);
		}
	}
}

void UAbilitySystemComponent::ClientTryActivateAbility_Implementation(FGameplayAbilitySpecHandle AbilityToActivate)
{
	if (!FindAbilitySpecFromHandle(AbilityToActivate))
	{
		UE_LOG(LogAbilitySystemComponent, Warning, TEXT("ClientTryActivateAbility for ability spec %s that %s does not know yet"),
			*AbilityToActivate.ToString(), *GetPathName());
		return;
	}
	// Passes no key from the server, so the attempt goes through the same activation path as one
	// started on this client.
	InternalTryActivateAbility(AbilityToActivate);
}

void UAbilitySystemComponent::ReplicateEndOrCancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActivationInfo& ActivationInfo,
	UGameplayAbility* Ability, bool bWasCanceled)
{
	// Of the policies, these two are the ones that run the ability on both sides. For the rest
	// there is no counterpart to tell.
	const EGameplayAbilityNetExecutionPolicy Policy = Ability->GetNetExecutionPolicy();
	if (Policy != EGameplayAbilityNetExecutionPolicy::LocalPredicted && Policy != EGameplayAbilityNetExecutionPolicy::ServerInitiated)
	{
		return;
	}
	if (GetNetMode() == NM_Standalone)
	{
		return;
	}
	const FPredictionKey Key = ActivationInfo.GetActivationPredictionKey();
	if (IsOwnerActorAuthoritative())
	{
		// When the server controls the actor itself, as a listen server host does, there is no
		// remote owner running a copy.
		if (!AbilityActorInfo.IsLocallyControlled())
		{
			bWasCanceled ? ClientCancelAbility(Handle, Key) : ClientEndAbility(Handle, Key);
		}
		return;
	}
	// The server has already refused a rejected activation, so it has nothing to end. In other
	// modes the key tells it which run is meant.
	if (ActivationInfo.ActivationMode != EGameplayAbilityActivationMode::Rejected)
	{
		bWasCanceled ? ServerCancelAbility(Handle, Key) : ServerEndAbility(Handle, Key);
	}
}

void UAbilitySystemComponent::RemoteEndOrCancelAbility(FGameplayAbilitySpecHandle Handle, const FPredictionKey& PredictionKey, bool bWasCanceled)
{
	// Common end of the four end and cancel calls, on server and client alike. A missing grant is
	// ignored quietly, because the other side may have removed it while the call was on its way.
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
	if (!Spec || !Spec->Ability)
	{
		return;
	}
	// Tested on the server only: an ability may refuse to be stopped by its client, while a client
	// follows what the server tells it.
	if (IsOwnerActorAuthoritative() && !Spec->Ability->bServerRespectsRemoteAbilityCancellation)
	{
		return;
	}
	// Collected first and ended afterwards, because ending an ability may change the list of
	// instances being walked.
	TArray<UGameplayAbility*> ToEnd;
	if (Spec->Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced)
	{
		if (Spec->IsActive())
		{
			ToEnd.Add(Spec->Ability);
		}
	}
	else
	{
		for (UGameplayAbility* Instance : Spec->GetAbilityInstances())
		{
			// An invalid key matches every active instance of the spec. With a valid one, an
			// instance started under key 5 is left alone when the call names key 6.
			if (Instance->bIsActive
				&& (!PredictionKey.IsValidKey() || Instance->CurrentActivationInfo.GetActivationPredictionKey() == PredictionKey))
			{
				ToEnd.Add(Instance);
			}
		}
	}
	for (UGameplayAbility* Ability : ToEnd)
	{
		// Stops the ending from being sent back to the side that asked for it, which would
		// otherwise answer each end call with another.
		Ability->bEndWithoutReplication = true;
		if (bWasCanceled)
		{
			Ability->CancelAbility(Handle, &AbilityActorInfo);
		}
		else
		{
			Ability->EndAbility(Handle, &AbilityActorInfo, false);
		}
		Ability->bEndWithoutReplication = false;
	}
}

void UAbilitySystemComponent::ServerEndAbility_Implementation(FGameplayAbilitySpecHandle AbilityToEnd, FPredictionKey PredictionKey)
{
	if (CheckClientSpec(AbilityToEnd, TEXT("ServerEndAbility")))
	{
		RemoteEndOrCancelAbility(AbilityToEnd, PredictionKey, false);
	}
}

void UAbilitySystemComponent::ServerCancelAbility_Implementation(FGameplayAbilitySpecHandle AbilityToCancel, FPredictionKey PredictionKey)
{
	if (CheckClientSpec(AbilityToCancel, TEXT("ServerCancelAbility")))
	{
		RemoteEndOrCancelAbility(AbilityToCancel, PredictionKey, true);
	}
}

void UAbilitySystemComponent::ClientEndAbility_Implementation(FGameplayAbilitySpecHandle AbilityToEnd, FPredictionKey PredictionKey)
{
	RemoteEndOrCancelAbility(AbilityToEnd, PredictionKey, false);
}

void UAbilitySystemComponent::ClientCancelAbility_Implementation(FGameplayAbilitySpecHandle AbilityToCancel, FPredictionKey PredictionKey)
{
	RemoteEndOrCancelAbility(AbilityToCancel, PredictionKey, true);
}

// ---- Input and generic events ---------------------------------------------------------------------

void UAbilitySystemComponent::ServerSetInputPressed_Implementation(FGameplayAbilitySpecHandle AbilityHandle)
{
	if (CheckClientSpec(AbilityHandle, TEXT("ServerSetInputPressed")))
	{
		// The second lookup needs no null test, because CheckClientSpec has just found the same
		// handle.
		AbilitySpecInputPressed(*FindAbilitySpecFromHandle(AbilityHandle));
	}
}

void UAbilitySystemComponent::ServerSetInputReleased_Implementation(FGameplayAbilitySpecHandle AbilityHandle)
{
	if (CheckClientSpec(AbilityHandle, TEXT("ServerSetInputReleased")))
	{
		AbilitySpecInputReleased(*FindAbilitySpecFromHandle(AbilityHandle));
	}
}

FAbilityReplicatedDataCache& UAbilitySystemComponent::FindOrAddReplicatedDataCache(FGameplayAbilitySpecHandle Handle, const FPredictionKey& Key)
{
	// Only the Current number of the key goes into the map key, so Base and the other fields play
	// no part in finding an entry. The entries are shared pointers, so the returned reference
	// survives growth of the map, but not removal of the entry unless someone holds a share.
	TSharedPtr<FAbilityReplicatedDataCache>& Cache = AbilityTargetDataMap.FindOrAdd(FReplicatedDataKey{Handle, Key.Current});
	if (!Cache)
	{
		Cache = MakeShared<FAbilityReplicatedDataCache>();
	}
	return *Cache;
}

const FAbilityReplicatedDataCache* UAbilitySystemComponent::FindReplicatedDataCache(FGameplayAbilitySpecHandle Handle, FPredictionKey Key) const
{
	// Unlike FindOrAddReplicatedDataCache this adds no entry, so asking about an event leaves the
	// map as it was.
	const TSharedPtr<FAbilityReplicatedDataCache>* Cache = AbilityTargetDataMap.Find(FReplicatedDataKey{Handle, Key.Current});
	return Cache ? Cache->Get() : nullptr;
}

void UAbilitySystemComponent::InvokeReplicatedEvent(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey)
{
	// The value is used as an array index below, so anything from MAX upwards has to stop here.
	if (EventType >= EAbilityGenericReplicatedEvent::MAX)
	{
		return;
	}
	// Kept alive across the broadcast: a listener may consume or clear the cache.
	FindOrAddReplicatedDataCache(AbilityHandle, AbilityOriginalPredictionKey);
	const TSharedPtr<FAbilityReplicatedDataCache> Live = AbilityTargetDataMap.FindRef(FReplicatedDataKey{AbilityHandle, AbilityOriginalPredictionKey.Current});
	FAbilityReplicatedDataCache::FGenericEvent& Event = Live->GenericEvents[int32(EventType)];
	// Set even when nobody is bound yet. An ability that starts listening after the event arrived
	// can still pick it up through CallReplicatedEventDelegateIfSet.
	Event.bTriggered = true;
	Live->PredictionKey = CurrentPredictionKey;
	if (Event.Delegate.IsBound())
	{
		// Broadcasts a copy, so that listeners may bind or unbind on the original while the call
		// is running.
		const FAbilityReplicatedEventDelegate Listeners = Event.Delegate;
		Listeners.Broadcast();
	}
	// A predicting client passes the event on after its own listeners have run.
	// GenericSignalFromServer is left out because it originates on the server, and the server
	// itself never enters this branch.
	if (!IsOwnerActorAuthoritative() && CanPredict() && EventType != EAbilityGenericReplicatedEvent::GenericSignalFromServer)
	{
		ServerSetReplicatedEvent(EventType, AbilityHandle, AbilityOriginalPredictionKey, CurrentPredictionKey);
	}
}

bool UAbilitySystemComponent::ServerSetReplicatedEvent_Validate(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey)
{
	// Compares the raw byte, since a value read from the network need not be one of the
	// enumerators.
	return uint8(EventType) < uint8(EAbilityGenericReplicatedEvent::MAX);
}

void UAbilitySystemComponent::ServerSetReplicatedEvent_Implementation(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey)
{
	if (!CheckClientSpec(AbilityHandle, TEXT("ServerSetReplicatedEvent")))
	{
		return;
	}
	// The two keys have separate jobs. The original key, from when the ability was activated,
	// finds the cache entry; the current key covers what the listeners do in answer to this event.
	FScopedPredictionWindow Window(this, CurrentPredictionKey);
	InvokeReplicatedEvent(EventType, AbilityHandle, AbilityOriginalPredictionKey, CurrentPredictionKey);
}

void UAbilitySystemComponent::ClientSetReplicatedEvent_Implementation(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey)
{
	InvokeReplicatedEvent(EventType, AbilityHandle, AbilityOriginalPredictionKey);
}

FAbilityReplicatedEventDelegate& UAbilitySystemComponent::AbilityReplicatedEventDelegate(EAbilityGenericReplicatedEvent EventType,
	FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey)
{
	check(EventType < EAbilityGenericReplicatedEvent::MAX);
	// Creates the entry when needed, so an ability may bind before anything has arrived. Binding
	// does not replay an event that was triggered earlier; CallReplicatedEventDelegateIfSet does
	// that.
	return FindOrAddReplicatedDataCache(AbilityHandle, AbilityOriginalPredictionKey).GenericEvents[int32(EventType)].Delegate;
}

bool UAbilitySystemComponent::WasReplicatedEventTriggered(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey) const
{
	const FAbilityReplicatedDataCache* Cache = FindReplicatedDataCache(AbilityHandle, AbilityOriginalPredictionKey);
	return Cache && EventType < EAbilityGenericReplicatedEvent::MAX && Cache->GenericEvents[int32(EventType)].bTriggered;
}

bool UAbilitySystemComponent::CallReplicatedEventDelegateIfSet(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey)
{
	// The triggered flag stays set after the broadcast, so a second call broadcasts again until
	// ConsumeGenericReplicatedEvent clears it.
	if (!WasReplicatedEventTriggered(EventType, AbilityHandle, AbilityOriginalPredictionKey))
	{
		return false;
	}
	const FAbilityReplicatedEventDelegate Listeners =
		FindOrAddReplicatedDataCache(AbilityHandle, AbilityOriginalPredictionKey).GenericEvents[int32(EventType)].Delegate;
	Listeners.Broadcast();
	return true;
}

void UAbilitySystemComponent::ConsumeGenericReplicatedEvent(EAbilityGenericReplicatedEvent EventType, FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey)
{
	// Uses Find and not FindOrAdd, so consuming an event that never came creates no entry. Only
	// the flag is cleared and the listeners stay bound.
	if (const TSharedPtr<FAbilityReplicatedDataCache>* Cache = AbilityTargetDataMap.Find(FReplicatedDataKey{AbilityHandle, AbilityOriginalPredictionKey.Current});
		Cache && *Cache && EventType < EAbilityGenericReplicatedEvent::MAX)
	{
		(*Cache)->GenericEvents[int32(EventType)].bTriggered = false;
	}
}

// ---- Target data ----------------------------------------------------------------------------------

FAbilityTargetDataSetDelegate& UAbilitySystemComponent::AbilityTargetDataSetDelegate(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey)
{
	// As with the event delegates, the entry is created on demand so that binding may come before
	// the data.
	return FindOrAddReplicatedDataCache(AbilityHandle, AbilityOriginalPredictionKey).TargetSetDelegate;
}

FAbilityReplicatedEventDelegate& UAbilitySystemComponent::AbilityTargetDataCancelledDelegate(FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey)
{
	return FindOrAddReplicatedDataCache(AbilityHandle, AbilityOriginalPredictionKey).TargetCancelledDelegate;
}

bool UAbilitySystemComponent::CallReplicatedTargetDataDelegatesIfSet(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey)
{
	// Holds a share of the entry for the whole method, so a listener that removes it from the map
	// does not destroy the data being broadcast.
	const TSharedPtr<FAbilityReplicatedDataCache> Cache = AbilityTargetDataMap.FindRef(FReplicatedDataKey{AbilityHandle, AbilityOriginalPredictionKey.Current});
	if (!Cache)
	{
		return false;
	}
	// The server calls below set one of the two flags and clear the other, so at most one of these
	// branches has something to report. With neither set, nothing has arrived and the caller has
	// to wait.
	if (Cache->bTargetConfirmed)
	{
		const FAbilityTargetDataSetDelegate Listeners = Cache->TargetSetDelegate;
		Listeners.Broadcast(Cache->TargetData, Cache->ApplicationTag);
		return true;
	}
	if (Cache->bTargetCancelled)
	{
		const FAbilityReplicatedEventDelegate Listeners = Cache->TargetCancelledDelegate;
		Listeners.Broadcast();
		return true;
	}
	return false;
}

void UAbilitySystemComponent::ConsumeClientReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey)
{
	// Clearing both flags makes CallReplicatedTargetDataDelegatesIfSet return false until new data
	// arrives. The delegates are kept, so the same listeners can serve another round of targeting.
	if (const TSharedPtr<FAbilityReplicatedDataCache>* Cache = AbilityTargetDataMap.Find(FReplicatedDataKey{AbilityHandle, AbilityOriginalPredictionKey.Current});
		Cache && *Cache)
	{
		(*Cache)->TargetData.Clear();
		(*Cache)->ApplicationTag = FGameplayTag();
		(*Cache)->bTargetConfirmed = false;
		(*Cache)->bTargetCancelled = false;
	}
}

void UAbilitySystemComponent::ServerSetReplicatedTargetData_Implementation(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey,
	const FGameplayAbilityTargetDataHandle& ReplicatedTargetDataHandle, FGameplayTag ApplicationTag, FPredictionKey CurrentPredictionKey)
{
	// The order counts: the key is accepted, and so used up, only once the handle is known to be
	// granted.
	if (!CheckClientSpec(AbilityHandle, TEXT("ServerSetReplicatedTargetData"))
		|| !AcceptClientPredictionKey(CurrentPredictionKey, TEXT("ServerSetReplicatedTargetData")))
	{
		return;
	}
	FScopedPredictionWindow Window(this, CurrentPredictionKey);
	// Called for its side effect, so that the FindRef on the next line is sure to return a live
	// entry.
	FindOrAddReplicatedDataCache(AbilityHandle, AbilityOriginalPredictionKey);
	const TSharedPtr<FAbilityReplicatedDataCache> Cache = AbilityTargetDataMap.FindRef(FReplicatedDataKey{AbilityHandle, AbilityOriginalPredictionKey.Current});
	// Everything is stored before the broadcast. An ability on the server that has not bound its
	// delegate yet finds the data in the cache later.
	Cache->TargetData = ReplicatedTargetDataHandle;
	Cache->ApplicationTag = ApplicationTag;
	Cache->bTargetConfirmed = true;
	Cache->bTargetCancelled = false;
	Cache->PredictionKey = CurrentPredictionKey;
	const FAbilityTargetDataSetDelegate Listeners = Cache->TargetSetDelegate;
	Listeners.Broadcast(Cache->TargetData, Cache->ApplicationTag);
}

void UAbilitySystemComponent::ServerSetReplicatedTargetDataCancelled_Implementation(FGameplayAbilitySpecHandle AbilityHandle,
	FPredictionKey AbilityOriginalPredictionKey, FPredictionKey CurrentPredictionKey)
{
	if (!CheckClientSpec(AbilityHandle, TEXT("ServerSetReplicatedTargetDataCancelled"))
		|| !AcceptClientPredictionKey(CurrentPredictionKey, TEXT("ServerSetReplicatedTargetDataCancelled")))
	{
		return;
	}
	FScopedPredictionWindow Window(this, CurrentPredictionKey);
	FindOrAddReplicatedDataCache(AbilityHandle, AbilityOriginalPredictionKey);
	const TSharedPtr<FAbilityReplicatedDataCache> Cache = AbilityTargetDataMap.FindRef(FReplicatedDataKey{AbilityHandle, AbilityOriginalPredictionKey.Current});
	// A cancel replaces whatever was confirmed before, so targets from an earlier confirmation
	// cannot be read after it.
	Cache->TargetData.Clear();
	Cache->bTargetConfirmed = false;
	Cache->bTargetCancelled = true;
	const FAbilityReplicatedEventDelegate Listeners = Cache->TargetCancelledDelegate;
	Listeners.Broadcast();
}

// ---- Replicated loose tags ----------------------------------------------------------------------

void UAbilitySystemComponent::AddReplicatedLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count)
{
	if (Count <= 0 || !GameplayTag.IsValid())
	{
		return;
	}
	// The local count changes on whichever machine calls this, but only the authority writes the
	// record that is replicated. FindRef gives 0 for a tag not yet recorded, so adding 3 to an
	// unknown tag records 3, and adding 2 more records 5.
	AddLooseGameplayTag(GameplayTag, Count);
	if (IsOwnerActorAuthoritative())
	{
		UpdateReplicatedLooseTag(GameplayTag, ReplicatedLooseTagCounts.FindRef(GameplayTag) + Count);
	}
}

void UAbilitySystemComponent::AddReplicatedLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count)
{
	for (const FGameplayTag& Tag : GameplayTags)
	{
		AddReplicatedLooseGameplayTag(Tag, Count);
	}
}

void UAbilitySystemComponent::RemoveReplicatedLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count)
{
	if (Count <= 0 || !GameplayTag.IsValid())
	{
		return;
	}
	RemoveLooseGameplayTag(GameplayTag, Count);
	if (IsOwnerActorAuthoritative())
	{
		const int32 Old = ReplicatedLooseTagCounts.FindRef(GameplayTag);
		// Stops at zero: taking 5 from a recorded 2 gives 0, which removes the entry, and not -3.
		UpdateReplicatedLooseTag(GameplayTag, Old > Count ? Old - Count : 0);
	}
}

void UAbilitySystemComponent::RemoveReplicatedLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count)
{
	for (const FGameplayTag& Tag : GameplayTags)
	{
		RemoveReplicatedLooseGameplayTag(Tag, Count);
	}
}

void UAbilitySystemComponent::SetReplicatedLooseGameplayTagCount(const FGameplayTag& GameplayTag, int32 NewCount)
{
	if (!GameplayTag.IsValid())
	{
		return;
	}
	const int32 Clamped = NewCount < 0 ? 0 : NewCount;
	// Works from the replicated count and not from the total on the component, so loose tags added
	// by other means are untouched. With 2 recorded, setting 5 adds 3 and setting 0 removes 2.
	const int32 Old = ReplicatedLooseTagCounts.FindRef(GameplayTag);
	if (Clamped > Old)
	{
		AddLooseGameplayTag(GameplayTag, Clamped - Old);
	}
	else if (Clamped < Old)
	{
		RemoveLooseGameplayTag(GameplayTag, Old - Clamped);
	}
	if (IsOwnerActorAuthoritative())
	{
		UpdateReplicatedLooseTag(GameplayTag, Clamped);
	}
}

void UAbilitySystemComponent::UpdateReplicatedLooseTag(const FGameplayTag& Tag, int32 NewCount)
{
	// The map gives quick lookups on the authority and the array is what travels to the owner.
	// Both must change together, which is why the methods above write them only through here.
	const int32 Index = ReplicatedLooseTags.IndexOfByPredicate([&Tag](const FReplicatedLooseTagCount& Entry) { return Entry.Tag == Tag; });
	if (NewCount <= 0)
	{
		// A tag at zero is dropped from both, so the array holds positive counts only and its
		// absence tells the client that the tag is gone.
		ReplicatedLooseTagCounts.Remove(Tag);
		if (Index != INDEX_NONE)
		{
			ReplicatedLooseTags.RemoveAt(Index);
		}
		return;
	}
	ReplicatedLooseTagCounts.Add(Tag, NewCount);
	if (Index != INDEX_NONE)
	{
		ReplicatedLooseTags[Index].Count = NewCount;
	}
	else
	{
		ReplicatedLooseTags.Add(FReplicatedLooseTagCount{Tag, NewCount});
	}
}

void UAbilitySystemComponent::OnRep_ReplicatedLooseTags()
{
	// Bring the counts from what the replicated tags added before to what they add now.
	TMap<FGameplayTag, int32> Wanted;
	for (const FReplicatedLooseTagCount& Entry : ReplicatedLooseTags)
	{
		// Entries without a valid tag or a positive count are passed over, so they count as absent
		// in the comparison below.
		if (Entry.Tag.IsValid() && Entry.Count > 0)
		{
			Wanted.Add(Entry.Tag, Entry.Count);
		}
	}
	TArray<std::pair<FGameplayTag, int32>> Changes;
	for (const auto& [Tag, Applied] : AppliedReplicatedLooseTags)
	{
		// Yields 0 for a tag that is no longer replicated, so its whole former share is taken off.
		// With A 2 and B 1 applied before and A 5 and C 1 wanted now, the changes are A +3, B -1
		// and C +1.
		const int32 Now = Wanted.FindRef(Tag);
		if (Now != Applied)
		{
			Changes.Add({Tag, Now - Applied});
		}
	}
	for (const auto& [Tag, Count] : Wanted)
	{
		if (!AppliedReplicatedLooseTags.Contains(Tag))
		{
			Changes.Add({Tag, Count});
		}
	}
	// The record is replaced before any count moves, so code that reacts to a tag change already
	// finds it up to date. Changes is a separate list for the same reason: neither map is being
	// walked while the counts are updated.
	AppliedReplicatedLooseTags = Wanted;
	for (const auto& [Tag, Delta] : Changes)
	{
		// Applies only the difference, so counts the client gave the same tag by itself are kept.
		GameplayTagCountContainer.UpdateTagCount(Tag, Delta);
	}
}

// ---- Simulated tasks ------------------------------------------------------------------------------

void UAbilitySystemComponent::AddSimulatedTask(UGameplayTask* Task)
{
	// Only the authority fills the list, and a task is registered once however often it is added.
	if (Task && IsOwnerActorAuthoritative() && !SimulatedTasks.Contains(Task))
	{
		SimulatedTasks.Add(Task);
		// The array carries just a reference; registering the task as a subobject is what makes
		// the object itself replicate to the clients.
		AddReplicatedSubObject(Task);
	}
}

void UAbilitySystemComponent::RemoveSimulatedTask(UGameplayTask* Task)
{
	// Unregisters the task only if it was really in the list, so a second removal does nothing.
	if (Task && SimulatedTasks.Remove(Task) > 0)
	{
		RemoveReplicatedSubObject(Task);
	}
}

void UAbilitySystemComponent::OnRep_SimulatedTasks()
{
	// This runs at each change of the list, so the record of started tasks is kept between calls.
	// It holds weak pointers, and those whose task has been destroyed are dropped here.
	InitializedSimulatedTasks.RemoveAll([](const TWeakObjectPtr<UGameplayTask>& Task) { return !Task.IsValid(); });
	for (UGameplayTask* Task : SimulatedTasks)
	{
		// A task that has not arrived yet is skipped without being recorded, so a later
		// notification can still start it.
		if (!IsValid(Task) || InitializedSimulatedTasks.Contains(Task))
		{
			continue;
		}
		// Recorded before the start, so that a task cannot be started twice if its start leads
		// back here.
		InitializedSimulatedTasks.Add(Task);
		Task->InitSimulatedTask(*this);
	}
}

// ---- The granted list on the owning client ----------------------------------------------------------

void FGameplayAbilitySpecContainer::PreReplicatedRemove(const TArrayView<int32> RemovedIndices, int32 FinalSize)
{
	if (!Owner)
	{
		return;
	}
	// Runs before the items leave the array, so the indices and the specs behind them are still
	// valid and the owner can clean up with the full spec in hand.
	for (int32 Index : RemovedIndices)
	{
		FGameplayAbilitySpec& Spec = Items[Index];
		if (Spec.Ability)
		{
			Owner->OnRemoveAbility(Spec);
		}
	}
}

void FGameplayAbilitySpecContainer::PostReplicatedAdd(const TArrayView<int32> AddedIndices, int32 FinalSize)
{
	if (!Owner)
	{
		return;
	}
	// Handles first: giving may look other grants up.
	TArray<FGameplayAbilitySpecHandle> Added;
	for (int32 Index : AddedIndices)
	{
		FGameplayAbilitySpec& Spec = Items[Index];
		// The ability pointer is filled in on this side from the replicated class. Without a class
		// it stays null, and the second loop then passes over the grant.
		Spec.Ability = Spec.AbilityClass ? Spec.AbilityClass.Get()->GetDefaultObject<UGameplayAbility>() : nullptr;
		Added.Add(Spec.Handle);
	}
	for (const FGameplayAbilitySpecHandle& Handle : Added)
	{
		// Each spec is looked up by handle because OnGiveAbility may change the list, which would
		// make indices and references from the first loop stale.
		if (FGameplayAbilitySpec* Spec = Owner->FindAbilitySpecFromHandle(Handle); Spec && Spec->Ability)
		{
			Owner->OnGiveAbility(*Spec);
		}
	}
}

void FGameplayAbilitySpecContainer::PostReplicatedChange(const TArrayView<int32> ChangedIndices, int32 FinalSize)
{
	if (!Owner)
	{
		return;
	}
	for (int32 Index : ChangedIndices)
	{
		FGameplayAbilitySpec& Spec = Items[Index];
		// Resolved again, because the change may have brought a class that was missing when the
		// grant was added.
		Spec.Ability = Spec.AbilityClass ? Spec.AbilityClass.Get()->GetDefaultObject<UGameplayAbility>() : nullptr;
		// A replicated instance that arrived after its grant learns who it acts for.
		for (UGameplayAbility* Instance : Spec.ReplicatedInstances)
		{
			// A null CurrentActorInfo marks an instance that has not been set up here. It is
			// filled in before OnGiveAbility runs, so later changes to the same spec do not give
			// the instance a second time.
			if (Instance && !Instance->CurrentActorInfo)
			{
				Instance->CurrentActorInfo = &Owner->AbilityActorInfo;
				Instance->OnGiveAbility(&Owner->AbilityActorInfo, Spec);
			}
		}
	}
}
