// The ability system component on one machine: owned and blocked tags, actor info, grants, activation,
// gameplay events, cancellation and input. What crosses the network is in AbilitySystemComponent_Net.cpp.
#include "GameplayAbilities/AbilitySystemComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayAbilities/AbilitySystemLog.h"
#include "GameplayAbilities/GameplayAbility.h"
#include "GameplayTasks/GameplayTask.h"
#include "Net/UnrealNetwork.h"
#include "Object/Reflection/Property.h"

UAbilitySystemComponent::UAbilitySystemComponent()
{
	ActivatableAbilities.Owner = this;
}

// ---- Owned tags ------------------------------------------------------------------------------------

void UAbilitySystemComponent::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
	// The output is replaced, not added to. It gets the explicit tags alone, so an owned "A.B"
	// does not put a separate "A" in the container.
	TagContainer.Reset();
	TagContainer.AppendTags(GameplayTagCountContainer.GetExplicitGameplayTags());
}

void UAbilitySystemComponent::AddLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count)
{
	// The guard keeps the direction of the call: a negative Count would otherwise turn an add into
	// a removal. Zero and negative counts are ignored.
	if (Count > 0)
	{
		GameplayTagCountContainer.UpdateTagCount(GameplayTag, Count);
	}
}

void UAbilitySystemComponent::AddLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count)
{
	if (Count > 0)
	{
		GameplayTagCountContainer.UpdateTagCount(GameplayTags, Count);
	}
}

void UAbilitySystemComponent::RemoveLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count)
{
	// Count is given as a positive number and negated here, so removing 2 from a tag added 3 times
	// leaves a count of 1.
	if (Count > 0)
	{
		GameplayTagCountContainer.UpdateTagCount(GameplayTag, -Count);
	}
}

void UAbilitySystemComponent::RemoveLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count)
{
	if (Count > 0)
	{
		GameplayTagCountContainer.UpdateTagCount(GameplayTags, -Count);
	}
}

void UAbilitySystemComponent::SetLooseGameplayTagCount(const FGameplayTag& GameplayTag, int32 NewCount)
{
	// Sets the count outright, whatever earlier adds and removes left. A negative NewCount is
	// taken as 0, which clears the tag.
	GameplayTagCountContainer.SetTagCount(GameplayTag, NewCount < 0 ? 0 : NewCount);
}

FOnGameplayEffectTagCountChanged& UAbilitySystemComponent::RegisterGameplayTagEvent(FGameplayTag Tag, EGameplayTagEventType EventType)
{
	return GameplayTagCountContainer.RegisterGameplayTagEvent(Tag, EventType);
}

FDelegateHandle UAbilitySystemComponent::RegisterAndCallGameplayTagEvent(FGameplayTag Tag, FOnGameplayEffectTagCountChanged::FDelegate Delegate,
	EGameplayTagEventType EventType)
{
	// The delegate is bound before the count is read. It is called at once only for a tag that is
	// already owned: with a count of 2 it hears (Tag, 2), with a count of 0 it waits for the first
	// change.
	const FDelegateHandle Handle = RegisterGameplayTagEvent(Tag, EventType).Add(Delegate);
	const int32 Count = GetTagCount(Tag);
	if (Count > 0)
	{
		Delegate.ExecuteIfBound(Tag, Count);
	}
	return Handle;
}

bool UAbilitySystemComponent::UnregisterGameplayTagEvent(FDelegateHandle DelegateHandle, FGameplayTag Tag, EGameplayTagEventType EventType)
{
	// Tag and EventType must be those of the registration, because they pick the delegate from
	// which the handle is removed. With another type the handle is looked for in the wrong list
	// and the listener stays bound.
	return GameplayTagCountContainer.RegisterGameplayTagEvent(Tag, EventType).Remove(DelegateHandle);
}

// ---- Blocked ability tags ------------------------------------------------------------------------

void UAbilitySystemComponent::BlockAbilitiesWithTags(const FGameplayTagContainer& Tags)
{
	// Blocks are counted, not switched. When two abilities block "A.B" its count is 2, and after
	// one of them ends it is still 1 and the tag stays blocked. Each call must therefore be
	// matched by one UnBlockAbilitiesWithTags with the same tags.
	BlockedAbilityTags.UpdateTagCount(Tags, 1);
}

void UAbilitySystemComponent::UnBlockAbilitiesWithTags(const FGameplayTagContainer& Tags)
{
	BlockedAbilityTags.UpdateTagCount(Tags, -1);
}

bool UAbilitySystemComponent::AreAbilityTagsBlocked(const FGameplayTagContainer& Tags) const
{
	// The ability's tags with their parents against the blocked tags: blocking "A.B" blocks abilities
	// tagged "A.B" and "A.B.C", not "A".
	return Tags.HasAny(BlockedAbilityTags.GetExplicitGameplayTags());
}

// ---- Actor info ------------------------------------------------------------------------------------

void UAbilitySystemComponent::InitAbilityActorInfo(AActor* InOwnerActor, AActor* InAvatarActor)
{
	// Compared before InitFromActor, which is handed the new avatar; afterwards the old one could
	// no longer be told apart.
	const bool bAvatarChanged = AbilityActorInfo.AvatarActor.Get() != InAvatarActor;
	AbilityActorInfo.InitFromActor(InOwnerActor, InAvatarActor, this);
	if (bAvatarChanged)
	{
		// Instances keep a pointer to this info; nothing to redo for them beyond the new avatar.
		for (FGameplayAbilitySpec& Spec : ActivatableAbilities.Items)
		{
			for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
			{
				Instance->CurrentActorInfo = &AbilityActorInfo;
			}
		}
	}
}

void UAbilitySystemComponent::ClearActorInfo()
{
	AbilityActorInfo.ClearActorInfo();
}

void UAbilitySystemComponent::RefreshAbilityActorInfo()
{
	// Runs the set-up again for the same two actors. Both are held weakly, so an actor that has
	// gone is passed on as null. Instances need no update, since they point at this same
	// AbilityActorInfo.
	AbilityActorInfo.InitFromActor(AbilityActorInfo.OwnerActor.Get(), AbilityActorInfo.AvatarActor.Get(), this);
}

bool UAbilitySystemComponent::IsOwnerActorAuthoritative() const
{
	const AActor* Owner = GetOwner();
	// A component without an owner counts as authoritative, so grants and removals work on it
	// without any network role.
	return !Owner || Owner->GetLocalRole() == ROLE_Authority;
}

void UAbilitySystemComponent::OnRegister()
{
	Super::OnRegister();
	ActivatableAbilities.Owner = this;
	// Actor info set before registration is kept. Otherwise the owning actor serves as both owner
	// and avatar until someone calls InitAbilityActorInfo with a different pair.
	if (!AbilityActorInfo.OwnerActor.IsValid())
	{
		InitAbilityActorInfo(GetOwner(), GetOwner());
	}
}

void UAbilitySystemComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Abilities are cancelled and removed while the component is still in play, before the base
	// class finishes its own EndPlay.
	ClearAllAbilities();
	Super::EndPlay(EndPlayReason);
}

// ---- Grants ------------------------------------------------------------------------------------------

FGameplayAbilitySpecHandle UAbilitySystemComponent::GiveAbility(const FGameplayAbilitySpec& AbilitySpec)
{
	if (!IsValid(AbilitySpec.Ability))
	{
		UE_LOG(LogAbilitySystemComponent, Error, TEXT("GiveAbility called with an invalid ability class on %s."), *GetName());
		return FGameplayAbilitySpecHandle();
	}
	if (!IsOwnerActorAuthoritative())
	{
		UE_LOG(LogAbilitySystemComponent, Error, TEXT("GiveAbility called on ability %s on the client, not allowed!"),
			*AbilitySpec.Ability->GetClass()->GetName());
		return FGameplayAbilitySpecHandle();
	}
	// The grant is a copy, so the caller's spec keeps its own handle and can be used for further
	// grants. Everything that belongs to a running grant is cleared below: a spec taken from
	// another grant must not bring along its instances, active count, pending removal or
	// replication ids.
	FGameplayAbilitySpec Granted = AbilitySpec;
	Granted.Handle = FGameplayAbilitySpecHandle::GenerateNewHandle();
	// Whatever ability object was passed in, the grant refers to the default object of its class.
	// CreateInstanceForSpec copies its property values from there.
	Granted.Ability = Granted.Ability->GetClass()->GetDefaultObject<UGameplayAbility>();
	Granted.AbilityClass = Granted.Ability->GetClass();
	Granted.InputPressed = false;
	Granted.ActiveCount = 0;
	Granted.PendingRemove = false;
	Granted.ReplicatedInstances.Reset();
	Granted.NonReplicatedInstances.Reset();
	Granted.ActivationInfo = FGameplayAbilityActivationInfo();
	Granted.ReplicationID = INDEX_NONE;
	Granted.ReplicationKey = INDEX_NONE;
	const FGameplayAbilitySpecHandle Handle = Granted.Handle;

	// While the lock is held, a ClearAbility made by the ability or by a listener is queued
	// instead of taking the new row away from under Added. The matching decrement carries out such
	// a removal, so the returned handle may name a grant that is already gone.
	IncrementAbilityListLock();
	FGameplayAbilitySpec& Added = ActivatableAbilities.Items.Add_GetRef(MoveTemp(Granted));
	MarkAbilitySpecDirty(Added);
	OnGiveAbility(Added);
	DecrementAbilityListLock();
	return Handle;
}

FGameplayAbilitySpecHandle UAbilitySystemComponent::GiveAbilityAndActivateOnce(FGameplayAbilitySpec& AbilitySpec, const FGameplayEventData* GameplayEventData)
{
	if (!IsValid(AbilitySpec.Ability))
	{
		return FGameplayAbilitySpecHandle();
	}
	const UGameplayAbility* Ability = AbilitySpec.Ability;
	// The one-shot removal follows the end of an activation, and this policy is turned down before
	// anything is granted, so the caller gets an invalid handle and no grant is left behind.
	if (Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced)
	{
		UE_LOG(LogAbilitySystemComponent, Error, TEXT("GiveAbilityAndActivateOnce called on ability %s that is non instanced; it cannot be removed when it ends."),
			*Ability->GetClass()->GetName());
		return FGameplayAbilitySpecHandle();
	}
	// Written into the caller's spec before GiveAbility copies it, so that the grant carries the
	// flag from the start. NotifyAbilityEnded acts on it once no activation is left.
	AbilitySpec.RemoveAfterActivation = true;
	if (GameplayEventData)
	{
		AbilitySpec.GameplayEventData = MakeShared<FGameplayEventData>(*GameplayEventData);
	}
	const FGameplayAbilitySpecHandle Handle = GiveAbility(AbilitySpec);
	if (!Handle.IsValid())
	{
		return Handle;
	}
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
	// The shared pointer is held here as well, so the payload outlives the grant if the activation
	// ends and removes it within the call below.
	const TSharedPtr<FGameplayEventData> EventData = Spec ? Spec->GameplayEventData : nullptr;
	if (!InternalTryActivateAbility(Handle, ScopedPredictionKey, nullptr, EventData.Get()))
	{
		// A refused activation never reaches NotifyAbilityEnded, which would have removed the
		// grant, so it is cleared here.
		ClearAbility(Handle);
		return FGameplayAbilitySpecHandle();
	}
	return Handle;
}

void UAbilitySystemComponent::OnGiveAbility(FGameplayAbilitySpec& Spec)
{
	if (!Spec.Ability)
	{
		return;
	}
	const UGameplayAbility* Ability = Spec.Ability;
	// The ability that hears of the grant depends on the policy. It is the single instance for
	// InstancedPerActor and the class default object for the others, which have no instance at
	// this point.
	UGameplayAbility* Receiver = Spec.Ability;
	if (Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerActor)
	{
		UGameplayAbility* Existing = Spec.GetPrimaryInstance();
		if (!Existing)
		{
			// The authority makes the replicated instance; a client waits for it, and makes its own only
			// for an ability that does not replicate.
			const bool bReplicates = Ability->GetReplicationPolicy() == EGameplayAbilityReplicationPolicy::ReplicateYes;
			if (IsOwnerActorAuthoritative() || !bReplicates)
			{
				CreateInstanceForSpec(Spec, bReplicates);
			}
		}
		Receiver = Spec.GetPrimaryInstance();
	}
	// There is no receiver on a client that still waits for its replicated instance. The triggers
	// and callbacks below do not depend on one and go ahead.
	if (Receiver)
	{
		Receiver->OnGiveAbility(&AbilityActorInfo, Spec);
	}
	OnGiveAbilityTriggers(Spec);
	AbilityGivenCallbacks.Broadcast(Spec);
}

void UAbilitySystemComponent::OnRemoveAbility(FGameplayAbilitySpec& Spec)
{
	if (!Spec.Ability)
	{
		return;
	}
	// Triggers come off first. Cancelling can change owned tags, and a trigger still registered
	// could start the ability again in the middle of its removal.
	OnRemoveAbilityTriggers(Spec);
	// The handle is copied because the row behind Spec may move or vanish while abilities are
	// being cancelled; from here on it is the way to find the row again.
	const FGameplayAbilitySpecHandle Handle = Spec.Handle;
	for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
	{
		if (Instance->bIsActive)
		{
			Instance->CancelAbility(Handle, &AbilityActorInfo);
		}
	}
	// Ending may have changed the list.
	FGameplayAbilitySpec* Still = FindAbilitySpecFromHandle(Handle);
	if (!Still)
	{
		return;
	}
	if (Still->Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced)
	{
		// One grant can have several non-instanced activations and each cancel ends at most one
		// turn of them: an ActiveCount of 3 goes to 2, 1 and 0. If a cancel leaves the count as it
		// was, the loop stops, because repeating it would never finish.
		while (Still && Still->IsActive())
		{
			const uint8 Before = Still->ActiveCount;
			Still->Ability->CancelAbility(Handle, &AbilityActorInfo);
			Still = FindAbilitySpecFromHandle(Handle);
			if (Still && Still->ActiveCount == Before)
			{
				break;
			}
		}
		if (Still)
		{
			Still->Ability->OnRemoveAbility(&AbilityActorInfo, *Still);
		}
	}
	if (!Still)
	{
		return;
	}
	const bool bAuthority = IsOwnerActorAuthoritative();
	for (UGameplayAbility* Instance : Still->GetAbilityInstances())
	{
		Instance->OnRemoveAbility(&AbilityActorInfo, *Still);
		// A client's replicated instances belong to the net driver, which removes them.
		if (bAuthority || Still->NonReplicatedInstances.Contains(Instance))
		{
			// Replication is undone before the object is marked as garbage, so that the sub-object
			// list holds no instance that is about to be destroyed.
			RemoveReplicatedSubObject(Instance);
			Kestrune::Net::ClearSubObjectCondition(Instance);
			Instance->MarkAsGarbage();
		}
	}
	// Both lists are emptied because the row itself stays in the array until RemoveGrantNow takes
	// it out.
	Still->ReplicatedInstances.Reset();
	Still->NonReplicatedInstances.Reset();
}

UGameplayAbility* UAbilitySystemComponent::CreateInstanceForSpec(FGameplayAbilitySpec& Spec, bool bReplicated)
{
	// The component is the outer of the instance. Callers must handle null:
	// InternalTryActivateAbility takes back its active count in that case.
	UGameplayAbility* Instance = NewObject<UGameplayAbility>(this, Spec.Ability->GetClass());
	if (!Instance)
	{
		return nullptr;
	}
	// An instance starts as its class's defaults say (tags, triggers, policies, content values).
	for (const FProperty* Property : Instance->GetClass()->GetProperties())
	{
		Property->CopyValue(Property->ContainerPtrToValuePtr(Instance), Property->ContainerPtrToValuePtr(Spec.Ability));
	}
	// Set after the copy loop, so that values taken from the class default cannot replace them.
	// The instance shares the component's actor info by pointer and sees later changes to it.
	Instance->CurrentActorInfo = &AbilityActorInfo;
	Instance->CurrentSpecHandle = Spec.Handle;
	// Only the authority lists an instance as replicated. A client that makes one always puts it
	// in the other list, and that is how OnRemoveAbility knows the client may destroy it.
	if (bReplicated && IsOwnerActorAuthoritative())
	{
		Spec.ReplicatedInstances.Add(Instance);
		// Only the owning client runs the ability: the other clients never see the instance.
		Kestrune::Net::SetSubObjectCondition(Instance, COND_OwnerOnly);
		AddReplicatedSubObject(Instance);
		// The list of instances is part of the grant's row, so the row has to be sent again for
		// the client to learn of the new one.
		MarkAbilitySpecDirty(Spec);
	}
	else
	{
		Spec.NonReplicatedInstances.Add(Instance);
	}
	return Instance;
}

void UAbilitySystemComponent::RemoveInstanceFromSpec(FGameplayAbilitySpec& Spec, UGameplayAbility* Instance)
{
	// The network clean-up is done only if the instance really was in the replicated list.
	// Removing it from the other list does nothing when it is not there.
	if (Spec.ReplicatedInstances.Remove(Instance) > 0)
	{
		RemoveReplicatedSubObject(Instance);
		Kestrune::Net::ClearSubObjectCondition(Instance);
		MarkAbilitySpecDirty(Spec);
	}
	Spec.NonReplicatedInstances.Remove(Instance);
	Instance->MarkAsGarbage();
}

void UAbilitySystemComponent::ClearAbility(const FGameplayAbilitySpecHandle& Handle)
{
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
	if (!Spec)
	{
		return;
	}
	if (!IsOwnerActorAuthoritative())
	{
		UE_LOG(LogAbilitySystemComponent, Error, TEXT("Attempted to call ClearAbility() on the client for %s. This is not allowed!"), *Spec->GetDebugString());
		return;
	}
	// Somewhere up the call stack code holds a pointer or reference to a row, so the array must
	// not shrink now. The grant is marked, which keeps it from being activated or triggered, and
	// queued. AddUnique keeps repeated clears of one grant to a single entry.
	if (AbilityScopeLockCount > 0)
	{
		Spec->PendingRemove = true;
		AbilityPendingRemoves.AddUnique(Handle);
		return;
	}
	RemoveGrantNow(Handle);
}

// Takes the handle by value, because a caller's reference may point into the very row that is
// removed here.
void UAbilitySystemComponent::RemoveGrantNow(FGameplayAbilitySpecHandle Handle)
{
	if (!FindAbilitySpecFromHandle(Handle))
	{
		return;
	}
	// Cancelling inside OnRemoveAbility may call ClearAbility for this or other grants; the lock
	// turns those calls into queue entries instead of nested removals.
	IncrementAbilityListLock();
	if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle))
	{
		OnRemoveAbility(*Spec);
	}
	// Searched only now, since the index of the row may have changed while the ability was being
	// cancelled.
	const int32 Index = ActivatableAbilities.Items.IndexOfByPredicate([&Handle](const FGameplayAbilitySpec& Each) { return Each.Handle == Handle; });
	if (Index != INDEX_NONE)
	{
		ActivatableAbilities.Items.RemoveAt(Index);
		ActivatableAbilities.MarkArrayDirty();
	}
	// The grant may have been queued while it was being removed. Dropping the entry leaves the
	// decrement below only the other grants to deal with.
	AbilityPendingRemoves.Remove(Handle);
	DecrementAbilityListLock();
}

void UAbilitySystemComponent::DecrementAbilityListLock()
{
	// Locks nest: when the count goes from 2 to 1 an outer caller still relies on the rows, so
	// nothing is removed. Only the step from 1 to 0 empties the queue.
	if (--AbilityScopeLockCount > 0 || AbilityPendingRemoves.IsEmpty())
	{
		return;
	}
	// The queue is moved out before it is worked through, because RemoveGrantNow takes the lock
	// itself, edits the queue and ends in this function again. Removals queued on the way are
	// handled by that inner call.
	TArray<FGameplayAbilitySpecHandle> Pending = MoveTemp(AbilityPendingRemoves);
	AbilityPendingRemoves.Reset();
	for (const FGameplayAbilitySpecHandle& Handle : Pending)
	{
		RemoveGrantNow(Handle);
	}
}

void UAbilitySystemComponent::ClearAllAbilities()
{
	// Handles are copied first, as each ClearAbility may take a row out of the array. Under a lock
	// the grants are all queued and stay listed until it is released.
	TArray<FGameplayAbilitySpecHandle> Handles;
	GetAllAbilities(Handles);
	for (const FGameplayAbilitySpecHandle& Handle : Handles)
	{
		ClearAbility(Handle);
	}
}

void UAbilitySystemComponent::SetRemoveAbilityOnEnd(FGameplayAbilitySpecHandle AbilitySpecHandle)
{
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(AbilitySpecHandle);
	if (!Spec)
	{
		return;
	}
	// An active ability is left to finish, and NotifyAbilityEnded clears it after its last
	// activation. An idle one would never reach that point, so it is cleared straight away.
	if (Spec->IsActive())
	{
		Spec->RemoveAfterActivation = true;
	}
	else
	{
		ClearAbility(AbilitySpecHandle);
	}
}

FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle)
{
	// A linear search through the grants. The pointer is good only until the array changes, which
	// is why callers look the row up again after running ability code or broadcasts.
	return ActivatableAbilities.Items.FindByPredicate([&Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
}

const FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle) const
{
	return ActivatableAbilities.Items.FindByPredicate([&Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
}

FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromClass(TSubclassOf<UGameplayAbility> AbilityClass)
{
	UClass* const Class = AbilityClass.Get();
	// The class must match exactly; a grant of a derived class is not found. If a class was
	// granted more than once, the first row is returned.
	return Class ? ActivatableAbilities.Items.FindByPredicate([Class](const FGameplayAbilitySpec& Spec) { return Spec.Ability && Spec.Ability->GetClass() == Class; })
				 : nullptr;
}

FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromInputID(int32 InputID)
{
	// INDEX_NONE marks a grant without input. Searching for it would return some unbound ability,
	// so it is answered with null. When several grants share an input, only the first is found.
	return InputID == INDEX_NONE ? nullptr
								 : ActivatableAbilities.Items.FindByPredicate([InputID](const FGameplayAbilitySpec& Spec) { return Spec.InputID == InputID; });
}

void UAbilitySystemComponent::GetAllAbilities(TArray<FGameplayAbilitySpecHandle>& OutAbilityHandles) const
{
	OutAbilityHandles.Reset();
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities.Items)
	{
		OutAbilityHandles.Add(Spec.Handle);
	}
}

void UAbilitySystemComponent::MarkAbilitySpecDirty(FGameplayAbilitySpec& Spec)
{
	// Only the authority's rows are sent out, so on a client the call does nothing and shared code
	// can make it without asking.
	if (IsOwnerActorAuthoritative())
	{
		ActivatableAbilities.MarkItemDirty(Spec);
	}
}

// ---- Triggers ------------------------------------------------------------------------------------

void UAbilitySystemComponent::OnGiveAbilityTriggers(FGameplayAbilitySpec& Spec)
{
	// Files the grant under its trigger tags in two maps, one for gameplay events and one for
	// owned tags. Tags that are already present are only noted in the loop and acted on after it,
	// because activating an ability may change the array that holds Spec.
	const FGameplayAbilitySpecHandle Handle = Spec.Handle;
	TArray<FGameplayTag> PresentTags;
	for (const FAbilityTriggerData& Trigger : Spec.Ability->AbilityTriggers)
	{
		if (!Trigger.TriggerTag.IsValid())
		{
			continue;
		}
		if (Trigger.TriggerSource == EGameplayAbilityTriggerSource::GameplayEvent)
		{
			GameplayEventTriggeredAbilities.FindOrAdd(Trigger.TriggerTag).AddUnique(Handle);
			continue;
		}
		OwnedTagTriggeredAbilities.FindOrAdd(Trigger.TriggerTag).AddUnique(Handle);
		// One listener per tag serves all the grants in its list, so a second ability with the
		// same trigger tag adds only its handle. OnRemoveAbilityTriggers takes the listener off
		// with the last of them.
		if (!MonitoredTagHandles.Contains(Trigger.TriggerTag))
		{
			MonitoredTagHandles.Add(Trigger.TriggerTag,
				RegisterGameplayTagEvent(Trigger.TriggerTag).AddUObject(this, &UAbilitySystemComponent::MonitoredTagChanged));
		}
		if (Trigger.TriggerSource == EGameplayAbilityTriggerSource::OwnedTagPresent && GetTagCount(Trigger.TriggerTag) > 0)
		{
			PresentTags.Add(Trigger.TriggerTag);
		}
	}
	// An ability that runs while a tag is owned starts when granted with the tag already there.
	for (const FGameplayTag& Tag : PresentTags)
	{
		FGameplayEventData EventData;
		EventData.EventTag = Tag;
		// The magnitude carries the tag's count, just as MonitoredTagChanged sends it, so an
		// ability gets the same kind of event whether the tag or the grant came first.
		EventData.EventMagnitude = float(GetTagCount(Tag));
		TriggerAbilityFromGameplayEvent(Handle, Tag, &EventData);
	}
}

void UAbilitySystemComponent::OnRemoveAbilityTriggers(FGameplayAbilitySpec& Spec)
{
	for (const FAbilityTriggerData& Trigger : Spec.Ability->AbilityTriggers)
	{
		TMap<FGameplayTag, TArray<FGameplayAbilitySpecHandle>>& Map =
			Trigger.TriggerSource == EGameplayAbilityTriggerSource::GameplayEvent ? GameplayEventTriggeredAbilities : OwnedTagTriggeredAbilities;
		if (TArray<FGameplayAbilitySpecHandle>* Handles = Map.Find(Trigger.TriggerTag))
		{
			Handles->Remove(Spec.Handle);
			// Other grants may still use the tag. Only when the last handle is gone does the map
			// entry go, and with it the tag listener that OnGiveAbilityTriggers made.
			if (Handles->IsEmpty())
			{
				Map.Remove(Trigger.TriggerTag);
				if (Trigger.TriggerSource != EGameplayAbilityTriggerSource::GameplayEvent)
				{
					if (const FDelegateHandle* Monitor = MonitoredTagHandles.Find(Trigger.TriggerTag))
					{
						UnregisterGameplayTagEvent(*Monitor, Trigger.TriggerTag);
						MonitoredTagHandles.Remove(Trigger.TriggerTag);
					}
				}
			}
		}
	}
}

void UAbilitySystemComponent::MonitoredTagChanged(const FGameplayTag Tag, int32 NewCount)
{
	const TArray<FGameplayAbilitySpecHandle>* Found = OwnedTagTriggeredAbilities.Find(Tag);
	if (!Found)
	{
		return;
	}
	// A copy, because an activation below may grant or remove abilities and so change this list or
	// the map that holds it.
	const TArray<FGameplayAbilitySpecHandle> Handles = *Found;
	for (const FGameplayAbilitySpecHandle& Handle : Handles)
	{
		FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
		if (!Spec || !Spec->Ability || Spec->PendingRemove)
		{
			continue;
		}
		// Copied: activating may change the grant list.
		const TArray<FAbilityTriggerData> Triggers = Spec->Ability->AbilityTriggers;
		for (const FAbilityTriggerData& Trigger : Triggers)
		{
			if (Trigger.TriggerTag != Tag || Trigger.TriggerSource == EGameplayAbilityTriggerSource::GameplayEvent)
			{
				continue;
			}
			// Any count above zero tries to start the ability, whichever owned-tag source the
			// trigger has. At zero only an OwnedTagPresent ability is cancelled; the other source
			// uses the tag merely as a starting signal and lets the ability run on.
			if (NewCount > 0)
			{
				FGameplayEventData EventData;
				EventData.EventTag = Tag;
				EventData.EventMagnitude = float(NewCount);
				TriggerAbilityFromGameplayEvent(Handle, Tag, &EventData);
			}
			else if (Trigger.TriggerSource == EGameplayAbilityTriggerSource::OwnedTagPresent)
			{
				if (FGameplayAbilitySpec* Still = FindAbilitySpecFromHandle(Handle))
				{
					CancelAbilitySpec(*Still, nullptr);
				}
			}
			// The first trigger that fits settles the matter, so an ability that lists the tag
			// twice is not started twice by one change.
			break;
		}
	}
}

int32 UAbilitySystemComponent::HandleGameplayEvent(FGameplayTag EventTag, const FGameplayEventData* Payload)
{
	int32 TriggeredCount = 0;
	// Abilities triggered by the tag or by one of its parents.
	for (const FGameplayTag& CurrentTag : EventTag.GetGameplayTagParents())
	{
		const TArray<FGameplayAbilitySpecHandle>* Found = GameplayEventTriggeredAbilities.Find(CurrentTag);
		if (!Found)
		{
			continue;
		}
		// Copied for the same reason as in MonitoredTagChanged: a triggered ability may change the
		// grants while the loop runs.
		const TArray<FGameplayAbilitySpecHandle> Handles = *Found;
		for (const FGameplayAbilitySpecHandle& Handle : Handles)
		{
			// The abilities get the tag that was sent, not the parent that matched: an event
			// "A.B.C" that starts an ability through "A.B" still reports "A.B.C".
			if (TriggerAbilityFromGameplayEvent(Handle, EventTag, Payload))
			{
				++TriggeredCount;
			}
		}
	}
	// Listeners are looked up by the exact tag only, unlike the abilities above, and they do not
	// add to the returned count. The delegate is copied so that a listener may bind or unbind
	// while it is being called.
	if (const FGameplayEventMulticastDelegate* Listeners = GenericGameplayEventCallbacks.Find(EventTag))
	{
		const FGameplayEventMulticastDelegate Copy = *Listeners;
		Copy.Broadcast(Payload);
	}
	return TriggeredCount;
}

bool UAbilitySystemComponent::TriggerAbilityFromGameplayEvent(FGameplayAbilitySpecHandle AbilityToTrigger, FGameplayTag EventTag, const FGameplayEventData* Payload)
{
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(AbilityToTrigger);
	if (!Spec || !Spec->Ability || Spec->PendingRemove)
	{
		return false;
	}
	const UGameplayAbility* Ability = Spec->Ability;
	if (!Ability->ShouldAbilityRespondToEvent(&AbilityActorInfo, Payload))
	{
		return false;
	}
	const EGameplayAbilityNetExecutionPolicy Policy = Ability->GetNetExecutionPolicy();
	const bool bAuthority = IsOwnerActorAuthoritative();
	const bool bLocal = AbilityActorInfo.IsLocallyControlled();
	// Each side triggers what it may run: the owning client predicts its own, the server the rest.
	if (bAuthority && !bLocal
		&& (Policy == EGameplayAbilityNetExecutionPolicy::LocalOnly || Policy == EGameplayAbilityNetExecutionPolicy::LocalPredicted))
	{
		return false;
	}
	if (!bAuthority && (Policy == EGameplayAbilityNetExecutionPolicy::ServerOnly || Policy == EGameplayAbilityNetExecutionPolicy::ServerInitiated))
	{
		return false;
	}
	// The payload is copied, so setting the tag does not alter the caller's data. Without a
	// payload the ability still gets an event that holds the tag.
	FGameplayEventData EventData = Payload ? *Payload : FGameplayEventData();
	EventData.EventTag = EventTag;
	return InternalTryActivateAbility(AbilityToTrigger, ScopedPredictionKey, nullptr, &EventData);
}

// ---- Activation ----------------------------------------------------------------------------------

bool UAbilitySystemComponent::TryActivateAbility(FGameplayAbilitySpecHandle AbilityToActivate, bool bAllowRemoteActivation)
{
	// Decides which machine runs the ability before anything is activated. A result of true can
	// mean just that a request went to the other side, which may still refuse it.
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(AbilityToActivate);
	if (!Spec || !Spec->Ability)
	{
		return false;
	}
	if (!AbilityActorInfo.OwnerActor.IsValid() || !AbilityActorInfo.AvatarActor.IsValid())
	{
		return false;
	}
	const EGameplayAbilityNetExecutionPolicy Policy = Spec->Ability->GetNetExecutionPolicy();
	const bool bAuthority = IsOwnerActorAuthoritative();
	const bool bLocal = AbilityActorInfo.IsLocallyControlled();
	// A local ability asked for on the server of a remote player: the client runs it.
	if (!bLocal && (Policy == EGameplayAbilityNetExecutionPolicy::LocalOnly || Policy == EGameplayAbilityNetExecutionPolicy::LocalPredicted))
	{
		if (bAllowRemoteActivation && bAuthority)
		{
			ClientTryActivateAbility(AbilityToActivate);
			return true;
		}
		return false;
	}
	// A server ability asked for on a client: the server runs it.
	if (!bAuthority && (Policy == EGameplayAbilityNetExecutionPolicy::ServerOnly || Policy == EGameplayAbilityNetExecutionPolicy::ServerInitiated))
	{
		if (bAllowRemoteActivation)
		{
			// The empty prediction key says that nothing has been started here; the client does
			// not run ahead of the server for these policies.
			CallServerTryActivateAbility(AbilityToActivate, Spec->InputPressed, FPredictionKey(), nullptr);
			return true;
		}
		return false;
	}
	return InternalTryActivateAbility(AbilityToActivate);
}

bool UAbilitySystemComponent::TryActivateAbilitiesByTag(const FGameplayTagContainer& GameplayTagContainer, bool bAllowRemoteActivation)
{
	// Handles are collected first because an activation may change the array. PendingRemove grants
	// are left out, although they stay in the array until the lock is released.
	TArray<FGameplayAbilitySpecHandle> Matching;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities.Items)
	{
		if (Spec.Ability && !Spec.PendingRemove && Spec.Ability->AbilityTags.HasAll(GameplayTagContainer))
		{
			Matching.Add(Spec.Handle);
		}
	}
	bool bSuccess = false;
	for (const FGameplayAbilitySpecHandle& Handle : Matching)
	{
		// The |= form calls TryActivateAbility for every match even after one has succeeded, and
		// the result is true if at least one did.
		bSuccess |= TryActivateAbility(Handle, bAllowRemoteActivation);
	}
	return bSuccess;
}

bool UAbilitySystemComponent::TryActivateAbilityByClass(TSubclassOf<UGameplayAbility> InAbilityToActivate, bool bAllowRemoteActivation)
{
	const FGameplayAbilitySpec* Spec = FindAbilitySpecFromClass(InAbilityToActivate);
	return Spec && TryActivateAbility(Spec->Handle, bAllowRemoteActivation);
}

bool UAbilitySystemComponent::InternalTryActivateAbility(FGameplayAbilitySpecHandle Handle, FPredictionKey InPredictionKey,
	UGameplayAbility** OutInstancedAbility, const FGameplayEventData* TriggerEventData)
{
	// Cleared before the checks, so that a caller never reads a leftover pointer after a failed
	// activation.
	if (OutInstancedAbility)
	{
		*OutInstancedAbility = nullptr;
	}
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
	if (!Spec || !Spec->Ability)
	{
		return false;
	}
	if (Spec->PendingRemove)
	{
		return false;
	}
	const FGameplayAbilityActorInfo* ActorInfo = &AbilityActorInfo;
	if (!ActorInfo->OwnerActor.IsValid() || !ActorInfo->AvatarActor.IsValid())
	{
		return false;
	}
	UGameplayAbility* Ability = Spec->Ability;
	const EGameplayAbilityNetExecutionPolicy Policy = Ability->GetNetExecutionPolicy();
	const bool bAuthority = IsOwnerActorAuthoritative();
	const bool bLocal = ActorInfo->IsLocallyControlled();
	// A LocalPredicted ability may run where it is not local if a valid key comes with it: that is
	// the server carrying out what the owning client has already begun. LocalOnly gets no such
	// exception.
	if (!bLocal
		&& (Policy == EGameplayAbilityNetExecutionPolicy::LocalOnly
			|| (Policy == EGameplayAbilityNetExecutionPolicy::LocalPredicted && !InPredictionKey.IsValidKey())))
	{
		UE_LOG(LogAbilitySystemComponent, Warning, TEXT("Can't activate LocalOnly or LocalPredicted ability %s when not local."),
			*Ability->GetClass()->GetName());
		return false;
	}
	if (!bAuthority && (Policy == EGameplayAbilityNetExecutionPolicy::ServerOnly || Policy == EGameplayAbilityNetExecutionPolicy::ServerInitiated))
	{
		UE_LOG(LogAbilitySystemComponent, Warning, TEXT("Can't activate ServerOnly or ServerInitiated ability %s when not the server."),
			*Ability->GetClass()->GetName());
		return false;
	}

	UGameplayAbility* PrimaryInstance = Spec->GetPrimaryInstance();
	// On a client the replicated instance may not have arrived yet. The class default must not
	// stand in for it, so the attempt fails and can be repeated later.
	if (Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerActor && !PrimaryInstance)
	{
		UE_LOG(LogAbilitySystemComponent, Warning, TEXT("No instance of %s to activate yet."), *Spec->GetDebugString());
		return false;
	}
	// The running instance is asked where there is one, since its own state may matter to the
	// answer; the other policies can only ask the class default.
	const UGameplayAbility* CanActivateOn = PrimaryInstance ? PrimaryInstance : Ability;
	const FGameplayTagContainer* SourceTags = TriggerEventData ? &TriggerEventData->InstigatorTags : nullptr;
	const FGameplayTagContainer* TargetTags = TriggerEventData ? &TriggerEventData->TargetTags : nullptr;
	FGameplayTagContainer FailureTags;
	if (!CanActivateOn->CanActivateAbility(Handle, ActorInfo, SourceTags, TargetTags, &FailureTags))
	{
		NotifyAbilityFailed(Handle, const_cast<UGameplayAbility*>(CanActivateOn), FailureTags);
		return false;
	}
	if (PrimaryInstance && PrimaryInstance->bIsActive)
	{
		// Retriggered: the running activation ends first.
		PrimaryInstance->CancelAbility(Handle, ActorInfo);
		// Cancelling runs ability code and callbacks, which may move the row or remove the grant
		// altogether, as happens with RemoveAfterActivation. The old pointer is therefore not used
		// again.
		Spec = FindAbilitySpecFromHandle(Handle);
		if (!Spec)
		{
			return false;
		}
	}

	FGameplayAbilityActivationInfo ActivationInfo;
	if (bAuthority)
	{
		ActivationInfo.ActivationMode = EGameplayAbilityActivationMode::Authority;
		// With a key from the client, the server records it in the activation, so both sides know
		// this run by the same key. Activations that start on the server have none.
		if (InPredictionKey.IsValidKey())
		{
			ActivationInfo.ServerSetActivationPredictionKey(InPredictionKey);
		}
	}
	else if (Policy == EGameplayAbilityNetExecutionPolicy::LocalPredicted)
	{
		// Each predicted activation gets a fresh key, which goes to the server below and
		// identifies this run there.
		ActivationInfo.SetPredicting(CreatePredictionKey());
	}
	else
	{
		ActivationInfo.ActivationMode = EGameplayAbilityActivationMode::NonAuthority;
	}

	// Counted before the ability runs, because it may end inside CallActivateAbility, and
	// NotifyAbilityEnded then takes the count down again. Counting afterwards would leave a
	// finished ability marked as active.
	++Spec->ActiveCount;
	Spec->ActivationInfo = ActivationInfo;
	// Keeps the row in place while the ability runs. An ability that ends at once and clears its
	// own grant is only queued for removal, and the decrement at the end carries it out.
	IncrementAbilityListLock();
	UGameplayAbility* Instance = Ability;
	if (Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerExecution)
	{
		Instance = CreateInstanceForSpec(*Spec, Ability->GetReplicationPolicy() == EGameplayAbilityReplicationPolicy::ReplicateYes);
	}
	else if (Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerActor)
	{
		Instance = Spec->GetPrimaryInstance();
	}
	if (!Instance)
	{
		// Takes back the count and the lock in full; otherwise the grant would look active for
		// good and later removals would stay in the queue.
		--Spec->ActiveCount;
		DecrementAbilityListLock();
		return false;
	}
	if (ActivationInfo.ActivationMode == EGameplayAbilityActivationMode::Predicting)
	{
		// Sent before the ability runs here, so that the activation request goes ahead of anything
		// the ability itself sends to the server.
		CallServerTryActivateAbility(Handle, Spec->InputPressed, ActivationInfo.GetActivationPredictionKey(), TriggerEventData);
	}
	else if (bAuthority && !bLocal && Policy == EGameplayAbilityNetExecutionPolicy::ServerInitiated)
	{
		// The owning client runs it too, confirmed from the start.
		ClientActivateAbilitySucceed(Handle, ActivationInfo.GetActivationPredictionKey());
	}
	// Handed out before the run, because the ability may end and release its instance during it.
	// For a non-instanced ability this is the class default object.
	if (OutInstancedAbility)
	{
		*OutInstancedAbility = Instance;
	}
	{
		// The extra block closes the prediction window as soon as the ability returns, so the
		// removals that the lock release may start happen outside it.
		FScopedPredictionWindow Window(this, ActivationInfo.GetActivationPredictionKey(), false);
		Instance->CallActivateAbility(Handle, ActorInfo, ActivationInfo, TriggerEventData);
	}
	DecrementAbilityListLock();
	// True means that the ability was started. It may have ended already, and its grant may be
	// gone.
	return true;
}

void UAbilitySystemComponent::NotifyAbilityActivated(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability)
{
	AbilityActivatedCallbacks.Broadcast(Ability);
}

void UAbilitySystemComponent::NotifyAbilityFailed(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability, const FGameplayTagContainer& FailureReason)
{
	AbilityFailedCallbacks.Broadcast(Ability, FailureReason);
}

void UAbilitySystemComponent::NotifyAbilityEnded(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability, bool bWasCancelled)
{
	// The order matters: the count and instance are settled first, so that listeners see the grant
	// as it stands after this end, and a one-shot grant is removed only after they have been told.
	FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
	if (Spec)
	{
		// An end reported with no activation counted must not take the count below zero, where it
		// would wrap round and make the grant look active.
		if (Spec->ActiveCount > 0)
		{
			--Spec->ActiveCount;
		}
		// A per-execution instance serves one activation and is released with it. The instance of
		// an InstancedPerActor ability stays for the next one.
		if (Ability && Ability->IsInstantiated() && Spec->Ability
			&& Spec->Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerExecution)
		{
			RemoveInstanceFromSpec(*Spec, Ability);
		}
	}
	AbilityEndedCallbacks.Broadcast(Ability);
	// Looked up again because a listener may have changed the grants. The IsActive check lets
	// other activations of the same grant finish before a one-shot grant is cleared.
	Spec = FindAbilitySpecFromHandle(Handle);
	if (Spec && Spec->RemoveAfterActivation && !Spec->IsActive() && IsOwnerActorAuthoritative())
	{
		ClearAbility(Handle);
	}
}

// ---- Cancelling -------------------------------------------------------------------------------

void UAbilitySystemComponent::ApplyAbilityBlockAndCancelTags(const FGameplayTagContainer& AbilityTags, UGameplayAbility* RequestingAbility,
	bool bEnableBlockTags, const FGameplayTagContainer& BlockTags, bool bExecuteCancelTags, const FGameplayTagContainer& CancelTags)
{
	// Called with true and later with false for the same BlockTags, this adds one block and takes
	// it off again. An unmatched false would lift a block that another ability still needs.
	if (bEnableBlockTags)
	{
		BlockAbilitiesWithTags(BlockTags);
	}
	else
	{
		UnBlockAbilitiesWithTags(BlockTags);
	}
	if (bExecuteCancelTags && !CancelTags.IsEmpty())
	{
		// The requesting ability is passed as the one to ignore, so it can carry a tag that it
		// cancels without ending itself.
		CancelAbilities(&CancelTags, nullptr, RequestingAbility);
	}
}

void UAbilitySystemComponent::CancelAbilities(const FGameplayTagContainer* WithTags, const FGameplayTagContainer* WithoutTags, UGameplayAbility* Ignore)
{
	TArray<FGameplayAbilitySpecHandle> Handles;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities.Items)
	{
		if (!Spec.IsActive() || !Spec.Ability)
		{
			continue;
		}
		const FGameplayTagContainer& Tags = Spec.Ability->AbilityTags;
		// A null WithTags accepts every active ability and a null WithoutTags excludes none. With
		// "A" wanted and "B" unwanted, an ability tagged "A" is cancelled and one tagged "A" and
		// "B" keeps running.
		if ((!WithTags || Tags.HasAny(*WithTags)) && (!WithoutTags || !Tags.HasAny(*WithoutTags)))
		{
			Handles.Add(Spec.Handle);
		}
	}
	// Abilities that end here may clear their grants. The lock holds those removals back until
	// every collected handle has been visited.
	IncrementAbilityListLock();
	for (const FGameplayAbilitySpecHandle& Handle : Handles)
	{
		if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle))
		{
			CancelAbilitySpec(*Spec, Ignore);
		}
	}
	DecrementAbilityListLock();
}

void UAbilitySystemComponent::CancelAbilitySpec(FGameplayAbilitySpec& Spec, UGameplayAbility* Ignore)
{
	const FGameplayAbilitySpecHandle Handle = Spec.Handle;
	if (!Spec.Ability)
	{
		return;
	}
	// A non-instanced ability has no instances to go through, so the class default is cancelled,
	// once per call whatever the active count. OnRemoveAbility repeats the cancel itself because
	// it needs the count at zero.
	if (Spec.Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced)
	{
		if (Spec.Ability != Ignore && Spec.IsActive())
		{
			Spec.Ability->CancelAbility(Handle, &AbilityActorInfo);
		}
		return;
	}
	for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
	{
		// Ignore is compared with the instance, not the grant: other running instances of the same
		// grant are still cancelled.
		if (Instance != Ignore && Instance->bIsActive)
		{
			Instance->CancelAbility(Handle, &AbilityActorInfo);
		}
	}
}

void UAbilitySystemComponent::CancelAbility(UGameplayAbility* Ability)
{
	if (!Ability)
	{
		return;
	}
	TArray<FGameplayAbilitySpecHandle> Handles;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities.Items)
	{
		// Accepts a class default or an instance. A class default matches every grant of that
		// ability; an instance leads to the grant that holds it, and all active instances of that
		// grant are then cancelled.
		if (Spec.Ability == Ability || Spec.GetAbilityInstances().Contains(Ability))
		{
			Handles.Add(Spec.Handle);
		}
	}
	for (const FGameplayAbilitySpecHandle& Handle : Handles)
	{
		if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle))
		{
			CancelAbilitySpec(*Spec, nullptr);
		}
	}
}

void UAbilitySystemComponent::CancelAbilityHandle(const FGameplayAbilitySpecHandle& AbilityHandle)
{
	if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(AbilityHandle))
	{
		CancelAbilitySpec(*Spec, nullptr);
	}
}

void UAbilitySystemComponent::CancelAllAbilities(UGameplayAbility* Ignore)
{
	CancelAbilities(nullptr, nullptr, Ignore);
}

// ---- Input --------------------------------------------------------------------------------------

void UAbilitySystemComponent::AbilitySpecInputPressed(FGameplayAbilitySpec& Spec)
{
	// Recorded even when the ability is idle, because TryActivateAbility sends the flag along when
	// it asks the server to activate.
	Spec.InputPressed = true;
	if (!Spec.IsActive() || !Spec.Ability)
	{
		return;
	}
	// Only abilities that ask for direct input send the press to the server, and only from a
	// client; on the authority it is already where it is needed.
	if (Spec.Ability->bReplicateInputDirectly && !IsOwnerActorAuthoritative())
	{
		ServerSetInputPressed(Spec.Handle);
	}
	for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
	{
		if (Instance->bIsActive)
		{
			Instance->InputPressed(Spec.Handle, &AbilityActorInfo);
		}
	}
	if (Spec.Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced)
	{
		Spec.Ability->InputPressed(Spec.Handle, &AbilityActorInfo);
	}
}

void UAbilitySystemComponent::AbilitySpecInputReleased(FGameplayAbilitySpec& Spec)
{
	Spec.InputPressed = false;
	// The flag is cleared in any case, but an idle ability has nobody to tell. The rest follows
	// AbilitySpecInputPressed.
	if (!Spec.IsActive() || !Spec.Ability)
	{
		return;
	}
	if (Spec.Ability->bReplicateInputDirectly && !IsOwnerActorAuthoritative())
	{
		ServerSetInputReleased(Spec.Handle);
	}
	for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
	{
		if (Instance->bIsActive)
		{
			Instance->InputReleased(Spec.Handle, &AbilityActorInfo);
		}
	}
	if (Spec.Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced)
	{
		Spec.Ability->InputReleased(Spec.Handle, &AbilityActorInfo);
	}
}

void UAbilitySystemComponent::AbilityLocalInputPressed(int32 InputID)
{
	if (InputID == INDEX_NONE)
	{
		return;
	}
	// Collected first: activating an ability may grant or clear others.
	TArray<FGameplayAbilitySpecHandle> Bound;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities.Items)
	{
		if (Spec.InputID == InputID && Spec.Ability)
		{
			Bound.Add(Spec.Handle);
		}
	}
	for (const FGameplayAbilitySpecHandle& Handle : Bound)
	{
		FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
		if (!Spec)
		{
			continue;
		}
		// One press has two meanings: a running ability hears it as input, while an idle one is
		// started by it. The press that starts an ability is not also passed on as an input event.
		if (Spec->IsActive())
		{
			AbilitySpecInputPressed(*Spec);
			// Tasks of the running activation waiting for input hear it (the server through the event).
			InvokeReplicatedEvent(EAbilityGenericReplicatedEvent::InputPressed, Handle, ActivationKeyOf(*Spec), ScopedPredictionKey);
		}
		else
		{
			// Set before the activation, since the request to the server carries this flag and
			// would otherwise report the key as up.
			Spec->InputPressed = true;
			TryActivateAbility(Handle);
		}
	}
}

void UAbilitySystemComponent::AbilityLocalInputReleased(int32 InputID)
{
	if (InputID == INDEX_NONE)
	{
		return;
	}
	TArray<FGameplayAbilitySpecHandle> Bound;
	for (const FGameplayAbilitySpec& Spec : ActivatableAbilities.Items)
	{
		if (Spec.InputID == InputID)
		{
			Bound.Add(Spec.Handle);
		}
	}
	for (const FGameplayAbilitySpecHandle& Handle : Bound)
	{
		if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle))
		{
			// Read before the release is delivered, because the ability may end on hearing it;
			// tasks that waited for the release at that moment are still sent the event.
			const bool bWasActive = Spec->IsActive();
			AbilitySpecInputReleased(*Spec);
			if (bWasActive)
			{
				InvokeReplicatedEvent(EAbilityGenericReplicatedEvent::InputReleased, Handle, ActivationKeyOf(*Spec), ScopedPredictionKey);
			}
		}
	}
}

FPredictionKey UAbilitySystemComponent::ActivationKeyOf(const FGameplayAbilitySpec& Spec) const
{
	// An instance kept per actor knows the key of its own current run. Without a primary instance
	// the grant's copy is used, which each activation overwrites, so it names the latest one.
	const UGameplayAbility* Primary = Spec.GetPrimaryInstance();
	return Primary ? Primary->GetCurrentActivationInfo().GetActivationPredictionKey() : Spec.ActivationInfo.GetActivationPredictionKey();
}
