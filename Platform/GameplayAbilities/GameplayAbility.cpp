/*
 * Runs the life of a gameplay ability from the activation check to its end, along with the actor
 * info and grant records it relies on. CanActivateAbility only tests; CallActivateAbility records
 * the activation, applies tags and blocks, and then starts the ability's own code. Normal, local
 * and cancelled ends meet in EndAbilityInternal, which undoes what activation applied and tells
 * the component. Instances keep their state in their own members, while a class default object is
 * shared between grants and relies on the ability spec found by handle.
 */
#include "GameplayAbilities/GameplayAbility.h"

#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayTasks/GameplayTask.h"

#include <atomic>

// Increments before use, so the first handle is 1 and the next 2; the atomic counter keeps handles
// distinct across threads.
FGameplayAbilitySpecHandle FGameplayAbilitySpecHandle::GenerateNewHandle()
{
	static std::atomic<int32> LastHandle{0};
	FGameplayAbilitySpecHandle NewHandle;
	NewHandle.Handle = ++LastHandle;
	return NewHandle;
}

// ---- Actor info ----------------------------------------------------------------------------------

void FGameplayAbilityActorInfo::InitFromActor(AActor* InOwnerActor, AActor* InAvatarActor, UAbilitySystemComponent* InAbilitySystemComponent)
{
	OwnerActor = InOwnerActor;
	AbilitySystemComponent = InAbilitySystemComponent;
	// Must be cleared before the search: SetAvatarActor fills in a controller only when there is
	// none, so an old one would otherwise survive a new owner.
	Controller = nullptr;
	PlayerController = nullptr;
	// The controller: the owner itself, the owner pawn's, or (an owner such as a player state) the
	// avatar pawn's.
	for (AActor* Candidate = InOwnerActor; Candidate; Candidate = Candidate->GetOwner())
	{
		// Walks up the owner chain and stops at the first hit. For an item owned by a possessed
		// pawn, the item gives nothing and the pawn gives its controller.
		if (AController* AsController = Cast<AController>(Candidate))
		{
			Controller = AsController;
			break;
		}
		if (const APawn* AsPawn = Cast<APawn>(Candidate); AsPawn && AsPawn->GetController())
		{
			Controller = AsPawn->GetController();
			break;
		}
	}
	// Comes last because it derives PlayerController from the controller found above, and tries
	// the avatar pawn only if the walk found none.
	SetAvatarActor(InAvatarActor);
}

void FGameplayAbilityActorInfo::SetAvatarActor(AActor* InAvatarActor)
{
	AvatarActor = InAvatarActor;
	// A controller that is already known is kept when the avatar changes.
	if (!Controller.IsValid())
	{
		if (const APawn* AsPawn = Cast<APawn>(InAvatarActor); AsPawn && AsPawn->GetController())
		{
			Controller = AsPawn->GetController();
		}
	}
	// Stays null for a controller that is not a player's, which is how IsLocallyControlledPlayer
	// tells the two apart.
	PlayerController = Cast<APlayerController>(Controller.Get());
	MovementComponent = nullptr;
	if (IsValid(InAvatarActor))
	{
		MovementComponent = Cast<UMovementComponent>(InAvatarActor->FindComponentByClass(UMovementComponent::StaticClass()));
	}
}

void FGameplayAbilityActorInfo::ClearActorInfo()
{
	OwnerActor = nullptr;
	AvatarActor = nullptr;
	Controller = nullptr;
	PlayerController = nullptr;
	MovementComponent = nullptr;
	AbilitySystemComponent = nullptr;
}

// Asks the most direct source first: the player controller, then any controller, and only without
// either the owner's network roles. A server-side owner whose remote role is autonomous proxy
// belongs to a client, so the server answers false.
bool FGameplayAbilityActorInfo::IsLocallyControlled() const
{
	if (const APlayerController* PC = PlayerController.Get())
	{
		return PC->IsLocalController();
	}
	if (const AController* OwnerController = Controller.Get())
	{
		return OwnerController->IsLocalController();
	}
	const AActor* Owner = OwnerActor.Get();
	if (!Owner)
	{
		return false;
	}
	if (Owner->GetLocalRole() == ROLE_AutonomousProxy)
	{
		return true;
	}
	// The authority controls what no client controls.
	return Owner->GetLocalRole() == ROLE_Authority && Owner->GetRemoteRole() != ROLE_AutonomousProxy;
}

// Narrower than IsLocallyControlled: a controller that is not a player's does not count by itself,
// nor does authority over an uncontrolled owner.
bool FGameplayAbilityActorInfo::IsLocallyControlledPlayer() const
{
	if (const APlayerController* PC = PlayerController.Get())
	{
		return PC->IsLocalController();
	}
	const AActor* Owner = OwnerActor.Get();
	return Owner && Owner->GetLocalRole() == ROLE_AutonomousProxy;
}

bool FGameplayAbilityActorInfo::IsNetAuthority() const
{
	const AActor* Owner = OwnerActor.Get();
	return Owner && Owner->GetLocalRole() == ROLE_Authority;
}

// ---- Specs -----------------------------------------------------------------------------------------

FGameplayAbilitySpec::FGameplayAbilitySpec(TSubclassOf<UGameplayAbility> InAbilityClass, int32 InLevel, int32 InInputID, UObject* InSourceObject)
	: Ability(InAbilityClass ? InAbilityClass.Get()->GetDefaultObject<UGameplayAbility>() : nullptr)
	, AbilityClass(InAbilityClass)
	, Level(InLevel)
	, InputID(InInputID)
	, SourceObject(InSourceObject)
{
}

// Stores the class default object even when handed an instance, so the spec refers to the class
// and not to the object passed in.
FGameplayAbilitySpec::FGameplayAbilitySpec(UGameplayAbility* InAbility, int32 InLevel, int32 InInputID, UObject* InSourceObject)
	: Ability(InAbility ? InAbility->GetClass()->GetDefaultObject<UGameplayAbility>() : nullptr)
	, AbilityClass(InAbility ? InAbility->GetClass() : nullptr)
	, Level(InLevel)
	, InputID(InInputID)
	, SourceObject(InSourceObject)
{
}

// Only the per-actor policy has a single lasting instance to return; for the other policies the
// answer is null even if instances exist.
UGameplayAbility* FGameplayAbilitySpec::GetPrimaryInstance() const
{
	if (!Ability || Ability->GetInstancingPolicy() != EGameplayAbilityInstancingPolicy::InstancedPerActor)
	{
		return nullptr;
	}
	if (!ReplicatedInstances.IsEmpty())
	{
		return ReplicatedInstances[0];
	}
	return NonReplicatedInstances.IsEmpty() ? nullptr : NonReplicatedInstances[0];
}

// Builds a new list, replicated instances first and null entries skipped, so a caller may end
// abilities while walking it even if the spec's own lists change.
TArray<UGameplayAbility*> FGameplayAbilitySpec::GetAbilityInstances() const
{
	TArray<UGameplayAbility*> Instances;
	for (UGameplayAbility* Instance : ReplicatedInstances)
	{
		if (Instance)
		{
			Instances.Add(Instance);
		}
	}
	for (UGameplayAbility* Instance : NonReplicatedInstances)
	{
		if (Instance)
		{
			Instances.Add(Instance);
		}
	}
	return Instances;
}

FString FGameplayAbilitySpec::GetDebugString() const
{
	return FString::Printf(TEXT("(%s) %s"), *Handle.ToString(), Ability ? *Ability->GetClass()->GetName() : TEXT("None"));
}

// ---- Ability ---------------------------------------------------------------------------------------

bool UGameplayAbility::IsInstantiated() const
{
	return !HasAnyFlags(RF_ClassDefaultObject);
}

bool UGameplayAbility::IsSupportedForNetworking() const
{
	// Instances of replicating abilities travel as subobjects of their component (the class default
	// object answers for its class).
	return ReplicationPolicy == EGameplayAbilityReplicationPolicy::ReplicateYes;
}

bool UGameplayAbility::IsActive() const
{
	if (InstancingPolicy == EGameplayAbilityInstancingPolicy::NonInstanced || !IsInstantiated())
	{
		// The class default object runs for every grant at once: a grant's own state is its ability spec's.
		return false;
	}
	return bIsActive;
}

// CurrentActorInfo is set only on instances in the code here, so a class default object answers
// false.
bool UGameplayAbility::IsPredictingClient() const
{
	return CurrentActorInfo && !CurrentActorInfo->IsNetAuthority() && CurrentActivationInfo.ActivationMode == EGameplayAbilityActivationMode::Predicting;
}

// Changes nothing on the ability or the component, so it can be asked at any time; only
// OptionalRelevantTags may be added to, when tags are the reason for refusal.
bool UGameplayAbility::CanActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
	const FGameplayTagContainer* SourceTags, const FGameplayTagContainer* TargetTags, FGameplayTagContainer* OptionalRelevantTags) const
{
	if (!ActorInfo)
	{
		return false;
	}
	const UAbilitySystemComponent* Component = ActorInfo->AbilitySystemComponent.Get();
	if (!IsValid(Component) || !ActorInfo->AvatarActor.IsValid() || ActorInfo->AvatarActor->IsActorBeingDestroyed())
	{
		return false;
	}
	const FGameplayAbilitySpec* Spec = Component->FindAbilitySpecFromHandle(Handle);
	if (!Spec)
	{
		return false;
	}
	if (InstancingPolicy == EGameplayAbilityInstancingPolicy::InstancedPerActor && !bRetriggerInstancedAbility)
	{
		// The check may run on the class default object, whose own flag says nothing about this
		// grant, so the flag is read from the grant's instance.
		const UGameplayAbility* Instance = Spec->GetPrimaryInstance();
		if (Instance && Instance->bIsActive)
		{
			return false;
		}
	}
	return DoesAbilitySatisfyTagRequirements(*Component, SourceTags, TargetTags, OptionalRelevantTags);
}

// Collects every blocking and missing tag instead of stopping at the first, so that the caller can
// learn all the reasons. If a blocked tag is present and a required one is absent, both end up in
// OptionalRelevantTags.
bool UGameplayAbility::DoesAbilitySatisfyTagRequirements(const UAbilitySystemComponent& AbilitySystemComponent, const FGameplayTagContainer* SourceTags,
	const FGameplayTagContainer* TargetTags, FGameplayTagContainer* OptionalRelevantTags) const
{
	FGameplayTagContainer Blocking;
	FGameplayTagContainer Missing;
	// The whole container is tested first; the tags are tried one by one only after a hit, to find
	// which of them are blocked.
	if (AbilitySystemComponent.AreAbilityTagsBlocked(AbilityTags))
	{
		for (const FGameplayTag& Tag : AbilityTags)
		{
			if (AbilitySystemComponent.AreAbilityTagsBlocked(FGameplayTagContainer(Tag)))
			{
				Blocking.AddTag(Tag);
			}
		}
	}
	for (const FGameplayTag& Tag : ActivationBlockedTags)
	{
		if (AbilitySystemComponent.HasMatchingGameplayTag(Tag))
		{
			Blocking.AddTag(Tag);
		}
	}
	for (const FGameplayTag& Tag : ActivationRequiredTags)
	{
		if (!AbilitySystemComponent.HasMatchingGameplayTag(Tag))
		{
			Missing.AddTag(Tag);
		}
	}
	// Source and target requirements hold only where the caller knows a source or a target; a
	// requirement without one is unmet.
	auto CheckOther = [&](const FGameplayTagContainer* Tags, const FGameplayTagContainer& Required, const FGameplayTagContainer& BlockedBy) {
		// With null Tags, a blocked tag A adds nothing while a required tag B goes into Missing,
		// so the check fails on B alone.
		for (const FGameplayTag& Tag : BlockedBy)
		{
			if (Tags && Tags->HasTag(Tag))
			{
				Blocking.AddTag(Tag);
			}
		}
		for (const FGameplayTag& Tag : Required)
		{
			if (!Tags || !Tags->HasTag(Tag))
			{
				Missing.AddTag(Tag);
			}
		}
	};
	CheckOther(SourceTags, SourceRequiredTags, SourceBlockedTags);
	CheckOther(TargetTags, TargetRequiredTags, TargetBlockedTags);
	if (Blocking.IsEmpty() && Missing.IsEmpty())
	{
		return true;
	}
	if (OptionalRelevantTags)
	{
		// Added to what the container already holds, and only on refusal.
		OptionalRelevantTags->AppendTags(Blocking);
		OptionalRelevantTags->AppendTags(Missing);
	}
	return false;
}

void UGameplayAbility::OnGiveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec)
{
	// An instance belongs to one grant; the class default object serves every grant and keeps none.
	if (IsInstantiated())
	{
		// Keeps the pointer, not a copy: the instance sees later changes to the actor info, which
		// must therefore outlive its use here.
		CurrentActorInfo = ActorInfo;
		CurrentSpecHandle = Spec.Handle;
	}
}

// ActorInfo and its component must be live, which CanActivateAbility tests; they are used here
// without another check.
void UGameplayAbility::CallActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
	const FGameplayAbilityActivationInfo& ActivationInfo, const FGameplayEventData* TriggerEventData)
{
	UAbilitySystemComponent* Component = ActorInfo->AbilitySystemComponent.Get();
	const bool bInstanced = IsInstantiated();
	if (bInstanced)
	{
		// Set before any outside code runs, because ActivateAbility may end the ability at once
		// and IsEndAbilityValid accepts an instance only while this is true.
		bIsActive = true;
		bIsCancelling = false;
		CurrentSpecHandle = Handle;
		CurrentActorInfo = ActorInfo;
		CurrentActivationInfo = ActivationInfo;
		bHasCurrentEventData = TriggerEventData != nullptr;
		// Copied, so the caller's event data need not outlive the call; without an event, data
		// from an earlier activation is wiped.
		CurrentEventData = TriggerEventData ? *TriggerEventData : FGameplayEventData();
	}
	// Tags, blocks and the notification all precede ActivateAbility. An ability that ends inside
	// that call removes the same tags and blocks, so they must already be in place.
	Component->AddLooseGameplayTags(ActivationOwnedTags);
	Component->ApplyAbilityBlockAndCancelTags(AbilityTags, this, true, BlockAbilitiesWithTag, true, CancelAbilitiesWithTag);
	Component->NotifyAbilityActivated(Handle, this);
	ActivateAbility(Handle, ActorInfo);
}

// An instance answers from its own flag, so a second end is refused. A class default object has no
// state of its own and asks the spec, which also makes an unknown handle invalid.
bool UGameplayAbility::IsEndAbilityValid(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) const
{
	if (!ActorInfo)
	{
		return false;
	}
	if (IsInstantiated() && InstancingPolicy != EGameplayAbilityInstancingPolicy::NonInstanced)
	{
		return bIsActive;
	}
	const UAbilitySystemComponent* Component = ActorInfo->AbilitySystemComponent.Get();
	const FGameplayAbilitySpec* Spec = IsValid(Component) ? Component->FindAbilitySpecFromHandle(Handle) : nullptr;
	return Spec && Spec->IsActive();
}

void UGameplayAbility::EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled)
{
	EndAbilityInternal(Handle, ActorInfo, bWasCancelled, !bEndWithoutReplication);
}

// Works on the current handle and actor info, so it is meant for instances; with no actor info the
// end is refused further down.
void UGameplayAbility::EndAbilityLocally(bool bWasCancelled)
{
	// Through the virtual end, so that subclasses clean up as for any end.
	const bool bWas = bEndWithoutReplication;
	bEndWithoutReplication = true;
	if (bWasCancelled)
	{
		CancelAbility(CurrentSpecHandle, CurrentActorInfo);
	}
	else
	{
		EndAbility(CurrentSpecHandle, CurrentActorInfo, false);
	}
	// Restored, not set to false, so a local end nested in another leaves the outer one local too.
	bEndWithoutReplication = bWas;
}

void UGameplayAbility::EndAbilityInternal(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, bool bWasCancelled, bool bReplicateEnd)
{
	if (!IsEndAbilityValid(Handle, ActorInfo))
	{
		return;
	}
	const bool bInstanced = IsInstantiated() && InstancingPolicy != EGameplayAbilityInstancingPolicy::NonInstanced;
	// Saved before the callbacks below, which could start the ability again and overwrite it. A
	// non-instanced ability has no stored activation and passes a default one.
	const FGameplayAbilityActivationInfo ActivationInfo = bInstanced ? CurrentActivationInfo : FGameplayAbilityActivationInfo();
	if (bInstanced)
	{
		// Cleared before tasks and listeners run, so that if one of them tries to end this
		// instance again, IsEndAbilityValid turns it away.
		bIsActive = false;
	}
	// Tasks end with their ability (copied: ending a task takes it off the list).
	const TArray<UGameplayTask*> Tasks = ActiveTasks;
	for (UGameplayTask* Task : Tasks)
	{
		// Ending one task can destroy another that is still in the copied list.
		if (IsValid(Task))
		{
			Task->TaskOwnerEnded();
		}
	}
	ActiveTasks.Reset();

	UAbilitySystemComponent* Component = ActorInfo->AbilitySystemComponent.Get();
	if (IsValid(Component))
	{
		// Mirrors CallActivateAbility with the same containers, so ActivationOwnedTags and
		// BlockAbilitiesWithTag must not change while the ability runs, or the removal would not
		// match what was added.
		Component->RemoveLooseGameplayTags(ActivationOwnedTags);
		Component->ApplyAbilityBlockAndCancelTags(AbilityTags, this, false, BlockAbilitiesWithTag, false, CancelAbilitiesWithTag);
		if (bReplicateEnd)
		{
			Component->ReplicateEndOrCancelAbility(Handle, ActivationInfo, this, bWasCancelled);
		}
	}
	OnGameplayAbilityEnded.Broadcast(this);
	if (bInstanced)
	{
		// Cleared only after the broadcast, so listeners still find the event that started the
		// ability.
		bHasCurrentEventData = false;
	}
	// Tested again because a listener of the broadcast may have destroyed the component.
	if (IsValid(Component))
	{
		Component->NotifyAbilityEnded(Handle, this, bWasCancelled);
	}
}

void UGameplayAbility::CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo)
{
	if (!IsEndAbilityValid(Handle, ActorInfo) || bIsCancelling)
	{
		return;
	}
	// The ability is still active while the cancel listeners run, so this flag is what stops one
	// of them from cancelling it again. Cancel listeners are told first, end listeners later from
	// EndAbility.
	bIsCancelling = true;
	OnGameplayAbilityCancelled.Broadcast();
	EndAbility(Handle, ActorInfo, true);
	bIsCancelling = false;
}

UAbilitySystemComponent* UGameplayAbility::GetAbilitySystemComponentFromActorInfo() const
{
	return CurrentActorInfo ? CurrentActorInfo->AbilitySystemComponent.Get() : nullptr;
}

AActor* UGameplayAbility::GetOwningActorFromActorInfo() const
{
	return CurrentActorInfo ? CurrentActorInfo->OwnerActor.Get() : nullptr;
}

AActor* UGameplayAbility::GetAvatarActorFromActorInfo() const
{
	return CurrentActorInfo ? CurrentActorInfo->AvatarActor.Get() : nullptr;
}

bool UGameplayAbility::IsLocallyControlled() const
{
	return CurrentActorInfo && CurrentActorInfo->IsLocallyControlled();
}

bool UGameplayAbility::HasAuthority() const
{
	return CurrentActorInfo && CurrentActorInfo->IsNetAuthority();
}

FGameplayAbilitySpec* UGameplayAbility::GetCurrentAbilitySpec() const
{
	UAbilitySystemComponent* Component = GetAbilitySystemComponentFromActorInfo();
	// Looked up by handle on each call instead of being cached, so a grant that can no longer be
	// found gives null.
	return Component ? Component->FindAbilitySpecFromHandle(CurrentSpecHandle) : nullptr;
}

UGameplayTasksComponent* UGameplayAbility::GetGameplayTasksComponent(const UGameplayTask& Task) const
{
	// The ability system component is itself a tasks component, so it also runs the ability's
	// tasks.
	return GetAbilitySystemComponentFromActorInfo();
}

AActor* UGameplayAbility::GetGameplayTaskOwner(const UGameplayTask* Task) const
{
	return GetOwningActorFromActorInfo();
}

AActor* UGameplayAbility::GetGameplayTaskAvatar(const UGameplayTask* Task) const
{
	return GetAvatarActorFromActorInfo();
}

void UGameplayAbility::OnGameplayTaskInitialized(UGameplayTask& Task)
{
	ActiveTasks.AddUnique(&Task);
}

void UGameplayAbility::OnGameplayTaskActivated(UGameplayTask& Task)
{
	// A task may be reported both when initialized and when activated; AddUnique keeps it listed
	// once.
	ActiveTasks.AddUnique(&Task);
}

void UGameplayAbility::OnGameplayTaskDeactivated(UGameplayTask& Task)
{
	// A task that is deactivated but not finished stays listed, so EndAbilityInternal can still
	// end it with the ability.
	if (Task.IsFinished())
	{
		ActiveTasks.Remove(&Task);
	}
}
