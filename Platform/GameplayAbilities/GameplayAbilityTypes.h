// The small types abilities are described and activated with: instancing, net execution and
// replication policies, triggers, the activation info of one run, gameplay event data, and the
// generic replicated events (input pressed and released, confirm and cancel) a client sends the
// server while it runs an ability.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "GameplayAbilities/GameplayAbilityTargetTypes.h"
#include "GameplayAbilities/GameplayPrediction.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Class.h"

class AActor;
class UObject;

// How an ability is run: by its class default object (no state of its own), by one instance per
// grant, or by a new instance per activation.
enum class EGameplayAbilityInstancingPolicy : uint8
{
	NonInstanced,
	InstancedPerActor,
	InstancedPerExecution,
};
KENUM(EGameplayAbilityInstancingPolicy, EGameplayAbilityInstancingPolicy::NonInstanced, EGameplayAbilityInstancingPolicy::InstancedPerActor,
	EGameplayAbilityInstancingPolicy::InstancedPerExecution)

// Where an ability runs: LocalPredicted runs on the owning client at once and on the server, which
// confirms or rejects; LocalOnly runs only on the owning client (or a local server player);
// ServerInitiated starts on the server and then on the owning client; ServerOnly runs on the server.
enum class EGameplayAbilityNetExecutionPolicy : uint8
{
	LocalPredicted,
	LocalOnly,
	ServerInitiated,
	ServerOnly,
};
KENUM(EGameplayAbilityNetExecutionPolicy, EGameplayAbilityNetExecutionPolicy::LocalPredicted, EGameplayAbilityNetExecutionPolicy::LocalOnly,
	EGameplayAbilityNetExecutionPolicy::ServerInitiated, EGameplayAbilityNetExecutionPolicy::ServerOnly)

// Whether an ability's instances replicate to the owning client (as subobjects of the component).
enum class EGameplayAbilityReplicationPolicy : uint8
{
	ReplicateNo,
	ReplicateYes,
};
KENUM(EGameplayAbilityReplicationPolicy, EGameplayAbilityReplicationPolicy::ReplicateNo, EGameplayAbilityReplicationPolicy::ReplicateYes)

// What activates an ability besides code and input: a gameplay event with the tag, the owner gaining
// the tag (activation only), or the owner having it (activated when added, cancelled when removed).
enum class EGameplayAbilityTriggerSource : uint8
{
	GameplayEvent,
	OwnedTagAdded,
	OwnedTagPresent,
};
KENUM(EGameplayAbilityTriggerSource, EGameplayAbilityTriggerSource::GameplayEvent, EGameplayAbilityTriggerSource::OwnedTagAdded,
	EGameplayAbilityTriggerSource::OwnedTagPresent)

struct FAbilityTriggerData
{
	KSTRUCT(FAbilityTriggerData, KPROPERTY(TriggerTag, CPF_Edit), KPROPERTY(TriggerSource, CPF_Edit))

	FGameplayTag TriggerTag;
	EGameplayAbilityTriggerSource TriggerSource = EGameplayAbilityTriggerSource::GameplayEvent;

	bool operator==(const FAbilityTriggerData& Other) const = default;
};

// How this run of an ability came about: on the authority; on a client without prediction; predicted
// by this client and not answered yet; predicted and confirmed; predicted and rejected.
enum class EGameplayAbilityActivationMode : uint8
{
	Authority,
	NonAuthority,
	Predicting,
	Confirmed,
	Rejected,
};
KENUM(EGameplayAbilityActivationMode, EGameplayAbilityActivationMode::Authority, EGameplayAbilityActivationMode::NonAuthority,
	EGameplayAbilityActivationMode::Predicting, EGameplayAbilityActivationMode::Confirmed, EGameplayAbilityActivationMode::Rejected)

struct FGameplayAbilityActivationInfo
{
	KSTRUCT(FGameplayAbilityActivationInfo, KPROPERTY(ActivationMode), KPROPERTY(PredictionKeyWhenActivated))

	EGameplayAbilityActivationMode ActivationMode = EGameplayAbilityActivationMode::Authority;
	FPredictionKey PredictionKeyWhenActivated;

	[[nodiscard]] const FPredictionKey& GetActivationPredictionKey() const { return PredictionKeyWhenActivated; }
	void SetPredicting(const FPredictionKey& Key)
	{
		ActivationMode = EGameplayAbilityActivationMode::Predicting;
		PredictionKeyWhenActivated = Key;
	}
	void SetActivationConfirmed() { ActivationMode = EGameplayAbilityActivationMode::Confirmed; }
	void SetActivationRejected() { ActivationMode = EGameplayAbilityActivationMode::Rejected; }
	// The server runs a client's predicted activation under the client's key.
	void ServerSetActivationPredictionKey(const FPredictionKey& Key) { PredictionKeyWhenActivated = Key; }
};

// What a gameplay event carries to the abilities it triggers.
struct FGameplayEventData
{
	KSTRUCT(FGameplayEventData, KPROPERTY(EventTag), KPROPERTY(Instigator), KPROPERTY(Target), KPROPERTY(OptionalObject),
		KPROPERTY(OptionalObject2), KPROPERTY(InstigatorTags), KPROPERTY(TargetTags), KPROPERTY(EventMagnitude), KPROPERTY(TargetData))

	FGameplayTag EventTag;
	AActor* Instigator = nullptr;
	AActor* Target = nullptr;
	UObject* OptionalObject = nullptr;
	UObject* OptionalObject2 = nullptr;
	// The instigator's and the target's tags: the source and target tags an activation is checked with.
	FGameplayTagContainer InstigatorTags;
	FGameplayTagContainer TargetTags;
	float EventMagnitude = 0.f;
	FGameplayAbilityTargetDataHandle TargetData;
};

// Events a client reports to the server (and the server to the client) for a running ability.
enum class EAbilityGenericReplicatedEvent : uint8
{
	GenericConfirm,
	GenericCancel,
	InputPressed,
	InputReleased,
	GenericSignalFromClient,
	GenericSignalFromServer,
	MAX,
};
KENUM(EAbilityGenericReplicatedEvent, EAbilityGenericReplicatedEvent::GenericConfirm, EAbilityGenericReplicatedEvent::GenericCancel,
	EAbilityGenericReplicatedEvent::InputPressed, EAbilityGenericReplicatedEvent::InputReleased,
	EAbilityGenericReplicatedEvent::GenericSignalFromClient, EAbilityGenericReplicatedEvent::GenericSignalFromServer,
	EAbilityGenericReplicatedEvent::MAX)
