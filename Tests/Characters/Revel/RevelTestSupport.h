// Revel members for the revel tests: a member list and data objects that record what they are told, a
// revel actor with that list, an actor that carries a (replicated) member component, and a fixture
// that names the test revel actor in the revel settings while it lives.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberDataObject.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberListComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystemActor.h"
#include "Object/UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

class UWorld;

class UTestRevelList : public UGX_RevelMemberListComponent
{
	KCLASS(UTestRevelList, UGX_RevelMemberListComponent)

public:
	// "registered 0", "unregistering 1" (still replicated), "unregistered 1", by revel id.
	TArray<FString> Events;
	using UGX_RevelMemberListComponent::RevelMemberObjectMap;

protected:
	void ReceiveRevelMemberRegistered(UGX_RevelMemberDataObject* DataObject) override;
	void ReceiveRevelMemberUnregistered(UGX_RevelMemberDataObject* DataObject) override;
	void OnRevelMemberUnregistered(UGX_RevelMemberDataObject* DataObject) override;
};

class ATestRevelActor : public AGX_RevelSubsystemActor
{
	KCLASS(ATestRevelActor, AGX_RevelSubsystemActor)

public:
	ATestRevelActor() : AGX_RevelSubsystemActor(UTestRevelList::StaticClass()) {}
	UTestRevelList* GetTestList() const { return Cast<UTestRevelList>(RevelMemberListComponent); }
};

class UTestRevelData : public UGX_RevelMemberDataObject
{
	KCLASS(UTestRevelData, UGX_RevelMemberDataObject)

public:
	// "initialize <owner>", "callbacks", "player state <true|false> <name>", "uncallbacks", "deinitialize".
	TArray<FString> Events;

protected:
	void ReceiveInitialize(UObject* WorldContext, AActor* OwnerActor) override;
	void ReceiveDeinitialize(UObject* WorldContext) override;
	void ReceiveRegisterCallbacks(UGX_CallbackSubsystem* InCallbackSubsystem) override;
	void ReceiveUnregisterCallbacks(UGX_CallbackSubsystem* InCallbackSubsystem) override;
	void ReceiveOnPlayerStateChanged(bool IsPlayerController, APlayerState* InPlayerState) override;
};

// Counts its own registered and unregistered events.
class UTestRevelMemberComponent : public UGX_RevelMemberComponent
{
	KCLASS(UTestRevelMemberComponent, UGX_RevelMemberComponent)

public:
	int32 Registered = 0;
	int32 Unregistered = 0;

protected:
	void ReceiveRevelMemberRegistered() override { ++Registered; }
	void ReceiveRevelMemberUnregistered() override { ++Unregistered; }
};

// A replicated actor with a replicated member component ("RevelMember") of UTestRevelData; it registers
// at begin play while bRegisterOnBeginPlay is set.
class ATestRevelMember : public AActor
{
	KCLASS(ATestRevelMember, AActor)

public:
	ATestRevelMember();
	UTestRevelMemberComponent* Member = nullptr;
	static inline bool bRegisterOnBeginPlay = false;
};

namespace RevelTest
{
	// Names ATestRevelActor as the revel actor class while it lives.
	class FRevelContent : public ::testing::Test
	{
	protected:
		void SetUp() override;
		void TearDown() override;

	private:
		TSoftClassPtr<AActor> PreviousActor;
	};

	// The test list of the world's revel, or null.
	UTestRevelList* ListOf(UWorld* World);
	UTestRevelData* DataOf(UGX_RevelMemberDataObject* Object);
	// The revel ids of a list's replicated array, in order.
	TArray<int32> IdsOf(const UGX_RevelMemberListComponent* List);
}
