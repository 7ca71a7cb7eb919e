/*
 * Ties a gameplay task to the ability that runs it. On the machine that creates the task,
 * InitAbilityTask fills in the ability and component and registers simulated tasks; a proxy goes
 * through InitSimulatedTask instead and gets only the component there. The ability queries
 * therefore accept a null Ability and answer false or a default value.
 */
#include "GameplayAbilities/AbilityTask.h"

UObject* UAbilityTask::GetOuterForNewTask(UGameplayAbility* ThisAbility, bool bSimulated)
{
	// Ability instances reach the owning client only; a simulated task is for the others, so it lives
	// under the component, which every client has.
	UAbilitySystemComponent* Component = ThisAbility->GetAbilitySystemComponentFromActorInfo();
	return bSimulated && Component ? static_cast<UObject*>(Component) : static_cast<UObject*>(ThisAbility);
}

void UAbilityTask::InitAbilityTask(UGameplayAbility* ThisAbility, FName InstanceName)
{
	Ability = ThisAbility;
	AbilitySystemComponent = ThisAbility->GetAbilitySystemComponentFromActorInfo();
	SetInstanceName(InstanceName);
	InitTask(*ThisAbility, ThisAbility->GetGameplayTaskDefaultPriority());
	// Registered last, when the ability, component, name and priority are already set.
	if (UAbilitySystemComponent* Component = AbilitySystemComponent.Get(); Component && bSimulatedTask)
	{
		Component->AddSimulatedTask(this);
	}
}

bool UAbilityTask::ShouldBroadcastAbilityTaskDelegates() const
{
	return IsValid(Ability) && Ability->IsActive();
}

bool UAbilityTask::IsPredictingClient() const
{
	return Ability && Ability->IsPredictingClient();
}

// True on the authority when another machine controls the ability, so input or target data has to
// come from there.
bool UAbilityTask::IsForRemoteClient() const
{
	return Ability && Ability->HasAuthority() && !Ability->IsLocallyControlled();
}

bool UAbilityTask::IsLocallyControlled() const
{
	return Ability && Ability->IsLocallyControlled();
}

FGameplayAbilitySpecHandle UAbilityTask::GetAbilitySpecHandle() const
{
	return Ability ? Ability->GetCurrentAbilitySpecHandle() : FGameplayAbilitySpecHandle();
}

FPredictionKey UAbilityTask::GetActivationPredictionKey() const
{
	return Ability ? Ability->GetCurrentActivationInfo().GetActivationPredictionKey() : FPredictionKey();
}

void UAbilityTask::InitSimulatedTask(UGameplayTasksComponent& InGameplayTasksComponent)
{
	AbilitySystemComponent = Cast<UAbilitySystemComponent>(&InGameplayTasksComponent);
	Super::InitSimulatedTask(InGameplayTasksComponent);
}

void UAbilityTask::OnDestroy(bool bInOwnerFinished)
{
	// Off the replicated list first, so that the proxies drop their copies.
	if (UAbilitySystemComponent* Component = AbilitySystemComponent.Get(); Component && bSimulatedTask && !IsSimulating())
	{
		Component->RemoveSimulatedTask(this);
	}
	Super::OnDestroy(bInOwnerFinished);
}
