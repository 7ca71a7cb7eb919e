// UAbilityTask: a gameplay task run by an ability (wait for input, move somewhere, play something):
// made with NewAbilityTask for a running ability instance, scheduled and ticked by the ability's
// ability system component, and ended with its ability.
//
// A task reports through its own delegates; before broadcasting, it asks ShouldBroadcastAbilityTaskDelegates
// (the ability still runs). A task may wait on the avatar or on data from the remote player (the wait
// flags are for its own bookkeeping and the debugger). A simulated task (bSimulatedTask) replicates to
// the clients that do not own the component, where it is made by the net driver and started with
// InitSimulatedTask; its replicated properties reach those proxies. A simulated task lives under the
// component (ability instances reach the owning client only), so the proxies can make it; its Ability
// reference arrives only where the ability's instance replicates.
// Game thread only.
#pragma once

#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/GameplayAbility.h"
#include "GameplayTasks/GameplayTask.h"

enum class EAbilityTaskWaitState : uint8
{
	WaitingOnGame = 1 << 0,
	WaitingOnUser = 1 << 1,
	WaitingOnAvatar = 1 << 2,
};

class UAbilityTask : public UGameplayTask
{
	KCLASS(UAbilityTask, UGameplayTask, KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(Ability, CPF_Net))

public:
	UAbilityTask() = default;

	// Makes a task of class T for ThisAbility (a running instance) and initialises it; activate it with
	// ReadyForActivation. Null without an instanced ability.
	template <class T>
	static T* NewAbilityTask(UGameplayAbility* ThisAbility, FName InstanceName = FName());

	// The ability that runs the task (null on a proxy whose ability does not replicate).
	UGameplayAbility* Ability = nullptr;
	TWeakObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;

	UAbilitySystemComponent* GetAbilitySystemComponent() const { return AbilitySystemComponent.Get(); }
	// Whether the task's delegates should still be broadcast: its ability runs.
	bool ShouldBroadcastAbilityTaskDelegates() const;
	bool IsPredictingClient() const;
	bool IsForRemoteClient() const;
	bool IsLocallyControlled() const;
	FGameplayAbilitySpecHandle GetAbilitySpecHandle() const;
	FPredictionKey GetActivationPredictionKey() const;

	void SetWaitingOnAvatar() { WaitStateBitMask |= uint8(EAbilityTaskWaitState::WaitingOnAvatar); }
	void SetWaitingOnRemotePlayerData() { WaitStateBitMask |= uint8(EAbilityTaskWaitState::WaitingOnUser); }
	void ClearWaitingOnRemotePlayerData() { WaitStateBitMask &= uint8(~uint8(EAbilityTaskWaitState::WaitingOnUser)); }
	bool IsWaitingOnAvatar() const { return (WaitStateBitMask & uint8(EAbilityTaskWaitState::WaitingOnAvatar)) != 0; }
	bool IsWaitingOnRemotePlayerData() const { return (WaitStateBitMask & uint8(EAbilityTaskWaitState::WaitingOnUser)) != 0; }

	void InitSimulatedTask(UGameplayTasksComponent& InGameplayTasksComponent) override;
	bool IsSupportedForNetworking() const override { return bSimulatedTask; }

protected:
	void OnDestroy(bool bInOwnerFinished) override;

	uint8 WaitStateBitMask = uint8(EAbilityTaskWaitState::WaitingOnGame);

private:
	// The outer a new task lives under (see the banner) and the set-up common to every task.
	static UObject* GetOuterForNewTask(UGameplayAbility* ThisAbility, bool bSimulated);
	void InitAbilityTask(UGameplayAbility* ThisAbility, FName InstanceName);
};

template <class T>
T* UAbilityTask::NewAbilityTask(UGameplayAbility* ThisAbility, FName InstanceName)
{
	static_assert(std::is_base_of_v<UAbilityTask, T>, "NewAbilityTask makes ability tasks");
	if (!ThisAbility || !ThisAbility->IsInstantiated())
	{
		return nullptr;
	}
	const bool bSimulated = GetDefault<T>()->IsSimulatedTask();
	T* Task = NewObject<T>(GetOuterForNewTask(ThisAbility, bSimulated));
	if (Task)
	{
		Task->InitAbilityTask(ThisAbility, InstanceName);
	}
	return Task;
}
